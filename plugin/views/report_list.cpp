#include "plugin/views/report_list.h"

#include "platform/qt/locale_text.h"

#include <QAbstractTableModel>
#include <QFontDatabase>
#include <QHeaderView>

namespace views {
namespace {

// Marks a note row (ListSheet::isNote).
constexpr int kNoteRole = Qt::UserRole + 1;
// Room beside a cell's text.
constexpr int kCellMargin = 12;
// Lists up to this many rows fit each column to every cell; longer ones to the longest texts.
constexpr int kRowsMeasuredWhole = 4096;
constexpr int kLongestMeasured = 64;

Qt::Alignment alignmentOf(Align align)
{
    return (align == Align::Right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

} // namespace

// The rows of a sheet as a table of shown columns. A note row holds its text in the first column, which
// spans the row, read from left to right; it is no object (item data 0).
class SheetModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void show(const ListSheet& sheet)
    {
        beginResetModel();
        m_sheet = sheet;
        m_madeNotesShown = 0;
        m_ids = sheet.shownColumns();
        m_alignments.clear();
        m_titles.clear();
        for (int id : m_ids) {
            m_alignments.push_back(alignmentOf(sheet.column(id).align));
            m_titles.push_back(platform::toQString(sheet.column(id).title));
        }
        endResetModel();
    }

    void setAlignment(int column, Align align)
    {
        if (column < 0 || column >= columns())
            return;
        m_alignments[static_cast<std::size_t>(column)] = alignmentOf(align);
        emit headerDataChanged(Qt::Horizontal, column, column);
        if (rows() > 0)
            emit dataChanged(index(0, column), index(rows() - 1, column), {Qt::TextAlignmentRole});
    }

    int rows() const { return m_sheet.rowCount(); }
    bool isMade(int row) const { return m_sheet.isMade(row); }

    // The notes rows made when shown found (a list that repeats) that the list does not show yet.
    std::vector<std::string> madeNotesNotShown() const
    {
        std::vector<std::string> notes;
        const std::vector<std::string>& found = m_sheet.notesOfMadeRows();
        for (std::size_t i = m_madeNotesShown; i < found.size(); ++i) {
            bool shown = false;
            for (int r = 0; r < rows() && !shown; ++r)
                shown = m_sheet.isNote(r) && text(r, 0) == found[i];
            if (!shown)
                notes.push_back(found[i]);
        }
        return notes;
    }

    // Adds those notes at the end of the list.
    void showMadeNotes()
    {
        m_notesPosted = false;
        const std::vector<std::string> notes = madeNotesNotShown();
        m_madeNotesShown = m_sheet.notesOfMadeRows().size();
        for (const std::string& note : notes) {
            beginInsertRows(QModelIndex(), rows(), rows());
            m_sheet.addNoteRow(note);
            endInsertRows();
        }
    }

    int columns() const { return static_cast<int>(m_ids.size()); }
    bool isNote(int row) const { return m_sheet.isNote(row); }
    uint32_t itemData(int row) const { return m_sheet.itemData(row); }

    // The text shown in a cell, as the sheet holds it.
    std::string text(int row, int column) const
    {
        if (column < 0 || column >= columns())
            return {};
        if (!m_sheet.isNote(row))
            return m_sheet.cell(row, m_ids[static_cast<std::size_t>(column)]);
        if (column != 0)
            return {};
        for (int id : m_ids)
            if (std::string note = m_sheet.cell(row, id); !note.empty())
                return note;
        return {};
    }

    std::string title(int column) const
    {
        return column >= 0 && column < columns() ? platform::toBytes(m_titles[static_cast<std::size_t>(column)])
                                                 : std::string();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows(); }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : columns();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows() || index.column() >= columns())
            return {};
        const bool note = m_sheet.isNote(index.row());
        switch (role) {
        case Qt::DisplayRole: {
            const QString shown = platform::toQString(text(index.row(), index.column()));
            // A row made now may have found a note for the list's end: added once the view is done drawing.
            if (!m_notesPosted && m_sheet.notesOfMadeRows().size() > m_madeNotesShown) {
                m_notesPosted = true;
                auto* self = const_cast<SheetModel*>(this);
                QMetaObject::invokeMethod(self, [self] { self->showMadeNotes(); }, Qt::QueuedConnection);
            }
            return shown;
        }
        case Qt::ToolTipRole:
            return note && index.column() == 0 ? QVariant(platform::toQString(text(index.row(), 0))) : QVariant();
        case Qt::TextAlignmentRole:
            return static_cast<int>(note ? Qt::AlignLeft | Qt::AlignVCenter
                                         : m_alignments[static_cast<std::size_t>(index.column())]);
        case Qt::UserRole:
            return index.column() == 0 ? QVariant::fromValue<uint>(m_sheet.itemData(index.row())) : QVariant();
        case kNoteRole:
            return note;
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= columns())
            return {};
        if (role == Qt::DisplayRole)
            return m_titles[static_cast<std::size_t>(section)];
        if (role == Qt::TextAlignmentRole)
            return static_cast<int>(m_alignments[static_cast<std::size_t>(section)]);
        return {};
    }

private:
    ListSheet m_sheet; // shares the window's rows
    std::size_t m_madeNotesShown = 0;
    mutable bool m_notesPosted = false;
    std::vector<int> m_ids;
    std::vector<Qt::Alignment> m_alignments;
    std::vector<QString> m_titles;
};

int ReportList::noteWidth(const std::string& text) const
{
    return QFontMetrics(font()).horizontalAdvance(platform::toQString(text)) + kCellMargin;
}

