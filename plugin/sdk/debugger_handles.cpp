/*
 * Keeps one process-wide registry, guarded by a mutex, that maps handle values to weak anchors,
 * each with the object pointer and interface type it was entered as. DebuggerHandle::enter takes
 * each handle from a counter shifted past the kind bits, so no value repeats and the kind sits in
 * the low three bits. The handle's destructor erases its entry. reachAnchor locks the weak anchor
 * only when the handle is present and its stored type equals the type asked for.
 */
#include "plugin/sdk/debugger_handles.h"

#include <cstddef>
#include <mutex>
#include <unordered_map>

namespace dk {
namespace {

constexpr unsigned kKindBits = 3;

struct Entry {
    std::weak_ptr<void> anchor;
    void* object;
    const std::type_info* type;
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<uint64_t, Entry> entries;
    uint64_t issued = 0; // handles handed out so far
};

Registry& registry()
{
    static auto* value = new Registry; // outlives every anchor
    return *value;
}

uint64_t valueOf(const void* handle) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)); }

} // namespace

HandleKind handleKind(const void* handle)
{
    return static_cast<HandleKind>(valueOf(handle) & ((1u << kKindBits) - 1));
}

DebuggerHandle::~DebuggerHandle()
{
    // A handle that was never handed over keeps value 0 and has no entry to erase.
    if (m_value == 0)
        return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.entries.erase(m_value);
}

void* DebuggerHandle::value() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(m_value)); }

void DebuggerHandle::enter(HandleKind kind, std::weak_ptr<void> anchor, void* object, const std::type_info& type)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Example: the third handle issued, of kind Executor (6), is (3 << 3) | 6 = 30, and
    // handleKind(30) reads 30 & 7 = 6.
    m_value = (++r.issued << kKindBits) | static_cast<uint64_t>(kind);
    r.entries.emplace(m_value, Entry{std::move(anchor), object, &type});
}

std::shared_ptr<void> reachAnchor(const void* handle, const std::type_info& type, void*& object)
{
    if (handle == nullptr)
        return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.entries.find(valueOf(handle));
    if (it == r.entries.end() || *it->second.type != type)
        return nullptr;
    std::shared_ptr<void> anchor = it->second.anchor.lock(); // null while the anchor is being destroyed
    if (anchor)
        object = it->second.object;
    return anchor;
}

std::size_t liveHandleCount()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.entries.size();
}

} // namespace dk
