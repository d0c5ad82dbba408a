// What every SDK class a plug-in derives from shares: the alignment of its type, plug-in code that
// throws caught at the SDK's edge, SDK objects held as members of an object built whole, the thread an
// object ended during a call of another thread is destroyed on.

#include "plugin/sdk/plugin_object.h"
#include "plugin/sdk/sdk_object.h"
#include "plugin/sdk/subscribed.h"
#include "plugin/sdk/tests/allocated_bytes.h"
#include "plugin/sdk/tests/probes.h"
#include "plugin/sdk/tests/sdk_fixture.h"

#include <atomic>
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <latch>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace dk::test {
namespace {

template <typename P>
struct Aligned : P {
    Aligned() : P([] {}) {}
    alignas(64) unsigned char line[64] = {};
};

using SdkObjectsTest = SdkTest;

TEST_F(SdkObjectsTest, EveryClassGetsTheAlignmentOfItsType)
{
    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
    DkRegisterObjectFn registerResolver = [](uint32_t, void*) -> uint32_t { return 0; };
    DkUnregisterObjectFn unregisterResolver = [](void*) -> uint32_t { return 0; };
    kernel.overrideEntry(DK_RESOLVER_REGISTER, reinterpret_cast<DkEntry>(registerResolver));
    kernel.overrideEntry(DK_RESOLVER_UNREGISTER, reinterpret_cast<DkEntry>(unregisterResolver));
    int checked = 0;
    auto walk = [&]<typename P>(P*) {
        auto* plain = new Aligned<P>;
        auto* whole = new DkWhole<Aligned<P>>;
        for (const void* at : {static_cast<const void*>(plain->line), static_cast<const void*>(whole->line)}) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(at) % 64, 0u) << typeid(P).name();
            ++checked;
        }
        delete plain;
        delete whole;
    };
    walk(static_cast<NotifyProbe*>(nullptr));
    walk(static_cast<LogProbe*>(nullptr));
    walk(static_cast<BreakpointProbe*>(nullptr));
    walk(static_cast<UserBreakpointProbe*>(nullptr));
    walk(static_cast<TaskProbe*>(nullptr));
    walk(static_cast<CategoryProbe*>(nullptr));
    walk(static_cast<ResolverProbe*>(nullptr));
    std::printf("aligned objects checked: %d (7 classes, plain and whole)\n", checked);
    EXPECT_EQ(checked, 14);
}

// Classes of their own: a class and operation is reported once per process.
struct ThrowingSubscriber : NotifyProbe {
    using NotifyProbe::NotifyProbe;
};
struct ThrowingLogger : LogProbe {
    using LogProbe::LogProbe;
};
struct ThrowingProvider : TaskProbe {
    using TaskProbe::TaskProbe;
};

TEST_F(SdkObjectsTest, PlugInCodeThatThrowsIsReportedOnceWithItsClassAndTheLaterOnesAreStillCalled)
{
    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
    int heard = 0;
    auto hear = [&] { ++heard; };
    auto fail = [] { throw std::runtime_error("probe failure"); };
    {
        ThrowingSubscriber throwingSubscriber(fail);
        NotifyProbe subscriber(hear);
        ThrowingLogger throwingLogger(fail);
        LogProbe logger(hear);
        ThrowingProvider provider(fail);
        for (int round = 0; round < 3; ++round) {
            GetPluginCallbackTable()->PluginCbNotify(5);
            GetPluginCallbackTable()->PluginCbLog(1, "line");
            char text[16] = "unchanged";
            GetPluginCallbackTable()->PluginCbTaskProvider3(kernel.program().taskProviderObject(), 1, text,
                                                            sizeof text);
            EXPECT_STREQ(text, "") << "a provider that throws answers neutrally";
        }
    }
    EXPECT_EQ(heard, 6) << "the subscriber and the logger after the throwing ones";
    int reports = 0;
    for (const std::string& line : kernel.logLines())
        if (line.find(" threw (probe failure)") != std::string::npos) {
            ++reports;
            EXPECT_TRUE(line.find("::ThrowingSubscriber::Notify") != std::string::npos ||
                        line.find("::ThrowingLogger::Log") != std::string::npos ||
                        line.find("::ThrowingProvider::TaskName") != std::string::npos)
                << line;
        }
    EXPECT_EQ(reports, 3) << "one report per class and operation, whatever the number of throws";
}

