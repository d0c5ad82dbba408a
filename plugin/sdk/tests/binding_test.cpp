// Start-up and shut-down of the binding, and the callback table's slots.

#include "plugin/sdk/callback_objects.h"
#include "plugin/sdk/executor.h"
#include "plugin/sdk/plugin_sample.h"
#include "plugin/sdk/subscribed.h"
#include "plugin/sdk/zone_registry.h"
#include "plugin/sdk/tests/sdk_fixture.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace dk::test {
namespace {

using SdkBindingTest = SdkTest;

// Two full Init/Exit rounds. The zone list read at the first Init must come out the same after the
// second Init, not appended to, and each Exit gives back its registration, so unregistration is
// counted twice.
TEST_F(SdkBindingTest, InitExitInitKeepsOneZoneListAndGivesTheRegistrationBack)
{
    // Two zones with ids 0 and 7. The registry must list them in this order after each Init.
    kernel.setZones({{0, "Memory", 0, 0xFFFF, 0, 0, 0, 0}, {7, "Data", 0, 0xFF, 1, 0, 0, 3}});
    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
    uint32_t first = kernel.registrationHandle();
    // The binding's own copy of the handle is the one the simulated kernel handed out.
    EXPECT_EQ(registrationHandle(), first);
    EXPECT_EQ(ZoneRegistry::instance().ids(), (std::vector<uint32_t>{0, 7}));
    EXPECT_NE(pluginObject(), nullptr);
    EXPECT_EQ(PluginApiExit(), 0);
    EXPECT_EQ(pluginObject(), nullptr);
    EXPECT_EQ(kernelSideInterface(), nullptr);
    EXPECT_EQ(registrationHandle(), 0u);

    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
    // A fresh registration gets a fresh handle.
    EXPECT_NE(kernel.registrationHandle(), first);
    EXPECT_EQ(ZoneRegistry::instance().ids(), (std::vector<uint32_t>{0, 7})); // not doubled
    EXPECT_TRUE(ZoneRegistry::instance().flagA(7));
    EXPECT_EQ(ZoneRegistry::instance().attribute(7), 3);
    EXPECT_EQ(PluginApiExit(), 0);
    EXPECT_EQ(kernel.callCount(DK_UNREGISTER_PLUGIN), 2u);
}

// StartGuiModule before any Init makes the object. Init must then take over that same object
// instead of building a second one.
TEST_F(SdkBindingTest, IdeSideFirstIsAdoptedByInit)
{
    EXPECT_EQ(StartGuiModule(), 1u);
    DpPlugin* object = pluginObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(ideSideInterface(), object->AsIDEPlugin());
    // Reading before Init must not call through a missing table.
    uint8_t byte = 0x77;
    EXPECT_FALSE(thePluginSample()->Read(0x10, 1, &byte));
    EXPECT_EQ(byte, 0);
    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
    // Same pointer, so the IDE's object was adopted.
    EXPECT_EQ(pluginObject(), object);
    EXPECT_EQ(PluginApiExit(), 0);
    // Exit drops the IDE-side interface too, even though the GUI module is only shut down
    // afterwards.
    EXPECT_EQ(ideSideInterface(), nullptr);
    EXPECT_EQ(ShutDownGuiModule(), 1u);
}

TEST_F(SdkBindingTest, RefusedRegistrationStopsInit)
{
    // The registration is refused. Init returns the kernel's status unchanged, and the zones are
    // never asked for, since registration comes first.
    kernel.injectFailure(DK_REGISTER_PLUGIN, 0xFFF3);
    EXPECT_EQ(PluginApiInit(kernel.table()), 0xFFF3);
    EXPECT_EQ(pluginObject(), nullptr);
    EXPECT_EQ(kernel.callCount(DK_ZONE_COUNT), 0u);
    // The entry table is the same object on every call.
    EXPECT_EQ(GetPluginEntryTable(), GetPluginEntryTable());
    EXPECT_EQ(GetPluginEntryTable()->PluginApiExit(), 0); // nothing registered: nothing done
    EXPECT_EQ(kernel.callCount(DK_UNREGISTER_PLUGIN), 0u);
}

// A refused Init leaves no half session. A live session (started by either side, its program loaded
// so that a UI thread runs) ends whole: object, UI thread and registration go, Exit then has nothing
// left to do, and the next Init starts afresh. An object the IDE made without a session stays as it was.
TEST_F(SdkBindingTest, ARefusedInitEndsALiveSessionWholeAndKeepsAnIdeOnlyObject)
{
    // The same scenario runs once for each side starting the session.
    for (const bool ideFirst : {false, true}) {
        SCOPED_TRACE(ideFirst ? "IDE side first" : "debugger side first");
        if (ideFirst) {
            ASSERT_EQ(StartGuiModule(), 1u);
        }
        ASSERT_EQ(PluginApiInit(kernel.table()), 0);
        kernel.notify(DK_NOTIFY_PROGRAM_LOADED);
        ASSERT_EQ(thePluginSample() != nullptr && thePluginSample()->hasUiThread(), true);
        // Baselines taken here, so the checks below count only what the refused Init does.
        const int quits = ui.quits;
        const uint64_t unregistrations = kernel.callCount(DK_UNREGISTER_PLUGIN);

        // A second Init while the session is live, whose registration is refused.
        kernel.injectFailure(DK_REGISTER_PLUGIN, 0x12);
        EXPECT_EQ(PluginApiInit(kernel.table()), 0x12);
        EXPECT_EQ(pluginObject(), nullptr);
        EXPECT_EQ(kernelSideInterface(), nullptr);
        EXPECT_EQ(ideSideInterface(), nullptr);
        // The UI thread is told to quit exactly once.
        EXPECT_EQ(ui.quits, quits + 1);
        EXPECT_FALSE(kernel.registered());
        EXPECT_EQ(registrationHandle(), 0u);
        // The old registration is given back exactly once, by the refused Init itself.
        EXPECT_EQ(kernel.callCount(DK_UNREGISTER_PLUGIN), unregistrations + 1);
        // With no session left, the symbol lookup answers 0xFFFFFFFF.
        EXPECT_EQ(GetTargetSymbol("main"), 0xFFFFFFFFu);

        // Exit has nothing left to give back, so the unregistration count does not move.
        // ShutDownGuiModule still answers 1 in both orders.
        EXPECT_EQ(PluginApiExit(), 0);
        EXPECT_EQ(ShutDownGuiModule(), 1u);
        EXPECT_EQ(kernel.callCount(DK_UNREGISTER_PLUGIN), unregistrations + 1);
        ASSERT_EQ(PluginApiInit(kernel.table()), 0);
        EXPECT_NE(pluginObject(), nullptr);
        ASSERT_EQ(PluginApiExit(), 0);
    }

    // The IDE-only case: an object made by StartGuiModule with no session. A refused Init keeps it
    // and its IDE interface, and the next Init adopts it.
    ASSERT_EQ(StartGuiModule(), 1u);
    DpPlugin* object = pluginObject();
    kernel.injectFailure(DK_REGISTER_PLUGIN, 0x12);
    EXPECT_EQ(PluginApiInit(kernel.table()), 0x12);
    EXPECT_EQ(pluginObject(), object);
    EXPECT_EQ(ideSideInterface(), object->AsIDEPlugin());
    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
    EXPECT_EQ(pluginObject(), object);
    EXPECT_EQ(PluginApiExit(), 0);
    EXPECT_EQ(ShutDownGuiModule(), 1u);
}

// The GUI start holds the object of a live session when Exit comes: Exit takes the object out of
// reach and then waits for the start, which sees that and leaves the object alone. The order is forced:
// the start goes on only once Exit waits for it (or, were the start not counted, once Exit is over).
TEST_F(SdkBindingTest, AGuiStartHoldingTheObjectWhenExitComesIsWaitedFor)
{
    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
    std::mutex mutex;
    std::condition_variable changed;
    bool exitWaits = false;
    bool exitOver = false;
    std::thread exiting;
    // The hook runs on the thread inside StartGuiModule. At the ExitWaitsForCalls point, reached
    // from the exiting thread, it only signals. At the other point it starts Exit and blocks until
    // Exit either waits for the start or ends.
    setBindingHook([&](BindingPoint point) {
        if (point == BindingPoint::ExitWaitsForCalls) {
            {
                std::lock_guard lock(mutex);
                exitWaits = true;
            }
            changed.notify_all();
            return;
        }
        // Exit runs on its own thread because this thread is inside StartGuiModule, and Exit
        // blocks until that call returns.
        exiting = std::thread([&] {
            EXPECT_EQ(PluginApiExit(), 0);
            {
                std::lock_guard lock(mutex);
                exitOver = true;
            }
            changed.notify_all();
        });
        std::unique_lock lock(mutex);
        // If Exit ended without ever reaching its wait, exitOver releases this thread and the
        // check on exitWaits below fails.
        changed.wait(lock, [&] { return exitWaits || exitOver; });
    });
    EXPECT_EQ(StartGuiModule(), 1u);
    setBindingHook(nullptr);
    exiting.join();
    EXPECT_TRUE(exitWaits);
    EXPECT_EQ(pluginObject(), nullptr);
    EXPECT_EQ(ideSideInterface(), nullptr); // not kept for an object that is gone
    EXPECT_FALSE(kernel.registered());
    EXPECT_EQ(ShutDownGuiModule(), 1u);
}

// Exit with nothing registered returns 0. A second Exit after a session also returns 0, and only
// one unregistration is made in all.
TEST_F(SdkBindingTest, ExitWithoutASessionDoesNothing)
{
    EXPECT_EQ(PluginApiExit(), 0);
    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
    EXPECT_EQ(PluginApiExit(), 0);
    EXPECT_EQ(PluginApiExit(), 0); // twice
    EXPECT_EQ(kernel.callCount(DK_UNREGISTER_PLUGIN), 1u);
    EXPECT_TRUE(kernel.unexpectedEntries().empty());
}

// Init with a null table returns DK_STATUS_FAILURE and leaves everything as it was: handle, table,
// object, interface, and no unregistration.
TEST_F(SdkBindingTest, InitWithoutATableIsRefusedAndKeepsTheSession)
{
    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
    const uint32_t handle = kernel.registrationHandle();
    DpPlugin* object = pluginObject();
    EXPECT_EQ(PluginApiInit(nullptr), DK_STATUS_FAILURE);
    EXPECT_TRUE(kernel.registered());
    EXPECT_EQ(kernel.registrationHandle(), handle);
    EXPECT_EQ(registrationHandle(), handle);
    EXPECT_EQ(kernelTable(), kernel.table());
    EXPECT_EQ(pluginObject(), object);
    EXPECT_NE(kernelSideInterface(), nullptr);
    EXPECT_EQ(kernel.callCount(DK_UNREGISTER_PLUGIN), 0u);
    EXPECT_EQ(PluginApiExit(), 0);
    EXPECT_EQ(kernel.callCount(DK_UNREGISTER_PLUGIN), 1u);
    EXPECT_FALSE(kernel.registered());
}

// Exit returns the unregistration's status, 0x1234, yet still drops the object. Once the failure
// is cleared, a new Init succeeds.
TEST_F(SdkBindingTest, ExitStatusIsTheUnregistrationStatus)
{
    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
    kernel.injectFailure(DK_UNREGISTER_PLUGIN, 0x1234);
    EXPECT_EQ(PluginApiExit(), 0x1234);
    EXPECT_EQ(pluginObject(), nullptr);
    kernel.clearFailures();
    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
}

// An answer of 99 makes OnHit throw, so the hit slot's exception path is exercised.
class CountingExecutor : public DkExecutor {
public:
    explicit CountingExecutor(uint32_t answer) : m_answer(answer) {}
    uint32_t OnHit() override
    {
        if (m_answer == 99)
            throw std::runtime_error("broken executor");
        return m_answer;
    }
    uint32_t OnStop() override { return 0; }

private:
    uint32_t m_answer;
};

TEST_F(SdkBindingTest, ExecutorResultsAreTranslated)
{
    const PluginCallbackTable* table = GetPluginCallbackTable();
    // Pairs of answer and expected slot result. 0 and 1 pass unchanged, 2 and 7 come back one
    // higher as 3 and 8, while 8, 0xFFFFFFFF and the throwing 99 all come back as 1.
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 0}, {1, 1}, {2, 3}, {7, 8}, {8, 1}, {0xFFFFFFFF, 1}, {99, 1}};
    for (auto [answer, expected] : cases) {
        CountingExecutor executor(answer);
        EXPECT_EQ(table->PluginCbExecutorHit(executor.debuggerObject()), expected) << answer;
    }
    CountingExecutor executor(1);
    EXPECT_EQ(table->PluginCbExecutorStop(executor.debuggerObject()), 0u);
    // The event slot answers 1 for this executor. The hit slot with no object answers 1 as well.
    EXPECT_EQ(table->PluginCbExecutorEvent(executor.debuggerObject()), 1u);
    EXPECT_EQ(table->PluginCbExecutorHit(nullptr), 1u);
}

