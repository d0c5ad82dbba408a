/*
 * Records every block that SDK objects take with new, keyed by its first byte, along with its
 * size, its alignment and the ObjectPart entries built inside it. freeObject uses the recorded
 * alignment to pick the matching form of delete. endWholeObject uses the record to find every part
 * of an object, makes each one leave, and closes each part's gate. It destroys the object once the
 * last call in progress has returned, on a deferred ending thread if calls remain. Exceptions
 * thrown by plug-in code are logged to the debugger once per class and operation.
 */
#include "plugin/sdk/sdk_object.h"

#include "plugin/sdk/ending_thread.h"
#include "plugin/sdk/kernel.h"

#include <QObject>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace dk {
namespace {

// The memory of every SDK object built with new, with the alignment it was taken with (0: the default)
// and the SDK parts built inside it.
struct Block {
    // Lets blockHolding decide whether an address falls inside this block.
    std::size_t size = 0;
    std::size_t alignment = 0;
    std::vector<const ObjectPart*> parts;
};
struct Blocks {
    std::mutex mutex;
    std::map<const char*, Block> blocks; // by the first byte
};

Blocks& blocks()
{
    // It is never deleted, so frees and part destructors that run during static destruction still
    // find the map.
    static auto* all = new Blocks; // outlives every object
    return *all;
}

// Under the lock: the block holding at, if any.
std::map<const char*, Block>::iterator blockHolding(Blocks& all, const void* at)
{
    const char* byte = static_cast<const char*>(at);
    // upper_bound finds the first block starting after byte, and the block before it is the last
    // one starting at or before byte. For example, with a block at 0x1000 of size 0x40, the
    // address 0x1010 is found and 0x1040 is not.
    auto it = all.blocks.upper_bound(byte);
    if (it == all.blocks.begin())
        return all.blocks.end();
    --it;
    return byte < it->first + it->second.size ? it : all.blocks.end();
}

void* keepBlock(void* memory, std::size_t size, std::size_t alignment)
{
    Blocks& all = blocks();
    try {
        std::lock_guard lock(all.mutex);
        // If the map insertion throws, the memory is freed with the matching form and the
        // exception is rethrown, so the failed new leaks nothing.
        Block& block = all.blocks[static_cast<const char*>(memory)];
        block.size = size;
        block.alignment = alignment;
    } catch (...) {
        if (alignment != 0)
            ::operator delete(memory, std::align_val_t{alignment});
        else
            ::operator delete(memory);
        throw;
    }
    return memory;
}

struct ReportedThrows {
    std::mutex mutex;
    std::set<std::pair<std::string, std::string>> seen; // class, operation
};

ReportedThrows& reportedThrows()
{
    static auto* reported = new ReportedThrows;
    return *reported;
}

std::string className(const std::type_info& type)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // When demangling fails, the raw type name is used instead.
    std::string name = status == 0 && readable != nullptr ? readable : type.name();
    std::free(readable);
    return name;
}

std::string describeCurrentException()
{
    try {
        // Rethrows the exception being handled; this is valid only while a catch block is active,
        // as it is in every caller.
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

thread_local bool t_reporting = false; // a logger that throws while hearing the report is not reported again

} // namespace

void* allocateObject(std::size_t size) { return keepBlock(::operator new(size), size, 0); }

void* allocateObject(std::size_t size, std::align_val_t alignment)
{
    return keepBlock(::operator new(size, alignment), size, static_cast<std::size_t>(alignment));
}

void* SdkObject::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // Any failure, including a failure to record the block, answers nullptr.
    try {
        return allocateObject(size);
    } catch (...) {
        return nullptr;
    }
}

