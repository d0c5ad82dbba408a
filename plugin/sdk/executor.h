#pragma once
// DkExecutor: an object the debugger reports execution events and breakpoint hits to (callback
// slots 8 to 10). Each operation answers an executor result, 1 by default.
//
// The debugger is handed the handle of an anchor for it (debuggerObject, plugin/sdk/debugger_handles.h),
// not the executor itself: the anchor passes the debugger's calls on while the executor lives, through
// a gate (plugin/sdk/call_gate.h), and answers the default once it is gone, so a request the debugger
// carries out after the executor ended never reaches freed memory; the anchor is freed once no call
// runs through it, and the handle then reaches nothing. Its end waits for a call in progress on another thread (but not for one
// that waits in turn for it); a derived executor whose operations use its own members calls
// LeaveDebugger() first in its destructor, or is built as DkWhole<T> (plugin/sdk/subscribed.h).

#include "plugin/sdk/call_gate.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace dk {

class ExecutorAnchor;

class DkExecutor {
public:
    DkExecutor();
    virtual ~DkExecutor(); // LeaveDebugger
    DkExecutor(const DkExecutor&) = delete;
    DkExecutor& operator=(const DkExecutor&) = delete;
    virtual uint32_t OnStop() { return 1; }
    virtual uint32_t OnEvent() { return 1; }
    virtual uint32_t OnHit() { return 1; }

    // What the debugger is handed for this executor.
    void* debuggerObject();

protected:
    friend struct WholeParts;
    // Cuts the executor off what the debugger holds, waiting for a call in progress on another thread.
    void LeaveDebugger();

private:
    std::mutex m_anchorMutex;
    std::shared_ptr<ExecutorAnchor> m_anchor; // made when first handed to the debugger
    bool m_left = false;
    WholeTie m_whole; // the whole object it was built inside, if any: cut off as that one's end begins
};

} // namespace dk
