/*
 * A list window built on a flat QTreeWidget, with the row storage behind it. The base class sets
 * up the view, builds a toolbar from a resource strip, keeps six fonts, exports rows as
 * tab-separated text, and saves and restores widths, selection and scrolling. Left clicks become
 * check toggles or in-place editors (a line edit or a combo box) that commit or cancel through its
 * event filter. DpListWindow keeps each row as a Row item with an optional record of per-cell
 * colours, styles, edit bits and bitmaps for the first kAttributeColumns columns; applyCell copies
 * that record into item roles, which the delegate paints. Deleting a row or column first commits
 * an edit in the way, then shifts records, widths and any open editor to match.
 */
#include "plugin/views/listwin/list_window.h"

#include "plugin/views/listwin/plugin_resources.h"

#include "platform/core/folder_entries.h"
#include "platform/qt/locale_text.h"
#include "plugin/sdk/sdk_object.h"
#include "sdk/ide/if_desktop.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolTip>

#include <boost/format.hpp>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace views {
namespace {

// The resource string put in the status bar when a cell edit is refused.
constexpr unsigned kRejectedEditString = 25096;

// Reads a packed 0xRRGGBB value, ignoring the top byte: 0x00FF8000 gives red 255, green 128, blue
// 0.
QColor toQColor(uint32_t colour)
{
    return QColor((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

// The frame's identifier of its standard toolbar, the name of the toolbar widget.
constexpr int kStandardToolbarId = 0xE800;
// Where a cell keeps the bitmap it shows (a QPixmap).
constexpr int kBitmapRole = Qt::UserRole + 1;

// The part of the bitmap at (left, 0) of the size given, with the pixels of the transparent colour
// left out.
QPixmap toPixmap(const IfBitmap& bitmap, uint32_t transparent, int left, int width, int height)
{
    // Pixels are read at index y * bitmap.width + left + x of the whole bitmap, so a toolbar strip
    // yields button k with left = k * buttonWidth; the caller keeps left + width within the
    // bitmap's width and height within its height.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Only the low 24 bits count, in both the pixel and the transparent colour, so a
            // differing top byte doesn't stop a match.
            const uint32_t rgb = bitmap.pixels[static_cast<std::size_t>(y * bitmap.width + left + x)] & 0xFFFFFFu;
            // A match becomes a fully transparent pixel; every other pixel gets alpha 0xFF,
            // whatever its top byte held.
            image.setPixel(x, y, rgb == (transparent & 0xFFFFFFu) ? 0u : (0xFF000000u | rgb));
        }
    return QPixmap::fromImage(image);
}

// The cell's bitmap, loaded from the resource module that holds it; null when none does.
QPixmap cellBitmap(uint32_t id, uint32_t transparent)
{
    IfBitmap bitmap;
    if (!LoadBitmap(id, bitmap))
        return {};
    // The whole bitmap, from its left edge at full size.
    return toPixmap(bitmap, transparent, 0, bitmap.width, bitmap.height);
}

// A cell showing a bitmap: its background (and selection) as for any cell, then the bitmap at the
// cell's top-left corner, clipped to the cell, then the row's check box over it. Other cells are drawn
// as usual. A cell whose text is cut off shows its whole text as a tool tip.
class CellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QVariant bitmap = index.data(kBitmapRole);
        // A cell with no pixmap in kBitmapRole takes the default painting, text and all.
        if (bitmap.typeId() != QMetaType::QPixmap) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // initStyleOption fills in the check state and features from the index; `box` is copied
        // before the text and indicator are stripped, so it still describes the check box.
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
        const bool checkBox = (cell.features & QStyleOptionViewItem::HasCheckIndicator) != 0;
        QStyleOptionViewItem box = cell;
        if (checkBox) {
            // The indicator rectangle is found while `cell` still has its check feature; focus is
            // dropped so the box draws without a focus frame, and its On/Off state follows the
            // check state.
            box.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, option.widget);
            box.state &= ~QStyle::State_HasFocus;
            box.state |= cell.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        }
        // With text, icon and check indicator removed, CE_ItemViewItem paints only the background
        // and selection highlight.
        cell.text.clear();
        cell.icon = QIcon();
        cell.features &= ~(QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator);
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);
        // save/restore keep the clip from reaching later painting; the pixmap is not scaled, so a
        // larger one is cut at the cell's edge.
        painter->save();
        painter->setClipRect(option.rect);
        painter->drawPixmap(option.rect.topLeft(), bitmap.value<QPixmap>());
        painter->restore();
        // Drawn last, so the check box sits above the bitmap.
        if (checkBox)
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, option.widget);
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        // A model-supplied tool tip, or any help event other than a tool tip, goes the default
        // way; only cells without one get the cut-off test.
        if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip ||
            index.data(Qt::ToolTipRole).isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        QStyle* style = view->style();
        // The room the style leaves the text: its rectangle less the margins on both sides.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view).width() - 2 * margin;
        // With a 120-pixel text rectangle and a margin of 2, room is 116: text measuring 130
        // counts as cut, text measuring 100 does not.
        const bool cut = !cell.text.isEmpty() && QFontMetrics(cell.font).horizontalAdvance(cell.text) > room;
        // An empty string hides any tip already showing; the tip is tied to the cell's rectangle,
        // so it goes when the mouse leaves the cell.
        QToolTip::showText(event->globalPos(), cut ? cell.text : QString(), view->viewport(), option.rect);
        // Returning false for an uncut cell tells the view that no tip was shown.
        event->setAccepted(cut);
        return cut;
    }
};

} // namespace

