// The dialogs as widgets on the demo project: values typed into the controls reach the records on OK and
// leave them untouched on Cancel; edit limits, hidden rows and a picture of the Task dialog.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "engine/files/config_file.h"
#include "engine/names/kernel_lookup.h"
#include "engine/names/project_walk.h"
#include "engine/ops/project_manager.h"
#include "engine/records/text_field.h"
#include "engine/util/path.h"
#include "engine/util/text.h"
#include "gui/editors/model/object_dialog_factory.h"
#include "gui/editors/model/object_models.h"
#include "gui/editors/objects/tests/dialog_driving.h"
#include "gui/editors/model/property_models.h"
#include "gui/editors/objects/control_table.h"
#include "gui/editors/objects/model_dialog.h"
#include "gui/editors/services/editors_impl.h"
#include "gui/shell/command_state.h"
#include "gui/shell/editor_services.h"
#include "platform/qt/testing/seen_messages.h"
#include "platform/core/message_service.h"
#include "platform/core/program_path.h"
#include "platform/qt/control_id.h"

namespace editors::test {
namespace {

using platform::testing::SeenMessages;

// Joins message texts, each followed by a newline, so no messages give "" and one message "x"
// gives "x\n". That lets a test compare against a single expected message exactly and still print
// every message when it fails.
std::string joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += text + "\n";
    return all;
}

// Every stored field of an object, its data block (by 32-bit word), its class entry and its application,
// named, as text: what an unchanged OK must leave as it was.
using RecordFields = std::vector<std::pair<std::string, std::string>>;

// The order of the entries is fixed, so changedFields can compare two snapshots of the same place
// position by position. The named fields always come to the same count, so only the data block's
// word count can make two snapshots differ in size.
RecordFields fieldsOf(const engine::ObjectPlace& place)
{
    RecordFields fields;
    const auto add = [&](const std::string& name, const std::string& value) { fields.emplace_back(name, value); };
    const auto number = [&](const std::string& name, int32_t value) { add(name, std::to_string(value)); };
    const engine::ObjectRecord& o = *place.object;
    add("name", engine::textString(o.name));
    add("description", engine::textString(o.description));
    number("isMp", o.isMp);
    number("traceObject", o.traceObject);
    number("traceActor", o.traceActor);
    number("dynamicsAllowed", o.dynamicsAllowed);
    number("numberOfDynamics", o.numberOfDynamics);
    number("childCount", o.childCount);
    number("enabled", o.enabled);
    // The block comes back as a vector by value, so this snapshot keeps its bytes when the dialog
    // later writes the record.
    const std::vector<unsigned char> block = CopyOfDataBlock(*place.entry, o);
    // Only whole 4-byte words are read, and `at + 4 <= size` keeps the last read inside the block.
    // A 10-byte block gives words 0 and 1, and bytes 8 and 9 are not compared.
    for (std::size_t at = 0; at + 4 <= block.size(); at += 4) {
        int32_t word = 0;
        std::memcpy(&word, block.data() + at, sizeof word);
        number("data word " + std::to_string(at / 4), word);
    }
    // The class entry and application flags are included because an OK can mark files dirty or the
    // application edited even when no object field changes.
    const engine::ApplicationClassEntry& e = *place.entry;
    number("entry cFileDirty", e.cFileDirty);
    number("entry hFileDirty", e.hFileDirty);
    number("entry mFileDirty", e.mFileDirty);
    number("entry numberOfDynamics", e.numberOfDynamics);
    // The application record is reached through the place, so the pointer must be set for every
    // visited object.
    const engine::ApplicationRecord& a = *place.application;
    number("application edited", a.edited);
    number("application kernelHDirty", a.kernelHDirty);
    number("application kernelMDirty", a.kernelMDirty);
    number("application projectHDirty", a.projectHDirty);
    number("application projectCDirty", a.projectCDirty);
    number("application regenerate", a.regenerate);
    return fields;
}

// "field: before -> after" for each field that differs.
std::string changedFields(const RecordFields& before, const RecordFields& after)
{
    // Walks the pairs up to the shorter snapshot and names each pair that differs. An empty result
    // means nothing changed, which is why callers compare it with "".
    std::string changes;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i] != after[i])
            changes += before[i].first + ": " + before[i].second + " -> " + after[i].second + "; ";
    }
    // Since the named fields are the same for both snapshots, a size difference can only come from
    // the data block.
    if (before.size() != after.size())
        changes += "the data block changed size";
    return changes;
}

// The ids of a dialog's numeric edits, found from the controls: an edit the user can type into that shows
// a whole number.
std::vector<int> numericEdits(QWidget* dialog)
{
    // The numeric fields are found from what the dialog shows when it opens, not from a table.
    // Only visible, enabled, writable edits whose trimmed text is a whole number count, so a
    // numeric field that opens empty or hidden is not found.
    std::vector<int> ids;
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
        if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly() &&
            engine::IsWholeNumber(edit->text().trimmed().toStdString()))
            ids.push_back(platform::controlId(edit));
    }
    return ids;
}

// A message that gives the field's range, in any of the wordings the dialogs use.
bool isRangeMessage(const std::string& text)
{
    // The second wording is checked as a prefix: rfind with a start of 0 only matches at the
    // beginning.
    return text.find(" must be in the range of ") != std::string::npos ||
           text.rfind("Please enter an integer between ", 0) == 0;
}