int ReportList::columnsWidth() const { return m_fittedWidth; }

int ReportList::widthToShow(const std::vector<std::string>& notes) const
{
    // The list's frame and vertical scroll bar beside its columns.
    constexpr int kListChrome = 24;
    int wanted = std::max(columnsWidth(), widestNote());
    for (const std::string& note : notes)
        wanted = std::max(wanted, noteWidth(note));
    return wanted + kListChrome;
}

int ReportList::widestNote() const
{
    int width = 0;
    for (int r = 0; r < rowCount(); ++r)
        if (m_model->isNote(r))
            width = std::max(width, noteWidth(m_model->text(r, 0)));
    return width;
}

bool ReportList::isNoteRow(int row) const { return row >= 0 && row < rowCount() && m_model->isNote(row); }

ReportList::ReportList(QWidget* parent) : QTreeView(parent), m_model(new SheetModel(this))
{
    setModel(m_model);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The last column fills the view, so a note row, which spans the columns, reads across the view
    // whatever the width of the columns.
    header()->setStretchLastSection(true);
    header()->setSectionsMovable(false);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        for (int r = first; r <= last; ++r)
            if (m_model->isNote(r))
                setFirstColumnSpanned(r, QModelIndex(), true);
    });
}

ReportList::~ReportList() = default;

int ReportList::rowCount() const { return m_model->rows(); }
int ReportList::columnCount() const { return m_model->columns(); }

void ReportList::setColumnAlignment(int column, Align align) { m_model->setAlignment(column, align); }

bool ReportList::isRowSelected(int row) const
{
    return row >= 0 && row < rowCount() && selectionModel()->isRowSelected(row, QModelIndex());
}

void ReportList::selectRow(int row)
{
    if (row >= 0 && row < rowCount())
        selectionModel()->select(m_model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void ReportList::clearList()
{
    m_model->show(ListSheet());
    m_fittedWidth = 0;
}

void ReportList::showSheet(const ListSheet& sheet)
{
    setUpdatesEnabled(false);
    m_model->show(sheet);
    const std::vector<int> ids = sheet.shownColumns();
    for (std::size_t c = 0; c < ids.size(); ++c)
        setColumnWidth(static_cast<int>(c), sheet.column(ids[c]).width);
    // A note reads across the row, whichever column held it.
    for (int r = 0; r < rowCount(); ++r)
        if (m_model->isNote(r))
            setFirstColumnSpanned(r, QModelIndex(), true);
    autoSizeColumns();
    setUpdatesEnabled(true);
}

void ReportList::autoSizeColumns()
{
    const QFontMetrics metrics(font());
    const QFontMetrics headerMetrics(header()->font());
    m_fittedWidth = 0;
    const int rows = rowCount();
    for (int c = 0; c < columnCount(); ++c) {
        int width = headerMetrics.horizontalAdvance(platform::toQString(m_model->title(c))) + 16;
        auto fit = [&](int r) {
            width = std::max(width, metrics.horizontalAdvance(platform::toQString(m_model->text(r, c))) + kCellMargin);
        };
        // Notes do not widen a value's column, and rows made only when shown are not made for it.
        auto measured = [this](int r) { return !m_model->isNote(r) && m_model->isMade(r); };
        if (rows <= kRowsMeasuredWhole) {
            for (int r = 0; r < rows; ++r)
                if (measured(r))
                    fit(r);
        } else {
            // A long list: the longest texts of the column are measured (the widest is among them).
            std::size_t longest = 0;
            for (int r = 0; r < rows; ++r)
                if (measured(r))
                    longest = std::max(longest, m_model->text(r, c).size());
            int fitted = 0;
            for (int r = 0; r < rows && fitted < kLongestMeasured; ++r)
                if (measured(r) && m_model->text(r, c).size() + 2 >= longest) {
                    fit(r);
                    ++fitted;
                }
        }
        setColumnWidth(c, width);
        m_fittedWidth += width;
    }
}

void ReportList::useFixedFont()
{
    // The system's fixed-pitch font at the list's own size.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (font().pointSizeF() > 0)
        fixed.setPointSizeF(font().pointSizeF());
    setFont(fixed);
}

std::string ReportList::cellText(int row, int column) const
{
    return row >= 0 && row < rowCount() ? m_model->text(row, column) : std::string();
}

std::string ReportList::headerText(int column) const { return m_model->title(column); }

uint32_t ReportList::rowData(int row) const { return row >= 0 && row < rowCount() ? m_model->itemData(row) : 0; }

int ReportList::rowAt(const QPoint& viewportPoint) const
{
    const QModelIndex index = indexAt(viewportPoint);
    return index.isValid() ? index.row() : -1;
}

LogTable ReportList::table() const
{
    LogTable table;
    for (int c = 0; c < columnCount(); ++c)
        table.headers.push_back(headerText(c));
    for (int r = 0; r < rowCount(); ++r) {
        std::vector<std::string> cells;
        for (int c = 0; c < columnCount(); ++c)
            cells.push_back(cellText(r, c));
        table.rows.push_back(std::move(cells));
    }
    // What the rows made for this table found, as the list will show it.
    for (const std::string& note : m_model->madeNotesNotShown()) {
        std::vector<std::string> cells(static_cast<std::size_t>(columnCount()));
        if (!cells.empty())
            cells.front() = note;
        table.rows.push_back(std::move(cells));
    }
    return table;
}

bool ExportListToLog(const ReportList& list, const std::string& title)
{
    return ExportTableToLog(list.table(), title);
}

} // namespace views