// Picks white text on a dark highlight and black on a light one by the plain channel average:
// (200,40,40) averages 93 and gets white; (200,200,100) averages 166 and gets black.
QColor SelectionTextColour(const QColor& background)
{
    const int average = (background.red() + background.green() + background.blue()) / 3;
    return average < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

// ---- the behaviour ----

DpListWindowBase::DpListWindowBase(QWidget* parent) : QTreeWidget(parent)
{
    // A flat list: no root decoration or expanding, every row the same height, one whole row
    // selected at a time.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // No built-in editing; cells are edited through the window's own line edit and combo box,
    // opened from mousePressEvent.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    // Columns stay where they were added: the check box, the cell hit tests and the saved widths go
    // by column index.
    header()->setSectionsMovable(false);
    // Starts with no columns; AddColumn adds them one at a time.
    setColumnCount(0);
    setHeaderLabels({});
    // The delegate is parented to the view, so Qt deletes it with the window.
    setItemDelegate(new CellDelegate(this));
    // Only the row index of a new current item reaches OnSelectionChanged; a change to no current
    // item is not reported.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current != nullptr)
            OnSelectionChanged(indexOfTopLevelItem(current));
    });
}

// Idle work stops and any open editor closes without committing; the toolbar is parented to the
// frame, not to this window, so it is deleted here explicitly.
DpListWindowBase::~DpListWindowBase()
{
    StopIdle();
    closeEditors();
    if (m_toolbar) {
        // The filter is taken off before the delete, so the toolbar being destroyed sends no
        // events to this window.
        m_toolbar->removeEventFilter(this);
        delete m_toolbar.data();
    }
}

void DpListWindowBase::createToolbar()
{
    QWidget* frame = parentWidget();
    // Nothing happens without a toolbar resource id, when a toolbar already exists, or when there
    // is no frame to hold one, so calling again is harmless.
    if (m_toolbarId == 0 || m_toolbar || frame == nullptr)
        return;
    IfToolbar resource;
    IfBitmap images;
    // A resource that fails to load leaves the window without a toolbar.
    if (!LoadToolbar(m_toolbarId, resource, images))
        return;
    auto* bar = new QToolBar(frame);
    bar->setObjectName(QString::number(kStandardToolbarId));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setIconSize(QSize(resource.buttonWidth, resource.buttonHeight));
    // `image` counts buttons only, not separators, so the k-th command takes the k-th button-wide
    // slice of the strip: with buttons 16 wide and items {10, 0, 11}, command 10 takes x 0-15 and
    // command 11 takes x 16-31.
    int image = 0;
    for (const unsigned command : resource.items) {
        if (command == 0) {
            bar->addSeparator();
            continue;
        }
        const QPixmap icon = toPixmap(images, kIfToolbarBackground, image++ * resource.buttonWidth,
                                      resource.buttonWidth, resource.buttonHeight);
        QAction* action = bar->addAction(QIcon(icon), QString());
        // The command number is kept as the action's object name.
        action->setObjectName(QString::number(command));
        action->setToolTip(platform::toQString(CommandToolTip(command)));
        // Triggering runs the command; hovering shows its prompt, which the event filter clears
        // with command 0 when the mouse leaves the bar.
        connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
        connect(action, &QAction::hovered, this, [command] { ShowCommandPrompt(command); });
    }
    bar->installEventFilter(this); // leaving it clears the prompt
    // In a box layout the bar goes first, above the list; otherwise it sits unmanaged at the
    // frame's top-left corner.
    if (auto* box = qobject_cast<QBoxLayout*>(frame->layout()))
        box->insertWidget(0, bar);
    else
        bar->move(0, 0);
    bar->show();
    m_toolbar = bar;
}

void DpListWindowBase::setFonts()
{
    const QFont proportional = IfFontDb::GetFont("DefaultProportional");
    const QFont fixed = IfFontDb::GetFont("DefaultFixed");
    // Fills three slots from one base: plain, bold, italic.
    auto variants = [](const QFont& base, QFont* out) {
        out[0] = base;
        out[1] = base;
        out[1].setWeight(QFont::Bold);
        out[2] = base;
        out[2].setItalic(true);
    };
    // m_fonts holds proportional plain, bold and italic at 0-2 and the same for fixed at 3-5, the
    // order StyleFont indexes them in.
    variants(proportional, &m_fonts[0]);
    variants(fixed, &m_fonts[3]);
    // The proportional plain font is the window's own, used wherever a cell sets none.
    setFont(m_fonts[0]);
}

QFont DpListWindowBase::StyleFont(int style) const
{
    // Style s maps to m_fonts[s - 1]; a style outside StyleProportional..StyleFixedItalic is
    // treated as StyleProportional.
    if (style < StyleProportional || style > StyleFixedItalic)
        style = StyleProportional;
    return m_fonts[static_cast<std::size_t>(style - 1)];
}

void DpListWindowBase::OnInitialUpdate()
{
    // setFonts runs before InitColumns, so cells styled while the columns are set up read filled
    // font slots through StyleFont.
    createToolbar();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setFonts();
    SetReady();
    InitColumns();
}

void DpListWindowBase::OnFontDbEvent(IfFontDbEvent::Type type)
{
    if (type != IfFontDbEvent::FontsChanged)
        return;
    // The new fonts reach the window's own change and layout handlers, which a subclass may override.
    dk::callPluginCode(*this, "OnFontDbEvent", [this] {
        setFonts();
        // The rows are laid out again, since their uniform height depends on the font.
        doItemsLayout();
    });
}

