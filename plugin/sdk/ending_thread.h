#pragma once
// The thread an SDK object ended by delete is destroyed on. delete never waits (plugin/sdk/sdk_object.h):
// with calls of the object in progress on other threads, the object is destroyed once the last of them
// has returned, and then on a thread that may end it, never inside whichever call returned last:
//
// - an object that is also a QObject (a window) on its own Qt thread, from that thread's event loop;
// - any other object on the thread that called delete: from that thread's Qt event loop when it runs
//   one, else at its next delete of an SDK object, while it waits in PluginApiExit, or as it ends.
//
// When the last call returns on that very thread (a delete from inside the object's own call), the
// object is destroyed there as the call returns; when that thread has ended already (or a QObject's
// thread runs no event loop), no thread is left to run it, and it is destroyed where the call returns. PluginApiExit runs what is owed to its own thread
// while it waits for the debugger's dispatches, so it never waits on a destructor that waits for it.

#include <cstddef>
#include <functional>
#include <thread>

class QObject;
class QThread;

namespace dk {

class EndingThread {
public:
    EndingThread() = default; // the calling thread

    // The thread that may destroy an object whose delete on the calling thread waits for calls on
    // other threads: qtObject's own thread when the object is a QObject, else the calling thread.
    static EndingThread ofDeferredEnd(QObject* qtObject);

    // Runs destroy now on that thread, else hands it to that thread.
    void destroy(std::function<void()> destroy) const;

private:
    std::thread::id m_thread = std::this_thread::get_id(); // none: a QObject of another thread
    QThread* m_qtThread = nullptr;                          // whose event loop runs it, if any
};

// Runs the destructions handed to the calling thread.
void runDestructionsOwedHere();

// Waits until done() holds, running meanwhile the destructions handed to the calling thread; done is
// asked again whenever one is handed over or wakeOwedDestructionWaiters() is called.
void waitRunningOwedDestructions(const std::function<bool()>& done);
void wakeOwedDestructionWaiters();

// Destructions handed over and not yet run (tests).
std::size_t destructionsOwed();

} // namespace dk
