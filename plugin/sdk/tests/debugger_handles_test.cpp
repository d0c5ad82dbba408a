// What the debugger is handed for the objects it holds and calls back: it reaches each object while the
// object lives, nothing once it is ended (nor through a slot of another kind), and nothing of an
// ended object stays behind.

#include "plugin/sdk/debugger_handles.h"
#include "plugin/sdk/ending_thread.h"
#include "plugin/sdk/tests/allocated_bytes.h"
#include "plugin/sdk/tests/probes.h"
#include "plugin/sdk/tests/sdk_fixture.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

namespace dk::test {
namespace {

thread_local int t_hooks = 0; // operations of probes run on this thread
void countHook() { ++t_hooks; }

// One object of a kind the debugger holds: the handle it was handed, and how the object ends.
struct Held {
    void* handle = nullptr;
    std::function<void()> end;
};

template <typename P>
Held heldFor(P* object, void* handle)
{
    return Held{handle, [object] { delete object; }};
}

struct Kind {
    const char* name;
    std::function<Held()> build;
    void (*call)(void* handle); // the debugger's call of the slot that runs the probe's hook
};

std::atomic<void*> g_resolver{nullptr};

using SdkObjectsHeldByTheDebuggerTest = SdkTest;

TEST_F(SdkObjectsHeldByTheDebuggerTest, EndedObjectsAreUnreachableAndMemoryStaysBoundedOverAHundredThousand)
{
    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
    DkRegisterObjectFn registerResolver = [](uint32_t, void* object) -> uint32_t {
        g_resolver.store(object);
        return 0;
    };
    DkUnregisterObjectFn unregisterResolver = [](void*) -> uint32_t { return 0; };
    kernel.overrideEntry(DK_RESOLVER_REGISTER, reinterpret_cast<DkEntry>(registerResolver));
    kernel.overrideEntry(DK_RESOLVER_UNREGISTER, reinterpret_cast<DkEntry>(unregisterResolver));
    CategoryProbe category(countHook); // the user breakpoints are set under it

    const Kind kinds[] = {
        {"task provider",
         [&] {
             auto* p = new TaskProbe(countHook);
             return heldFor(p, kernel.program().taskProviderObject());
         },
         [](void* h) {
             char text[8];
             GetPluginCallbackTable()->PluginCbTaskProvider3(h, 1, text, sizeof text);
         }},
        {"category provider",
         [&] {
             auto* p = new CategoryProbe(countHook);
             return heldFor(p, kernel.program().categoryObject(p->GetHandle()));
         },
         [](void* h) {
             char text[8];
             GetPluginCallbackTable()->PluginCbUserBreakpoint14(h, text, sizeof text, 0);
         }},
        {"symbol resolver",
         [&] {
             auto* p = new ResolverProbe(countHook);
             return heldFor(p, g_resolver.load());
         },
         [](void* h) { GetPluginCallbackTable()->PluginCbSymbolResolver5(h); }},
        {"user breakpoint",
         [&] {
             auto* p = new UserBreakpointProbe(countHook);
             EXPECT_TRUE(p->Set(category));
             const auto set = kernel.program().userBreakpoints();
             return heldFor(p, set.empty() ? nullptr : set.back().object);
         },
         [](void* h) {
             char text[8];
             GetPluginCallbackTable()->PluginCbUserBreakpoint1(h, text, sizeof text);
         }},
        {"breakpoint",
         [&] {
             auto* p = new BreakpointProbe(countHook);
             EXPECT_EQ(p->SetBreakpoint(), DK_STATUS_OK);
             const auto set = kernel.breakpoints();
             return heldFor(p, set.empty() ? nullptr : set.back().executor);
         },
         [](void* h) { GetPluginCallbackTable()->PluginCbExecutorHit(h); }},
        {"executor",
         [&] {
             auto* p = new StopProbe(countHook);
             return heldFor(p, p->debuggerObject());
         },
         [](void* h) { GetPluginCallbackTable()->PluginCbExecutorStop(h); }},
    };
    constexpr std::size_t kKinds = std::size(kinds);

    // The debugger's thread calls, over and over, each kind's object about to be ended (the handle read
    // before the object is withdrawn) and each kind's last ended object through every slot; the
    // ended ones must run nothing.
    std::array<std::atomic<void*>, kKinds> ending{};
    std::array<std::atomic<void*>, kKinds> ended{};
    std::atomic<bool> stop{false};
    std::atomic<int> staleCalls{0};
    std::atomic<int> staleReached{0};
    auto debugger = [&] {
        while (!stop.load()) {
            for (std::size_t k = 0; k < kKinds; ++k) {
                kinds[k].call(ending[k].load());
                void* stale = ended[k].load();
                const int before = t_hooks;
                for (const Kind& kind : kinds)
                    kind.call(stale);
                if (t_hooks != before)
                    staleReached.fetch_add(1);
                staleCalls.fetch_add(1);
            }
        }
    };

    int unreached = 0;      // live objects their own slot did not reach
    int reachedAfter = 0;   // ended objects, or objects through another kind's slot, that ran anything
    auto run = [&](int count, bool withDebugger) {
        std::thread thread;
        if (withDebugger)
            thread = std::thread(debugger);
        for (int i = 0; i < count; ++i) {
            const std::size_t k = static_cast<std::size_t>(i) % kKinds;
            Held held = kinds[k].build();
            int before = t_hooks;
            kinds[k].call(held.handle);
            unreached += t_hooks == before + 1 ? 0 : 1;
            if (i % 61 == 0) {
                before = t_hooks;
                for (std::size_t j = 0; j < kKinds; ++j)
                    if (j != k)
                        kinds[j].call(held.handle);
                reachedAfter += t_hooks == before ? 0 : 1;
            }
            ending[k].store(held.handle);
            held.end();
            before = t_hooks;
            kinds[k].call(held.handle);
            reachedAfter += t_hooks == before ? 0 : 1;
            ended[k].store(held.handle);
        }
        stop.store(true);
        if (thread.joinable())
            thread.join();
        stop.store(false);
    };

    run(600, true); // what the first objects and the debugger's thread set up once
    // An object ended while the debugger's thread was inside its call is destroyed later on this thread:
    // both counts are taken with none of them pending.
    dk::runDestructionsOwedHere();
    const std::size_t before = allocatedBytes();
    const std::size_t handlesBefore = liveHandleCount();
    constexpr int kObjects = 100000;
    constexpr int kWithDebugger = 20000; // built and ended while the debugger's thread calls
    constexpr std::size_t kBound = 64 * 1024;
    run(kWithDebugger, true);
    run(kObjects - kWithDebugger, false);
    dk::runDestructionsOwedHere();
    const std::size_t after = allocatedBytes();
    EXPECT_EQ(liveHandleCount(), handlesBefore) << "every ended object's handle left the registry";
    std::printf("%d objects of %zu kinds the debugger holds, built and ended (%d while its thread made %d calls "
                "through handles of ended objects): allocated before %zu bytes, after %zu bytes, difference %lld "
                "bytes; bound: before + %zu\n",
                kObjects, kKinds, kWithDebugger, staleCalls.load(), before, after,
                static_cast<long long>(after) - static_cast<long long>(before), kBound);
    EXPECT_LE(after, before + kBound);
    EXPECT_EQ(unreached, 0);
    EXPECT_EQ(reachedAfter, 0);
    EXPECT_EQ(staleReached.load(), 0);
    EXPECT_GT(staleCalls.load(), 0);
}

} // namespace
} // namespace dk::test
