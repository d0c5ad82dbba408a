#pragma once
// An object the debugger holds by registration (task and category providers, symbol resolvers). The
// debugger is handed the handle (plugin/sdk/debugger_handles.h) of an anchor of the same interface,
// not the object: the anchor passes each call to the object through its gate (plugin/sdk/call_gate.h)
// and answers neutrally once the object is ended. A withdrawn anchor is freed as soon as no call
// runs through it; a later call with its handle reaches nothing.

#include "plugin/sdk/call_gate.h"
#include "plugin/sdk/debugger_handles.h"
#include "plugin/sdk/kernel.h"
#include "plugin/sdk/sdk_object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace dk {

template <typename Ops, HandleKind Kind>
class Anchor : public Ops {
public:
    using Interface = Ops;
    static constexpr HandleKind kHandleKind = Kind;
    // Closed until the owner is whole when it is built as DkWhole<T>.
    explicit Anchor(Ops* owner)
        : m_gate(std::make_shared<CallGate>(!WholeBuild::within(owner))), m_owner(owner)
    {
    }
    const std::shared_ptr<CallGate>& gatePointer() const { return m_gate; }
    DebuggerHandle handle;

protected:
    // f(owner) while the owner is reached; what it throws is reported and answered by neutral.
    template <typename R, typename F>
    R pass(R neutral, F&& f, const char* operation = __builtin_FUNCTION())
    {
        const CallGate::Call call(m_gate);
        if (!call.entered())
            return neutral;
        return callPluginCode(*m_owner, operation, neutral, [&] { return std::forward<F>(f)(*m_owner); });
    }

private:
    std::shared_ptr<CallGate> m_gate;
    Ops* m_owner;
};

// The owner's side: what the debugger was handed and whether it was withdrawn.
class Registration {
public:
    template <typename A>
    explicit Registration(std::shared_ptr<A> anchor) : m_gate(anchor->gatePointer())
    {
        anchor->handle.handOver(A::kHandleKind, std::shared_ptr<typename A::Interface>(anchor));
        m_object = anchor->handle.value();
        m_anchor = std::move(anchor);
    }
    void* object() const { return m_object; }
    uint64_t session() const { return m_session; }
    CallGate& gate() { return *m_gate; }
    const std::shared_ptr<CallGate>& gatePointer() const { return m_gate; }

    // Runs unregister the first time only, then lets the anchor go: it is freed once no call of the
    // debugger runs through it.
    template <typename F>
    void withdraw(F&& unregister)
    {
        if (std::exchange(m_withdrawn, true))
            return;
        std::forward<F>(unregister)();
        m_anchor.reset();
    }

private:
    void* m_object = nullptr;
    std::shared_ptr<CallGate> m_gate;
    std::shared_ptr<void> m_anchor;
    uint64_t m_session = sessionNumber(); // registered in the constructor of its owner
    bool m_withdrawn = false;
};

// The SDK base of an object of interface Ops that the debugger holds by registration, reached
// through an anchor A. The SDK class registers object() in its constructor, unregisters in
// unregisterFromDebugger, and calls Withdraw() first in its destructor. A plain one held as a member of
// a DkWhole<T> object opens once that object is whole.
template <typename Ops, typename A>
class RegisteredObject : public Ops, public SdkObject {
public:
    using SdkObject::operator delete; // a constructor threw
    // delete: withdrawn at once, destroyed once its calls in progress have returned, on the deleting
    // thread (plugin/sdk/ending_thread.h).
    // Ends every SDK part of the object; a class with a second SDK base names one (plugin/sdk/sdk_object.h).
    DK_SDK_DESTROYING_DELETE(RegisteredObject)

protected:
    friend struct WholeParts;
    RegisteredObject() : m_registration(std::make_shared<A>(static_cast<Ops*>(this)))
    {
        m_whole.adopt(static_cast<Ops*>(this), [this] { OpenWhole(); }, [this] { Withdraw(); });
    }
    // Opens to the debugger's calls (DkWhole<T>, once whole).
    void OpenWhole() { m_registration.gate().open(); }
    // Unregisters and closes its gate (CallGate::close) for a call running on another thread.
    void Withdraw()
    {
        unregister();
        m_registration.gate().close();
    }
    virtual void unregisterFromDebugger() = 0;
    void* debuggerObject() const { return m_registration.object(); }
    uint64_t registeredIn() const { return m_registration.session(); }

private:
    void unregister()
    {
        m_registration.withdraw([this] { unregisterFromDebugger(); });
    }
    Registration m_registration;
    WholeTie m_whole; // the whole object it was built inside, if any
    // What its delete, or the delete of an object holding it, ends.
    ObjectPart m_part{this, [](void* owner) { static_cast<RegisteredObject*>(owner)->unregister(); },
                      [](void* owner) { return static_cast<RegisteredObject*>(owner)->m_registration.gatePointer(); }};
};

} // namespace dk
