// The IDE's calls into the plug-in's windows and factories, the plug-in object's calls into its
// registrars and menu part factory, and the UI thread's calls into its handler: plug-in code that
// throws there is reported once with its class, the caller gets a neutral answer, and the next call
// works. Runs widgets and the Qt dispatcher, so it stays out of the
// ThreadSanitizer run.

#include "plugin/sdk/ide_windows.h"
#include "plugin/sdk/plugin_sample.h"
#include "plugin/sdk/ui_thread.h"
#include "plugin/sdk/tests/qt_application.h"
#include "plugin/sdk/tests/sdk_fixture.h"

#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace dk::test {
namespace {

// Plug-in code that throws in one named operation, the given number of times.
struct Failure {
    std::string operation;
    int throwsLeft = 0;
    int calls = 0;
    void run(const char* op)
    {
        if (operation != op)
            return;
        ++calls;
        if (throwsLeft > 0) {
            --throwsLeft;
            throw std::runtime_error("window failure");
        }
    }
};
Failure g_failure;

class EdgeFactory final : public DpDockWndFactory {
public:
    EdgeFactory() : DpDockWndFactory("EdgeFactoryKey", "Edge") {}
    ~EdgeFactory() override { LeaveDesktop(); }

protected:
    bool CreateView(IfDockableFrame& frame) override
    {
        frame.SetDockingWnd(new QWidget);
        g_failure.run("CreateDockingWindow");
        return true;
    }
    void SaveView(QWidget*, IfContentStorage&) override { g_failure.run("SaveContent"); }
    void RestoreView(QWidget*, IfContentStorage&) override { g_failure.run("RestoreContent"); }
    bool PreferedPosition(IfDockPlacement& placement) override
    {
        placement.position = 0;
        g_failure.run("GetPreferedPosition");
        placement.position = 3;
        return true;
    }
    bool OnCommand(unsigned id, int, void*, void*) override
    {
        g_failure.run("OnCmdMsg");
        return id == 0x7E57;
    }
};

class EdgeWindow final : public DpIdeWindow {
public:
    ~EdgeWindow() override { StopIdleChore(); }

protected:
    bool Idle() override
    {
        g_failure.run("OnIdle");
        return true;
    }
    void FontsChanged(IfFontDbEvent::Type) override { g_failure.run("OnFontDbEvent"); }
};

class EdgeHandler : public plugin::UiMessageHandler {
public:
    void onMessage(const plugin::ThreadMessage&) override { g_failure.run("onMessage"); }
    void onQuit() override { g_failure.run("onQuit"); }
};
class QtEdgeHandler final : public EdgeHandler {}; // reported apart from the plain thread's

struct EdgeHandlerFactory {
    std::unique_ptr<plugin::UiMessageHandler> operator()() const
    {
        g_failure.run("operator()");
        return std::make_unique<EdgeHandler>();
    }
};

struct EdgeRegistrar {
    void operator()(PluginSample&) const { g_failure.run("operator()"); }
};

struct EdgeMenuPartFactory {
    std::unique_ptr<DpPluginPart> operator()(PluginSample&) const
    {
        g_failure.run("operator()");
        return std::make_unique<DpPluginPart>();
    }
};

// Two messages and the quit through a UI thread: the handler sees both messages and the quit.
bool twoMessagesAndQuit(std::unique_ptr<plugin::UiThread> thread)
{
    thread->post(plugin::WM_EXABS_TARGET_STOPPED);
    thread->post(plugin::WM_EXABS_TARGET_STARTED);
    return thread->quitAndWait(std::chrono::seconds(10));
}

class SdkIdeEdgeTest : public SdkTest {
protected:
    void SetUp() override
    {
        ensureQtApplication();
        SdkTest::SetUp();
    }
    // A new plug-in object, told that the program has been loaded.
    PluginSample* reloadPlugin()
    {
        if (PluginApiExit() != 0 || PluginApiInit(kernel.table()) != 0)
            return nullptr;
        kernel.notify(DK_NOTIFY_PROGRAM_LOADED);
        return thePluginSample();
    }
};

TEST_F(SdkIdeEdgeTest, PlugInCodeThatThrowsUnderAnIdeOrUiThreadCallIsReportedAndTheNextCallWorks)
{
    ASSERT_EQ(PluginApiInit(kernel.table()), 0);
    EdgeFactory factory;
    EdgeWindow window;
    IfContentStorage storage("EdgeFactoryKey");
    // Each entry makes one call as its caller does and answers what the caller got (true: the
    // normal answer); the first call throws, the second does not.
    struct Entry {
        const char* className;
        const char* operation;
        int callsPerRound;
        bool firstAnswer; // false where the caller waits for an answer: the neutral one
        std::function<bool()> call;
    };
    const std::vector<Entry> entries = {
        {"EdgeFactory", "CreateDockingWindow", 1, false, [&] {
             IfDockableFrame frame;
             return factory.CreateDockingWindow(frame);
         }},
        {"EdgeFactory", "SaveContent", 1, true, [&] { factory.SaveContent(nullptr, storage); return true; }},
        {"EdgeFactory", "RestoreContent", 1, true, [&] { factory.RestoreContent(nullptr, storage); return true; }},
        {"EdgeFactory", "GetPreferedPosition", 1, false, [&] {
             IfDockPlacement placement;
             placement.position = 2;
             const bool placed = factory.GetPreferedPosition(placement);
             EXPECT_TRUE(placed || placement.position == 2) << "a placement that threw is not taken";
             return placed && placement.position == 3;
         }},
        {"EdgeFactory", "OnCmdMsg", 1, false, [] { return IfRouteCommand(0x7E57); }},
        {"EdgeWindow", "OnIdle", 1, false, [&] { return window.OnIdle(); }},
        {"EdgeWindow", "OnFontDbEvent", 1, true, [] { IfFontDbEvent::Emit(IfFontDbEvent::FontsChanged); return true; }},
        {"EdgeHandlerFactory", "operator()", 1, false, [] { return plugin::createUiHandler() != nullptr; }},
        {"EdgeHandler", "onMessage", 2, true, [] {
             return twoMessagesAndQuit(plugin::createPlainUiThread(std::make_unique<EdgeHandler>()));
         }},
        {"EdgeHandler", "onQuit", 1, true, [] {
             return twoMessagesAndQuit(plugin::createPlainUiThread(std::make_unique<EdgeHandler>()));
         }},
        {"QtEdgeHandler", "onMessage", 2, true, [] {
             return twoMessagesAndQuit(plugin::createQtUiThread(std::make_unique<QtEdgeHandler>()));
         }},
        {"QtEdgeHandler", "onQuit", 1, true, [] {
             return twoMessagesAndQuit(plugin::createQtUiThread(std::make_unique<QtEdgeHandler>()));
         }},
        {"EdgeRegistrar", "operator()", 1, true, [&] {
             const std::size_t throwing = PluginSample::addWindowFactoryRegistrar(EdgeRegistrar{});
             const std::size_t next = PluginSample::addWindowFactoryRegistrar([](PluginSample& sample) {
                 sample.RegisterWindowFactory(std::make_unique<DpWindowFactoryBase>());
             });
             PluginSample* sample = reloadPlugin();
             PluginSample::removeWindowFactoryRegistrar(throwing);
             PluginSample::removeWindowFactoryRegistrar(next);
             return sample != nullptr && sample->windowFactoryCount() == 1;
         }},
        {"EdgeMenuPartFactory", "operator()", 1, true, [&] {
             PluginSample::setMenuPartFactory(EdgeMenuPartFactory{});
             PluginSample* sample = reloadPlugin();
             PluginSample::setMenuPartFactory(nullptr);
             return sample != nullptr;
         }},
    };
    plugin::setUiHandlerFactory(EdgeHandlerFactory{});
    for (const Entry& entry : entries) {
        SCOPED_TRACE(std::string(entry.className) + "::" + entry.operation);
        g_failure = Failure{entry.operation, 1};
        const bool first = entry.call();
        const bool second = entry.call();
        EXPECT_EQ(g_failure.calls, 2 * entry.callsPerRound) << "every later call still reaches the plug-in";
        EXPECT_EQ(g_failure.throwsLeft, 0);
        EXPECT_EQ(first, entry.firstAnswer) << "the caller gets a neutral answer";
        EXPECT_TRUE(second);
    }
    plugin::setUiHandlerFactory(nullptr);
    g_failure = Failure{};
    for (const Entry& entry : entries) {
        const std::string report =
            std::string("::") + entry.className + "::" + entry.operation + " threw (window failure)";
        int lines = 0;
        for (const std::string& line : kernel.logLines())
            lines += line.find(report) != std::string::npos ? 1 : 0;
        EXPECT_EQ(lines, 1) << report << ": once, however often and wherever it threw";
    }
    std::printf("calls of the IDE, the UI thread and the plug-in object into plug-in code covered: %zu\n",
                entries.size());
}

} // namespace
} // namespace dk::test