// "no" makes the resolver report failure while still writing a result. ExpandPath throws.
// ExpandPath2 returns 0x1FF, wider than a byte.
class LongAlias : public DkAliasResolver, public DkPathExpander {
public:
    bool ResolveAlias(const std::string& text, std::string& result) override
    {
        result = text + "-resolved";
        return text != "no";
    }
    bool ExpandPath(const std::string&, std::string&) override { throw 1; }
    uint32_t ExpandPath2(const std::string& a, const std::string& b, std::string& result) override
    {
        result = a + "/" + b;
        return 0x1FF;
    }
};

TEST_F(SdkBindingTest, TextSlotsCopyWithinTheBuffer)
{
    const PluginCallbackTable* table = GetPluginCallbackTable();
    LongAlias alias;
    // Pre-filled with 'x' so each check can see how far a slot wrote.
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // A size of 6 cuts "abc-resolved" to five characters plus the terminator, and byte 6 is left
    // untouched.
    EXPECT_EQ(table->PluginCbResolveAlias(static_cast<DkAliasResolver*>(&alias), "abc", buffer, 6), 1u);
    EXPECT_STREQ(buffer, "abc-r"); // five characters and the terminator
    EXPECT_EQ(buffer[6], 'x');
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(table->PluginCbResolveAlias(static_cast<DkAliasResolver*>(&alias), "no", buffer, 8), 0u);
    EXPECT_EQ(buffer[0], 'x'); // left as it was
    EXPECT_EQ(table->PluginCbExpandPath1(static_cast<DkPathExpander*>(&alias), "a", buffer, 8), 0u); // threw
    // 0x1FF comes back as 0xFF, so only the low byte of ExpandPath2's status is passed on.
    EXPECT_EQ(table->PluginCbExpandPath2(static_cast<DkPathExpander*>(&alias), "a", "b", buffer, 8), 0xFF);
    EXPECT_STREQ(buffer, "a/b");
    // With a buffer size of 0, the status still comes back as 0xFF.
    EXPECT_EQ(table->PluginCbExpandPath2(static_cast<DkPathExpander*>(&alias), "a", "b", buffer, 0), 0xFF);
}

