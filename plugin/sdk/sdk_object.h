#pragma once
// What every SDK class a plug-in derives from shares (subscribers, loggers, executors, breakpoints,
// user breakpoints, task and category providers, symbol resolvers):
//
// - Its memory comes from SdkObject: the object gets the alignment of its type and gives the memory
//   back with it.
// - Its delete ends the whole object without waiting (endObject): every SDK part of it (each SDK base,
//   and each SDK object among its members) leaves what reaches it, and the object is destroyed and
//   freed once the last call in progress on any of those parts has returned (plugin/sdk/call_gate.h).
//   The destructor runs on the thread that called delete, or on the object's own Qt thread when it is
//   a QObject (a window): at once when no call is in progress, else once the last has returned, never
//   inside that call on another thread (plugin/sdk/ending_thread.h).
// - Built in place (new (buffer) T, std::make_shared, a member, on the stack), it is ended in place by
//   its destructor, which waits for the calls of other threads (plugin/sdk/call_gate.h).
// - Plug-in code it calls is guarded (callPluginCode): an exception that code throws is caught there,
//   logged with the object's class (once per class and operation), and the call is answered neutrally,
//   so nothing crosses into the debugger and every later subscriber is still called.
//
// A class with two SDK bases names the delete of one of them, its first, which ends the whole object
// all the same (each SDK base has a delete of its own, so the compiler cannot choose alone):
//
//     struct Both : dk::DkNotifySubscriber, dk::DkLoggingSubscriber {
//         using dk::DkNotifySubscriber::operator delete;
//         ...
//     };
//
// A QObject comes first among the bases (moc needs it there), the SDK bases after it; with one SDK base
// nothing needs naming:
//
//     struct StatusWindow : QWidget, dk::DkNotifySubscriber { ... };

#include "plugin/sdk/call_gate.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <typeinfo>
#include <utility>

class QObject;

namespace dk {

void* allocateObject(std::size_t size);
void* allocateObject(std::size_t size, std::align_val_t alignment);
// Gives back memory of either allocateObject, with the alignment it was taken with.
void freeObject(void* memory) noexcept;

// Where the memory of every SDK object comes from. Its functions are static, so a class with several
// SDK bases finds one of them whichever way it looks. The standard's other forms are declared too, since
// a class's own operator new hides them: in place (the object is then ended in place) and without throwing.
class SdkObject {
public:
    static void* operator new(std::size_t size) { return allocateObject(size); }
    static void* operator new(std::size_t size, std::align_val_t alignment) { return allocateObject(size, alignment); }
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept;
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    // A constructor threw:
    static void operator delete(void* memory) noexcept { freeObject(memory); }
    static void operator delete(void* memory, std::align_val_t) noexcept { freeObject(memory); }
    static void operator delete(void* memory, const std::nothrow_t&) noexcept { freeObject(memory); }
    static void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { freeObject(memory); }
    static void operator delete(void*, void*) noexcept {}

protected:
    SdkObject() = default;
    ~SdkObject() = default;
};

// One SDK part of an object, kept while the part lives: what delete of the object ends with it. For
// a part inside memory of allocateObject, so an object built with new; in place, it keeps nothing.
class ObjectPart {
public:
    // leave(owner) leaves what reaches the part, without waiting; gate(owner) answers the gate its calls
    // pass (none: no call can reach it).
    using Leave = void (*)(void* owner);
    using Gate = std::shared_ptr<CallGate> (*)(void* owner);
    ObjectPart(void* owner, Leave leave, Gate gate);
    ~ObjectPart();
    ObjectPart(const ObjectPart&) = delete;
    ObjectPart& operator=(const ObjectPart&) = delete;

    void leave() const { m_leave(m_owner); }
    std::shared_ptr<CallGate> gate() const { return m_gate(m_owner); }

private:
    void* m_owner;
    Leave m_leave;
    Gate m_gate;
    const void* m_block = nullptr; // the memory it was registered under, if any
};

// Ends the whole object that part belongs to as one: every SDK part of the object leaves, then destroy
// runs once no call is in progress on any of them: at once, or once the last call has returned, on the
// thread that may end it (this one, or qtObject's when the object is a QObject).
void endWholeObject(void* whole, const ObjectPart& part, QObject* qtObject, std::function<void()> destroy);

// The QObject base of the object whose base of type partType is at part, if it has one (a cross cast,
// made where QObject is known, so that the SDK's headers do not bring Qt's keywords to a plug-in).
QObject* qtObjectOf(const void* part, const std::type_info& partType) noexcept;

// The destroying delete of an SDK class, for its base object of type T.
template <typename T>
void endObject(T* object, const ObjectPart& part)
{
    void* whole = dynamic_cast<void*>(object);
    endWholeObject(whole, part, qtObjectOf(object, typeid(T)), [object, whole] {
        object->~T();
        freeObject(whole);
    });
}

// Declares the destroying delete of SDK class C, whose SDK part is m_part. It is inlined into the
// deleting destructor of every class derived from C, so that the compiler sees no deallocation at the
// offset of C inside an object whose first base is another class (a QObject).
#define DK_SDK_DESTROYING_DELETE(C)                                                                            \
    [[gnu::always_inline]] inline void operator delete(C* object, std::destroying_delete_t)                    \
    {                                                                                                          \
        ::dk::endObject(object, object->m_part);                                                               \
    }

// Logs an exception plug-in code threw out of operation of an object of class type, the first time
// for that class and operation; never throws.
void reportPluginThrow(const std::type_info& type, const char* operation) noexcept;

// Runs f, plug-in code of an object of class type; an exception it throws is reported and answered by
// neutral.
template <typename R, typename F>
R callPluginCodeOf(const std::type_info& type, const char* operation, R neutral, F&& f) noexcept
{
    try {
        return std::forward<F>(f)();
    } catch (...) {
        reportPluginThrow(type, operation);
        return neutral;
    }
}

// Runs f, plug-in code of object; an exception it throws is reported and answered by neutral. The class
// is read first: the object may be ended from inside f.
template <typename R, typename Object, typename F>
R callPluginCode(Object& object, const char* operation, R neutral, F&& f) noexcept
{
    return callPluginCodeOf(typeid(object), operation, std::move(neutral), std::forward<F>(f));
}

template <typename F>
void callPluginCodeOf(const std::type_info& type, const char* operation, F&& f) noexcept
{
    try {
        std::forward<F>(f)();
    } catch (...) {
        reportPluginThrow(type, operation);
    }
}

template <typename Object, typename F>
void callPluginCode(Object& object, const char* operation, F&& f) noexcept
{
    callPluginCodeOf(typeid(object), operation, std::forward<F>(f));
}

// Classes that reported a throw (tests).
std::size_t pluginThrowsReported();

} // namespace dk