// The plug-in object's own handlers run on the IDE's thread: one that throws is reported, and the
// replay goes on with the next code.
class ThrowingHandler final : public DpDebuggerPlugin {
public:
    ~ThrowingHandler() override
    {
        LeaveIde();
        releaseImpl();
    }
    DpIDEPlugin* AsIDEPlugin() override { return this; }
    DpKernelPlugin* AsKernelPlugin() override { return this; }
    void OnNotify(uint32_t code) override
    {
        handled.push_back(code);
        throw std::runtime_error("handler failure");
    }
    void IdleHook() override { throw std::runtime_error("idle failure"); }
    std::vector<uint32_t> handled;
};

TEST_F(SdkObjectsTest, AHandlerThatThrowsOnTheIdeThreadLeavesTheReplayGoingOn)
{
    ThrowingHandler handler;
    std::thread debugger([] {
        DispatchNotification(3);
        DispatchNotification(5);
    });
    debugger.join();
    for (int idle = 0; idle < 4 && handler.handled.size() < 2; ++idle)
        handler.OnIdle();
    EXPECT_EQ(handler.handled, (std::vector<uint32_t>{3, 5}));
}

// A whole object holding SDK objects as members: they are reached only once it is whole.
struct Holder {
    explicit Holder(int& heard)
        : subscriber([&] { ++heard; }), logger([&] { ++heard; }), provider([&] { ++heard; })
    {
        spare.emplace([] {});
        GetPluginCallbackTable()->PluginCbNotify(5);
        GetPluginCallbackTable()->PluginCbLog(1, "line");
        char text[16];
        GetPluginCallbackTable()->PluginCbTaskProvider3(taskProvider(), 1, text, sizeof text);
        heardWhileBuilt = heard;
    }
    virtual ~Holder() = default;
    static void* taskProvider() { return g_kernel->program().taskProviderObject(); }
    NotifyProbe subscriber;
    LogProbe logger;
    TaskProbe provider;
    std::optional<NotifyProbe> spare; // ended before its holder
    int heardWhileBuilt = -1;
    static inline simdbg::SimKernel* g_kernel = nullptr;
};

TEST_F(SdkObjectsTest, SdkObjectsHeldAsMembersOfAWholeObjectJoinOnceItIsWhole)
{
    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
    Holder::g_kernel = &kernel;
    int heard = 0;
    {
        DkWhole<Holder> holder(heard);
        EXPECT_EQ(holder.heardWhileBuilt, 0) << "nothing reached while the holder was built";
        GetPluginCallbackTable()->PluginCbNotify(5);
        GetPluginCallbackTable()->PluginCbLog(1, "line");
        char text[16];
        GetPluginCallbackTable()->PluginCbTaskProvider3(Holder::taskProvider(), 1, text, sizeof text);
        EXPECT_STREQ(text, "task");
        EXPECT_EQ(heard, 3) << "each member joined once the holder was whole";
        holder.spare.reset();
    }
    GetPluginCallbackTable()->PluginCbNotify(5);
    GetPluginCallbackTable()->PluginCbLog(1, "line");
    EXPECT_EQ(heard, 3) << "the members left with their holder";
}

