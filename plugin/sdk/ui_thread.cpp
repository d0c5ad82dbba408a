/*
 * Creates the thread that delivers UI messages to a plugin's handler: createUiThread uses an
 * installed thread factory if there is one, otherwise a Qt thread when Qt is available, otherwise
 * PlainUiThread. PlainUiThread's loop pops messages from a State it shares with its owner, traces
 * each one, passes every non-quit message to the handler, and on the quit message calls onQuit,
 * drops the handler and signals done. Both factories are guarded by one mutex and copied out
 * before they are called. Waits for a quit are bounded by a settable timeout.
 */
#include "plugin/sdk/ui_thread.h"

#include "plugin/sdk/kernel.h"
#include "plugin/sdk/sdk_object.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace plugin {
namespace {

std::mutex g_factoryMutex;
UiHandlerFactory& handlerFactory()
{
    // Allocated and never deleted, so the factory stays usable while statics are torn down at
    // exit.
    static UiHandlerFactory* factory = new UiHandlerFactory;
    return *factory;
}
UiThreadFactory& threadFactory()
{
    static UiThreadFactory* factory = new UiThreadFactory;
    return *factory;
}

// Held in milliseconds as an atomic, so it is read without taking a lock.
std::atomic<int64_t> g_quitTimeoutMs{kUiQuitTimeout.count()};

// A plain thread with a blocking queue. The queue and the handler live in a state the thread shares,
// so a thread that did not end in time is left to end by itself.
class PlainUiThread final : public UiThread {
public:
    explicit PlainUiThread(std::unique_ptr<UiMessageHandler> handler) : m_state(std::make_shared<State>())
    {
        m_state->handler = std::move(handler);
        // The lambda holds its own shared_ptr, so the queue and handler outlive this object if the
        // thread is detached.
        m_thread = std::thread([state = m_state] { run(*state); });
    }

    ~PlainUiThread() override
    {
        bool posted = false;
        {
            std::lock_guard lock(m_state->mutex);
            posted = m_state->quitPosted;
        }
        // Once a quit is queued, a second post would be refused, so this only checks whether the
        // loop has finished and does not wait.
        bool ended = posted ? finished() : quitAndWait(uiQuitTimeout());
        // A thread cannot join itself, and joining one that missed the timeout could block
        // forever; a detached loop still owns its State.
        if (m_thread.get_id() == std::this_thread::get_id() || !ended)
            m_thread.detach();
        else
            m_thread.join();
    }

    bool post(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        {
            std::lock_guard lock(m_state->mutex);
            // The loop stops at the quit message, so anything posted after it would never run; the
            // caller gets false instead.
            if (m_state->quitPosted)
                return false;
            m_state->queue.push_back(ThreadMessage{message, wParam, lParam});
            if (message == WM_QUIT_MESSAGE)
                m_state->quitPosted = true;
        }
        m_state->wake.notify_all();
        return true;
    }

    bool quitAndWait(std::chrono::milliseconds timeout) override
    {
        post(WM_QUIT_MESSAGE, 0, 0);
        // Waiting on the loop's own thread would deadlock, because the loop cannot move on until
        // this call returns.
        if (std::this_thread::get_id() == m_thread.get_id())
            return true; // the loop ends after this message
        std::unique_lock lock(m_state->mutex);
        // Returns false if the timeout passes before the loop sets finished.
        return m_state->done.wait_for(lock, timeout, [this] { return m_state->finished; });
    }

private:
    struct State {
        std::unique_ptr<UiMessageHandler> handler;
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable done;
        std::deque<ThreadMessage> queue;
        bool quitPosted = false;
        bool finished = false;
    };

    bool finished()
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->finished;
    }

    static void run(State& state)
    {
        for (;;) {
            ThreadMessage message;
            {
                std::unique_lock lock(state.mutex);
                // No stop flag is checked here: only the quit message, which is always the last
                // one queued, ends the loop.
                state.wake.wait(lock, [&] { return !state.queue.empty(); });
                message = state.queue.front();
                state.queue.pop_front();
            }
            traceUiMessage(message);
            if (message.message == WM_QUIT_MESSAGE)
                break;
            if (state.handler)
                dk::callPluginCode(*state.handler, "onMessage", [&] { state.handler->onMessage(message); });
        }
        if (state.handler)
            dk::callPluginCode(*state.handler, "onQuit", [&] { state.handler->onQuit(); });
        // The handler is destroyed on this thread before finished is set, so a caller that saw
        // finished knows the handler is gone.
        state.handler.reset();
        {
            std::lock_guard lock(state.mutex);
            state.finished = true;
        }
        state.done.notify_all();
    }

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

bool traceEnabled()
{
    const char* value = std::getenv("KORVANE_PLUGIN_TRACE");
    // For example, "0" or an empty value disables tracing, and any other first character, such as
    // "2", enables it.
    return value != nullptr && *value != '\0' && *value != '0';
}

} // namespace

std::chrono::milliseconds uiQuitTimeout() { return std::chrono::milliseconds(g_quitTimeoutMs.load()); }

void setUiQuitTimeout(std::chrono::milliseconds timeout)
{
    // A zero or negative timeout falls back to the default, so a wait is never instant.
    g_quitTimeoutMs.store(timeout.count() > 0 ? timeout.count() : kUiQuitTimeout.count());
}

void setUiHandlerFactory(UiHandlerFactory factory)
{
    std::lock_guard lock(g_factoryMutex);
    handlerFactory() = std::move(factory);
}

std::unique_ptr<UiMessageHandler> createUiHandler()
{
    UiHandlerFactory factory;
    {
        std::lock_guard lock(g_factoryMutex);
        // Copied under the lock so that the factory runs without holding it.
        factory = handlerFactory();
    }
    if (!factory)
        return nullptr;
    // A factory that throws leaves the thread without a handler: it then only traces.
    return dk::callPluginCodeOf(factory.target_type(), "operator()", std::unique_ptr<UiMessageHandler>{}, factory);
}

void setUiThreadFactory(UiThreadFactory factory)
{
    std::lock_guard lock(g_factoryMutex);
    threadFactory() = std::move(factory);
}

std::unique_ptr<UiThread> createUiThread()
{
    UiThreadFactory factory;
    {
        std::lock_guard lock(g_factoryMutex);
        factory = threadFactory();
    }
    // A custom thread factory is expected to create its own handler.
    if (factory)
        return factory();
    if (qtUiAvailable())
        return createQtUiThread(createUiHandler());
    return createPlainUiThread(createUiHandler());
}

std::unique_ptr<UiThread> createPlainUiThread(std::unique_ptr<UiMessageHandler> handler)
{
    return std::make_unique<PlainUiThread>(std::move(handler));
}

void traceUiMessage(const ThreadMessage& message)
{
    if (!traceEnabled())
        return;
    char text[160];
    // %.100s caps the panel text at 100 characters, so the whole line fits in the 160-byte buffer.
    if (message.message == WM_EXABS_OPEN_PANEL && message.lParam != 0)
        std::snprintf(text, sizeof text, "ui-thread 0x%X %.100s", message.message,
                      reinterpret_cast<const char*>(message.lParam));
    else
        std::snprintf(text, sizeof text, "ui-thread 0x%X", message.message);
    dk::logToDebugger(0, text);
}

} // namespace plugin
