// One plug-in class joining two SDK bases: every pair of the public SDK base classes builds, each half
// is registered and reached, and delete ends the object as one: neither half is reached afterwards, and
// a call in progress on one half keeps the whole object until it returns, without delete waiting; the
// object is then destroyed on the deleting thread.

#include "plugin/sdk/ending_thread.h"
#include "plugin/sdk/subscribed.h"
#include "plugin/sdk/tests/probes.h"
#include "plugin/sdk/tests/sdk_fixture.h"
#include "plugin/sdk/tests/watchdog.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>

namespace dk::test {
namespace {

simdbg::SimKernel* g_sim = nullptr;
std::atomic<void*> g_executor{nullptr}; // what the debugger was last handed for an executor
std::atomic<void*> g_resolver{nullptr};
CategoryProbe* g_category = nullptr;

// What the debugger holds for one half of an object, and a call of the debugger reaching it.
template <typename P>
struct Half;

template <>
struct Half<NotifyProbe> {
    static void* handOver(NotifyProbe&) { return nullptr; }
    static void reach(void*) { GetPluginCallbackTable()->PluginCbNotify(5); }
};
template <>
struct Half<LogProbe> {
    static void* handOver(LogProbe&) { return nullptr; }
    static void reach(void*) { GetPluginCallbackTable()->PluginCbLog(1, "line"); }
};
template <>
struct Half<StopProbe> {
    static void* handOver(StopProbe& e)
    {
        ExecRequest(DK_EXEC_25, &e);
        return g_executor.load();
    }
    static void reach(void* held) { GetPluginCallbackTable()->PluginCbExecutorStop(held); }
};
template <>
struct Half<BreakpointProbe> {
    static void* handOver(BreakpointProbe& b)
    {
        b.SetBreakpoint();
        return nullptr;
    }
    static void reach(void*) { g_sim->hit(0, 0x7400); }
};
struct EveryUserBreakpoint {
    static void reach(void*)
    {
        char text[16];
        for (const simdbg::SimUserBreakpoint& held : g_sim->program().userBreakpoints())
            GetPluginCallbackTable()->PluginCbUserBreakpoint1(held.object, text, sizeof text);
    }
};
template <>
struct Half<UserBreakpointProbe> : EveryUserBreakpoint {
    static void* handOver(UserBreakpointProbe& b)
    {
        b.Set(*g_category);
        return nullptr;
    }
};
template <>
struct Half<UleBreakpointProbe> : EveryUserBreakpoint {
    static void* handOver(UleBreakpointProbe& b)
    {
        b.Set(*g_category);
        return nullptr;
    }
};
template <>
struct Half<TaskProbe> {
    static void* handOver(TaskProbe&) { return g_sim->program().taskProviderObject(); }
    static void reach(void* held)
    {
        char text[16];
        GetPluginCallbackTable()->PluginCbTaskProvider3(held, 1, text, sizeof text);
    }
};
template <>
struct Half<CategoryProbe> {
    static void* handOver(CategoryProbe& c) { return g_sim->program().categoryObject(c.GetHandle()); }
    static void reach(void* held)
    {
        char text[16];
        GetPluginCallbackTable()->PluginCbUserBreakpoint14(held, text, sizeof text, 1);
    }
};
template <>
struct Half<ResolverProbe> {
    static void* handOver(ResolverProbe&) { return g_resolver.load(); }
    static void reach(void* held) { GetPluginCallbackTable()->PluginCbSymbolResolver5(held); }
};

std::atomic<int> g_destroyed{0};
std::atomic<std::thread::id> g_destroyedOn; // the thread the last one was destroyed on

// A plug-in's class with two SDK bases; it names the delete of its first.
template <typename A, typename B>
struct Joined : A, B {
    using A::operator delete;
    Joined(Hook a, Hook b) : A(std::move(a)), B(std::move(b)) {}
    ~Joined() override
    {
        g_destroyedOn.store(std::this_thread::get_id());
        g_destroyed.fetch_add(1);
    }
};

using Probes = std::tuple<NotifyProbe, LogProbe, StopProbe, BreakpointProbe, UserBreakpointProbe,
                          UleBreakpointProbe, TaskProbe, CategoryProbe, ResolverProbe>;

// Pairs that are not two bases: a breakpoint is an executor, a located user breakpoint a user breakpoint.
template <typename A, typename B>
constexpr bool kJoinable = !(std::is_base_of_v<DkExecutor, A> && std::is_base_of_v<DkExecutor, B>) &&
                           !(std::is_base_of_v<DkUserBreakpointBase, A> && std::is_base_of_v<DkUserBreakpointBase, B>);

class SdkJoinedBasesTest : public SdkTest {
protected:
    void SetUp() override
    {
        SdkTest::SetUp();
        kernel.symbols().add({"counter", true, 0, 0x4000, DK_SYM_VARIABLE});
        ASSERT_EQ(PluginApiInit(kernel.table()), 0);
        g_sim = &kernel;
        kernel.overrideEntry(DK_EXEC_25, reinterpret_cast<DkEntry>(+[](uint32_t, void* executor) -> DkStatus {
                                 g_executor.store(executor);
                                 return 0;
                             }));
        kernel.overrideEntry(DK_RESOLVER_REGISTER, reinterpret_cast<DkEntry>(+[](uint32_t, void* object) -> uint32_t {
                                 g_resolver.store(object);
                                 return 0;
                             }));
        kernel.overrideEntry(DK_RESOLVER_UNREGISTER, reinterpret_cast<DkEntry>(+[](void* object) -> uint32_t {
                                 g_resolver.compare_exchange_strong(object, nullptr);
                                 return 0;
                             }));
    }
};

// Built plain or whole, ended by delete through either base or its own class; then built again with
// a call of its first half in progress on another thread while it is deleted.
template <typename A, typename B>
void joinAndEnd(int form)
{
    SCOPED_TRACE(std::string(typeid(A).name()) + " + " + typeid(B).name() + " form " + std::to_string(form));
    std::atomic<int> heard[2] = {0, 0};
    Hook hooks[2] = {[&] { heard[0].fetch_add(1); }, [&] { heard[1].fetch_add(1); }};
    Joined<A, B>* object = form == 0 ? new Joined<A, B>(hooks[0], hooks[1]) : new DkWhole<Joined<A, B>>(hooks[0], hooks[1]);
    void* held[2] = {Half<A>::handOver(*object), Half<B>::handOver(*object)};
    Half<A>::reach(held[0]);
    Half<B>::reach(held[1]);
    EXPECT_GT(heard[0].load(), 0);
    EXPECT_GT(heard[1].load(), 0);
    const int destroyed = g_destroyed.load();
    const int heardBefore[2] = {heard[0].load(), heard[1].load()};
    switch (form) {
    case 0:
        delete static_cast<B*>(object);
        break;
    default:
        delete object;
        break;
    }
    EXPECT_EQ(g_destroyed.load(), destroyed + 1);
    Half<A>::reach(held[0]);
    Half<B>::reach(held[1]);
    EXPECT_EQ(heard[0].load(), heardBefore[0]) << "its first half was reached after its end";
    EXPECT_EQ(heard[1].load(), heardBefore[1]) << "its second half was reached after its end";

    // Ended while another thread is inside its first half's call.
    std::latch inside(2);
    std::latch release(1);
    std::atomic<bool> blocked{false};
    Hook blocking = [&] {
        if (blocked.exchange(true))
            return;
        inside.arrive_and_wait();
        release.wait();
    };
    heard[1].store(0);
    object = form == 0 ? new Joined<A, B>(blocking, hooks[1]) : new DkWhole<Joined<A, B>>(blocking, hooks[1]);
    held[0] = Half<A>::handOver(*object);
    held[1] = Half<B>::handOver(*object);
    std::thread debugger([&] { Half<A>::reach(held[0]); });
    inside.arrive_and_wait();
    const int before = g_destroyed.load();
    delete static_cast<A*>(object); // does not wait for the call in progress
    Half<B>::reach(held[1]);
    EXPECT_EQ(heard[1].load(), 0) << "its second half was reached while its first half's call kept it";
    EXPECT_EQ(g_destroyed.load(), before) << "destroyed while a call of its first half was in progress";
    release.count_down();
    debugger.join();
    EXPECT_EQ(g_destroyed.load(), before) << "destroyed inside the call that returned last, on the debugger's thread";
    runDestructionsOwedHere();
    EXPECT_EQ(g_destroyed.load(), before + 1) << "handed to the deleting thread once that call returned";
    EXPECT_EQ(g_destroyedOn.load(), std::this_thread::get_id());
}

TEST_F(SdkJoinedBasesTest, EveryPairOfSdkBasesJoinsInOneClassAndEndsAsOne)
{
    Watchdog watchdog("classes joining two SDK bases");
    CategoryProbe category([] {});
    g_category = &category;
    int pairs = 0;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        auto withSecond = [&]<std::size_t First, std::size_t... J>(std::integral_constant<std::size_t, First>,
                                                                    std::index_sequence<J...>) {
            auto one = [&]<std::size_t Second>(std::integral_constant<std::size_t, Second>) {
                using A = std::tuple_element_t<First, Probes>;
                using B = std::tuple_element_t<Second, Probes>;
                if constexpr (First < Second && kJoinable<A, B>) {
                    joinAndEnd<A, B>(0);
                    joinAndEnd<A, B>(1);
                    ++pairs;
                }
            };
            (one(std::integral_constant<std::size_t, J>{}), ...);
        };
        (withSecond(std::integral_constant<std::size_t, I>{}, std::make_index_sequence<sizeof...(I)>{}), ...);
    }(std::make_index_sequence<std::tuple_size_v<Probes>>{});
    std::printf("pairs of SDK bases joined in one class, built plain and whole and ended as one: %d of %zu bases\n",
                pairs, std::tuple_size_v<Probes>);
    EXPECT_EQ(pairs, 34);
    EXPECT_TRUE(kernel.breakpoints().empty());
    EXPECT_TRUE(kernel.program().userBreakpoints().empty());
}

} // namespace
} // namespace dk::test
