#include "plugin/sdk/sdk_object.h"

#include "plugin/sdk/kernel.h"

#include <cstdlib>
#include <cxxabi.h>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

namespace dk {
namespace {

// Objects allocated with more than the default alignment, and that alignment: their memory is given
// back with it.
struct AlignedObjects {
    std::mutex mutex;
    std::unordered_map<void*, std::align_val_t> alignments;
};

AlignedObjects& alignedObjects()
{
    static auto* objects = new AlignedObjects; // outlives every object
    return *objects;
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
    std::string name = status == 0 && readable != nullptr ? readable : type.name();
    std::free(readable);
    return name;
}

std::string describeCurrentException()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

thread_local bool t_reporting = false; // a logger that throws while hearing the report is not reported again

} // namespace

void* allocateObject(std::size_t size) { return ::operator new(size); }

void* allocateObject(std::size_t size, std::align_val_t alignment)
{
    void* memory = ::operator new(size, alignment);
    AlignedObjects& aligned = alignedObjects();
    try {
        std::lock_guard lock(aligned.mutex);
        aligned.alignments.emplace(memory, alignment);
    } catch (...) {
        ::operator delete(memory, alignment);
        throw;
    }
    return memory;
}

void freeObject(void* memory) noexcept
{
    if (memory == nullptr)
        return;
    AlignedObjects& aligned = alignedObjects();
    std::unique_lock lock(aligned.mutex);
    auto it = aligned.alignments.find(memory);
    if (it == aligned.alignments.end()) {
        lock.unlock();
        ::operator delete(memory);
        return;
    }
    const std::align_val_t alignment = it->second;
    aligned.alignments.erase(it);
    lock.unlock();
    ::operator delete(memory, alignment);
}

void reportPluginThrow(const std::type_info& type, const char* operation) noexcept
{
    if (t_reporting)
        return;
    t_reporting = true;
    try {
        std::string name = className(type);
        bool first = false;
        {
            ReportedThrows& reported = reportedThrows();
            std::lock_guard lock(reported.mutex);
            first = reported.seen.emplace(name, operation).second;
        }
        if (first)
            logToDebugger(2, "OMBA_Z5_Plugin: " + name + "::" + operation + " threw (" + describeCurrentException() +
                                 "); the call went on without it");
    } catch (...) {
    }
    t_reporting = false;
}

std::size_t pluginThrowsReported()
{
    ReportedThrows& reported = reportedThrows();
    std::lock_guard lock(reported.mutex);
    return reported.seen.size();
}

} // namespace dk
