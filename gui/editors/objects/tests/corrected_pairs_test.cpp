// The dialogs as widgets on copies of the demo: every pair of values an object's dialog corrects opens as
// stored, the dialog shows and keeps the correction on OK and Cancel leaves the stored pair; a symbol typed
// into a dialog that another thing of the application defines is refused naming that owner, as the open
// names it; a label no longer in effect is free for another object.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/files/config_file.h"
#include "engine/names/project_walk.h"
#include "engine/ops/project_manager.h"
#include "engine/project/object_keys.h"
#include "engine/records/text_field.h"
#include "engine/util/path.h"
#include "gui/editors/model/object_models.h"
#include "gui/editors/objects/tests/dialog_driving.h"
#include "gui/editors/services/editors_impl.h"
#include "gui/shell/editor_services.h"
#include "platform/core/message_service.h"
#include "platform/core/program_path.h"
#include "platform/qt/control_id.h"

namespace editors::test {
namespace {

namespace fs = std::filesystem;

struct Edit {
    const char* section;
    const char* key;
    std::string value;
};

// A copy of the demo with keys of control.app set, opened the way the program opens it.
class EditedDemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = engine::GetCurrentDirectoryText();
        platform::setProgramDirectoryOverride(fromEnvironment("KORVANE_BINARY_DIR", ".") + "/bin");
        ASSERT_TRUE(engine::ConfigFile::Read(m_config, "ombagen.cfg"));
        m_copy = fs::temp_directory_path() / ("korvane-pairs-" + std::to_string(::getpid()));
        fs::create_directories(m_copy);
        const fs::path demo = fs::path(fromEnvironment("KORVANE_SOURCE_DIR", ".")) / "samples/demo";
        for (const char* name : {"demo.omb", "main.cpu", "comms.cpu", "control.app", "monitor.app", "link.app"})
            fs::copy_file(demo / name, m_copy / name, fs::copy_options::overwrite_existing);
        shell::setEditorServices(&editorsImpl());
    }
    void TearDown() override
    {
        engine::ProjectManager::FreeProject(m_project);
        engine::ConfigFile::FreeConfigRecord(m_config);
        platform::setProgramDirectoryOverride("");
        engine::SetCurrentDirectoryText(m_folder);
        std::error_code error;
        fs::remove_all(m_copy, error);
    }

    // Sets the keys in the demo's control.app into the copy and opens it; whether it opened.
    bool open(const std::vector<Edit>& edits)
    {
        std::ifstream in(fs::path(fromEnvironment("KORVANE_SOURCE_DIR", ".")) / "samples/demo/control.app",
                         std::ios::binary);
        std::string text(std::istreambuf_iterator<char>(in), {});
        for (const Edit& edit : edits) {
            const std::size_t section = text.find("[" + std::string(edit.section) + "]\r\n");
            const std::size_t at = text.find("\r\n" + std::string(edit.key) + "=", section);
            EXPECT_NE(section, std::string::npos) << edit.section;
            EXPECT_NE(at, std::string::npos) << edit.key;
            if (section == std::string::npos || at == std::string::npos)
                return false;
            const std::size_t from = at + 3 + std::string(edit.key).size();
            text.replace(from, text.find("\r\n", from) - from, edit.value);
        }
        std::ofstream(m_copy / "control.app", std::ios::binary | std::ios::trunc) << text;
        engine::ProjectManager::FreeProject(m_project);
        engine::ProjectManager::ResetProject(m_project, true);
        std::string path = (m_copy / "demo.omb").string();
        return m_manager.OpenProjectFile(m_project, m_config, path, true) == 1;
    }

    engine::ObjectPlace find(const char* name) { return findPlace(m_project, name); }

    // Runs the object's dialog through the installed editors; act works on the open dialog.
    int editObject(const engine::ObjectPlace& place, std::function<void(QWidget*)> act)
    {
        return runObjectDialog(m_manager, m_project, place, std::move(act));
    }

    static QAbstractButton* button(QWidget* dialog, int id) { return platform::findControl<QAbstractButton>(dialog, id); }

    std::string m_folder;
    fs::path m_copy;
    engine::ConfigRecord m_config{};
    engine::ProjectRecord m_project{};
    engine::ProjectManager m_manager;
    platform::ScopedScriptedMessages m_messages;
};

int32_t keyValue(const engine::ObjectPlace& place, const char* name)
{
    int32_t value = -1;
    for (const engine::ObjectKey& key : engine::objectKeysOfClass(place.entry->classType)) {
        if (std::string_view(key.field.key) == name)
            std::memcpy(&value, static_cast<const char*>(place.object->data) + key.offset, sizeof value);
    }
    return value;
}

