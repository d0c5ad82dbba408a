#pragma once
// DkExecutor: an object the debugger reports execution events and breakpoint hits to (callback
// slots 8 to 10). Each operation answers an executor result, 1 by default.
//
// The debugger is handed the handle of an anchor for it (debuggerObject, plugin/sdk/debugger_handles.h),
// not the executor itself: the anchor passes the debugger's calls on while the executor lives, through
// a gate (plugin/sdk/call_gate.h), and answers the default once it is gone, so a request the debugger
// carries out after the executor ended never reaches freed memory; the anchor is freed once no call
// runs through it, and the handle then reaches nothing. delete, on any thread and from inside any of
// its calls, ends the executor without waiting: it is destroyed once its calls in progress have
// returned, on the deleting thread (plugin/sdk/sdk_object.h). Ended in place, it waits for a call in progress on another thread
// (but not for one that waits in turn for it); a derived executor ended in place whose operations use
// its own members calls LeaveDebugger() first in its destructor, or is built as DkWhole<T>
// (plugin/sdk/subscribed.h).

#include "plugin/sdk/call_gate.h"
#include "plugin/sdk/sdk_object.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <new>

namespace dk {

class ExecutorAnchor;

class DkExecutor : public SdkObject {
public:
    using SdkObject::operator delete; // a constructor threw
    // Ends every SDK part of the object; a class with a second SDK base names one (plugin/sdk/sdk_object.h).
    DK_SDK_DESTROYING_DELETE(DkExecutor)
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
    // What its delete, or the delete of an object holding it, ends.
    static ObjectPart partOf(DkExecutor* executor);
    ObjectPart m_part = partOf(this);
};

} // namespace dk