// What the class dialogs may change: every entry of a chain and its application.
std::string classChainFields(const engine::ApplicationClassEntry& first, const engine::ApplicationRecord& application)
{
    // The application's edited flag comes first, then eight values for each entry, following
    // chained until it is null. Putting it all in one string lets a single equality cover the
    // whole chain.
    std::string fields = std::to_string(application.edited);
    for (const engine::ApplicationClassEntry* e = &first; e; e = e->chained) {
        for (const int32_t value : {e->statistics, e->diagnostics, e->systemTrace, e->maxKeyLength,
                                    e->numberOfDynamics, e->cFileDirty, e->hFileDirty, e->mFileDirty})
            fields += " " + std::to_string(value);
    }
    return fields;
}

// The demo project opened the way the program opens it.
class DemoDialogsTest : public ::testing::Test {
protected:
    // The working directory is recorded before the open so that TearDown can restore it, whatever
    // the open or the dialogs set it to.
    void SetUp() override
    {
        m_folder = engine::GetCurrentDirectoryText();
        // Program paths resolve under KORVANE_BINARY_DIR/bin, or ./bin when the variable is unset.
        // The override is cleared again in TearDown.
        platform::setProgramDirectoryOverride(fromEnvironment("KORVANE_BINARY_DIR", ".") + "/bin");
        ASSERT_TRUE(engine::ConfigFile::Read(m_config, "ombagen.cfg"));
        // The record is reset before the open so that the open starts from its defaults.
        engine::ProjectManager::ResetProject(m_project, true);
        std::string path = fromEnvironment("KORVANE_SOURCE_DIR", ".") + "/samples/demo/demo.omb";
        // A result of 1 is the only value taken as opened. Any other result stops the test here,
        // before any dialog runs.
        ASSERT_EQ(m_manager.OpenProjectFile(m_project, m_config, path, true), 1);
        // The program links the whole library and so installs the editors at load; a test names them.
        shell::setEditorServices(&editorsImpl());
    }
    // Frees the project and the config, clears the path override and restores the working
    // directory, so the next test starts from the same state.
    void TearDown() override
    {
        engine::ProjectManager::FreeProject(m_project);
        engine::ConfigFile::FreeConfigRecord(m_config);
        platform::setProgramDirectoryOverride("");
        engine::SetCurrentDirectoryText(m_folder);
    }

    engine::ObjectPlace find(const char* name) { return findPlace(m_project, name); }

    // Runs the object's dialog through the installed editors; act works on the open dialog.
    int editObject(const engine::ObjectPlace& place, std::function<void(QWidget*)> act)
    {
        return runObjectDialog(m_manager, m_project, place, std::move(act));
    }