class RecordingLogger : public DkLoggingSubscriber {
public:
    // Each line records the severity followed by the text, so "2hello" means severity 2 with
    // "hello".
    void Log(uint32_t severity, const std::string& text) override { lines.push_back(std::to_string(severity) + text); }
    std::vector<std::string> lines;
};

// gone subscribes and is destroyed before any log, so it must not be reached. Three live
// subscribers remain, each of which must see both lines in the order they were sent.
TEST_F(SdkBindingTest, LogSlotReachesEverySubscriberInOrder)
{
    DkSubscribed<RecordingLogger> first;
    {
        DkSubscribed<RecordingLogger> gone;
    }
    RecordingLogger plain; // joins when built
    DkSubscribed<RecordingLogger> second;
    GetPluginCallbackTable()->PluginCbLog(2, "hello");
    // A null text is delivered as empty text, which records just "9".
    GetPluginCallbackTable()->PluginCbLog(9, nullptr);
    EXPECT_EQ(first.lines, (std::vector<std::string>{"2hello", "9"}));
    EXPECT_EQ(second.lines, first.lines);
    EXPECT_EQ(plain.lines, first.lines);
}

TEST_F(SdkBindingTest, InfoSlotWithoutObjectAnswersNulls)
{
    // Non-null values first, so the check shows the slot overwrote them with nulls.
    DkPluginInfo info{"x", "y"};
    GetPluginCallbackTable()->PluginCbGetPluginInfo(&info);
    EXPECT_EQ(info.name, nullptr);
    EXPECT_EQ(info.version, nullptr);
    // No functions are registered: slots 17 and 18 call nothing.
    GetPluginCallbackTable()->PluginCbRegisterFunctions();
    GetPluginCallbackTable()->PluginCbUnregisterFunctions();
    EXPECT_EQ(kernel.callCount(DK_REGISTER_FUNCTION), 0u);
}

} // namespace
} // namespace dk::test