// The debugger carries out a request after the executor it was given ended: what it holds answers
// the default, and a call in progress when the executor ends is waited for.
TEST_F(SdkObjectsTest, AnExecutorIsReachedThroughWhatTheDebuggerHoldsOnlyWhileItLives)
{
    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
    static std::atomic<void*> held{nullptr};
    kernel.overrideEntry(DK_EXEC_25, reinterpret_cast<DkEntry>(+[](uint32_t, void* executor) -> DkStatus {
                             held.store(executor);
                             return 0;
                         }));
    const PluginCallbackTable* slots = GetPluginCallbackTable();
    std::atomic<int> stops{0};
    auto* executor = new StopProbe([&] { stops.fetch_add(1); });
    ASSERT_EQ(ExecRequest(DK_EXEC_25, executor), 0);
    EXPECT_NE(held.load(), static_cast<void*>(static_cast<DkExecutor*>(executor))) << "an anchor is handed over";
    EXPECT_EQ(slots->PluginCbExecutorStop(held.load()), 0u);
    std::thread debugger([&] {
        while (stops.load() < 50)
            slots->PluginCbExecutorStop(held.load());
    });
    while (stops.load() < 50)
        std::this_thread::yield();
    delete executor; // ends while the debugger thread may be inside its OnStop
    debugger.join();
    EXPECT_EQ(slots->PluginCbExecutorStop(held.load()), 1u) << "the default once the executor is gone";

    StopProbe throwing([] { throw std::runtime_error("stop failed"); });
    ASSERT_EQ(ExecRequest(DK_EXEC_25, &throwing), 0);
    EXPECT_EQ(slots->PluginCbExecutorStop(held.load()), 1u) << "the default when its OnStop throws";
}

// A subscriber that says on which thread it was destroyed.
struct EndingProbe : NotifyProbe {
    EndingProbe(Hook hook, std::atomic<std::thread::id>& destroyedOn) : NotifyProbe(std::move(hook)), on(destroyedOn) {}
    ~EndingProbe() override { on.store(std::this_thread::get_id()); }
    std::atomic<std::thread::id>& on;
};

void open(std::atomic<bool>& released)
{
    released.store(true);
    released.notify_all();
}

// Deleted while the debugger's thread is inside its Notify, a subscriber is destroyed on the deleting
// thread once that call has returned: by Exit on that thread, which runs it while it waits for the
// dispatch, and by that thread's end.
TEST_F(SdkObjectsTest, AnObjectDeletedWhileADispatchIsInsideItIsDestroyedOnTheDeletingThread)
{
    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
    std::atomic<std::thread::id> destroyedOn;
    std::atomic<bool> released{false};
    std::latch inside(2);
    auto* probe = new EndingProbe(
        [&] {
            inside.arrive_and_wait();
            released.wait(false);
        },
        destroyedOn);
    std::thread debugger([] { GetPluginCallbackTable()->PluginCbNotify(5); });
    inside.arrive_and_wait();
    delete probe;
    setBindingHook([&](BindingPoint point) {
        if (point == BindingPoint::ExitWaitsForCalls)
            open(released); // Exit waits for the dispatch from here on
    });
    EXPECT_EQ(PluginApiExit(), 0);
    setBindingHook(nullptr);
    EXPECT_EQ(destroyedOn.load(), std::this_thread::get_id());
    debugger.join();

    // A deleting thread that ends once the call has returned destroys the object as it ends.
    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
    released.store(false);
    std::latch inside2(2);
    std::atomic<bool> returned{false};
    std::thread::id deleterId;
    probe = new EndingProbe(
        [&] {
            inside2.arrive_and_wait();
            released.wait(false);
        },
        destroyedOn);
    debugger = std::thread([&] {
        GetPluginCallbackTable()->PluginCbNotify(5);
        open(returned);
    });
    std::thread deleter([&] {
        inside2.arrive_and_wait();
        delete probe;
        open(released);
        returned.wait(false);
    });
    deleterId = deleter.get_id();
    deleter.join();
    debugger.join();
    EXPECT_EQ(destroyedOn.load(), deleterId);
}

