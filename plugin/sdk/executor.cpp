#include "plugin/sdk/executor.h"

#include "plugin/sdk/debugger_handles.h"
#include "plugin/sdk/kernel.h"
#include "plugin/sdk/sdk_object.h"

namespace dk {

// What the debugger holds for an executor: passes each call on while the executor lives, with no lock
// held while it runs; the default answer afterwards.
class ExecutorAnchor final : public DkExecutor, public std::enable_shared_from_this<ExecutorAnchor> {
public:
    explicit ExecutorAnchor(DkExecutor* owner) : m_owner(owner) {}

    uint32_t OnStop() override { return pass(&DkExecutor::OnStop, "OnStop"); }
    uint32_t OnEvent() override { return pass(&DkExecutor::OnEvent, "OnEvent"); }
    uint32_t OnHit() override { return pass(&DkExecutor::OnHit, "OnHit"); }

    void cutOff() { m_calls->close(); }
    const std::shared_ptr<CallGate>& gate() const { return m_calls; }

    DebuggerHandle handle; // what the debugger is handed

private:
    uint32_t pass(uint32_t (DkExecutor::*op)(), const char* operation)
    {
        const auto keep = shared_from_this(); // the executor may go, with its anchor, inside the call
        const CallGate::Call call(m_calls);
        if (!call.entered())
            return 1;
        return callPluginCode(*m_owner, operation, uint32_t{1}, [&] { return (m_owner->*op)(); });
    }

    std::shared_ptr<CallGate> m_calls = std::make_shared<CallGate>();
    DkExecutor* m_owner;
};

DkExecutor::DkExecutor()
{
    m_whole.adopt(this, [] {}, [this] { LeaveDebugger(); });
}

DkExecutor::~DkExecutor() { LeaveDebugger(); }

ObjectPart DkExecutor::partOf(DkExecutor* executor)
{
    // The debugger's calls pass the anchor's gate; an executor never handed over has no call to wait for.
    return ObjectPart(executor, [](void*) {}, [](void* owner) -> std::shared_ptr<CallGate> {
        auto* self = static_cast<DkExecutor*>(owner);
        std::lock_guard lock(self->m_anchorMutex);
        return self->m_anchor ? self->m_anchor->gate() : nullptr;
    });
}

void* DkExecutor::debuggerObject()
{
    std::lock_guard lock(m_anchorMutex);
    if (m_left)
        return nullptr;
    if (!m_anchor) {
        m_anchor = std::make_shared<ExecutorAnchor>(this);
        m_anchor->handle.handOver(HandleKind::Executor, std::shared_ptr<DkExecutor>(m_anchor));
    }
    return m_anchor->handle.value();
}

void DkExecutor::LeaveDebugger()
{
    std::shared_ptr<ExecutorAnchor> anchor;
    {
        std::lock_guard lock(m_anchorMutex);
        m_left = true;
        anchor = std::move(m_anchor);
    }
    if (!anchor)
        return;
    anchor->cutOff(); // then freed once no call of the debugger runs through it
}

} // namespace dk