    // setText puts the text in directly, with no key events. A failed ASSERT here returns only
    // from this helper: the test is marked failed, but the caller goes on.
    static void type(QWidget* dialog, int id, const QString& text)
    {
        auto* edit = platform::findControl<QLineEdit>(dialog, id);
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(text);
    }
    // click() runs the button's handler synchronously, so when press returns the dialog has
    // already accepted, refused or closed.
    static void press(QWidget* dialog, int id)
    {
        auto* button = platform::findControl<QAbstractButton>(dialog, id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    // Types a value that OK refuses and presses OK twice (the dialog stays), then types another and presses OK.
    static std::function<void(QWidget*)> refusedTwiceThen(int id, const QString& refused, const QString& accepted)
    {
        // Copies the id and both texts into the returned function, so it does not depend on the
        // caller's arguments when the timer runs it.
        return [=](QWidget* dialog) {
            type(dialog, id, refused);
            press(dialog, IdOkButton);
            // The second OK shows that a refusal repeats. Callers expect the same message twice,
            // not once.
            press(dialog, IdOkButton);
            EXPECT_TRUE(dialog->isVisible());
            type(dialog, id, accepted);
            press(dialog, IdOkButton);
        };
    }

    std::string m_folder;
    engine::ConfigRecord m_config{};
    engine::ProjectRecord m_project{};
    engine::ProjectManager m_manager;
    platform::ScopedScriptedMessages m_messages;
};

// The dialog results are 2 after Cancel and 1 after a taken OK. The record and its data are copied
// first so both can be compared byte for byte afterwards.
TEST_F(DemoDialogsTest, TaskValuesReachTheRecordOnOkOnly)
{
    engine::ObjectPlace place = find("tskMain");
    ASSERT_NE(place.object, nullptr);
    auto& data = *static_cast<engine::TaskData*>(place.object->data);
    const engine::ObjectRecord before = *place.object;
    const engine::TaskData dataBefore = data;

    EXPECT_EQ(editObject(place,
                         [](QWidget* dialog) {
                             EXPECT_EQ(dialog->windowTitle(), "Task Object Properties");
                             type(dialog, IdTaskPriority, "42");
                             type(dialog, IdDescription, "changed and cancelled");
                             press(dialog, IdCancelButton);
                         }),
              2);
    // Cancel must leave the object record, its data and the application's edited flag as they
    // were, even though two fields were typed into.
    EXPECT_EQ(std::memcmp(place.object, &before, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&data, &dataBefore, sizeof data), 0);
    EXPECT_EQ(place.application->edited, 0);

    EXPECT_EQ(editObject(place,
                         [](QWidget* dialog) {
                             // 0 is below the range of 1 to 126, so OK refuses it. This produces
                             // the single message checked at the end, which shows that the earlier
                             // Cancel produced none.
                             type(dialog, IdTaskPriority, "0");
                             press(dialog, IdOkButton);  // refused: the dialog stays
                             EXPECT_TRUE(dialog->isVisible());
                             // The refused field takes the focus back.
                             EXPECT_EQ(dialog->focusWidget(), platform::findControl(dialog, IdTaskPriority));
                             type(dialog, IdTaskPriority, "42");
                             press(dialog, IdOkButton);
                         }),
              1);
    EXPECT_EQ(data.initialPriority, 42);
    // Taking a new priority marks the class entry's C file and the application edited.
    EXPECT_EQ(place.entry->cFileDirty, 1);
    EXPECT_EQ(place.application->edited, 1);
    ASSERT_EQ(m_messages->texts().size(), 1u);
    EXPECT_EQ(m_messages->texts()[0], "Initial priority must be in the range of 1 to 126");
}

// The entry point and a manual stack label are compared as they are stored, blanks at either end gone.
TEST_F(DemoDialogsTest, TaskEntryPointAndStackLabelDifferAsStored)
{
    // Each pair differs only by blanks: " MainTask" against "MainTask", and "MainTask" against
    // "MainTask  ". After trimming both sides read MainTask, so every OK is refused.
    engine::ObjectPlace place = find("tskMain");
    ASSERT_NE(place.object, nullptr);
    const auto& data = *static_cast<engine::TaskData*>(place.object->data);
    const engine::TaskData dataBefore = data;
    for (const auto& [entry, label] : {std::pair{" MainTask", "MainTask"}, std::pair{"MainTask", "MainTask  "}}) {
        // Messages are cleared on each pass, so each pass is checked for exactly one refusal
        // message.
        m_messages->clear();
        EXPECT_EQ(editObject(place,
                             [entry = QString::fromLatin1(entry), label = QString::fromLatin1(label)](QWidget* dialog) {
                                 type(dialog, IdTaskEntryPoint, entry);
                                 // Manual is pressed before the label is typed, so the stack label
                                 // is the one in effect when OK compares it with the entry point.
                                 press(dialog, IdTaskManual);
                                 type(dialog, IdTaskLabel, label);
                                 press(dialog, IdOkButton);
                                 EXPECT_TRUE(dialog->isVisible()) << "refused";
                                 press(dialog, IdCancelButton);
                             }),
                  2)
            << entry << "/" << label;
        EXPECT_EQ(joined(m_messages->texts()), "Entry point and stack name must be different\n") << entry;
    }
    // After both cancelled runs the task data matches its copy from before the loop.
    EXPECT_EQ(std::memcmp(&data, &dataBefore, sizeof data), 0);
}

// A number past 32 bits is refused with the field's range message; nothing of the object changes.
TEST_F(DemoDialogsTest, NumbersPast32BitsAreRefusedWithTheirRange)
{
    // Each message is matched only as a prefix. Where the range is printed in full, the upper
    // bound is 4294967295, the largest unsigned 32-bit number.
    const struct {
        const char* object;
        int id;
        const char* message;  // how the message starts
    } fields[] = {
        {"excFault", IdField1068, "Vector number must be in the range of "},
        {"excFault", IdField1067, "Interrupt level must be in the range of "},
        {"tskMain", IdTaskStartingOrder, "Starting order number must be in the range of "},
        {"tskMain", IdTaskPriority, "Initial priority must be in the range of "},
        {"tskMain", IdTaskStackSize, "Stack size must be in the range of "},
        {"cntSysTick", IdField1067, "Modulus must be in the range of 1 to 4294967295"},
        {"almBlink", IdField1067, "Initial count must be in the range of 1 to 4294967295"},
        {"almBlink", IdField1068, "Recycle count must be in the range of 0 to 4294967295"},
        {"pipeConsole", IdField1072, "Buffer size must be in the range of 0 to 4294967295"},
    };
    for (const auto& field : fields) {
        engine::ObjectPlace place = find(field.object);
        ASSERT_NE(place.object, nullptr);
        const engine::ObjectRecord before = *place.object;
        m_messages->clear();
        // Past 32 bits either way: a negative number would wrap to a small one (-4294967295 to 1).
        for (const char* typed : {"99999999999", "0x100000000", "-4294967295", "-4294967200"}) {
            // Each typed value is refused: the dialog stays and Cancel then gives the result 2.
            EXPECT_EQ(editObject(place,
                                 [&](QWidget* dialog) {
                                     type(dialog, field.id, QString::fromLatin1(typed));
                                     press(dialog, IdOkButton);
                                     EXPECT_TRUE(dialog->isVisible()) << field.object << " " << field.id << " refused";
                                     press(dialog, IdCancelButton);
                                 }),
                      2);
        }
        // One message is expected per typed value, four in all, because the messages were cleared
        // only when this field started.
        ASSERT_EQ(m_messages->texts().size(), 4u) << field.object << " " << field.id;
        for (const std::string& text : m_messages->texts())
            EXPECT_EQ(text.rfind(field.message, 0), 0u) << text;
        EXPECT_EQ(std::memcmp(place.object, &before, sizeof before), 0) << field.object;
    }
    // The check accepts both the unsigned and the signed 32-bit range. 4294967295 and -2147483648
    // fit, -0x80000001 does not, and the leading blank in " -0xFFFFFFFF" does not stop it from
    // being read.
    EXPECT_TRUE(NumberFits32Bits("4294967295"));
    // A negative number wraps past -0x80000000 (-4294967295 would be stored as 1).
    EXPECT_FALSE(NumberFits32Bits(" -0xFFFFFFFF"));
    EXPECT_FALSE(NumberFits32Bits("-4294967200"));
    EXPECT_TRUE(NumberFits32Bits("-2147483648"));
    EXPECT_FALSE(NumberFits32Bits("-0x80000001"));
    EXPECT_TRUE(NumberFits32Bits("-1"));
    // A leading 0 is read as octal. 037777777777 is 4294967295 and fits; 040000000000 is
    // 4294967296, one past it. Read as decimal, the first would not fit.
    EXPECT_TRUE(NumberFits32Bits("000000000000037777777777"));
    EXPECT_FALSE(NumberFits32Bits("040000000000"));
    // Text that is no number is not reported as past 32 bits, so this check alone does not refuse
    // it.
    EXPECT_TRUE(NumberFits32Bits("abc"));
}

// Every numeric field of every demo object's dialog, found from the controls (an edit showing a whole
// number), refuses a number past 32 bits with its range message, and the object stays as it was.
TEST_F(DemoDialogsTest, EveryNumericFieldRefusesNumbersPast32Bits)
{
    // All places are gathered before any dialog runs, so the walk itself never runs alongside an
    // open dialog.
    std::vector<engine::ObjectPlace> places;
    engine::VisitProjectObjects(m_project, [&](const engine::ObjectPlace& place) {
        places.push_back(place);
        return 0;
    });
    int walked = 0;
    for (const engine::ObjectPlace& place : places) {
        const std::string name = engine::textString(place.object->name);
        std::vector<int> numeric;
        // This first run only discovers the numeric ids and then cancels. The snapshot is taken
        // after it, so that run does not count as a change.
        editObject(place, [&](QWidget* dialog) {
            numeric = numericEdits(dialog);
            press(dialog, IdCancelButton);
        });
        const RecordFields before = fieldsOf(place);
        for (const int id : numeric) {
            // Three forms, each past 32 bits: 99999999999 in decimal, 0x1FFFFFFFF (8589934591) in
            // hex, and 4294967296, which is 2^32.
            for (const char* typed : {"99999999999", "0x1FFFFFFFF", "4294967296"}) {
                SCOPED_TRACE(name + " " + std::to_string(id) + " " + typed);
                m_messages->clear();
                bool stayed = false;
                editObject(place, [&](QWidget* dialog) {
                    type(dialog, id, QString::fromLatin1(typed));
                    press(dialog, IdOkButton);
                    // Visibility is read right after OK. Cancel is pressed only while the dialog
                    // is still open, because a dialog that took the value has already closed.
                    stayed = dialog->isVisible();
                    if (stayed)
                        press(dialog, IdCancelButton);
                });
                EXPECT_TRUE(stayed);
                // Stops at the first field that does not give exactly one message, since the
                // checks after this one would have nothing to read.
                ASSERT_EQ(m_messages->texts().size(), 1u) << joined(m_messages->texts());
                EXPECT_NE(m_messages->texts()[0].find(" must be in the range of "), std::string::npos)
                    << m_messages->texts()[0];
                EXPECT_EQ(changedFields(before, fieldsOf(place)), "");
                ++walked;
            }
        }
    }
    // More than 40 refusals must be seen, so a walk that found no numeric fields cannot pass.
    EXPECT_GT(walked, 40);
}

// The same for the class dialogs (Class Options and Dynamic Objects) of every class entry of every
// application: the field's range message, the dialog stays, and no entry of the chain changes.
TEST_F(DemoDialogsTest, EveryNumericFieldOfTheClassDialogsRefusesNumbersPast32Bits)
{
    using Dialog = std::function<int(engine::CpuRecord&, engine::ApplicationRecord&, engine::ApplicationClassEntry&)>;
    const std::pair<const char*, Dialog> dialogs[] = {
        {"Class Options",
         [](engine::CpuRecord& cpu, engine::ApplicationRecord& application, engine::ApplicationClassEntry& entry) {
             return shell::editorServices().ClassOptionsDialog(entry, cpu, application, nullptr);
         }},
        {"Dynamic Objects",
         [](engine::CpuRecord& cpu, engine::ApplicationRecord& application, engine::ApplicationClassEntry& entry) {
             return shell::editorServices().DynamicObjectsDialog(entry, cpu.kernel, &application, nullptr);
         }},
    };
    // Runs the dialog with act on it once it shows.
    const auto run = [](const Dialog& dialog, engine::CpuRecord& cpu, engine::ApplicationRecord& application,
                        engine::ApplicationClassEntry& entry, std::function<void(QWidget*)> act) {
        QTimer::singleShot(0, [act] {
            QWidget* shown = QApplication::activeModalWidget();
            ASSERT_NE(shown, nullptr);
            act(shown);
        });
        return dialog(cpu, application, entry);
    };
    std::map<std::string, int> walked;
    // Walks every class entry of every application of every CPU by their counts, and runs both
    // dialogs on each entry.
    for (int c = 0; c < m_project.cpuCount; ++c) {
        engine::CpuRecord& cpu = m_project.cpus[c];
        for (int a = 0; a < cpu.applicationCount; ++a) {
            engine::ApplicationRecord& application = cpu.applications[a];
            for (int e = 0; e < application.classEntryCount; ++e) {
                engine::ApplicationClassEntry& entry = application.classEntries[e];
                for (const auto& [title, dialog] : dialogs) {
                    std::vector<int> numeric;
                    run(dialog, cpu, application, entry, [&](QWidget* shown) {
                        numeric = numericEdits(shown);
                        press(shown, IdCancelButton);
                    });
                    // Taken after the discovery run, so only the refused OKs can change the
                    // snapshot.
                    const std::string before = classChainFields(entry, application);
                    for (const int id : numeric) {
                        for (const char* typed : {"99999999999", "0x1FFFFFFFF", "4294967296"}) {
                            SCOPED_TRACE(std::string(title) + " " + engine::textString(entry.name) + " " +
                                         std::to_string(id) + " " + typed);
                            m_messages->clear();
                            bool stayed = false;
                            run(dialog, cpu, application, entry, [&](QWidget* shown) {
                                type(shown, id, QString::fromLatin1(typed));
                                press(shown, IdOkButton);
                                stayed = shown->isVisible();
                                if (stayed)
                                    press(shown, IdCancelButton);
                            });
                            EXPECT_TRUE(stayed);
                            ASSERT_EQ(m_messages->texts().size(), 1u) << joined(m_messages->texts());
                            EXPECT_TRUE(isRangeMessage(m_messages->texts()[0])) << m_messages->texts()[0];
                            EXPECT_EQ(classChainFields(entry, application), before);
                            ++walked[title];
                        }
                    }
                }
            }
        }
    }
    // Separate counts per dialog show that each of the two dialogs had numeric fields to refuse.
    EXPECT_GT(walked["Class Options"], 10);
    EXPECT_GT(walked["Dynamic Objects"], 3);
}

// An edit does not take a control character, typed or pasted; every other character is stored as the
// locale's bytes for it (never a replacement character).
TEST_F(DemoDialogsTest, EditsTakeOnlyCharactersTheFilesCanHold)
{
    engine::ObjectPlace place = find("tskMain");
    ASSERT_NE(place.object, nullptr);
    QString shown;
    EXPECT_EQ(editObject(place,
                         [&](QWidget* dialog) {
                             auto* edit = platform::findControl<QLineEdit>(dialog, IdDescription);
                             ASSERT_NE(edit, nullptr);
                             edit->clear();
                             // Each character arrives as a KeyPress carrying that text, the way
                             // typing does. The snowman and the é are kept.
                             for (const QChar c : QString::fromUtf8("Hall sensor \u2603 caf\u00e9")) {
                                 QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                                 QCoreApplication::sendEvent(edit, &key);
                             }
                             // insert goes through the same filtering that a paste does.
                             edit->insert(QString::fromUtf8(" \u2603\u00e9"));  // as a paste inserts
                             // Nor a control character, pasted into a one-line value.
                             for (const char* pasted : {"\t", "a\nb", "\x01", "\x7f", "\r", "\x80", "\x85\x9b", "\x9f"})
                                 edit->insert(QString::fromLatin1(pasted));
                             shown = edit->text();
                             press(dialog, IdOkButton);
                         }),
              1);
    // Only the printable characters remain: the controls, and the line break inside "a\nb", left
    // nothing behind.
    EXPECT_EQ(shown, QString::fromUtf8("Hall sensor \u2603 caf\u00e9 \u2603\u00e9"));
    // The stored bytes are UTF-8: the snowman U+2603 becomes E2 98 83 and é becomes C3 A9.
    EXPECT_EQ(engine::textString(place.object->description), "Hall sensor \xe2\x98\x83 caf\xc3\xa9 \xe2\x98\x83\xc3\xa9");
}

TEST_F(DemoDialogsTest, EnterConfirmsTheTypedValue)
{
    // "0x20" is read as hex, so the stored modulus becomes 32.
    engine::ObjectPlace place = find("cntSysTick");
    ASSERT_NE(place.object, nullptr);
    auto& counter = *static_cast<engine::CounterData*>(place.object->data);
    EXPECT_EQ(editObject(place,
                         [](QWidget* dialog) {
                             EXPECT_EQ(dialog->windowTitle(), "Counter Object Properties");
                             type(dialog, IdField1067, "0x20");
                             // Enter in an edit confirms the dialog with the typed value.
                             QWidget* edit = platform::findControl(dialog, IdField1067);
                             // The edit gets the focus first so that Return goes to it, as when
                             // the user presses Enter there.
                             edit->setFocus();
                             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                             QApplication::sendEvent(edit, &enter);
                         }),
              1);
    EXPECT_EQ(counter.modulus, 32);
}

TEST_F(DemoDialogsTest, ALongDescriptionIsShownFromItsStart)
{
    // A description of 120 x's plus " the end" is 128 characters, too long for the edit to show
    // whole. A cursor at 0 means it opens showing its start, not its end.
    shell::ProjectProperties properties{"Demo", std::string(120, 'x') + " the end"};
    int cursor = -1;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* description = platform::findControl<QLineEdit>(dialog, 1049);
        ASSERT_NE(description, nullptr);
        cursor = description->cursorPosition();
        // reject closes the dialog the way Cancel does, so the service call returns and the test
        // goes on.
        qobject_cast<QDialog*>(dialog)->reject();
    });
    shell::editorServices().ProjectPropertiesDialog(properties, nullptr);
    EXPECT_EQ(cursor, 0);
}

