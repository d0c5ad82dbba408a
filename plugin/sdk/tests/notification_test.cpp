// Notification dispatch, the foreign-thread queue and the plug-in object's UI-thread messages.

#include "plugin/sdk/notify.h"
#include "plugin/sdk/plugin_sample.h"
#include "plugin/sdk/subscribed.h"
#include "plugin/sdk/tests/sdk_fixture.h"

#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>

namespace dk::test {
namespace {

// Tests how the SDK walks its subscriber list, replays codes queued from foreign threads, and
// drives the plug-in sample's UI thread. Recorder appends each code it gets to a caller-owned
// vector, then runs an optional callback that lets a test create or delete subscribers mid-walk.
// Other subscribers end themselves inside Notify: one drops its own shared_ptr, one does so under
// a mutex while two threads dispatch. The entry count from notifySubscriberEntries is compared
// before and after each walk. Later tests check idle-time replay, UI-thread message order and
// quit, and reverse factory deletion at exit.
class Recorder : public DkNotifySubscriber {
public:
    explicit Recorder(std::vector<uint32_t>& seen, std::function<void(uint32_t)> then = {})
        : m_seen(seen), m_then(std::move(then))
    {
    }
    void Notify(uint32_t code) override
    {
        // The code is stored before the callback runs, so a callback that deletes this object
        // still leaves its code recorded.
        m_seen.push_back(code);
        if (m_then)
            m_then(code);
    }

private:
    // Bound to the caller's vector, which must outlive this Recorder.
    std::vector<uint32_t>& m_seen;
    std::function<void(uint32_t)> m_then;
};

TEST(SdkNotifyDispatchTest, SubscribersComingAndGoingDuringADispatch)
{
    std::size_t before = notifySubscriberEntries();
    std::vector<uint32_t> first, doomedSeen, late, last;
    std::unique_ptr<DkSubscribed<Recorder>> lateOne;
    DkSubscribed<Recorder>* doomed = nullptr;
    DkSubscribed<Recorder> a(first, [&](uint32_t code) {
        // Only the first 4 makes the late subscriber, and its Recorder also gets that same 4, so a
        // subscriber made during a walk is reached by that walk.
        if (code == 4 && !lateOne)
            lateOne = std::make_unique<DkSubscribed<Recorder>>(late); // created inside the dispatch
    });
    // Deletes itself from inside its own Notify, and the callback touches nothing after the
    // delete.
    doomed = new DkSubscribed<Recorder>(doomedSeen, [&](uint32_t) { delete doomed; }); // destroys itself
    DkSubscribed<Recorder> c(last);
    DispatchNotification(4);
    EXPECT_EQ(first, (std::vector<uint32_t>{4}));
    EXPECT_EQ(doomedSeen, (std::vector<uint32_t>{4}));
    EXPECT_EQ(late, (std::vector<uint32_t>{4}));
    EXPECT_EQ(last, (std::vector<uint32_t>{4}));
    // a, c and lateOne remain, hence before + 3.
    EXPECT_EQ(notifySubscriberEntries(), before + 3); // the emptied entry went after the walk

    DispatchNotification(22); // ignored
    DispatchNotification(21);
    EXPECT_EQ(first, (std::vector<uint32_t>{4, 21}));
    EXPECT_EQ(last, (std::vector<uint32_t>{4, 21}));
}

// A plain subscriber held by std::make_shared whose Notify lets the last holder go: it ends in place
// inside its own call, and the walk goes on to the later subscribers.
struct HeldByItsHolders : DkNotifySubscriber {
    void Notify(uint32_t code) override
    {
        seen.push_back(code);
        // Moving self into a local means the last owner goes when the local is destroyed at the
        // end of Notify, so the object is destroyed inside its own call.
        auto last = std::move(self);
    }
    std::shared_ptr<HeldByItsHolders> self;
    std::vector<uint32_t> seen;
};

TEST(SdkNotifyDispatchTest, ASubscriberHeldByMakeSharedMayLetItselfGoInItsNotify)
{
    const std::size_t before = notifySubscriberEntries();
    std::vector<uint32_t> last;
    std::weak_ptr<HeldByItsHolders> watched;
    {
        auto held = std::make_shared<HeldByItsHolders>();
        // The self-reference keeps the object alive after held leaves scope, until its Notify lets
        // go.
        held->self = held;
        watched = held;
    }
    Recorder after(last);
    DispatchNotification(3);
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(last, (std::vector<uint32_t>{3}));
    DispatchNotification(4);
    EXPECT_EQ(last, (std::vector<uint32_t>{3, 4}));
    EXPECT_EQ(notifySubscriberEntries(), before + 1);
}

// Held by std::make_shared as DkSubscribed<T> while two threads dispatch to it: the Notify that lets the
// last holder go ends it, and the other thread's Notify never meets it half-destroyed.
struct SharedByThreads : DkNotifySubscriber {
    void Notify(uint32_t) override
    {
        std::shared_ptr<void> last;
        std::lock_guard lock(mutex);
        // Each call reads all 64 elements and adds 64, so a Notify that reached a destroyed object
        // would read freed storage.
        sum += std::accumulate(values.begin(), values.end(), 0);
        last = std::move(self); // released once the lock is
    }
    std::mutex mutex;
    std::vector<int> values = std::vector<int>(64, 1);
    int sum = 0;
    std::shared_ptr<void> self; // the holder's DkSubscribed<SharedByThreads>
};

TEST(SdkNotifyDispatchTest, ASubscriberSharedByThreadsEndsWholeInsideItsNotify)
{
    // Repeated 200 times so the two dispatches overlap in varied ways, with a new self-held
    // subscriber each round.
    for (int round = 0; round < 200; ++round) {
        std::weak_ptr<DkSubscribed<SharedByThreads>> watched;
        {
            auto held = std::make_shared<DkSubscribed<SharedByThreads>>();
            held->self = held;
            watched = held;
        }
        // Codes 5 and 6 race on two threads: only the first Notify to take the mutex finds self
        // set, since the move leaves it null for the other.
        std::thread other([] { DispatchNotification(5); });
        DispatchNotification(6);
        other.join();
        EXPECT_TRUE(watched.expired());
    }
}

class ReplayProbe final : public DpDebuggerPlugin {
public:
    DpIDEPlugin* AsIDEPlugin() override { return this; }
    DpKernelPlugin* AsKernelPlugin() override { return this; }
    void OnNotify(uint32_t code) override { delivered.push_back(code); }
    std::vector<uint32_t> delivered;
};

TEST(SdkDebuggerPluginTest, ForeignCodesAreReplayedOneRunPerIdleCall)
{
    ReplayProbe probe;
    probe.impl().Notify(9); // the constructing thread: at once
    EXPECT_EQ(probe.delivered, (std::vector<uint32_t>{9}));
    std::thread foreign([&] {
        // Calls from another thread are queued, not delivered, so delivered still holds only 9
        // afterwards.
        for (uint32_t code : {3u, 3u, 3u, 5u, 3u})
            probe.impl().Notify(code);
    });
    foreign.join();
    EXPECT_EQ(probe.delivered.size(), 1u);
    // The queue 3,3,3,5,3 forms three runs of equal codes: 3, 5 and 3. Each OnIdle delivers one
    // run once and returns true while runs remain, giving true, true, then false twice.
    EXPECT_TRUE(probe.OnIdle());
    EXPECT_TRUE(probe.OnIdle());
    EXPECT_FALSE(probe.OnIdle());
    EXPECT_FALSE(probe.OnIdle());
    EXPECT_EQ(probe.delivered, (std::vector<uint32_t>{9, 3, 5, 3}));
}

using SdkPluginSampleTest = SdkTest;

TEST_F(SdkPluginSampleTest, StopAndStartReachTheUiThreadOnlyAfterTheProgramLoaded)
{
    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
    kernel.notify(0);
    kernel.notify(1);
    EXPECT_EQ(ui.threadsMade, 0); // no UI thread yet: nothing posted
    int registrations = 0;
    // registrations counts its calls: it runs once across both loads and sees one message already
    // posted.
    const std::size_t registrar = PluginSample::addWindowFactoryRegistrar([&](PluginSample& sample) {
        ++registrations;
        EXPECT_EQ(ui.snapshot().size(), 1u); // the panel request goes before the factory
        sample.RegisterWindowFactory(std::make_unique<DpWindowFactoryBase>());
    });
    std::thread debugger([&] {
        // The first 7 makes the UI thread and posts the panel request with the host name. Of 0, 1,
        // 2, 6 and 30, only a stop and a start are posted, and the second 7 posts another panel
        // request.
        for (uint32_t code : {7u, 0u, 1u, 2u, 6u, 30u, 7u})
            kernel.notify(code);
    });
    debugger.join();
    std::vector<plugin::ThreadMessage> messages = ui.snapshot();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].message, plugin::WM_EXABS_OPEN_PANEL);
    EXPECT_STREQ(reinterpret_cast<const char*>(messages[0].lParam), "Host IDE");
    EXPECT_EQ(messages[1].message, plugin::WM_EXABS_TARGET_STOPPED);
    EXPECT_EQ(messages[2].message, plugin::WM_EXABS_TARGET_STARTED);
    EXPECT_EQ(messages[3].message, plugin::WM_EXABS_OPEN_PANEL); // a second load re-opens the panel
    EXPECT_EQ(ui.threadsMade, 1);
    EXPECT_EQ(registrations, 1);
    EXPECT_EQ(thePluginSample()->windowFactoryCount(), 1u);
    EXPECT_EQ(PluginApiExit(), 0);
    EXPECT_EQ(ui.quits, 1);
    PluginSample::removeWindowFactoryRegistrar(registrar); // it refers to this test's locals
}