bool DpListWindowBase::ExportToFile(const std::string& path) const
{
    // Only a regular file is written: a named pipe or a device at the path is refused before it is
    // opened, and the open neither waits (a pipe put there since without a reader fails at once) nor
    // truncates before what it opened is known to be a regular file.
    if (path.empty() || (::access(path.c_str(), F_OK) == 0 && !platform::IsRegularFile(path)))
        return false;
    std::string text;
    std::vector<std::string> texts;
    std::vector<CellAttributes> attributes;
    // One line per row, its cells joined by tabs; a row GetRow cannot read is left out, and the
    // whole text is built before the file is opened.
    for (int r = 0; r < GetRowCount(); ++r) {
        if (!GetRow(r, texts, attributes))
            continue;
        for (std::size_t c = 0; c < texts.size(); ++c)
            text.append(c > 0 ? "\t" : "").append(texts[c]);
        text += '\n';
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) == 0;
    // Writing loops until everything is out: a short write resumes from `done`, EINTR retries, and
    // an error or a zero-byte write ends in failure.
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    // The descriptor is closed on every path past the open; a failed close also fails the export,
    // and an empty list still yields an empty regular file.
    return ::close(fd) == 0 && ok;
}

// Saves every column width under ColumnN, then the selected row (-1 for none), the row at the
// view's top-left (0 when none) and the horizontal scroll position; RestoreContent reads the same
// keys.
bool DpListWindowBase::SaveContent(IfContentStorage& storage)
{
    for (int c = 0; c < columnCount(); ++c)
        storage.Save(3, (boost::format("Column%d") % c).str(), columnWidth(c));
    const QModelIndex current = currentIndex();
    storage.Save(1, "DpListWindow-Selection", current.isValid() ? current.row() : -1);
    const QModelIndex top = indexAt(QPoint(0, 0));
    storage.Save(1, "DpListWindow-TopItem", top.isValid() ? top.row() : 0);
    storage.Save(1, "DpListWindow-ScrollH", horizontalScrollBar()->value());
    return true;
}

bool DpListWindowBase::RestoreContent(IfContentStorage& storage)
{
    for (int c = 0; c < columnCount(); ++c) {
        // Only a width the storage actually holds is applied, and only its low 16 bits: a stored
        // 0x10050 gives 80.
        int width = 10;
        if (storage.Restore((boost::format("Column%d") % c).str(), width, 10))
            setColumnWidth(c, width & 0xFFFF);
    }
    // The defaults match what SaveContent writes for an empty list.
    int top = 0, scroll = 0, selection = -1;
    storage.Restore("DpListWindow-TopItem", top, 0);
    storage.Restore("DpListWindow-ScrollH", scroll, 0);
    storage.Restore("DpListWindow-Selection", selection, -1);
    // A saved selection past the current row count is skipped.
    if (selection != -1 && topLevelItem(selection) != nullptr) {
        setCurrentItem(topLevelItem(selection));
        topLevelItem(selection)->setSelected(true);
    }
    // A top row that no longer exists leaves the vertical scroll where it is.
    horizontalScrollBar()->setValue(scroll);
    if (QTreeWidgetItem* item = topLevelItem(top))
        scrollToItem(item, QAbstractItemView::PositionAtTop);
    return true;
}

void DpListWindowBase::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(point);
    // Row and column come from the press position; -1 when the press is off any row.
    const int row = item != nullptr ? indexOfTopLevelItem(item) : -1;
    const int column = item != nullptr ? columnAt(point.x()) : -1;
    bool checkClick = false;
    if (HasCheckBoxes() && row >= 0 && column == 0) {
        const QRect cell = visualRect(indexFromItem(item, 0));
        // The check zone is the cell's left edge plus 4 pixels plus a square the height of the
        // row: a 20-pixel row starting at x 0 takes x 0 to 23.
        checkClick = point.x() >= cell.left() && point.x() < cell.left() + 4 + cell.height();
    }
    QTreeWidget::mousePressEvent(event);
    // Only left clicks on a cell go further; a right click just selects, leaving the menu to
    // contextMenuEvent.
    if (row < 0 || column < 0 || event->button() != Qt::LeftButton)
        return;
    // A check click toggles; otherwise a text-editable cell opens the line edit when none is open,
    // else a list-editable cell opens the drop-down, so text editing wins for a cell that is both.
    if (checkClick)
        ToggleItemCheck(row);
    else if (IsCellTextEditable(row, column) && m_edit == nullptr)
        OpenEditBox(row, column);
    else if (IsCellListEditable(row, column))
        OpenDropDown(row, column);
}

void DpListWindowBase::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The item is found before the base handler runs; a double-click off any row reports nothing.
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    QTreeWidget::mouseDoubleClickEvent(event);
    if (item != nullptr)
        OnDoubleClick(indexOfTopLevelItem(item));
}

void DpListWindowBase::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex current = currentIndex();
    // The menu is for the current row, not the row under the mouse, and -1 when there is none.
    const int row = current.isValid() ? current.row() : -1;
    // From the keyboard there is no mouse position: the menu opens at the window's top-left corner.
    const QPoint point = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(0, 0)) : event->globalPos();
    // When ShowContextMenu declines, the event goes on to the default handling.
    if (!ShowContextMenu(row, point))
        QTreeWidget::contextMenuEvent(event);
}

