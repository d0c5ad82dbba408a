// Every text field of every dialog, sheet and page, opened on the demo project: typing a character of two,
// three or four bytes at the field's byte limit is refused, typing one that just fits is taken whole, so an
// edit never holds part of a character nor more bytes than its field. The fields come from the editors' own
// control tables; each edit row of each table is met at least once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/names/project_walk.h"
#include "engine/ops/cpu_record_handler.h"
#include "engine/records/text_field.h"
#include "engine/util/text.h"
#include "gui/editors/objects/control_table.h"
#include "gui/editors/services/editors_impl.h"
#include "gui/editors/sheets/application_pages.h"
#include "gui/editors/sheets/cpu_sheet_view.h"
#include "gui/editors/sheets/tests/demo_project.h"
#include "gui/shell/editor_services.h"
#include "platform/core/whole_characters.h"
#include "platform/qt/control_id.h"
#include "platform/qt/locale_text.h"
#include "platform/qt/property_sheet.h"

namespace editors::test {
namespace {

// The edit rows of a group of control tables (the tables one window is built from), by control id.
std::set<int> editIds(const std::vector<const ControlTable*>& tables)
{
    std::set<int> ids;
    for (const ControlTable* table : tables) {
        for (const ControlRow& row : *table) {
            if (row.kind == ControlKind::Edit && row.id > 0)
                ids.insert(row.id);
        }
    }
    return ids;
}

std::size_t bytesOf(const QLineEdit* edit)
{
    return platform::toBytes(edit->text()).size();
}

// Types `text` at the end of the edit, over its last character when `overLast`, as the keyboard does (an
// edit the user cannot reach now takes it as a paste).
void typeAtEnd(QLineEdit* edit, const QString& text, bool overLast)
{
    const qsizetype length = edit->text().size();
    if (overLast && length > 0)
        edit->setSelection(static_cast<int>(length - 1), 1);
    else
        edit->setCursorPosition(static_cast<int>(length));
    if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &press);
    } else {
        edit->insert(text);
    }
}

// The most bytes typing puts into the edit (0: no limit found below 4096).
std::size_t typedLimit(QLineEdit* edit)
{
    std::size_t low = 0;
    std::size_t high = 4096;
    while (low < high) {
        const std::size_t probe = (low + high + 1) / 2;
        edit->clear();
        edit->insert(QString(static_cast<qsizetype>(probe), u'a'));
        if (bytesOf(edit) == probe)
            low = probe;
        else
            high = probe - 1;
    }
    return low == 4096 ? 0 : low;
}

class TextLimitsTest : public DemoProject {
protected:
    void SetUp() override
    {
        DemoProject::SetUp();
        shell::setEditorServices(&editorsImpl());
    }

