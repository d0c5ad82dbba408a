#include "plugin/sdk/ending_thread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace dk {
namespace {

struct Owed {
    std::thread::id thread; // none: whichever thread runs the event loop of qtThread
    QThread* qtThread;
    std::function<void()> destroy;
};

struct Registry {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Owed> owed;            // in the order handed over
    std::vector<std::thread::id> live; // threads that may be handed a destruction, until they end
    std::vector<QThread*> posted;      // Qt threads whose event loop has a run of them coming
    std::atomic<std::size_t> count{0};
};

Registry& registry()
{
    static auto* r = new Registry; // outlives every thread
    return *r;
}

template <typename T>
bool contains(const std::vector<T>& values, const T& value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

using Destructions = std::vector<std::function<void()>>;

// Under the lock: takes what is owed to thread, and what is owed to qtThread's event loop when given.
Destructions takeOwed(Registry& r, std::thread::id thread, QThread* qtThread)
{
    Destructions taken;
    std::vector<Owed> kept;
    for (Owed& each : r.owed) {
        const bool mine = each.thread == std::thread::id() ? qtThread != nullptr && each.qtThread == qtThread
                                                            : each.thread == thread;
        if (mine)
            taken.push_back(std::move(each.destroy));
        else
            kept.push_back(std::move(each));
    }
    r.owed.swap(kept);
    r.count.store(r.owed.size());
    return taken;
}

// Under the lock: takes what is owed to the calling thread. Its Qt thread is asked only when a QObject
// of another thread waits for its event loop: asking gives a plain thread a Qt identity.
Destructions takeOwedHere(Registry& r)
{
    const bool forEventLoops =
        std::any_of(r.owed.begin(), r.owed.end(), [](const Owed& each) { return each.thread == std::thread::id(); });
    return takeOwed(r, std::this_thread::get_id(), forEventLoops ? QThread::currentThread() : nullptr);
}

void run(Destructions& destructions)
{
    for (auto& destroy : destructions)
        destroy();
}

// What is still owed to a thread runs as it ends, and nothing is handed to it afterwards. A thread's end is
// heard through a thread-specific key rather than a thread_local object with a destructor: such an object
// ties the plug-in's unloading to every thread that made one, while the key is deleted as the plug-in is
// unloaded, so a thread that ends later calls into nothing of it.
void threadEnds(void*)
{
    Registry& r = registry();
    Destructions taken;
    {
        std::lock_guard lock(r.mutex);
        const auto live = std::find(r.live.begin(), r.live.end(), std::this_thread::get_id());
        if (live != r.live.end())
            r.live.erase(live);
        taken = takeOwed(r, std::this_thread::get_id(), nullptr);
    }
    run(taken);
}

struct ThreadEndKey {
    pthread_key_t key{};
    bool made = pthread_key_create(&key, &threadEnds) == 0;
    ThreadEndKey() = default;
    ~ThreadEndKey()
    {
        if (made)
            pthread_key_delete(key);
    }
    ThreadEndKey(const ThreadEndKey&) = delete;
    ThreadEndKey& operator=(const ThreadEndKey&) = delete;
};

void staysUntilItsThreadEnds()
{
    static ThreadEndKey endKey;
    static char marker;
    if (!endKey.made || pthread_getspecific(endKey.key) != nullptr)
        return; // its end is heard already
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        r.live.push_back(std::this_thread::get_id());
    }
    pthread_setspecific(endKey.key, &marker);
}

// On qtThread, from its event loop.
void runOwedOnQtThread(QThread* qtThread)
{
    Registry& r = registry();
    Destructions taken;
    {
        std::lock_guard lock(r.mutex);
        r.posted.erase(std::remove(r.posted.begin(), r.posted.end(), qtThread), r.posted.end());
        taken = takeOwed(r, std::this_thread::get_id(), qtThread);
    }
    run(taken);
}

} // namespace

EndingThread EndingThread::ofDeferredEnd(QObject* qtObject)
{
    EndingThread ending;
    // Qt is asked only where it runs: a plain thread of a process without Qt stays one.
    QThread* here = qtObject != nullptr || QCoreApplication::instance() != nullptr ? QThread::currentThread() : nullptr;
    if (qtObject != nullptr) {
        ending.m_qtThread = qtObject->thread();
        if (ending.m_qtThread != here) {
            ending.m_thread = std::thread::id();
            return ending;
        }
    } else if (here != nullptr && QAbstractEventDispatcher::instance(here) != nullptr) {
        ending.m_qtThread = here;
    }
    staysUntilItsThreadEnds();
    return ending;
}

void EndingThread::destroy(std::function<void()> destroy) const
{
    if (m_thread == std::this_thread::get_id()) {
        destroy();
        return;
    }
    Registry& r = registry();
    QAbstractEventDispatcher* loop = nullptr;
    bool handed = false;
    {
        std::lock_guard lock(r.mutex);
        const bool posted = m_qtThread != nullptr && contains(r.posted, m_qtThread);
        if (m_qtThread != nullptr && !posted)
            loop = QAbstractEventDispatcher::instance(m_qtThread);
        handed = m_thread != std::thread::id() ? contains(r.live, m_thread) : posted || loop != nullptr;
        if (handed) {
            r.owed.push_back(Owed{m_thread, m_qtThread, std::move(destroy)});
            r.count.store(r.owed.size());
            if (loop != nullptr)
                r.posted.push_back(m_qtThread);
        }
    }
    // Its thread has ended, or a QObject's thread runs no event loop: no other thread will run it.
    if (!handed) {
        destroy();
        return;
    }
    r.changed.notify_all();
    if (loop != nullptr &&
        !QMetaObject::invokeMethod(loop, [qtThread = m_qtThread] { runOwedOnQtThread(qtThread); }, Qt::QueuedConnection)) {
        std::lock_guard lock(r.mutex);
        r.posted.erase(std::remove(r.posted.begin(), r.posted.end(), m_qtThread), r.posted.end());
    }
}

void runDestructionsOwedHere()
{
    Registry& r = registry();
    if (r.count.load() == 0)
        return;
    Destructions taken;
    {
        std::lock_guard lock(r.mutex);
        taken = takeOwedHere(r);
    }
    run(taken);
}

void waitRunningOwedDestructions(const std::function<bool()>& done)
{
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    for (;;) {
        Destructions taken = takeOwedHere(r);
        if (!taken.empty()) {
            lock.unlock();
            run(taken);
            lock.lock();
            continue;
        }
        if (done())
            return;
        r.changed.wait(lock);
    }
}

void wakeOwedDestructionWaiters()
{
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex); // a waiter is either before its check of done() or waiting
    }
    r.changed.notify_all();
}

std::size_t destructionsOwed() { return registry().count.load(); }

} // namespace dk