void DpListWindowBase::OpenEditBox(int row, int column)
{
    QTreeWidgetItem* item = topLevelItem(row);
    std::string text;
    // Only one line edit is open at a time.
    if (item == nullptr || m_edit != nullptr)
        return;
    scrollToItem(item);
    // A cell whose text can't be read opens no editor.
    if (!GetItemText(row, column, text)) {
        viewport()->update();
        return;
    }
    m_edit = new QLineEdit(viewport());
    m_edit->setFont(font());
    // Placed over the cell, two pixels taller at top and bottom, the same geometry placeEditors
    // uses when rows or columns shift.
    m_edit->setGeometry(visualRect(indexFromItem(item, column)).adjusted(0, -2, 0, 2));
    m_edit->setText(platform::toQString(text));
    // The starting text is kept so CommitEdit can tell whether anything changed.
    m_textAtStart = text;
    m_editRow = row;
    m_editColumn = column;
    m_edit->selectAll();
    // The window filters its keys and focus loss: Return commits, Escape cancels, losing focus
    // commits or cancels.
    m_edit->installEventFilter(this);
    m_edit->show();
    m_edit->setFocus();
}

void DpListWindowBase::OpenDropDown(int row, int column)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (item == nullptr)
        return;
    scrollToItem(item);
    std::vector<std::string> choices;
    GetCellChoices(row, column, choices);
    // No choices, no drop-down.
    if (choices.empty())
        return;
    // An open combo is cancelled, not committed; CancelEdit closes any line edit too.
    if (m_combo != nullptr)
        CancelEdit();
    m_combo = new QComboBox(viewport());
    m_combo->setFont(font());
    m_combo->setGeometry(visualRect(indexFromItem(item, column)).adjusted(0, -2, 0, 2));
    for (const std::string& choice : choices)
        m_combo->addItem(platform::toQString(choice));
    // The current text is looked for after the first choice, wrapping around to it.
    std::string text;
    int selected = 0;
    if (GetItemText(row, column, text)) {
        const int count = static_cast<int>(choices.size());
        // With choices {A, B, A} and text A, i = 1 tests B and i = 2 matches at index 2; the first
        // choice is tested last (i = count gives 0), and no match leaves 0.
        for (int i = 1; i <= count; ++i)
            if (choices[static_cast<std::size_t>(i % count)] == text) {
                selected = i % count;
                break;
            }
    }
    m_combo->setCurrentIndex(selected);
    m_editRow = row;
    m_editColumn = column;
    m_combo->installEventFilter(this);
    // Choosing an entry commits at once; Return, Escape and focus loss go through the event filter
    // as for the line edit.
    connect(m_combo, &QComboBox::activated, this, [this] { CommitEdit(); });
    m_combo->show();
    m_combo->setFocus();
}

void DpListWindowBase::closeEditors()
{
    // Both editors go with deleteLater, since this runs from their own signal and event handling;
    // the pointers are cleared at once so every later check sees no editor open.
    if (m_edit != nullptr) {
        m_edit->removeEventFilter(this);
        m_edit->hide();
        m_edit->deleteLater();
        m_edit = nullptr;
    }
    if (m_combo != nullptr) {
        m_combo->removeEventFilter(this);
        m_combo->hide();
        m_combo->deleteLater();
        m_combo = nullptr;
    }
    viewport()->update();
}

void DpListWindowBase::CommitEdit()
{
    // m_committing keeps a nested call, from the handlers run below or from a focus change, from
    // committing twice.
    if (m_committing)
        return;
    m_committing = true;
    // The cell is copied first; the handlers below run after the editor is gone.
    const int row = m_editRow;
    const int column = m_editColumn;
    if (m_edit != nullptr) {
        const std::string text = platform::toBytes(m_edit->text());
        // An unchanged line edit closes with no handler call, while a combo always reports its
        // choice, even the one already shown.
        const bool changed = text != m_textAtStart;
        closeEditors();
        if (changed) {
            // OnCellEdited decides: true writes the text into the cell, false beeps and keeps the
            // old text.
            if (OnCellEdited(row, column, text))
                SetItemText(row, column, text);
            else
                RejectEdit();
        }
    } else if (m_combo != nullptr) {
        const std::string text = platform::toBytes(m_combo->currentText());
        closeEditors();
        if (OnCellEdited(row, column, text))
            SetItemText(row, column, text);
        else
            RejectEdit();
    }
    m_committing = false;
}

void DpListWindowBase::CancelEdit() { closeEditors(); }

void DpListWindowBase::commitEditIn(int row, int column)
{
    // -1 matches anything: (-1, -1) commits any open edit, (row, -1) one in that row, (-1, column)
    // one in that column.
    if ((m_edit != nullptr || m_combo != nullptr) && (row < 0 || m_editRow == row) &&
        (column < 0 || m_editColumn == column))
        CommitEdit();
}

void DpListWindowBase::followEditAfterColumnDeleted(int column)
{
    // An editor right of the deleted column moves one left with its cell; one in the deleted
    // column itself was committed before the delete.
    if ((m_edit == nullptr && m_combo == nullptr) || m_editColumn <= column)
        return;
    --m_editColumn;
    placeEditors();
}

void DpListWindowBase::followEditAfterRowDeleted(int row)
{
    // An editor below the deleted row moves up one with its cell; one in the deleted row was
    // committed before the delete.
    if ((m_edit == nullptr && m_combo == nullptr) || m_editRow <= row)
        return;
    --m_editRow;
    placeEditors();
}

void DpListWindowBase::placeEditors()
{
    // Moves any open editor onto the cell at m_editRow, m_editColumn with the same two-pixel
    // overhang as when it opened; a row that no longer exists leaves the editor where it is.
    QTreeWidgetItem* item = topLevelItem(m_editRow);
    if (item == nullptr)
        return;
    const QRect cell = visualRect(indexFromItem(item, m_editColumn)).adjusted(0, -2, 0, 2);
    if (m_edit != nullptr)
        m_edit->setGeometry(cell);
    if (m_combo != nullptr)
        m_combo->setGeometry(cell);
}

