// The IDE's calls into the plug-in's windows and factories, the plug-in object's calls into its
// registrars and menu part factory, and the UI thread's calls into its handler: plug-in code that
// throws there is reported once with its class, the caller gets a neutral answer, and the next call
// works. Runs widgets and the Qt dispatcher, so it stays out of the ThreadSanitizer run.

#include "plugin/sdk/plugin_sample.h"
#include "plugin/sdk/ui_thread.h"
#include "plugin/sdk/tests/qt_application.h"
#include "plugin/sdk/tests/sdk_fixture.h"
#include "plugin/views/listwin/window_factory.h"

#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace dk::test {
namespace {

// Plug-in code that throws at one named place, the given number of times.
struct Failure {
    std::string place;
    int throwsLeft = 0;
    int calls = 0;
    void run(const char* at)
    {
        if (place != at)
            return;
        ++calls;
        if (throwsLeft > 0) {
            --throwsLeft;
            throw std::runtime_error("window failure");
        }
    }
};
Failure g_failure;

// A view of the plug-in whose first display, content saving and restoring and idle update throw where
// the test says.
class EdgeView : public QWidget, public views::DpGUIWindow {
public:
    ~EdgeView() override { StopIdle(); }

    QWidget* GetWnd() override { return this; }
    void OnInitialUpdate()
    {
        g_failure.run("OnInitialUpdate");
        SetReady();
    }
    bool SaveContent(IfContentStorage&) override
    {
        g_failure.run("SaveContent");
        return true;
    }
    bool RestoreContent(IfContentStorage&) override
    {
        g_failure.run("RestoreContent");
        return true;
    }
    void Update() override { g_failure.run("Update"); }
    void AfterIdle() override { g_failure.run("AfterIdle"); }
};
class EdgeUnbuiltView final : public EdgeView {
public:
    EdgeUnbuiltView() { g_failure.run("EdgeUnbuiltView()"); }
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
    const auto settings = [](const char* key) {
        views::WindowFactorySettings made;
        made.key = key;
        return made;
    };
    views::DpWindowFactory<EdgeView> factory(settings("EdgeViewKey"));
    views::DpWindowFactory<EdgeUnbuiltView> unbuilt(settings("EdgeUnbuiltViewKey"));
    EdgeView view;
    view.OnInitialUpdate();
    IfContentStorage storage("EdgeViewKey");
    // Each entry makes one call as its caller does and answers what the caller got (true: the normal
    // answer); the first time the plug-in code at throwsIn throws, the second time it does not.
    struct Entry {
        const char* className;
        const char* operation;
        const char* throwsIn;
        int callsPerRound;
        bool firstAnswer; // false where the caller waits for an answer: the neutral one
        std::function<bool()> call;
    };
    const auto createIn = [](IfPersistentDockWndFactory& windows) {
        IfDockableFrame frame;
        return windows.CreateDockingWindow(frame) && frame.DockingWnd() != nullptr;
    };
    const std::vector<Entry> entries = {
        {"EdgeUnbuiltView", "CreateDockingWindow", "EdgeUnbuiltView()", 1, false, [&] { return createIn(unbuilt); }},
        {"EdgeView", "CreateDockingWindow", "OnInitialUpdate", 1, false, [&] { return createIn(factory); }},
        {"EdgeView", "SaveContent", "SaveContent", 1, true, [&] { factory.SaveContent(&view, storage); return true; }},
        {"EdgeView", "RestoreContent", "RestoreContent", 1, true, [&] {
             factory.RestoreContent(&view, storage);
             return true;
         }},
        {"EdgeView", "Update", "Update", 1, true, [&] {
             view.RequestUpdate();
             return !view.OnIdle() && !view.UpdatePending();
         }},
        {"EdgeView", "AfterIdle", "AfterIdle", 1, true, [&] { return !view.OnIdle(); }},
        {"EdgeHandlerFactory", "operator()", "operator()", 1, false, [] { return plugin::createUiHandler() != nullptr; }},
        {"EdgeHandler", "onMessage", "onMessage", 2, true, [] {
             return twoMessagesAndQuit(plugin::createPlainUiThread(std::make_unique<EdgeHandler>()));
         }},
        {"EdgeHandler", "onQuit", "onQuit", 1, true, [] {
             return twoMessagesAndQuit(plugin::createPlainUiThread(std::make_unique<EdgeHandler>()));
         }},
        {"QtEdgeHandler", "onMessage", "onMessage", 2, true, [] {
             return twoMessagesAndQuit(plugin::createQtUiThread(std::make_unique<QtEdgeHandler>()));
         }},
        {"QtEdgeHandler", "onQuit", "onQuit", 1, true, [] {
             return twoMessagesAndQuit(plugin::createQtUiThread(std::make_unique<QtEdgeHandler>()));
         }},
        {"EdgeRegistrar", "operator()", "operator()", 1, true, [&] {
             const std::size_t throwing = PluginSample::addWindowFactoryRegistrar(EdgeRegistrar{});
             const std::size_t next = PluginSample::addWindowFactoryRegistrar([](PluginSample& sample) {
                 sample.RegisterWindowFactory(std::make_unique<DpWindowFactoryBase>());
             });
             PluginSample* sample = reloadPlugin();
             PluginSample::removeWindowFactoryRegistrar(throwing);
             PluginSample::removeWindowFactoryRegistrar(next);
             return sample != nullptr && sample->windowFactoryCount() == 1;
         }},
        {"EdgeMenuPartFactory", "operator()", "operator()", 1, true, [&] {
             PluginSample::setMenuPartFactory(EdgeMenuPartFactory{});
             PluginSample* sample = reloadPlugin();
             PluginSample::setMenuPartFactory(nullptr);
             return sample != nullptr;
         }},
    };
    plugin::setUiHandlerFactory(EdgeHandlerFactory{});
    for (const Entry& entry : entries) {
        SCOPED_TRACE(std::string(entry.className) + "::" + entry.operation);
        g_failure = Failure{entry.throwsIn, 1};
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