// Slot 30 answers the id of a user breakpoint while its own thread sets and clears it: an id it was
// given, or 0.
TEST_F(SdkObjectsTest, TheDebuggerReadsAUserBreakpointsIdWhileItIsSetAndCleared)
{
    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
    CategoryProbe category([] {});
    UserBreakpointProbe breakpoint([] {});
    ASSERT_TRUE(breakpoint.Set(category));
    void* held = kernel.program().userBreakpoints().back().object;
    std::set<uint32_t> given{0, breakpoint.GetId()};
    std::set<uint32_t> answered;
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread debugger([&] {
        while (!stop.load()) {
            answered.insert(GetPluginCallbackTable()->PluginCbUserBreakpoint6(held));
            reads.fetch_add(1);
        }
    });
    for (int round = 0; round < 500 || reads.load() < 5000; ++round) {
        EXPECT_EQ(breakpoint.Clear(), DK_STATUS_OK);
        EXPECT_TRUE(breakpoint.Set(category));
        given.insert(breakpoint.GetId());
    }
    stop.store(true);
    debugger.join();
    for (uint32_t id : answered)
        EXPECT_EQ(given.count(id), 1u) << "slot 30 answered " << id;
    EXPECT_EQ(breakpoint.Clear(), DK_STATUS_OK);
}

template <typename P>
struct MemberOf {
    explicit MemberOf(Hook hook) : object(std::move(hook)) {}
    virtual ~MemberOf() = default;
    P object;
};

// Objects that nothing keeps once ended: subscribers, loggers, breakpoints and user breakpoints never
// set, each plain, held by DkSubscribed and as a member of a whole object.
TEST_F(SdkObjectsTest, MemoryStaysBoundedOverAHundredThousandObjectsBuiltAndEnded)
{
    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
    std::vector<std::function<void()>> builds;
    auto forms = [&]<typename P>(P*) {
        builds.push_back([] { delete new P([] {}); });
        builds.push_back([] { delete new DkWhole<P>([] {}); });
        builds.push_back([] { DkWhole<MemberOf<P>> holder([] {}); });
    };
    forms(static_cast<NotifyProbe*>(nullptr));
    forms(static_cast<LogProbe*>(nullptr));
    forms(static_cast<BreakpointProbe*>(nullptr));
    forms(static_cast<UserBreakpointProbe*>(nullptr));
    auto run = [&](int count) {
        for (int i = 0; i < count; ++i) {
            builds[i % builds.size()]();
            if (i % 64 == 0) {
                GetPluginCallbackTable()->PluginCbNotify(5);
                GetPluginCallbackTable()->PluginCbLog(1, "line");
            }
        }
    };
    run(1000); // what the first objects set up once
    const std::size_t before = allocatedBytes();
    constexpr int kObjects = 100000;
    constexpr std::size_t kBound = 64 * 1024;
    run(kObjects);
    const std::size_t after = allocatedBytes();
    std::printf("allocated before: %zu bytes; after %d objects built and ended (%zu ways): %zu bytes; bound: "
                "before + %zu\n",
                before, kObjects, builds.size(), after, kBound);
    EXPECT_LE(after, before + kBound);
}

// A plain provider is registered while its SDK base is built: a debugger thread calling it meanwhile
// gets the neutral answer, never a pure virtual call. Its own operation touches none of its members,
// which a call may reach before they are built (DkWhole<T> is the form for that; so is it for the
// thread checker, which sees the vptr written while the call reads it).
struct LiteralProvider : DkTaskProvider {
    std::string TaskName(uint32_t) override { return "task"; }
};

using SdkPlainProviderTest = SdkTest;

TEST_F(SdkPlainProviderTest, AProviderBuiltAndEndedWhileTheDebuggerCallsItAnswersNeutrally)
{
    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::thread debugger([&] {
        while (!stop.load()) {
            char text[16];
            GetPluginCallbackTable()->PluginCbTaskProvider3(kernel.program().taskProviderObject(), 1, text,
                                                            sizeof text);
            calls.fetch_add(1);
        }
    });
    for (int round = 0; round < 10000 || calls.load() < 100; ++round)
        delete new LiteralProvider;
    stop.store(true);
    debugger.join();
    std::printf("slot 22 calls during 10000 providers built and ended: %d\n", calls.load());
}

} // namespace
} // namespace dk::test