void DpListWindowBase::showEvent(QShowEvent* event)
{
    // Cut cells show their text as a tool tip whichever window is active (the control panel has the
    // focus while the IDE's windows are looked at). The attribute is read from the top-level window,
    // which changes when the window is docked or floats; each shows the list again.
    if (QWidget* top = window(); top != nullptr && !top->testAttribute(Qt::WA_AlwaysShowToolTips))
        top->setAttribute(Qt::WA_AlwaysShowToolTips);
    QTreeWidget::showEvent(event);
}

void DpListWindowBase::RejectEdit()
{
    // A refused edit beeps and, when a desktop exists, puts the rejection string in the status
    // bar.
    QApplication::beep();
    if (IfDesktop* desktop = IfDesktop::Instance())
        desktop->SetStatusText(LoadResourceString(kRejectedEditString));
}

bool DpListWindowBase::eventFilter(QObject* watched, QEvent* event)
{
    // For the toolbar only the mouse leaving is acted on, clearing the command prompt; the event
    // still goes on.
    if (m_toolbar != nullptr && watched == m_toolbar.data()) {
        if (event->type() == QEvent::Leave)
            ShowCommandPrompt(0);
        return QTreeWidget::eventFilter(watched, event);
    }
    const bool editor = (m_edit != nullptr && watched == m_edit) || (m_combo != nullptr && watched == m_combo);
    // Events of any other object pass through untouched.
    if (!editor)
        return QTreeWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter commit, Escape cancels; the key is consumed so the list doesn't act on
        // it as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CommitEdit();
            return true;
        }
        if (key == Qt::Key_Escape) {
            CancelEdit();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && !m_committing) {
        if (m_combo != nullptr && m_combo->view()->isVisible())
            return false; // its own list took the focus
        // Losing the focus commits inside the same window, and cancels when another window takes it.
        QWidget* focus = QApplication::focusWidget();
        // A click on another row keeps the focus in this window and commits; focus moved to a
        // different top-level window cancels.
        if (focus != nullptr && focus->window() == window())
            CommitEdit();
        else
            CancelEdit();
    }
    return QTreeWidget::eventFilter(watched, event);
}

// ---- the rows ----

struct DpListWindow::RowRecord {
    // Bit c marks column c as editable by line edit (textEditable) or by drop-down (listEditable);
    // only the first kAttributeColumns columns have attributes.
    uint32_t textEditable = 0;
    uint32_t listEditable = 0;
    // Per-column colours; kDefaultColour means the list's own palette colour.
    std::array<uint32_t, kAttributeColumns> textColour;
    std::array<uint32_t, kAttributeColumns> background;
    std::array<int, kAttributeColumns> style;
    // Bit c set: column c shows bitmap[c], with transparent[c] keyed out, in place of text.
    uint32_t bitmapBits = 0;
    std::array<uint32_t, kAttributeColumns> bitmap{};
    std::array<uint32_t, kAttributeColumns> transparent{};
    // A fresh record is the plain look: default colours, proportional style, nothing editable, no
    // bitmaps.
    RowRecord()
    {
        textColour.fill(kDefaultColour);
        background.fill(kDefaultColour);
        style.fill(StyleProportional);
    }
};

// A list row: the tree item plus its optional attribute record and its check state.
class DpListWindow::Row final : public QTreeWidgetItem {
public:
    // The window toggles the check box itself on the mouse press; the item must not toggle it back.
    Row() { setFlags(flags() & ~Qt::ItemIsUserCheckable); }

    // Cells take the alignment of their column's header.
    QVariant data(int column, int role) const override
    {
        if (role == Qt::TextAlignmentRole && treeWidget() != nullptr && treeWidget()->headerItem() != nullptr)
            return treeWidget()->headerItem()->data(column, role);
        return QTreeWidgetItem::data(column, role);
    }

    std::unique_ptr<RowRecord> record; // made when first needed
    // The row's check state: 0 none yet, 1 unchecked, 2 checked. A list without check boxes keeps it
    // without showing it.
    int stateImage = 0;
};

DpListWindow::DpListWindow(QWidget* parent) : DpListWindowBase(parent) {}

DpListWindow::~DpListWindow()
{
    CancelEdit(); // no handler of a class already destroyed is asked to take the edit
    DeleteAllRows();
}

DpListWindow::Row* DpListWindow::rowAt(int row) const
{
    // The cast assumes every top-level item was made as a Row, as InsertRowAt makes them;
    // out-of-range rows give null.
    return row >= 0 && row < topLevelItemCount() ? static_cast<Row*>(topLevelItem(row)) : nullptr;
}

bool DpListWindow::validCell(int row, int column) const
{
    return rowAt(row) != nullptr && column >= 0 && column < columnCount();
}

DpListWindow::RowRecord& DpListWindow::record(int row)
{
    // Makes the record on first use; the caller must pass an existing row, since a null item is
    // not checked here.
    Row* item = rowAt(row);
    if (!item->record)
        item->record = std::make_unique<RowRecord>();
    return *item->record;
}