TEST_F(DemoDialogsTest, PropertyDialogsThroughTheServices)
{
    // The first two OKs are refused as blank, each with its own message. The third OK takes both
    // new texts, and the call returns 1.
    shell::ProjectProperties properties{"Demo", "old"};
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        type(dialog, 1048, "   ");
        press(dialog, IdOkButton);
        // No-break and ideographic spaces are blanks too.
        type(dialog, 1048, QString::fromStdU16String(u" \u00a0\u3000"));
        press(dialog, IdOkButton);
        type(dialog, 1048, "Renamed");
        type(dialog, 1049, "new");
        press(dialog, IdOkButton);
    });
    EXPECT_EQ(shell::editorServices().ProjectPropertiesDialog(properties, nullptr), 1);
    EXPECT_EQ(properties.name, "Renamed");
    EXPECT_EQ(properties.description, "new");
    EXPECT_EQ(m_messages->texts(),
              (std::vector<std::string>{"Project must have non-blank name", "Project must have non-blank name"}));
    // Letters of any script show: a name of Cyrillic letters only is a name, kept as its bytes.
    m_messages->clear();
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        type(dialog, 1048, QString::fromStdU16String(u"\u041f\u0440\u043e\u0435\u043a\u0442"));
        press(dialog, IdOkButton);
    });
    // The six Cyrillic letters are stored as 12 UTF-8 bytes, two per letter, and no message is
    // shown.
    EXPECT_EQ(shell::editorServices().ProjectPropertiesDialog(properties, nullptr), 1);
    EXPECT_EQ(properties.name, "\xd0\x9f\xd1\x80\xd0\xbe\xd0\xb5\xd0\xba\xd1\x82");
    EXPECT_TRUE(m_messages->texts().empty());

    engine::ObjectPlace place = find("tskMain");
    ASSERT_NE(place.entry, nullptr);
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // Fixed texts stay; the unit text comes from the model.
        EXPECT_EQ(platform::findControl<QLabel>(dialog, 1282)->text(), "Max Name Length");
        EXPECT_EQ(platform::findControl<QLabel>(dialog, 1149)->text(), "Bytes per Object");
        press(dialog, IdCancelButton);
    });
    // The Class Options dialog for the task's entry returns 2 on Cancel. The following run types
    // into 1142 and, on OK, the entry's maxKeyLength becomes 20.
    EXPECT_EQ(shell::editorServices().ClassOptionsDialog(*place.entry, *place.cpu, *place.application, nullptr), 2);
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Task Properties");
        type(dialog, 1142, "20");
        press(dialog, IdOkButton);
    });
    EXPECT_EQ(shell::editorServices().ClassOptionsDialog(*place.entry, *place.cpu, *place.application, nullptr), 1);
    EXPECT_EQ(place.entry->maxKeyLength, 20);
}

