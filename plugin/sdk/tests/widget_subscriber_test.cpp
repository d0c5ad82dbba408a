// A status window that is also a notification subscriber, deleted on the GUI thread while the debugger's
// thread is inside its Notify: it is destroyed on the GUI thread, never on the debugger's, whether Exit
// on the GUI thread or the GUI thread's event loop comes first, and Exit ends.

#include "plugin/sdk/notify.h"
#include "plugin/sdk/tests/qt_application.h"
#include "plugin/sdk/tests/sdk_fixture.h"
#include "plugin/sdk/tests/watchdog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <atomic>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace dk::test {
namespace {

std::atomic<bool> g_destroyed{false};
std::atomic<std::thread::id> g_destroyedOn;

struct StatusWindow : QWidget, DkNotifySubscriber {
    explicit StatusWindow(std::function<void()> inNotify) : m_inNotify(std::move(inNotify))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("target running"), this));
        auto* refresh = new QTimer(this); // a timer must be stopped on its own thread
        refresh->start(50);
        show();
    }
    ~StatusWindow() override
    {
        g_destroyedOn.store(std::this_thread::get_id());
        g_destroyed.store(true);
    }
    void Notify(uint32_t) override { m_inNotify(); }

private:
    std::function<void()> m_inNotify;
};

// Qt's complaints about work done on the wrong thread, while it is installed.
std::mutex g_warningsMutex;
std::vector<std::string> g_warnings;
void recordWarning(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (!message.contains(QStringLiteral("thread"), Qt::CaseInsensitive))
        return;
    std::lock_guard lock(g_warningsMutex);
    g_warnings.push_back(message.toStdString());
}

void open(std::atomic<bool>& released)
{
    released.store(true);
    released.notify_all();
}

enum class Release { BeforeExit, DuringExit, BeforeTheEventLoop };

using SdkWidgetSubscriberTest = SdkTest;

TEST_F(SdkWidgetSubscriberTest, AWindowDeletedWhileTheDebuggerIsInItsNotifyEndsOnTheGuiThreadAndExitEnds)
{
    Watchdog watchdog("a window subscriber deleted during its Notify, then Exit");
    ensureQtApplication();
    const std::thread::id gui = std::this_thread::get_id();
    qInstallMessageHandler(recordWarning);
    int rounds = 0;
    for (Release release : {Release::BeforeExit, Release::DuringExit, Release::BeforeTheEventLoop}) {
        SCOPED_TRACE(static_cast<int>(release));
        std::latch inside(2);
        std::atomic<bool> released{false};
        // Exit on the GUI thread is about to wait for the debugger's call when it releases the Notify.
        setBindingHook([&](BindingPoint point) {
            if (point == BindingPoint::ExitWaitsForCalls && release == Release::DuringExit)
                open(released);
        });
        ASSERT_EQ(PluginApiInit(kernel.table()), 0);
        g_destroyed.store(false);
        auto* window = new StatusWindow([&] {
            inside.arrive_and_wait();
            released.wait(false);
        });
        std::thread debugger([] { GetPluginCallbackTable()->PluginCbNotify(5); });
        inside.arrive_and_wait();
        delete window; // returns at once: the debugger's thread is still inside its Notify
        EXPECT_FALSE(g_destroyed.load());
        if (release != Release::DuringExit)
            open(released);
        if (release == Release::BeforeTheEventLoop) {
            debugger.join();
            EXPECT_FALSE(g_destroyed.load()) << "destroyed on the debugger's thread";
            while (!g_destroyed.load()) // the watchdog bounds it
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        EXPECT_EQ(PluginApiExit(), 0);
        EXPECT_TRUE(g_destroyed.load());
        EXPECT_EQ(g_destroyedOn.load(), gui);
        if (debugger.joinable())
            debugger.join();
        ++rounds;
    }
    setBindingHook(nullptr);
    qInstallMessageHandler(nullptr);
    EXPECT_EQ(rounds, 3);
    std::lock_guard lock(g_warningsMutex);
    EXPECT_TRUE(g_warnings.empty()) << "Qt warned: " << g_warnings.front();
}

} // namespace
} // namespace dk::test