void DpListWindow::applyCell(int row, int column)
{
    // Copies a cell's record into the item's roles; a row without a record gets the defaults.
    Row* item = rowAt(row);
    // Columns at or past kAttributeColumns have no attributes and are left as they are.
    if (item == nullptr || column < 0 || column >= kAttributeColumns)
        return;
    const RowRecord* r = item->record.get();
    const uint32_t text = r != nullptr ? r->textColour[static_cast<std::size_t>(column)] : kDefaultColour;
    const uint32_t back = r != nullptr ? r->background[static_cast<std::size_t>(column)] : kDefaultColour;
    // kDefaultColour clears the role so the palette colour shows, rather than being drawn as a
    // colour.
    item->setData(column, Qt::ForegroundRole, text == kDefaultColour ? QVariant() : QVariant(toQColor(text)));
    item->setData(column, Qt::BackgroundRole, back == kDefaultColour ? QVariant() : QVariant(toQColor(back)));
    item->setFont(column, StyleFont(r != nullptr ? r->style[static_cast<std::size_t>(column)] : StyleProportional));
    const bool bitmap = r != nullptr && (r->bitmapBits & (1u << column)) != 0;
    // A bitmap that fails to load gives a null pixmap, so the role is cleared and the delegate
    // paints the cell as a normal one.
    const QPixmap pixmap = bitmap ? cellBitmap(r->bitmap[static_cast<std::size_t>(column)],
                                               r->transparent[static_cast<std::size_t>(column)])
                                  : QPixmap();
    item->setData(column, kBitmapRole, pixmap.isNull() ? QVariant() : QVariant(pixmap));
}

void DpListWindow::emptyCell(int row, int column)
{
    // Resets a cell to its fresh state: its text and every role the window sets are cleared, then
    // its record slots return to the defaults.
    Row* item = rowAt(row);
    if (item == nullptr || column < 0)
        return;
    for (const int role : {int(Qt::DisplayRole), int(Qt::ForegroundRole), int(Qt::BackgroundRole), int(Qt::FontRole),
                           int(Qt::ToolTipRole), kBitmapRole})
        item->setData(column, role, QVariant());
    RowRecord* r = item->record.get();
    if (r == nullptr || column >= kAttributeColumns)
        return;
    const uint32_t bit = 1u << column;
    const auto i = static_cast<std::size_t>(column);
    r->textEditable &= ~bit;
    r->listEditable &= ~bit;
    r->bitmapBits &= ~bit;
    r->textColour[i] = kDefaultColour;
    r->background[i] = kDefaultColour;
    r->style[i] = StyleProportional;
    r->bitmap[i] = 0;
    r->transparent[i] = 0;
}

int DpListWindow::InsertRowAt(const std::string& text, int index, uint32_t textColour, int style)
{
    // index may equal the row count, which appends; anything else outside 0..count fails with -1.
    if (index < 0 || index > topLevelItemCount())
        return -1;
    auto* item = new Row;
    insertTopLevelItem(index, item);
    item->setText(0, platform::toQString(text));
    // With check boxes on, a new row starts unchecked.
    if (m_checkBoxes) {
        item->stateImage = 1;
        showCheck(item);
    }
    // A record is made only for a non-default colour or style; a plain row gets none.
    if (textColour != kDefaultColour || style != StyleProportional) {
        RowRecord& r = record(index);
        r.textColour.fill(textColour);
        r.style.fill(style);
        // Applied to existing columns only; AddColumn resets each new column to defaults, so this
        // fill doesn't carry into columns added later.
        for (int c = 0; c < std::min(columnCount(), kAttributeColumns); ++c)
            applyCell(index, c);
    }
    return index;
}

int DpListWindow::InsertRow(const std::string& text, int where, uint32_t textColour, int style)
{
    // where 0 inserts at the top and any other value appends: where 1 with five rows gives index
    // 5.
    return InsertRowAt(text, where == 0 ? 0 : topLevelItemCount(), textColour, style);
}

int DpListWindow::InsertBitmapRow(uint32_t bitmap, uint32_t transparent, int where)
{
    const int row = InsertRow("", where);
    // The bitmap goes in column 0; with no columns yet this fails and leaves a blank row.
    SetCellBitmap(row, 0, bitmap, transparent);
    return row;
}

bool DpListWindow::SetItemText(int row, int column, const std::string& text)
{
    if (!validCell(row, column))
        return false;
    rowAt(row)->setText(column, platform::toQString(text));
    // Text replaces a bitmap: its bit is cleared and the cell applied again so the pixmap goes; a
    // row without a record never had one.
    if (column < kAttributeColumns && rowAt(row)->record) {
        record(row).bitmapBits &= ~(1u << column);
        applyCell(row, column);
    }
    return true;
}

bool DpListWindow::GetItemText(int row, int column, std::string& text) const
{
    if (!validCell(row, column))
        return false;
    text = platform::toBytes(rowAt(row)->text(column));
    return true;
}

bool DpListWindow::SetCellBitmap(int row, int column, uint32_t bitmap, uint32_t transparent)
{
    if (!validCell(row, column) || column >= kAttributeColumns)
        return false;
    // The text is emptied so only the bitmap shows.
    rowAt(row)->setText(column, QString());
    RowRecord& r = record(row);
    r.bitmapBits |= 1u << column;
    r.bitmap[static_cast<std::size_t>(column)] = bitmap;
    r.transparent[static_cast<std::size_t>(column)] = transparent;
    applyCell(row, column);
    return true;
}

bool DpListWindow::SetRowTextColour(int row, uint32_t colour)
{
    if (rowAt(row) == nullptr)
        return false;
    // Row setters fill every slot, including those past the current columns, but apply only the
    // existing ones.
    record(row).textColour.fill(colour);
    for (int c = 0; c < std::min(columnCount(), kAttributeColumns); ++c)
        applyCell(row, c);
    return true;
}