TEST_F(DemoDialogsTest, ServicesReachTheApplicationOfTheEntry)
{
    // Dynamic counters: the static counters hang under event sources and still count against the Maximum;
    // a change marks the application edited.
    engine::ObjectPlace place = find("tskMain");
    ASSERT_NE(place.application, nullptr);
    engine::ApplicationRecord& application = *place.application;
    engine::ApplicationClassEntry* counters = engine::FindApplicationClassEntryByType(application, engine::ClassCounter);
    ASSERT_NE(counters, nullptr);
    const int32_t statics = engine::CountClassEntryObjects(application, *counters);
    ASSERT_GT(statics, 0);
    engine::KernelClassRecord* counterClass = engine::FindKernelClassByType(place.cpu, engine::ClassCounter);
    ASSERT_NE(counterClass, nullptr);
    // The Maximum is set to the static count plus one, so only one dynamic counter fits. With N
    // static counters and 2 dynamics typed, N + 2 passes N + 1, so the first OK cuts the count to
    // 1 and shows the message.
    counterClass->maximum = statics + 1;
    counters->dynamicsAllowed = 1;
    counters->numberOfDynamics = 0;
    // Reset so that the edited flag checked after the dialog can only have come from this dialog.
    application.edited = 0;
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Dynamic Objects");
        type(dialog, dynamicCountId(0), "2");
        press(dialog, IdOkButton);  // cut to 1
        press(dialog, IdOkButton);
    });
    EXPECT_EQ(shell::editorServices().DynamicObjectsDialog(*counters, place.cpu->kernel, &application, nullptr), 1);
    EXPECT_EQ(counters->numberOfDynamics, 1);
    EXPECT_EQ(application.edited, 1);
    ASSERT_FALSE(m_messages->texts().empty());
    EXPECT_EQ(m_messages->texts()[0],
              "Object count maximum of " + std::to_string(statics + 1) + " exceeded for this class.");

    // Deleting a Level object marks the application's kernel files.
    engine::ApplicationClassEntry* levels = engine::FindApplicationClassEntryByType(application, engine::ClassLevel);
    ASSERT_NE(levels, nullptr);
    ASSERT_GT(levels->objectCount, 0);
    // The first Level object is given a tree item value that DeleteClassObject is then asked to
    // delete. The object count drops by one.
    levels->objects[0].treeItem = 7001;
    // Cleared beforehand so the dirty kernel files checked afterwards can only have come from the
    // delete.
    application.kernelHDirty = application.kernelMDirty = 0;
    const int32_t before = levels->objectCount;
    shell::editorServices().DeleteClassObject(m_manager, *levels, 7001, m_project);
    EXPECT_EQ(levels->objectCount, before - 1);
    EXPECT_EQ(application.kernelHDirty, 1);
    EXPECT_EQ(application.kernelMDirty, 1);
}

