/*
 * Provides three dialogs: a list for picking one of an application's user text blocks, a
 * three-pane plain-text editor for its top, include and bottom lines, and a node name prompt.
 * CUserTextDialog fills its list from UserTextBlocksToList when it opens. Its OK installs the
 * edit-text handler once and ends with the result of EditUserTextBlock. That handler runs
 * EditTextDialog modally on the three string vectors, which writes edits back through
 * StoreUserText and reports OK only when a store changed something. NodeNameDialog copies its edit
 * into m_name only on OK.
 */
#include "gui/editors/sheets/user_text_dialogs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/records/text_field.h"
#include "gui/editors/model/user_text_dialogs.h"
#include "gui/editors/objects/control_builder.h"
#include "platform/core/message_service.h"
#include "platform/qt/control_id.h"
#include "platform/qt/locale_text.h"

namespace editors {

namespace {

// OK and Cancel along the bottom, OK the default button.
QPushButton* addOkCancel(QDialog* dialog, QVBoxLayout* layout, const char* okText = "OK",
                         const char* cancelText = "Cancel")
{
    auto* row = new QHBoxLayout;
    // The stretch pushes both buttons to the right edge of the row.
    row->addStretch(1);
    auto* ok = new QPushButton(platform::toQString(okText), dialog);
    auto* cancel = new QPushButton(platform::toQString(cancelText), dialog);
    platform::setControlId(ok, 1);
    platform::setControlId(cancel, 2);
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The OK button is returned so callers can enable and disable it.
    return ok;
}

} // namespace

// ---- Select file to edit

CUserTextDialog::CUserTextDialog(engine::ApplicationRecord& application, int classType, QWidget* parent)
    : COMBADialog(197, parent), m_application(application), m_classType(classType)
{
    setWindowTitle(QStringLiteral("Select file to edit"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    platform::setControlId(m_list, kListId);
    layout->addWidget(m_list);
    m_ok = addOkCancel(this, layout);
    // OK follows the highlighted line: the list makes its first line current, unhighlighted, when it takes
    // the focus, and that chooses nothing.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { m_ok->setEnabled(chosenRow() >= 0); });
    // The double-click arrives inside its mouse press; the edit dialog opens after it.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        // Queued, accept runs from the event loop once the mouse handling has returned, and it
        // checks the selection again because it may have changed by then.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (chosenRow() >= 0)
                    accept();
            },
            Qt::QueuedConnection);
    });
}

bool CUserTextDialog::OnInitDialog()
{
    COMBADialog::OnInitDialog();
    // Clearing first means a reopened dialog does not show its lines twice; row i of the list
    // stays block i of m_blocks, which OnOK relies on.
    m_list->clear();
    m_blocks = UserTextBlocksToList(m_application, m_classType);
    for (engine::UserTextBlock* block : m_blocks)
        m_list->addItem(platform::toQString(m_application.userTexts->GetUserTextFileName(*block)));
    // Nothing is current or selected at first, so OK starts disabled until a line is highlighted.
    m_list->setCurrentRow(-1);
    m_ok->setEnabled(false);
    return true;
}

int CUserTextDialog::chosenRow() const
{
    // Uses the selection rather than the current row, because a row can be current without being
    // chosen.
    const QList<QListWidgetItem*> chosen = m_list->selectedItems();
    return chosen.isEmpty() ? -1 : m_list->row(chosen.front());
}

void CUserTextDialog::OnOK()
{
    const int row = chosenRow();
    // A row outside m_blocks leaves the dialog open and does nothing.
    if (row < 0 || row >= static_cast<int>(m_blocks.size()))
        return;
    // The handler is registered before EditUserTextBlock runs, and this dialog's end code is that
    // call's result.
    InstallEditTextHandler();
    EndDialog(EditUserTextBlock(m_application, *m_blocks[row]));
}

// ---- Edit text