bool DpListWindow::SetCellTextColour(int row, int column, uint32_t colour)
{
    // Cell setters are refused outside the attribute columns.
    if (!validCell(row, column) || column >= kAttributeColumns)
        return false;
    record(row).textColour[static_cast<std::size_t>(column)] = colour;
    applyCell(row, column);
    return true;
}

bool DpListWindow::SetRowBackground(int row, uint32_t colour)
{
    if (rowAt(row) == nullptr)
        return false;
    record(row).background.fill(colour);
    for (int c = 0; c < std::min(columnCount(), kAttributeColumns); ++c)
        applyCell(row, c);
    return true;
}

bool DpListWindow::SetCellBackground(int row, int column, uint32_t colour)
{
    if (!validCell(row, column) || column >= kAttributeColumns)
        return false;
    record(row).background[static_cast<std::size_t>(column)] = colour;
    applyCell(row, column);
    return true;
}

bool DpListWindow::SetRowStyle(int row, int style)
{
    if (rowAt(row) == nullptr)
        return false;
    record(row).style.fill(style);
    for (int c = 0; c < std::min(columnCount(), kAttributeColumns); ++c)
        applyCell(row, c);
    return true;
}

bool DpListWindow::SetCellStyle(int row, int column, int style)
{
    if (!validCell(row, column) || column >= kAttributeColumns)
        return false;
    record(row).style[static_cast<std::size_t>(column)] = style;
    applyCell(row, column);
    return true;
}

bool DpListWindow::SetCellEditable(int row, int column, bool editable)
{
    if (!validCell(row, column) || column >= kAttributeColumns)
        return false;
    RowRecord& r = record(row);
    // A bitmap cell's editability can't be changed; the call fails.
    if ((r.bitmapBits & (1u << column)) != 0)
        return false;
    r.textEditable = editable ? (r.textEditable | (1u << column)) : (r.textEditable & ~(1u << column));
    return true;
}

bool DpListWindow::SetCellListEditable(int row, int column, bool editable)
{
    if (!validCell(row, column) || column >= kAttributeColumns)
        return false;
    RowRecord& r = record(row);
    if ((r.bitmapBits & (1u << column)) != 0)
        return false;
    r.listEditable = editable ? (r.listEditable | (1u << column)) : (r.listEditable & ~(1u << column));
    return true;
}

bool DpListWindow::IsCellTextEditable(int row, int column) const
{
    const Row* item = rowAt(row);
    // False for a row without a record: a cell is editable only once SetCellEditable has set its
    // bit.
    return item != nullptr && item->record && column >= 0 && column < kAttributeColumns &&
           (item->record->textEditable & (1u << column)) != 0;
}

bool DpListWindow::IsCellListEditable(int row, int column) const
{
    const Row* item = rowAt(row);
    // False for a row without a record: a cell is list-editable only once SetCellListEditable has
    // set its bit.
    return item != nullptr && item->record && column >= 0 && column < kAttributeColumns &&
           (item->record->listEditable & (1u << column)) != 0;
}

bool DpListWindow::DeleteRow(int row)
{
    if (rowAt(row) == nullptr)
        return false;
    commitEditIn(row, -1); // its handler may change the rows
    // Checked again, since the edit handler may have removed the row.
    if (rowAt(row) == nullptr)
        return false;
    // takeTopLevelItem detaches the item and delete frees it, record and all.
    delete takeTopLevelItem(row);
    followEditAfterRowDeleted(row);
    return true;
}

void DpListWindow::DeleteAllRows()
{
    commitEditIn(-1, -1); // its handler may change the rows; every row goes after it
    // Taken from the end, so no remaining item shifts while the loop runs.
    while (topLevelItemCount() > 0)
        delete takeTopLevelItem(topLevelItemCount() - 1);
}

void DpListWindow::showCheck(Row* item) const
{
    // Without check boxes the check-state role is removed so no indicator is drawn; stateImage
    // keeps its value either way.
    if (m_checkBoxes)
        item->setCheckState(0, item->stateImage == 2 ? Qt::Checked : Qt::Unchecked);
    else
        item->setData(0, Qt::CheckStateRole, QVariant());
}

void DpListWindow::SetCheckBoxes(bool on)
{
    m_checkBoxes = on;
    for (int r = 0; r < topLevelItemCount(); ++r) {
        Row* item = rowAt(r);
        // Turning check boxes on resets every row to unchecked, dropping earlier checks; turning
        // them off keeps stateImage.
        if (on)
            item->stateImage = 1; // every row starts unchecked
        showCheck(item);
    }
}

void DpListWindow::SetItemCheck(int row, bool checked)
{
    if (Row* item = rowAt(row)) {
        item->stateImage = checked ? 2 : 1;
        showCheck(item);
    }
}

bool DpListWindow::GetItemCheck(int row) const
{
    const Row* item = rowAt(row);
    // True for stateImage 2 and also for 0, a row never given a check state; only 1 reads as
    // unchecked.
    return item != nullptr && item->stateImage != 1;
}

bool DpListWindow::GetRow(int row, std::vector<std::string>& texts, std::vector<CellAttributes>& attributes) const
{
    const Row* item = rowAt(row);
    if (item == nullptr)
        return false;
    texts.clear();
    attributes.clear();
    for (int c = 0; c < columnCount(); ++c) {
        texts.push_back(platform::toBytes(item->text(c)));
        CellAttributes cell;
        // Cells past kAttributeColumns, or in rows without a record, keep the CellAttributes
        // defaults; bitmap fields are filled only for bitmap cells.
        if (item->record && c < kAttributeColumns) {
            const RowRecord& r = *item->record;
            const auto i = static_cast<std::size_t>(c);
            cell.style = r.style[i];
            cell.textColour = r.textColour[i];
            cell.background = r.background[i];
            cell.editable = (r.textEditable & (1u << c)) != 0;
            if ((r.bitmapBits & (1u << c)) != 0) {
                cell.bitmap = r.bitmap[i];
                cell.transparent = r.transparent[i];
            }
        }
        attributes.push_back(cell);
    }
    return true;
}