TEST_F(DemoDialogsTest, ARefusedValueIsRefusedAgainOnTheNextOk)
{
    // A level named like a thread's entry point is refused on every OK; typed back, nothing changed.
    engine::ObjectPlace level = find("lvlBackgnd");
    ASSERT_NE(level.object, nullptr);
    // The entry's file flags, and the chained entry's C flag, are zeroed so any mark made by the
    // edit would show.
    level.entry->cFileDirty = level.entry->hFileDirty = level.entry->mFileDirty = 0;
    level.entry->chained->cFileDirty = 0;
    // The last OK types the stored name back, so the result is 1, yet nothing is marked, since the
    // name did not change.
    EXPECT_EQ(editObject(level, refusedTwiceThen(IdName, "MotorThread", "lvlBackgnd")), 1);
    const std::string conflict = "Object name conflicts with Entry point for Thread thrMotor";
    EXPECT_EQ(m_messages->texts(), (std::vector<std::string>{conflict, conflict}));
    EXPECT_EQ(engine::textString(level.object->name), "lvlBackgnd");
    EXPECT_EQ(level.entry->cFileDirty + level.entry->hFileDirty + level.entry->mFileDirty, 0);
    EXPECT_EQ(level.entry->chained->cFileDirty, 0);
    EXPECT_EQ(level.application->edited, 0);

    // A pipe label equal to a partition's name: refused twice; a free label then passes and marks the C file.
    engine::ObjectPlace pipe = find("pipeConsole");
    ASSERT_NE(pipe.object, nullptr);
    pipe.entry->cFileDirty = 0;
    m_messages->clear();
    // The refused label is replaced by console_buf, which is taken. That marks the entry's C file
    // and the application edited.
    EXPECT_EQ(editObject(pipe, refusedTwiceThen(IdLabel, "prtBuffers", "console_buf")), 1);
    const std::string clash = "Pipe buffer label conflicts with Object name prtBuffers";
    EXPECT_EQ(m_messages->texts(), (std::vector<std::string>{clash, clash}));
    EXPECT_EQ(engine::textString(static_cast<engine::PipeData*>(pipe.object->data)->label), "console_buf");
    EXPECT_EQ(pipe.entry->cFileDirty, 1);
    EXPECT_EQ(pipe.application->edited, 1);
}