class OrderedFactory : public DpWindowFactoryBase {
public:
    OrderedFactory(int id, std::vector<int>& deleted) : m_id(id), m_deleted(deleted) {}
    // Records its id on destruction, so deleted shows the order in which the factories were
    // destroyed.
    ~OrderedFactory() override { m_deleted.push_back(m_id); }

private:
    int m_id;
    std::vector<int>& m_deleted;
};

TEST_F(SdkPluginSampleTest, FactoriesAreDeletedLastFirst)
{
    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
    std::vector<int> deleted;
    PluginSample* sample = thePluginSample();
    EXPECT_EQ(sample->RegisterWindowFactory(std::make_unique<OrderedFactory>(1, deleted)), 1u);
    EXPECT_EQ(sample->RegisterWindowFactory(std::make_unique<OrderedFactory>(2, deleted)), 2u);
    EXPECT_EQ(PluginApiExit(), 0);
    EXPECT_EQ(deleted, (std::vector<int>{2, 1}));
    EXPECT_EQ(GetTargetSymbol("pKWS"), 0xFFFFFFFFu); // no object any more
}

class SdkPlainThreadTest : public ::testing::Test {};

class CountingHandler : public plugin::UiMessageHandler {
public:
    CountingHandler(std::vector<uint32_t>& seen, std::thread::id& thread) : m_seen(seen), m_thread(thread) {}
    void onMessage(const plugin::ThreadMessage& message) override
    {
        m_seen.push_back(message.message);
        m_thread = std::this_thread::get_id();
    }
    // Marks the quit in the same list, so its place shows whether the earlier posts were handled
    // first.
    void onQuit() override { m_seen.push_back(plugin::WM_QUIT_MESSAGE); }

private:
    std::vector<uint32_t>& m_seen;
    std::thread::id& m_thread;
};

TEST_F(SdkPlainThreadTest, MessagesRunInOrderOnTheUiThreadAndQuitWaits)
{
    std::vector<uint32_t> seen;
    std::thread::id handlerThread;
    auto thread = plugin::createPlainUiThread(std::make_unique<CountingHandler>(seen, handlerThread));
    EXPECT_TRUE(thread->post(plugin::WM_EXABS_OPEN_PANEL));
    EXPECT_TRUE(thread->post(plugin::WM_EXABS_TARGET_STOPPED));
    // Returns true within the bound only after both posted messages and onQuit have run, as the
    // later check of seen shows.
    EXPECT_TRUE(thread->quitAndWait(std::chrono::seconds(60)));
    EXPECT_FALSE(thread->post(plugin::WM_EXABS_TARGET_STARTED)); // after the quit
    EXPECT_EQ(seen, (std::vector<uint32_t>{0x8069, 0x8067, plugin::WM_QUIT_MESSAGE}));
    // The handler ran on a thread other than the test's.
    EXPECT_NE(handlerThread, std::this_thread::get_id());
}

} // namespace
} // namespace dk::test