    // Types the characters at the limit of every line edit of the window (or page) that bears a control
    // id; records the ids met for `group`.
    void checkEdits(QWidget* window, const std::string& where, const std::string& group)
    {
        for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
            const int id = platform::controlId(edit);
            if (id <= 0 || !edit->validator())
                continue;
            const QString original = edit->text();
            const std::string field = where + " / edit " + std::to_string(id);
            const std::size_t limit = typedLimit(edit);
            if (limit == 0) {
                // A number's edit (its text is parsed, never kept) or one the user cannot type into (a file's
                // path, changed by Load and Save As) needs no limit; a text the user types does.
                edit->setText(original);
                const std::string shown = engine::TrimText(platform::toBytes(original), true, true);
                if (shown.empty() || engine::IsWholeNumber(shown) || !edit->isEnabled() || edit->isReadOnly())
                    m_met[group].insert(id);
                else
                    m_problems.push_back(field + ": typing is not limited (\"" + shown + "\")");
                continue;
            }
            for (const char* character : {"\u00e9", "\u20ac", "\U0001F600"}) {
                const QString typed = QString::fromUtf8(character);
                const std::size_t size = std::string(character).size();
                if (limit < size)
                    continue;
                const QString full = QString(static_cast<qsizetype>(limit - 1), u'a') + u'b';
                const QString room = QString(static_cast<qsizetype>(limit - size), u'a');
                const struct {
                    QString before;
                    bool overLast;
                    bool fits;
                } cases[] = {{full, true, false}, {room + u'a', false, false}, {room, false, true}};
                for (const auto& c : cases) {
                    edit->setText(c.before);
                    typeAtEnd(edit, typed, c.overLast);
                    const QString expected = c.fits ? c.before + typed : c.before;
                    const std::string bytes = platform::toBytes(edit->text());
                    if (edit->text() != expected || bytes.size() > limit ||
                        platform::WholeCharacters(bytes, limit).size() != bytes.size())
                        m_problems.push_back(field + ": " + std::to_string(size) + "-byte character typed at " +
                                             std::to_string(platform::toBytes(c.before).size()) + " of " +
                                             std::to_string(limit) + " bytes left " + std::to_string(bytes.size()) +
                                             " bytes");
                }
            }
            edit->setText(original);
            m_met[group].insert(id);
            ++m_covered;
        }
    }

    // Checks the dialog the call opens, then closes it with Cancel.
    void checkDialog(const std::string& where, const std::string& group, const std::function<void()>& open)
    {
        whenModal([this, where, group](QWidget* modal) {
            checkEdits(modal, where, group);
            qobject_cast<QDialog*>(modal)->reject();
        });
        open();
    }

    // Every page of the sheet in turn.
    void checkPages(QWidget* modal, const std::string& where, const std::string& group)
    {
        auto* sheet = qobject_cast<platform::PropertySheet*>(modal);
        ASSERT_NE(sheet, nullptr) << where;
        for (int page = 0; page < sheet->GetPageCount(); ++page) {
            ASSERT_TRUE(sheet->SetActivePage(page)) << where << " page " << page;
            checkEdits(sheet->GetPage(page), where + " / " + sheet->GetPage(page)->caption().toStdString(), group);
        }
    }

    std::vector<std::string> m_problems;
    std::map<std::string, std::set<int>> m_met;
    int m_covered = 0;
};

TEST_F(TextLimitsTest, EveryTextFieldTakesWholeCharactersUpToItsByteLimit)
{
    std::map<std::string, std::set<int>> rows;
    for (int type = 1; type <= 14; ++type)
        rows["object " + std::to_string(type)] = editIds({&objectDialogControls(type)});
    rows["class options"] = editIds({&classOptionsControls()});
    rows["dynamics"] = editIds({&dynamicObjectsControls()});
    rows["project"] = editIds({&projectPropertiesControls()});
    rows["application sheet"] = editIds({&appGeneralRows(), &appClassRows(), &appPathsRows(), &appSystemRows(),
                                         &appCodegenRows(), &appContextRows(), &appOptionsRows()});
    rows["CPU sheet"] = editIds({&cpuGeneralRows(), &optionRows()});

    shell::ProjectProperties properties{engine::textString(m_project.name), engine::textString(m_project.description)};
    checkDialog("Project Properties", "project", [&] { shell::editorServices().ProjectPropertiesDialog(properties, nullptr); });
    openEveryObjectDialogAndApplicationSheet(
        [&](const std::string& where, const std::string& group, const std::function<void()>& run) {
            whenModal([this, where, group](QWidget* modal) {
                if (group == "application sheet")
                    checkPages(modal, where, group);
                else
                    checkEdits(modal, where, group);
                qobject_cast<QDialog*>(modal)->reject();
            });
            run();
        });
    engine::VisitProjectCpus(m_project, [&](engine::CpuRecord& cpu) {
        const std::string where = "CPU " + engine::textString(cpu.name);
        engine::CpuRecordHandler handler(&cpu.kernel, &m_config, &cpu);
        CpuSheetParams params{false, false, engine::textString(cpu.name), engine::textString(cpu.description)};
        whenModal([this, where](QWidget* modal) {
            checkPages(modal, where, "CPU sheet");
            qobject_cast<QDialog*>(modal)->reject();
        });
        ShowCpuPropertiesSheet(handler, params, &m_project);
        return 0;
    });

    // Each edit row of the tables was typed into at least once.
    for (const auto& [group, ids] : rows) {
        for (const int id : ids) {
            if (!m_met[group].count(id))
                m_problems.push_back(group + ": the edit " + std::to_string(id) + " of its table was never met");
        }
    }
    std::size_t rowCount = 0;
    for (const auto& [group, ids] : rows)
        rowCount += ids.size();
    std::printf("text fields covered: %d (%zu edit rows of the control tables)\n", m_covered, rowCount);
    EXPECT_GT(m_covered, 50);
    for (const std::string& problem : m_problems)
        ADD_FAILURE() << problem;
}

} // namespace
} // namespace editors::test
