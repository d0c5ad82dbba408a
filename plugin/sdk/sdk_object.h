#pragma once
// What every SDK class a plug-in derives from shares (subscribers, loggers, breakpoints, user
// breakpoints, task and category providers, symbol resolvers):
//
// - Its class allocation gives the object the alignment of its type and takes the memory back with it.
// - Its delete ends it without waiting (endWhenCallsLeave): the object leaves what reaches it, and is
//   destroyed and freed when its last call in progress has returned (plugin/sdk/call_gate.h).
// - Plug-in code it calls is guarded (callPluginCode): an exception that code throws is caught there,
//   logged with the object's class (once per class and operation), and the call is answered neutrally,
//   so nothing crosses into the debugger and every later subscriber is still called.

#include "plugin/sdk/call_gate.h"

#include <cstddef>
#include <exception>
#include <new>
#include <typeinfo>
#include <utility>

namespace dk {

void* allocateObject(std::size_t size);
void* allocateObject(std::size_t size, std::align_val_t alignment);
// Gives back memory of either allocateObject, with the alignment it was taken with.
void freeObject(void* memory) noexcept;

// The destroying delete of an SDK class: bars new callers of gate and destroys and frees object, now
// or as the last call leaves.
template <typename T>
void endWhenCallsLeave(CallGate& gate, T* object)
{
    gate.closeOrDefer([object] {
        void* whole = dynamic_cast<void*>(object);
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