TEST_F(DemoDialogsTest, ACorrectedLabelIsShownBeforeItsMessage)
{
    engine::ObjectPlace pipe = find("pipeConsole");
    ASSERT_NE(pipe.object, nullptr);
    // 33 b's are typed and the limit cuts them to 32. The first OK shows the message and leaves
    // the dialog open with the cut text, and the second OK takes it.
    const QString cut(32, QLatin1Char('b'));
    // Records each message shown, together with the label edit's text at that moment, which proves
    // the cut text was already in the edit when the message appeared.
    SeenMessages seen(IdLabel);
    EXPECT_EQ(editObject(pipe,
                         [cut](QWidget* dialog) {
                             type(dialog, IdLabel, cut + "b");
                             press(dialog, IdOkButton);
                             EXPECT_EQ(platform::findControl<QLineEdit>(dialog, IdLabel)->text(), cut);
                             press(dialog, IdOkButton);
                         }),
              1);
    ASSERT_EQ(seen.shown.size(), 1u);
    EXPECT_EQ(seen.shown[0].first, "Buffer label has been truncated to specified length limit. Please inspect the "
                                   "modified version before proceeding.");
    EXPECT_EQ(seen.shown[0].second, cut.toStdString());
    EXPECT_EQ(engine::textString(static_cast<engine::PipeData*>(pipe.object->data)->label), cut.toStdString());
}

