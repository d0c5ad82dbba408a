/*
 * Opens the demo project for sheet and page tests from a scratch program folder: SetUp copies the
 * two model files there, writes a config naming them, points the program directory at that folder,
 * reads the config and opens demo.omb, and TearDown undoes each step. Name lookups return CPUs and
 * applications, falling back to the first record after a recorded failure. The Qt helpers click
 * tabs, drain queued events and run a step once a modal window appears. The walk hands each object
 * dialog, class dialog and application sheet to a caller-supplied opener.
 */
#include "gui/editors/sheets/tests/demo_project.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "engine/files/config_file.h"
#include "engine/names/project_walk.h"
#include "engine/records/text_field.h"
#include "gui/editors/sheets/application_sheet_view.h"
#include "gui/shell/editor_services.h"
#include "platform/core/program_path.h"
#include "platform/qt/property_sheet.h"

namespace fs = std::filesystem;

namespace editors::test {

// The first page with a matching caption has its tab clicked at the centre and must become active;
// a null sheet or no match records a failure and returns null.
platform::PropertyPage* clickTab(platform::PropertySheet* sheet, const QString& caption)
{
    for (int i = 0; sheet && i < sheet->GetPageCount(); ++i) {
        if (sheet->GetPage(i)->caption() != caption)
            continue;
        QTest::mouseClick(sheet->tabBar(), Qt::LeftButton, {}, sheet->tabBar()->tabRect(i).center());
        EXPECT_EQ(sheet->GetActiveIndex(), i) << caption.toStdString();
        return sheet->GetPage(i);
    }
    ADD_FAILURE() << "no page " << caption.toStdString();
    return nullptr;
}

void settle()
{
    // Five passes, so work posted by work run in an earlier pass also gets to run.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Must be called before the call that opens the modal window: that call runs its own event loop,
// where the zero-delay timer fires, and the timer keeps rescheduling itself until a modal widget
// (with the title, when one is given) is active, then runs the step once.
void whenModal(std::function<void(QWidget*)> step, const QString& title)
{
    QTimer::singleShot(0, [step, title] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || (!title.isEmpty() && modal->windowTitle() != title)) {
            whenModal(step, title);
            return;
        }
        step(modal);
    });
}

void DemoProject::SetUp()
{
    // A missing variable fails SetUp before anything is created.
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "KORVANE_SOURCE_DIR is not set";
    m_demo = fs::path(source) / "samples" / "demo";
    m_savedFolder = fs::current_path();
    // The process id in the folder name keeps test processes that run at once apart.
    m_programFolder = fs::temp_directory_path() / ("sheets_demo_" + std::to_string(::getpid()));
    fs::create_directories(m_programFolder / "models");
    for (const char* model : {"z5std.mdl", "z5mp.mdl"})
        fs::copy_file(m_demo / "models" / model, m_programFolder / "models" / model,
                      fs::copy_options::overwrite_existing);
    // CRLF lines; Z5 Standard is listed first and Z5 Multiprocessor second, which the tests use as
    // model indexes 0 and 1.
    std::ofstream(m_programFolder / "ombagen.cfg", std::ios::binary)
        << "[MODELS]\r\nZ5 Standard=models/z5std.mdl\r\nZ5 Multiprocessor=models/z5mp.mdl\r\n[GENERAL]\r\n";
    platform::setProgramDirectoryOverride(m_programFolder.string());
    ASSERT_TRUE(engine::ConfigFile::Read(m_config));
    engine::ProjectManager::ResetProject(m_project, true);
    std::string path = (m_demo / "demo.omb").string();
    // m_opened is set only after a successful open, so TearDown frees only a project that opened.
    ASSERT_EQ(m_manager.OpenProjectFile(m_project, m_config, path, true), 1);
    m_opened = true;
    // Messages from opening are dropped so each test sees only its own.
    m_messages.service().clear();
}

void DemoProject::TearDown()
{
    if (m_opened)
        engine::ProjectManager::FreeProject(m_project);
    engine::ConfigFile::FreeConfigRecord(m_config);
    platform::setProgramDirectoryOverride("");
    // The error_code overloads keep teardown from throwing when the folder cannot be restored or
    // removed.
    std::error_code error;
    fs::current_path(m_savedFolder, error);
    fs::remove_all(m_programFolder, error);
}

engine::CpuRecord& DemoProject::cpu(const char* name)
{
    for (int32_t i = 0; i < m_project.cpuCount; ++i) {
        if (engine::textOf(m_project.cpus[i].name) == name)
            return m_project.cpus[i];
    }
    // An unknown name records a failure but still returns a reference, to the first CPU.
    ADD_FAILURE() << "no CPU " << name;
    return m_project.cpus[0];
}

engine::ApplicationRecord& DemoProject::application(const char* name)
{
    engine::ApplicationRecord* found = nullptr;
    // The lambda answers 1 at the first application with that name, 0 for every other.
    engine::VisitProjectApplications(m_project, [&](engine::CpuRecord&, engine::ApplicationRecord& app) {
        if (engine::textOf(app.name) != name)
            return 0;
        found = &app;
        return 1;
    });
    if (!found) {
        ADD_FAILURE() << "no application " << name;
        return m_project.cpus[0].applications[0];
    }
    return *found;
}

engine::CpuRecord& DemoProject::cpuOf(const engine::ApplicationRecord& application)
{
    return *engine::FindCpuOfApplication(m_project, application);
}

void DemoProject::openEveryObjectDialogAndApplicationSheet(const DialogOpener& open)
{
    engine::VisitProjectObjects(m_project, [&](const engine::ObjectPlace& place) {
        // open must call run before returning, since run captures the visitor's place by
        // reference.
        open(engine::textString(place.object->name), "object " + std::to_string(place.entry->classType), [&] {
            shell::editorServices().EditObjectProperties(m_manager, m_project, *place.cpu, *place.application,
                                                         *place.entry, *place.object);
        });
        return 0;
    });
    engine::VisitProjectClassEntries(m_project, [&](const engine::ClassEntryPlace& place) {
        const std::string where = engine::textString(place.application->name) + " class " +
                                  std::to_string(place.entry->classType);
        open(where + " options", "class options", [&] {
            shell::editorServices().ClassOptionsDialog(*place.entry, *place.cpu, *place.application, nullptr);
        });
        // The Dynamic Objects dialog is offered only for class entries that allow dynamics.
        if (place.entry->dynamicsAllowed) {
            open(where + " dynamics", "dynamics", [&] {
                shell::editorServices().DynamicObjectsDialog(*place.entry, place.cpu->kernel, place.application,
                                                             nullptr);
            });
        }
        return 0;
    });
    engine::VisitProjectApplications(m_project, [&](engine::CpuRecord& cpu, engine::ApplicationRecord& app) {
        open("Application " + engine::textString(app.name), "application sheet",
             [&] { ShowApplicationPropertiesSheet(m_project, app, cpu); });
        return 0;
    });
}

} // namespace editors::test