TEST_F(EditedDemoTest, EveryCorrectedPairOpensAndItsDialogCorrectsItCancelRestoring)
{
    const std::map<int32_t, const char*> demoObject = {{engine::ClassMutex, "mtxBus"},
                                                       {engine::ClassSemaphore, "semTxDone"}};
    std::vector<Edit> edits;
    for (const engine::ObjectKeyCorrection& pair : engine::objectKeyCorrections()) {
        ASSERT_TRUE(demoObject.count(pair.classType)) << "no demo object of class " << pair.classType;
        edits.push_back({demoObject.at(pair.classType), pair.when, std::to_string(pair.whenValue)});
        edits.push_back({demoObject.at(pair.classType), pair.key, std::to_string(1 - pair.corrected)});
    }
    ASSERT_TRUE(open(edits)) << (m_messages->texts().empty() ? "" : m_messages->texts()[0]);
    for (const engine::ObjectKeyCorrection& pair : engine::objectKeyCorrections()) {
        const engine::ObjectPlace place = find(demoObject.at(pair.classType));
        ASSERT_NE(place.object, nullptr);
        SCOPED_TRACE(engine::textString(place.object->name));
        EXPECT_EQ(keyValue(place, pair.key), 1 - pair.corrected);
        place.application->edited = 0;  // the pairs share one application
        // Waiting order: the first radio is Priority (0), the second FIFO (1).
        const int shown = pair.corrected == 0 ? IdPriorityOrder : IdFifoOrder;
        for (const int close : {IdCancelButton, IdOkButton}) {
            bool checked = false;
            const int result = editObject(place, [&](QWidget* dialog) {
                checked = button(dialog, shown)->isChecked();
                button(dialog, close)->click();
            });
            EXPECT_TRUE(checked);
            EXPECT_EQ(result, close == IdOkButton ? int(ResultOk) : int(ResultCancel));
            EXPECT_EQ(keyValue(place, pair.when), pair.whenValue);
            EXPECT_EQ(keyValue(place, pair.key), close == IdOkButton ? pair.corrected : 1 - pair.corrected);
            EXPECT_EQ(place.application->edited, close == IdOkButton ? 1 : 0);
        }
    }
    EXPECT_TRUE(m_messages->texts().empty()) << m_messages->texts()[0];
    std::printf("corrected pairs driven through their dialogs: %zu\n", engine::objectKeyCorrections().size());
}

TEST_F(EditedDemoTest, ASymbolTypedIntoADialogIsRefusedAsTheOpenRefusesItNamingBothOwners)
{
    struct Row {
        const char* object;
        int edit;
        const char* text;
        const char* dialog;  // what the dialog says
        Edit file;           // the same clash put into the file
        const char* open;    // what the open says after "in application "Control", "
    };
    const Row rows[] = {
        {"thrSensor", IdField1067, "MotorThread", "Entry point name conflicts with Entry point for Thread thrMotor",
         {"thrSensor", "Entry Point", "MotorThread"},
         "section \"thrMotor\": Thread entry point conflicts with Entry point for Thread thrSensor"},
        {"tskMain", IdTaskEntryPoint, "kernel_stack", "Entry point name conflicts with Kernel Stack placement label",
         {"tskMain", "Entry Point", "kernel_stack"},
         "section \"tskMain\": Task entry point conflicts with Kernel Stack placement label"},
        {"pipeConsole", IdLabel, "kernel_stack", "Pipe buffer label conflicts with Kernel Stack placement label",
         {"pipeConsole", "Label", "kernel_stack"},
         "section \"pipeConsole\": Pipe buffer label conflicts with Kernel Stack placement label"},
        // The Exception dialog searches no entry point conflict of its own: the check after it refuses the edit,
        // naming the edited exception's own check first.
        {"excFault", IdField1069, "UartIsr", "Exception entry point conflicts with Entry point for Exception excUart",
         {"excFault", "ISR Address", "UartIsr"},
         "section \"excUart\": Exception entry point conflicts with Entry point for Exception excFault"},
        {"prtBuffers", IdLabel, "comms_stack", "Block label conflicts with Stack label for Task tskComms",
         {"prtBuffers", "Label", "comms_stack"},
         "section \"tskComms\": Task stack label conflicts with Manual placement label for Partition prtBuffers"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.object);
        ASSERT_TRUE(open({}));
        m_messages->clear();
        const engine::ObjectPlace place = find(row.object);
        ASSERT_NE(place.object, nullptr);
        const std::vector<unsigned char> before = CopyOfDataBlock(*place.entry, *place.object);
        const int result = editObject(place, [&](QWidget* dialog) {
            platform::findControl<QLineEdit>(dialog, row.edit)->setText(row.text);
            button(dialog, IdOkButton)->click();
            // A dialog that took the OK is asked again when the project check refuses the edit.
            if (dialog->isVisible()) {
                button(dialog, IdCancelButton)->click();
                return;
            }
            QTimer::singleShot(0, [] {
                if (QWidget* again = QApplication::activeModalWidget())
                    button(again, IdCancelButton)->click();
            });
        });
        EXPECT_EQ(result, int(ResultCancel));
        EXPECT_EQ(CopyOfDataBlock(*place.entry, *place.object), before);
        EXPECT_EQ(m_messages->texts(), std::vector<std::string>{row.dialog});
        m_messages->clear();
        EXPECT_FALSE(open({row.file}));
        ASSERT_FALSE(m_messages->texts().empty());
        EXPECT_NE(m_messages->texts()[0].find("in application \"Control\", " + std::string(row.open)), std::string::npos)
            << m_messages->texts()[0];
    }
}

// A task placed automatically keeps its old label in the record; another task may take that label, and both
// open and take an unchanged OK.
TEST_F(EditedDemoTest, ALabelNoLongerInEffectIsFreeForAnother)
{
    ASSERT_TRUE(open({{"tskComms", "Manual", "0"}, {"tskMain", "Manual", "1"}, {"tskMain", "Label", "comms_stack"}}))
        << m_messages->texts()[0];
    for (const char* name : {"tskMain", "tskComms"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(editObject(find(name), [](QWidget* dialog) { button(dialog, IdOkButton)->click(); }), int(ResultOk));
        EXPECT_TRUE(m_messages->texts().empty()) << m_messages->texts()[0];
    }
}

}  // namespace
}  // namespace editors::test