void* SdkObject::operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return allocateObject(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

void freeObject(void* memory) noexcept
{
    if (memory == nullptr)
        return;
    // A block missing from the map is freed with the unaligned form.
    std::size_t alignment = 0;
    {
        Blocks& all = blocks();
        std::lock_guard lock(all.mutex);
        auto it = all.blocks.find(static_cast<const char*>(memory));
        if (it != all.blocks.end()) {
            alignment = it->second.alignment;
            all.blocks.erase(it);
        }
    }
    if (alignment != 0)
        ::operator delete(memory, std::align_val_t{alignment});
    else
        ::operator delete(memory);
}

ObjectPart::ObjectPart(void* owner, Leave leave, Gate gate) : m_owner(owner), m_leave(leave), m_gate(gate)
{
    Blocks& all = blocks();
    std::lock_guard lock(all.mutex);
    // An owner outside every recorded block (built in place) is not found, so m_block stays null
    // and the destructor does nothing.
    auto it = blockHolding(all, owner);
    if (it == all.blocks.end())
        return;
    it->second.parts.push_back(this);
    m_block = it->first;
}

ObjectPart::~ObjectPart()
{
    if (m_block == nullptr)
        return;
    Blocks& all = blocks();
    std::lock_guard lock(all.mutex);
    auto it = all.blocks.find(static_cast<const char*>(m_block));
    // The block may already have been erased, in which case there is nothing to remove.
    if (it == all.blocks.end())
        return;
    auto& parts = it->second.parts;
    parts.erase(std::remove(parts.begin(), parts.end(), this), parts.end());
}

void endWholeObject(void* whole, const ObjectPart& part, QObject* qtObject, std::function<void()> destroy)
{
    runDestructionsOwedHere(); // what calls that returned elsewhere left to this thread
    std::vector<const ObjectPart*> parts;
    {
        Blocks& all = blocks();
        std::lock_guard lock(all.mutex);
        auto it = all.blocks.find(static_cast<const char*>(whole));
        if (it != all.blocks.end())
            parts = it->second.parts;
    }
    // The part being deleted through is ended even when it is not in the block's record.
    if (std::find(parts.begin(), parts.end(), &part) == parts.end())
        parts.push_back(&part);
    // Nothing reaches any part from now on; then each part's calls in progress are waited out, the last
    // of them destroying the object.
    for (const ObjectPart* each : parts)
        each->leave();
    std::vector<std::shared_ptr<CallGate>> gates;
    for (const ObjectPart* each : parts)
        if (auto gate = each->gate())
            gates.push_back(std::move(gate));
    struct Pending {
        std::atomic<std::size_t> count;
        std::function<void()> destroy;
        EndingThread ending; // this thread, unless calls are still in progress
    };
    auto pending = std::make_shared<Pending>();
    // One count for each gate plus one for this thread, so the object cannot be destroyed before
    // this thread has settled its ending thread.
    pending->count.store(gates.size() + 1);
    pending->destroy = std::move(destroy);
    // Whichever decrement reaches zero runs destroy. For example, with two gates the count starts
    // at 3, and if both gates close at once, this thread's own leaveOne destroys the object.
    auto leaveOne = [pending] {
        if (pending->count.fetch_sub(1) == 1)
            pending->ending.destroy(std::move(pending->destroy));
    };
    for (auto& gate : gates)
        gate->closeOrDefer(leaveOne);
    // This thread's count keeps the object until the ending thread is settled.
    if (pending->count.load() > 1)
        pending->ending = EndingThread::ofDeferredEnd(qtObject);
    leaveOne();
}

QObject* qtObjectOf(const void* part, const std::type_info& partType) noexcept
{
    // What dynamic_cast<QObject*> compiles to: partType is a polymorphic class, as every SDK base is.
    return static_cast<QObject*>(abi::__dynamic_cast(part, static_cast<const abi::__class_type_info*>(&partType),
                                                     static_cast<const abi::__class_type_info*>(&typeid(QObject)), -1));
}

void reportPluginThrow(const std::type_info& type, const char* operation) noexcept
{
    // Skips a report raised while a report is already running on this thread.
    if (t_reporting)
        return;
    t_reporting = true;
    try {
        std::string name = className(type);
        bool first = false;
        {
            ReportedThrows& reported = reportedThrows();
            std::lock_guard lock(reported.mutex);
            // emplace yields true only for a pair not yet seen, so each class and operation pair
            // is logged once.
            first = reported.seen.emplace(name, operation).second;
        }
        if (first)
            logToDebugger(2, "OMBA_Z5_Plugin: " + name + "::" + operation + " threw (" + describeCurrentException() +
                                 "); the call went on without it");
    } catch (...) {
    }
    t_reporting = false;
}

// Counts distinct class and operation pairs, so one class that throws in two operations counts
// twice.
std::size_t pluginThrowsReported()
{
    ReportedThrows& reported = reportedThrows();
    std::lock_guard lock(reported.mutex);
    return reported.seen.size();
}

} // namespace dk