TEST_F(DemoDialogsTest, EveryDemoObjectOksUnchangedAndEveryDialogCanBeReached)
{
    std::vector<engine::ObjectPlace> places;
    engine::VisitProjectObjects(m_project, [&](const engine::ObjectPlace& place) {
        places.push_back(place);
        return 0;
    });
    std::set<int32_t> shownClasses;
    for (const engine::ObjectPlace& place : places) {
        m_messages->clear();
        const RecordFields before = fieldsOf(place);
        // OK is pressed and, if the dialog refused, Cancel. Cancel keeps the loop going, but the
        // result is then 2 and the object is reported.
        const int result = editObject(place, [](QWidget* dialog) {
            press(dialog, IdOkButton);
            if (dialog->isVisible())
                press(dialog, IdCancelButton);
        });
        const std::string name = engine::textString(place.object->name);
        EXPECT_EQ(result, 1) << name;
        EXPECT_TRUE(m_messages->texts().empty()) << name << ": " << joined(m_messages->texts());
        EXPECT_EQ(changedFields(before, fieldsOf(place)), "") << name << ": an unchanged OK changes nothing";
        // The tree shows the objects of enabled classes only.
        if (place.entry->enabled)
            shownClasses.insert(place.entry->classType);
    }
    // Exactly 14 classes have an object under an enabled entry, one of them Special Service.
    EXPECT_EQ(shownClasses.size(), 14u) << "an object of every class stands under an enabled class";
    EXPECT_EQ(shownClasses.count(engine::ClassSpecialService), 1u);

    // Edit > Dynamics is offered on a class of a shipped CPU; its dialog OKs unchanged.
    std::vector<engine::ClassEntryPlace> dynamic;
    engine::VisitProjectClassEntries(m_project, [&](const engine::ClassEntryPlace& place) {
        // place.cpu is tested first so entries without a CPU are skipped before the dynamics check
        // dereferences it.
        const bool offered = place.cpu && shell::ChainAllowsDynamics(*place.entry, *place.cpu);
        // Only enabled entries at depth 0 on which dynamics are allowed are collected, and their
        // Dynamic Objects dialog must OK with no message.
        if (place.depth == 0 && place.entry->enabled && offered)
            dynamic.push_back(place);
        return 0;
    });
    ASSERT_FALSE(dynamic.empty());
    for (const engine::ClassEntryPlace& place : dynamic) {
        m_messages->clear();
        QTimer::singleShot(0, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Dynamic Objects");
            press(dialog, IdOkButton);
            if (dialog->isVisible())
                press(dialog, IdCancelButton);
        });
        EXPECT_EQ(shell::editorServices().DynamicObjectsDialog(*place.entry, place.cpu->kernel, place.application,
                                                               nullptr),
                  1);
        EXPECT_TRUE(m_messages->texts().empty()) << joined(m_messages->texts());
    }
}

TEST_F(DemoDialogsTest, NameEditRefusesGrowthButKeepsALongerStoredName)
{
    engine::ObjectPlace place = find("tskMain");
    ASSERT_NE(place.object, nullptr);
    // A limit of 4 is below the stored name's 7 characters. The edit still shows tskMain whole but
    // refuses anything that would make it longer.
    place.entry->maxKeyLength = 4;
    // The dialog is built straight from the model and the Task control table, without the
    // services, so it is never executed and has to be destroyed by hand.
    auto model = makeObjectDialogModel(*place.cpu, *place.application, *place.entry, *place.object);
    ModelDialog dialog(*model, objectDialogControls(engine::ClassTask));
    dialog.ensureInitialized();
    auto* name = platform::findControl<QLineEdit>(&dialog, IdName);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "tskMain");
    // end(false) moves the cursor to the end without selecting, so insert appends instead of
    // replacing.
    name->end(false);
    name->insert("x");
    EXPECT_EQ(name->text(), "tskMain");
    name->setText("ab");
    name->end(false);
    name->insert("cdef");
    // "ab" plus "cdef" would be 6 characters against a limit of 4, so the whole insert is refused,
    // not cut.
    EXPECT_EQ(name->text(), "ab");  // four more would pass the limit
    name->insert("cd");
    EXPECT_EQ(name->text(), "abcd");
    dialog.DestroyWindow();
}

TEST_F(DemoDialogsTest, TaskDialogShrinksWithTheModelAndIsPictured)
{
    engine::ObjectPlace place = find("tskMain");
    ASSERT_NE(place.object, nullptr);
    engine::KernelRecord& kernel = place.cpu->kernel;
    // The kernel counts are saved because the test zeroes them later and puts them back before it
    // ends.
    const int contexts = kernel.extendedContextCount;
    const int attributes = kernel.taskAttributeCount;

    TaskModel model(*place.cpu, *place.application, *place.entry, *place.object, 142);
    ModelDialog full(model, objectDialogControls(engine::ClassTask));
    full.ensureInitialized();
    full.adjustSize();
    const QString picture =
        QString::fromStdString(fromEnvironment("KORVANE_BINARY_DIR", ".")) + "/task_dialog.png";
    // The picture is saved under KORVANE_BINARY_DIR, or the current folder when the variable is
    // unset.
    EXPECT_TRUE(full.grab().save(picture));
    auto* group = platform::findControl<QGroupBox>(&full, IdTaskContextGroup);
    ASSERT_NE(group, nullptr);
    // The group title is singular only when the kernel has exactly one extended context.
    EXPECT_EQ(group->title(), contexts == 1 ? "Extended Context" : "Extended Contexts");
    const int fullHeight = full.sizeHint().height();
    full.DestroyWindow();

    // The same model is used for the second dialog. With both counts at zero, both groups are
    // hidden and the size hint becomes shorter.
    kernel.extendedContextCount = 0;
    kernel.taskAttributeCount = 0;
    ModelDialog bare(model, objectDialogControls(engine::ClassTask));
    bare.ensureInitialized();
    EXPECT_TRUE(platform::findControl(&bare, IdTaskContextGroup)->isHidden());
    EXPECT_TRUE(platform::findControl(&bare, IdTaskAttributeGroup)->isHidden());
    EXPECT_LT(bare.sizeHint().height(), fullHeight);
    bare.DestroyWindow();
    kernel.extendedContextCount = contexts;
    kernel.taskAttributeCount = attributes;
}

} // namespace
} // namespace editors::test
