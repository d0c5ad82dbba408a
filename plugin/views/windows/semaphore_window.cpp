/*
 * Builds the Semaphores list window. SemaphoreColumns gives the columns, and FillSemaphoreRows
 * writes one row for each semaphore number from 1 up to LastObject of the counts. SemaphoresWindow
 * connects both to the generic object list window. readContext stores the class counts in
 * m_counts, and fillRows, endOfRefreshEnables and onButton then read that copy. The trace hooks
 * read word 0 of a semaphore record, which holds the trace bit.
 */
#include "plugin/views/classes/cells.h"
#include "plugin/views/windows/semaphore_window.h"

#include "plugin/views/windows/builtin_windows.h"
#include "plugin/views/windows/class_counts.h"

#include "plugin/kernel/object_texts.h"
#include "plugin/kernel/text_utils.h"

#include <QPushButton>

namespace views {

std::vector<ColumnSpec> SemaphoreColumns()
{
    return {
        {"#", Align::Right, 15},
        {"Name", Align::Left, 100},
        {"State", Align::Left, 75},
        {"Count", Align::Right, 50},
        {"Usage", Align::Right, 50, 0x8},
        {"Signal Type", Align::Left, 50},
        {"Order", Align::Left, 50},
        {"Waiter(s)", Align::Left, 200},
        {"Trace", Align::Left, 50, 0, true},
    };
}

void FillSemaphoreRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    // Semaphore numbering starts at 1. Each number gets its own row, filled by this lambda.
    AddObjectRows(sheet, 1, LastObject(counts), [](ListSheet& sheet, int row, uint32_t n) {
        sheet.set(row, SemaNumber, kernel::DecimalText(static_cast<int32_t>(n)));
        // A semaphore that is not in use shows only its number and the not-in-use text.
        if (!kernel::IsSemaphoreInUse(n)) {
            sheet.set(row, SemaName, kNotInUse);
            return;
        }
        sheet.set(row, SemaName, kernel::FormatSemaName(n));
        uint32_t waiters = 0;
        bool waitersNotRead = false;
        // The waiters are read before the state is chosen, because both the waiter count and
        // whether the waiters were refused decide the State cell.
        const std::string waitersText = kernel::SemaphoreWaitersText(n, "", &waiters, &waitersNotRead);
        kernel::SemaphoreRecord record{};
        kernel::ReadSemaphoreRecord(n, record);
        // "Pend" says no task waits: not when the waiters are not known.
        const bool stateNotRead = record[1].refused() || (record[1].is(0) && waiters == 0 && waitersNotRead);
        // A nonzero record[1] gives "Done" and also fills Count. A zero record[1] gives "Wait"
        // when any waiter was counted and "Pend" when none was. For example, record[1] = 3 shows
        // "Done" with count 3, while record[1] = 0 with 2 waiters shows "Wait".
        sheet.set(row, SemaState, stateNotRead ? kernel::kNotReadText : !record[1].is(0) ? "Done" : waiters != 0 ? "Wait" : "Pend");
        if (!record[1].is(0))
            sheet.set(row, SemaCount, Dec(record[1]));
        // Statistics are read from the target only while the Usage column is shown.
        if (sheet.isShown(SemaUsage)) {
            kernel::SemaphoreStatistics statistics{};
            kernel::ReadSemaphoreStatistics(n, statistics);
            sheet.set(row, SemaUsage, Dec(statistics[0]));
        }
        // Signal type, order and trace are all decoded from record[0], the semaphore's attribute
        // word.
        sheet.set(row, SemaSignalType, record[0].orShow(kernel::MultipleSingleText));
        sheet.set(row, SemaOrder, record[0].orShow(kernel::WaitOrderText));
        sheet.set(row, SemaWaiters, waitersText);
        sheet.set(row, SemaTrace, BitText(record[0], kernel::kTraceObjectBit, kYes, kNo));
    });
    // The not-read row, if any, comes after all object rows.
    AddNotReadRow(sheet, counts);
}

namespace {

ListWindowSpec semaphoresSpec()
{
    return ListWindowSpec{SemaphoresWindow::kDialogId,
                          "Semaphores",
                          "Semaphore",
                          8,
                          SemaphoresWindow::List,
                          SemaphoresWindow::LogData,
                          TraceKind::Single,
                          {{SemaphoresWindow::LogData, "Log Data"},
                           {kServicesTraceButton, "Services Trace", false},
                           {SemaphoresWindow::ResetStatistics, "Reset Statistics", false}}};
}

} // namespace

SemaphoresWindow::SemaphoresWindow(WindowManager* manager) : ObjectListWindow(manager, semaphoresSpec()) {}

ColumnContext SemaphoresWindow::readContext()
{
    m_counts = ReadCounts(&kernel::IsSemaphoreClassConfigured, &kernel::EnsureSemaphoreClassRecord,
                          &kernel::GetSemaphoreCounts);
    ColumnContext context;
    context.classAttributes = m_counts[0];
    return context;
}

// Reset Statistics is enabled only when class attribute bit 0x8 is set, the same bit that gates
// the Usage column.
void SemaphoresWindow::endOfRefreshEnables() { button(ResetStatistics)->setEnabled((m_counts[0] & 0x8) != 0); }

void SemaphoresWindow::onButton(int id)
{
    if (id != ResetStatistics)
        return;
    // The counts are read again so the reset covers the last object as the target has it now, not
    // as of the last refresh.
    readContext();
    resetStatistics(LastObject(m_counts), true, &kernel::ResetSemaphoreStatistics, &kernel::IsSemaphoreInUse);
}

kernel::Word SemaphoresWindow::traceWord(uint32_t n)
{
    kernel::SemaphoreRecord record{};
    kernel::ReadSemaphoreRecord(n, record);
    return record[0];
}

// The actor flag is ignored, because the spec declares only single (object) tracing for
// semaphores.
void SemaphoresWindow::setTrace(uint32_t n, bool, bool on) { kernel::SetSemaphoreTrace(n, on ? 1 : 0); }

ObjectWindow* CreateSemaphoresWindow(WindowManager& manager) { return new SemaphoresWindow(&manager); }

} // namespace views
