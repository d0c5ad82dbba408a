/*
 * Delivers debugger notifications and idle calls to plug-in objects, and runs every call into
 * plug-in code through callPluginCode so that a thrown exception is reported instead of escaping.
 * A kernel plugin receives notifications through its subscriber, which sends four codes to their
 * own handlers. An IDE plugin keeps its window factories under a mutex and drops them newest
 * first. A debugger plugin's Impl runs a notification at once on its constructing thread, but
 * queues one from any other thread; OnIdle then replays the queue one code per call.
 */
#include "plugin/sdk/plugin_object.h"

#include "plugin/sdk/plugin_binding.h"
#include "plugin/sdk/sdk_object.h"

#include <algorithm>

namespace dk {

void DpNotifySubscriber::Notify(uint32_t code)
{
    // The object cannot be destroyed while the interface is in use.
    useKernelSide([code](DpKernelPlugin& kernel) {
        // The exception is reported under the kernel object's class with the operation "Notify";
        // every code without its own case reaches kernel.Notify.
        callPluginCode(kernel, "Notify", [&] {
            switch (code) {
            case DK_NOTIFY_TARGET_STOPPED: kernel.TargetStopped(); break;
            case DK_NOTIFY_TARGET_STARTED: kernel.TargetStarted(); break;
            case DK_NOTIFY_CODE6: kernel.OnCode6(); break;
            case DK_NOTIFY_PROGRAM_LOADED: kernel.PostLoadModule(); break;
            default: kernel.Notify(code); break;
            }
        });
    });
}

DpKernelPlugin::DpKernelPlugin() : m_subscriber(std::make_unique<DpNotifySubscriber>()) {}
DpKernelPlugin::~DpKernelPlugin() { m_subscriber->leave(); }

void DpKernelPlugin::GetInfo(DkPluginInfo& info)
{
    info.name = kPluginInfoName;
    info.version = kPluginInfoVersion;
}

DpIDEPlugin::~DpIDEPlugin() { UnregisterWindowFactories(); }

void* DpIDEPlugin::GetResourceHandle() { return DpGetResourceModule(); }

bool DpIDEPlugin::OnIdle()
{
    callPluginCode(*this, "IdleHook", [this] { IdleHook(); });
    // Returns false on every call, unlike the debugger plugin's OnIdle, whose result reports
    // queued notifications still waiting.
    return false;
}

std::size_t DpIDEPlugin::RegisterWindowFactory(std::unique_ptr<DpWindowFactoryBase> factory)
{
    std::lock_guard lock(m_factoryMutex);
    m_factories.push_back(std::move(factory));
    // The count after the push, so the first factory registered returns 1 and the third returns 3.
    return m_factories.size();
}

void DpIDEPlugin::UnregisterWindowFactories()
{
    std::vector<std::unique_ptr<DpWindowFactoryBase>> factories;
    {
        std::lock_guard lock(m_factoryMutex);
        // The factories are destroyed after the lock is released, so their destructors run without
        // the mutex held.
        factories.swap(m_factories);
    }
    while (!factories.empty())
        factories.pop_back(); // last registered first
}

std::size_t DpIDEPlugin::windowFactoryCount() const
{
    std::lock_guard lock(m_factoryMutex);
    return m_factories.size();
}

DpDebuggerPlugin::DpDebuggerPlugin() : m_impl(std::make_unique<Impl>(*this)) {}
DpDebuggerPlugin::~DpDebuggerPlugin() { releaseImpl(); }

bool DpDebuggerPlugin::OnIdle()
{
    callPluginCode(*this, "IdleHook", [this] { IdleHook(); });
    // At most one queued code is replayed per idle call.
    return m_impl != nullptr && m_impl->replayOne();
}

DpDebuggerPlugin::Impl::Impl(DpDebuggerPlugin& owner)
    : DkNotifySubscriber(Deferred{}), m_owner(owner), m_constructingThread(std::this_thread::get_id())
{
    // The base was built Deferred, so dispatches can only reach this object after all of its
    // members are initialised.
    Subscribe(); // whole now: a dispatch may reach it
}

namespace {
// The Impl whose replay runs on this thread, if any (a dispatch from inside that replay's handler
// does not wait for itself).
thread_local const DpDebuggerPlugin::Impl* t_replaying = nullptr;
} // namespace

void DpDebuggerPlugin::Impl::Notify(uint32_t code)
{
    if (std::this_thread::get_id() == m_constructingThread) {
        callPluginCode(m_owner, "OnNotify", [&] { m_owner.OnNotify(code); });
        return;
    }
    // A foreign thread waits until a replay's handler has returned; the handler runs with no lock
    // held, so it may subscribe, unsubscribe or call into the debugger meanwhile.
    std::unique_lock lock(m_mutex);
    // A Notify from inside this Impl's own replay handler skips the wait, which could otherwise
    // never end.
    if (t_replaying != this)
        m_replayEnded.wait(lock, [this] { return m_replays == 0; });
    m_queue.push_back(code);
    // m_count mirrors the queue size so that replayOne can test for an empty queue without taking
    // the mutex.
    m_count.store(m_queue.size());
}

bool DpDebuggerPlugin::Impl::replayOne()
{
    if (m_count.load() == 0)
        return false;
    uint32_t code = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.empty())
            return false;
        code = m_queue.front();
        m_queue.pop_front();
        // Consecutive repeats collapse into one replay; for example, a queue of [5, 5, 7, 5]
        // replays 5 and leaves [7, 5].
        while (!m_queue.empty() && m_queue.front() == code)
            m_queue.pop_front();
        m_count.store(m_queue.size());
        // While m_replays is above zero, a foreign Notify blocks until a replay's handler has
        // returned.
        ++m_replays;
    }
    // On every way out, EndReplay restores the outer replay's t_replaying for nested replays, then
    // wakes the waiting threads.
    struct EndReplay {
        Impl& impl;
        const Impl* outer = t_replaying;
        ~EndReplay()
        {
            t_replaying = outer;
            std::lock_guard lock(impl.m_mutex);
            --impl.m_replays;
            impl.m_replayEnded.notify_all();
        }
    } endReplay{*this};
    t_replaying = this;
    callPluginCode(m_owner, "OnNotify", [&] { m_owner.OnNotify(code); });
    // Read after the handler, so codes queued while it ran also count as work left.
    return m_count.load() != 0;
}

// 0 maps to 0, 2 through 7 each map one higher (3 becomes 4, 7 becomes 8), and every other value
// maps to 1.
uint32_t TranslateExecutorResult(uint32_t result)
{
    if (result == 0)
        return 0;
    if (result >= 2 && result <= 7)
        return result + 1;
    return 1;
}

} // namespace dk