int DpListWindow::GetColumnWidthAt(int column) const
{
    // An out-of-range column reads 0 and a write to one fails.
    return column >= 0 && column < columnCount() ? columnWidth(column) : 0;
}

bool DpListWindow::SetColumnWidthAt(int column, int width)
{
    if (column < 0 || column >= columnCount())
        return false;
    setColumnWidth(column, width);
    return true;
}

namespace {

// The mask with bit `column` taken out and the bits above it moved down by one.
uint32_t withoutBit(uint32_t mask, int column)
{
    // Mask 0b10110 at column 2: below = 0b10, above = (0b10110 >> 3) << 2 = 0b1000, giving 0b1010.
    const uint32_t below = column == 0 ? 0 : mask & ((1u << column) - 1);
    // Column 31 has nothing above it, and shifting a 32-bit value by 32 is undefined, hence the
    // guard.
    const uint32_t above = column >= 31 ? 0 : (mask >> (column + 1)) << column;
    return below | above;
}

template <typename T, std::size_t N>
void withoutEntry(std::array<T, N>& values, int column, T fill)
{
    // Entries from `column` onward move down one and the freed last slot takes `fill`; column must
    // be below N.
    for (std::size_t c = static_cast<std::size_t>(column); c + 1 < N; ++c)
        values[c] = values[c + 1];
    values[N - 1] = fill;
}

} // namespace

bool DpListWindow::DeleteColumn(int column)
{
    if (column < 0 || column >= columnCount())
        return false;
    commitEditIn(-1, column); // its handler may change the columns
    // Checked again, since the edit handler may have changed the columns.
    if (column >= columnCount())
        return false;
    const int count = columnCount();
    // The columns to the right move one to the left with everything a column carries: header text,
    // alignment and width, cell texts and the per-cell attributes.
    std::vector<int> widths;
    // Widths are read before setColumnCount drops the last column and its width.
    for (int c = 0; c < count; ++c)
        widths.push_back(columnWidth(c));
    QTreeWidgetItem* header = headerItem();
    for (int c = column; c + 1 < count; ++c) {
        header->setText(c, header->text(c + 1));
        header->setData(c, Qt::TextAlignmentRole, header->data(c + 1, Qt::TextAlignmentRole));
    }
    for (int r = 0; r < topLevelItemCount(); ++r) {
        Row* item = rowAt(r);
        for (int c = column; c + 1 < count; ++c)
            item->setText(c, item->text(c + 1));
        // Records hold slots only for attribute columns; deleting a column past them leaves the
        // records alone.
        if (RowRecord* rec = item->record.get(); rec != nullptr && column < kAttributeColumns) {
            rec->textEditable = withoutBit(rec->textEditable, column);
            rec->listEditable = withoutBit(rec->listEditable, column);
            rec->bitmapBits = withoutBit(rec->bitmapBits, column);
            withoutEntry(rec->textColour, column, kDefaultColour);
            withoutEntry(rec->background, column, kDefaultColour);
            withoutEntry(rec->style, column, static_cast<int>(StyleProportional));
            withoutEntry(rec->bitmap, column, 0u);
            withoutEntry(rec->transparent, column, 0u);
        }
        // Shrinking the column count shortens the header, not the rows: what a row held in its last
        // column goes here.
        emptyCell(r, count - 1);
    }
    setColumnCount(count - 1);
    // Widths {50, 80, 120} with column 0 deleted become {80, 120}.
    for (int c = column; c + 1 < count; ++c)
        setColumnWidth(c, widths[static_cast<std::size_t>(c + 1)]);
    // Only text was moved above, so colours, fonts and bitmaps are applied again from the shifted
    // records; otherwise they would stay on their old columns.
    for (int r = 0; r < topLevelItemCount(); ++r)
        for (int c = column; c < std::min(count - 1, kAttributeColumns); ++c)
            applyCell(r, c);
    followEditAfterColumnDeleted(column);
    return true;
}

int DpListWindow::AddColumn(const std::string& title, int width, int alignment)
{
    const int column = columnCount();
    setColumnCount(column + 1);
    headerItem()->setText(column, platform::toQString(title));
    // alignment 2 gives right, 1 centre, anything else left, always centred vertically.
    const Qt::Alignment align = alignment == 2 ? Qt::AlignRight : alignment == 1 ? Qt::AlignHCenter : Qt::AlignLeft;
    // Row::data hands this header alignment to every cell of the column.
    headerItem()->setTextAlignment(column, align | Qt::AlignVCenter);
    setColumnWidth(column, width);
    // A new column starts empty, in the list's own colours and font.
    for (int r = 0; r < topLevelItemCount(); ++r)
        emptyCell(r, column);
    return column;
}

void DpListWindow::SetSelectionBackground(const QColor& colour)
{
    // The selection colour goes into the palette with a text colour readable on it, chosen by
    // SelectionTextColour.
    QPalette p = palette();
    p.setColor(QPalette::Highlight, colour);
    p.setColor(QPalette::HighlightedText, SelectionTextColour(colour));
    setPalette(p);
}

// Back to the application palette for this widget, undoing both selection colours.
void DpListWindow::ResetSelectionBackground() { setPalette(QApplication::palette(this)); }

} // namespace views
