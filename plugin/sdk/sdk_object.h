#pragma once
// What every SDK class a plug-in derives from shares (subscribers, loggers, executors, breakpoints,
// user breakpoints, task and category providers, symbol resolvers):
//
// - Its memory comes from SdkObject: the object gets the alignment of its type and gives the memory
//   back with it.
// - Its delete ends the whole object without waiting (endObject): every SDK part of it (each SDK base,
//   and each SDK object among its members) leaves what reaches it, and the object is destroyed and
//   freed once the last call in progress on any of those parts has returned (plugin/sdk/call_gate.h).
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

#include "plugin/sdk/call_gate.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <typeinfo>
#include <utility>

namespace dk {

void* allocateObject(std::size_t size);
void* allocateObject(std::size_t size, std::align_val_t alignment);
// Gives back memory of either allocateObject, with the alignment it was taken with.
void freeObject(void* memory) noexcept;

// Where the memory of every SDK object comes from. Its functions are static, so a class with several
// SDK bases finds one of them whichever way it looks.
class SdkObject {
public:
    static void* operator new(std::size_t size) { return allocateObject(size); }
    static void* operator new(std::size_t size, std::align_val_t alignment) { return allocateObject(size, alignment); }
    static void operator delete(void* memory) noexcept { freeObject(memory); } // a constructor threw
    static void operator delete(void* memory, std::align_val_t) noexcept { freeObject(memory); }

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
// runs once no call is in progress on any of them (at once, or as the last call leaves).
void endWholeObject(void* whole, const ObjectPart& part, std::function<void()> destroy);

// The destroying delete of an SDK class, for its base object of type T.
template <typename T>
void endObject(T* object, const ObjectPart& part)
{
    void* whole = dynamic_cast<void*>(object);
    endWholeObject(whole, part, [object, whole] {
        object->~T();
        freeObject(whole);
    });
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
