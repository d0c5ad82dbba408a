/*
 * Implements ListSheet, a widget-free table of rows whose cells are kept as one NUL-separated
 * string per row. Rows are shared copy-on-write between copies of a sheet through rowsToChange.
 * Rows from addMadeRows hold only their object number until a cell is read. cellsOf then runs the
 * row's maker on a one-row sheet with the same columns, caches the cells and gathers any note rows
 * the maker added. Writing to such a row makes it permanent. Changing the columns or their
 * visibility drops every made cell.
 */
#include "plugin/views/kit/list_sheet.h"

#include <algorithm>
#include <cstring>

namespace views {
namespace {

// The start of cell `logical` in a row's cells and its length.
std::pair<std::size_t, std::size_t> cellSpan(const std::string& cells, int logical)
{
    // Skips one NUL per earlier cell. Example: logical 1 of "\0ab\0\0" starts at 1 and has length
    // 2.
    std::size_t start = 0;
    for (int c = 0; c < logical && start < cells.size(); ++c) {
        const std::size_t end = cells.find('\0', start);
        start = end == std::string::npos ? cells.size() : end + 1;
    }
    const std::size_t end = start < cells.size() ? cells.find('\0', start) : std::string::npos;
    // A cell past the last NUL yields the end of the text with length 0.
    return end == std::string::npos ? std::pair{cells.size(), std::size_t{0}} : std::pair{start, end - start};
}

} // namespace

// Rows made when asked for are kept this many at a time.
constexpr std::size_t kMadeRowsKept = 1024;

ListSheet::Rows& ListSheet::rowsToChange()
{
    // Before any row exists there is nothing to share, so a new Rows is made.
    if (!m_rows)
        m_rows = std::make_shared<Rows>();
    else if (m_rows.use_count() > 1)
        m_rows = std::make_shared<Rows>(*m_rows);
    return *m_rows;
}

void ListSheet::addMadeRows(uint32_t first, uint32_t last, RowMaker make)
{
    // An empty range adds no maker and no rows.
    if (first > last)
        return;
    Rows& rows = rowsToChange();
    rows.makers.push_back(std::move(make));
    // Stored as 1 + index, so 0 is left to mean "already made".
    const auto maker = static_cast<uint16_t>(rows.makers.size());
    // Room for the rows and the few notes a list ends with, so a long list is not copied as it grows.
    constexpr std::size_t kNotesAfter = 8;
    // Example: first 5, last 9 reserves room for 5 rows and 8 notes.
    rows.reserve(rows.size() + (std::size_t{last} - first + 1) + kNotesAfter);
    // 64-bit counter, so last == 0xFFFFFFFF still ends the loop.
    for (uint64_t n = first; n <= last; ++n)
        rows.push_back(Row{std::string(), static_cast<uint32_t>(n), false, maker});
}

// Out-of-range rows also read as not made.
bool ListSheet::isMade(int row) const { return row >= 0 && row < rowCount() && this->row(row).maker == 0; }

const std::string& ListSheet::cellsOf(int index) const
{
    const Row& r = row(index);
    if (r.maker == 0)
        return r.cells;
    if (const auto made = m_made.cells.find(index); made != m_made.cells.end())
        return made->second;
    // Past the limit the whole cache is dropped, and evicted rows are made again when next read.
    if (m_made.cells.size() >= kMadeRowsKept)
        m_made.cells.clear();
    // The scratch sheet has the same columns and shown flags, so the maker's writes to hidden
    // columns are dropped just as they would be here.
    ListSheet one;
    one.m_columns = m_columns;
    one.m_shown = m_shown;
    const int madeRow = one.addRow(r.data);
    m_rows->makers[static_cast<std::size_t>(r.maker - 1)](one, madeRow, r.data);
    for (int note = madeRow + 1; note < one.rowCount(); ++note) {
        if (!one.isNote(note))
            continue;
        // A note's text is the first nonempty shown cell; a repeated text is kept only once.
        for (int logical : one.shownColumns())
            if (std::string text = one.cell(note, logical); !text.empty()) {
                if (std::find(m_made.notes.begin(), m_made.notes.end(), text) == m_made.notes.end())
                    m_made.notes.push_back(std::move(text));
                break;
            }
    }
    return m_made.cells[index] = one.row(madeRow).cells;
}

bool ColumnSpec::holds(const ColumnContext& context) const
{
    if (classAttribute != 0 && (context.classAttributes & classAttribute) == 0)
        return false;
    if (needTrace && !context.traceAvailable)
        return false;
    if (needTaskClass && !context.taskClass)
        return false;
    if (otherAttribute != 0 && (context.otherAttributes & otherAttribute) == 0)
        return false;
    return true;
}

void ListSheet::setColumns(const std::vector<ColumnSpec>& columns, const ColumnContext& context)
{
    m_columns = columns;
    if (!m_columns.empty())
        m_columns.front().align = Align::Right;
    m_shown.clear();
    for (const ColumnSpec& spec : m_columns)
        m_shown.push_back(spec.holds(context));
    m_rows.reset();
    m_made = MadeCells();
}

void ListSheet::setColumnShown(int logical, bool shown)
{
    if (logical >= 0 && logical < columnCount())
        m_shown[static_cast<std::size_t>(logical)] = shown;
    m_made = MadeCells(); // rows made before were made for the columns then shown
}

bool ListSheet::isShown(int logical) const
{
    return logical >= 0 && logical < columnCount() && m_shown[static_cast<std::size_t>(logical)];
}

std::vector<int> ListSheet::shownColumns() const
{
    std::vector<int> ids;
    for (int c = 0; c < columnCount(); ++c)
        if (m_shown[static_cast<std::size_t>(c)])
            ids.push_back(c);
    return ids;
}

int ListSheet::shownIndex(int logical) const
{
    if (!isShown(logical))
        return -1;
    int index = 0;
    // Counts the shown columns before it. Example: shown flags T, F, T give logical 2 the index 1.
    for (int c = 0; c < logical; ++c)
        if (m_shown[static_cast<std::size_t>(c)])
            ++index;
    return index;
}

int ListSheet::addRow(uint32_t itemData)
{
    // A row starts with one empty cell per column, so every logical column has a NUL-ended slot.
    rowsToChange().push_back(Row{std::string(m_columns.size(), '\0'), itemData});
    return rowCount() - 1;
}

void ListSheet::set(int row, int logical, const std::string& text)
{
    // Writes to a hidden column or a missing row are dropped.
    if (row < 0 || row >= rowCount() || !isShown(logical))
        return;
    if (!isMade(row)) { // a row changed is made for good
        // Copied before the cache entry is erased.
        std::string made = cellsOf(row);
        Row& changed = rowsToChange()[static_cast<std::size_t>(row)];
        changed.cells = std::move(made);
        changed.maker = 0;
        m_made.cells.erase(row);
    }
    std::string& cells = rowsToChange()[static_cast<std::size_t>(row)].cells;
    const auto [start, length] = cellSpan(cells, logical);
    // Only the text up to its first NUL is written, so the separators between cells stay intact.
    cells.replace(start, length, text.c_str(), std::strlen(text.c_str()));
}

std::string ListSheet::cell(int row, int logical) const
{
    if (row < 0 || row >= rowCount() || !isShown(logical))
        return {};
    const std::string& cells = cellsOf(row);
    const auto [start, length] = cellSpan(cells, logical);
    return cells.substr(start, length);
}

uint32_t ListSheet::itemData(int row) const
{
    return row >= 0 && row < rowCount() ? this->row(row).data : 0;
}

void ListSheet::setItemData(int row, uint32_t data)
{
    if (row >= 0 && row < rowCount())
        rowsToChange()[static_cast<std::size_t>(row)].data = data;
}

int ListSheet::addNoteRow(const std::string& text)
{
    const std::vector<int> shown = shownColumns();
    if (shown.empty())
        return -1;
    const int row = addRow(0);
    set(row, shown.size() > 1 ? shown[1] : shown[0], text);
    setNote(row);
    return row;
}

void ListSheet::setNote(int row)
{
    if (row >= 0 && row < rowCount())
        rowsToChange()[static_cast<std::size_t>(row)].note = true;
}

bool ListSheet::isNote(int row) const { return row >= 0 && row < rowCount() && this->row(row).note; }

void ListSheet::clear()
{
    m_columns.clear();
    m_shown.clear();
    m_rows.reset();
    m_made = MadeCells();
}

LogTable ListSheet::shownTable() const
{
    LogTable table;
    const std::vector<int> ids = shownColumns();
    for (int id : ids)
        table.headers.push_back(column(id).title);
    for (int r = 0; r < rowCount(); ++r) {
        std::vector<std::string> cells;
        for (int id : ids)
            cells.push_back(cell(r, id));
        table.rows.push_back(std::move(cells));
    }
    return table;
}

} // namespace views
