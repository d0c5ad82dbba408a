#pragma once
// What the debugger is handed for an object it holds and calls back (a task or category provider, a
// symbol resolver, a user breakpoint, a breakpoint, an executor): an opaque handle, never reused, not
// an address. One registry maps each live handle to the anchor that passes the debugger's calls on
// to the object. A callback slot reaches the anchor through the handle and holds it for its call, so
// an anchor lives while a call through it runs; it leaves the registry as it is freed, once its owner
// has let it go and the last call through it has returned. A handle of another interface, one never
// handed out, and one whose anchor is gone reach nothing: the slot answers neutrally.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>

namespace dk {

// The kind of object a handle stands for, readable from the handle alone (also once it is gone).
enum class HandleKind : uint8_t {
    TaskProvider = 1,
    CategoryProvider,
    SymbolResolver,
    UserBreakpoint,
    Breakpoint,
    Executor,
};

HandleKind handleKind(const void* handle);

// The handle of one anchor, a member of it: handed over once, out of the registry as the anchor is
// destroyed.
class DebuggerHandle {
public:
    DebuggerHandle() = default;
    ~DebuggerHandle();
    DebuggerHandle(const DebuggerHandle&) = delete;
    DebuggerHandle& operator=(const DebuggerHandle&) = delete;

    // Enters anchor, seen as its interface I, under a new handle of kind. The registry does not own it.
    template <typename I>
    void handOver(HandleKind kind, const std::shared_ptr<I>& anchor)
    {
        enter(kind, std::weak_ptr<void>(anchor), static_cast<void*>(anchor.get()), typeid(I));
    }
    // What the debugger is handed; null before handOver.
    void* value() const;

private:
    void enter(HandleKind kind, std::weak_ptr<void> anchor, void* object, const std::type_info& type);
    uint64_t m_value = 0;
};

std::shared_ptr<void> reachAnchor(const void* handle, const std::type_info& type, void*& object);

// The anchor of interface I behind handle, held by the caller; null when there is none.
template <typename I>
std::shared_ptr<I> reachHandle(const void* handle)
{
    void* object = nullptr;
    std::shared_ptr<void> anchor = reachAnchor(handle, typeid(I), object);
    if (!anchor)
        return nullptr;
    return std::shared_ptr<I>(std::move(anchor), static_cast<I*>(object));
}

// How many handles are live (anchors not yet freed).
std::size_t liveHandleCount();

} // namespace dk