EditTextDialog::EditTextDialog(const std::string& caption, std::vector<std::string>& top,
                               std::vector<std::string>& include, std::vector<std::string>& bottom, QWidget* parent)
    : CDynamicDialog(198, parent, FreedomHorizontal), m_lists{&top, &include, &bottom}
{
    setWindowTitle(platform::captionText(platform::toQString(caption)));
    auto* layout = new QVBoxLayout(this);
    // Labels and ids run in the same order as m_lists: top, include, bottom.
    const char* labels[3] = {"Revision information, top:", "User includes:", "Revision information, bottom:"};
    const int ids[3] = {TopId, IncludeId, BottomId};
    for (int i = 0; i < 3; ++i) {
        layout->addWidget(new QLabel(platform::toQString(labels[i]), this));
        m_edits[i] = new QPlainTextEdit(this);
        m_edits[i]->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_edits[i]->setFixedHeight(90);
        platform::setControlId(m_edits[i], ids[i]);
        // The filter records which edit last had the focus, so the tool buttons act on that edit.
        m_edits[i]->installEventFilter(this);
        layout->addWidget(m_edits[i]);
        // Every change re-evaluates whether OK is enabled.
        connect(m_edits[i], &QPlainTextEdit::textChanged, this, &EditTextDialog::updateOk);
    }
    auto* tools = new QHBoxLayout;
    // Each tool button is bound to a QPlainTextEdit member function, which is called on the last
    // focused edit.
    const struct {
        int id;
        const char* text;
        void (QPlainTextEdit::*action)();
    } buttons[] = {{CopyId, "Co&py", &QPlainTextEdit::copy},
                   {CutId, "Cu&t", &QPlainTextEdit::cut},
                   {PasteId, "&Paste", &QPlainTextEdit::paste},
                   {UndoId, "&Undo", &QPlainTextEdit::undo}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(platform::toQString(b.text), this);
        // Without auto-default, a focused tool button never takes Enter away from OK.
        button->setAutoDefault(false);
        platform::setControlId(button, b.id);
        tools->addWidget(button);
        const auto action = b.action;
        connect(button, &QPushButton::clicked, this, [this, action] {
            // Before any edit has had the focus, the tool buttons do nothing.
            if (m_lastFocused)
                (m_lastFocused->*action)();
        });
    }
    layout->addLayout(tools);
    m_ok = addOkCancel(this, layout, "&OK", "&Cancel");
    layout->setSizeConstraint(QLayout::SetMinimumSize);
}

bool EditTextDialog::OnInitDialog()
{
    CDynamicDialog::OnInitDialog();
    for (int i = 0; i < 3; ++i) {
        m_edits[i]->setPlainText(platform::toQString(JoinUserText(*m_lists[i])));
        // The modified flag is cleared after loading, so the loaded text counts as unchanged and
        // OK stays disabled.
        m_edits[i]->document()->setModified(false);
    }
    updateOk();
    // The edits have a fixed height of 90, so fixing the dialog's height at its hint leaves only
    // the width free.
    setFixedHeight(sizeHint().height());
    return true;
}

void EditTextDialog::updateOk()
{
    bool modified = false;
    // OK is enabled when any of the three documents is modified; the null checks let this run
    // before every edit and OK exist.
    for (QPlainTextEdit* edit : m_edits)
        modified = modified || (edit && edit->document()->isModified());
    if (m_ok)
        m_ok->setEnabled(modified);
}

bool EditTextDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (QPlainTextEdit* edit : m_edits) {
            // Only the three edits are matched, so focus moving to a tool button leaves
            // m_lastFocused on the edit.
            if (edit == watched)
                m_lastFocused = edit;
        }
    }
    return CDynamicDialog::eventFilter(watched, event);
}

void EditTextDialog::OnOK()
{
    bool changed = false;
    for (int i = 0; i < 3; ++i)
        changed = StoreUserText(*m_lists[i], platform::toBytes(m_edits[i]->toPlainText())) || changed;
    // When no store changed anything, the dialog ends as IdCancel, even though OK was pressed.
    EndDialog(changed ? IdOk : IdCancel);
}

void InstallEditTextHandler()
{
    // The static flag registers the handler once per process; later calls do nothing.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    engine::SetEditTextHandler([](const std::string& title, std::vector<std::string>& top,
                                  std::vector<std::string>& include, std::vector<std::string>& bottom) {
        EditTextDialog dialog(title, top, include, bottom);
        // Returns 1 for IdOk and 2 for anything else, which includes Cancel and an OK that changed
        // nothing.
        return dialog.exec() == platform::DialogBase::IdOk ? 1 : 2;
    });
}

// ---- Enter Node Name

NodeNameDialog::NodeNameDialog(const engine::ApplicationRecord& application, const std::string& name,
                               const std::string& first, const std::string& second, QWidget* parent)
    : COMBADialog(201, parent), m_applicationName(engine::textString(application.name)), m_name(name)
{
    auto* layout = new QVBoxLayout(this);
    auto* firstLine = new QLabel(platform::toQString(first), this);
    auto* secondLine = new QLabel(platform::toQString(second), this);
    platform::setControlId(firstLine, FirstLineId);
    platform::setControlId(secondLine, SecondLineId);
    m_edit = new QLineEdit(this);
    filterTyping(m_edit, engine::kNameSize - 1);
    platform::setControlId(m_edit, NameId);
    layout->addWidget(firstLine);
    layout->addWidget(secondLine);
    layout->addWidget(m_edit);
    addOkCancel(this, layout);
}

bool NodeNameDialog::OnInitDialog()
{
    COMBADialog::OnInitDialog();
    // The caption uses the application name that was captured at construction.
    setWindowTitle(platform::captionText(platform::toQString("For application \"" + m_applicationName + "\":")));
    m_edit->setText(platform::toQString(m_name));
    // Everything is selected, so typing replaces the proposed name.
    m_edit->selectAll();
    return true;
}

void NodeNameDialog::OnOK()
{
    // m_name changes only here, so Cancel leaves the name that was passed in.
    m_name = platform::toBytes(m_edit->text());
    EndDialog(IdOk);
}

} // namespace editors
