/*
 * Defines the Threads window and its Thread Gate Information window. Both read the thread class
 * counts through threadCounts. ThreadColumns and FillThreadRows build the thread list. Reset
 * Statistics and Gate Info are enabled only when class attribute bits 0x8 and 0x200 are set. Level
 * Info and Schedule Info open windows registered by dialog id instead of classes named here.
 * FillThreadGateRows prints each thread's gate words in hex, sized by a layout word read with
 * them.
 */
#include "plugin/views/classes/cells.h"
#include "plugin/views/windows/thread_windows.h"

#include "plugin/views/windows/builtin_windows.h"
#include "plugin/views/windows/class_counts.h"

#include "plugin/kernel/object_texts.h"
#include "plugin/kernel/text_utils.h"
#include "platform/qt/wait_cursor.h"

#include <QPushButton>

namespace views {
namespace {


kernel::ClassCounts threadCounts()
{
    // Both thread windows share this reader of the class counts.
    return ReadCounts(&kernel::IsThreadClassConfigured, &kernel::EnsureThreadClassRecords, &kernel::GetThreadCounts);
}

std::vector<ColumnSpec> threadGateColumns()
{
    return {{"#", Align::Right, 15}, {"Name", Align::Left, 100}, {"Gate Key", Align::Right, 75},
            {"GKey Preset", Align::Right, 75}};
}

ListWindowSpec threadsSpec()
{
    return ListWindowSpec{ThreadsWindow::kDialogId,
                          "Threads",
                          "Thread",
                          1,
                          ThreadsWindow::List,
                          ThreadsWindow::LogData,
                          TraceKind::ObjectActor,
                          {{ThreadsWindow::LogData, "Log Data"},
                           {kServicesTraceButton, "Services Trace"},
                           {ThreadsWindow::LevelInfo, "Level Info"},
                           {ThreadsWindow::ScheduleInfo, "Schedule Info"},
                           {ThreadsWindow::GateInfo, "Gate Info", false},
                           {ThreadsWindow::ResetStatistics, "Reset Statistics", false}},
                          false};
}

} // namespace

std::vector<ColumnSpec> ThreadColumns()
{
    return {
        {"#", Align::Right, 15},
        {"Name", Align::Left, 100},
        {"Curr Level", Align::Right, 40},
        {"Base Level", Align::Right, 40},
        {"Order", Align::Right, 40},
        {"Entry", Align::Right, 75},
        {"Arg Addr", Align::Right, 75, 0x100},
        {"Env Arg Addr", Align::Right, 75, 0x80},
        {"Use", Align::Right, 50, 0x1},
        {"Total Runs", Align::Right, 75, 0x8},
        {"Trace Object", Align::Left, 75, 0, true},
        {"Trace Actor", Align::Left, 75, 0, true},
    };
}

void FillThreadRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    // Thread numbering starts at 1.
    AddObjectRows(sheet, 1, LastObject(counts), [=](ListSheet& sheet, int row, uint32_t n) {
        sheet.set(row, ThrNumber, Dec(n));
        // The value returned by the in-use check both chooses the not-in-use row and fills the Use
        // column.
        const int use = kernel::IsThreadInUse(n);
        if (use == 0) {
            sheet.set(row, ThrName, kNotInUse);
            return;
        }
        kernel::ThreadRecord record{};
        kernel::ReadThreadRecord(n, record);
        sheet.set(row, ThrName, kernel::FormatThreadName(n));
        sheet.set(row, ThrCurrLevel, Dec(record[2]));
        sheet.set(row, ThrBaseLevel, Dec(record[3]));
        sheet.set(row, ThrOrder, Dec(record[1]));
        sheet.set(row, ThrEntry, Address(record[4]));
        if (sheet.isShown(ThrArg))
            sheet.set(row, ThrArg, Address(kernel::ReadThreadArgAddress(n)));
        if (sheet.isShown(ThrEnvArg))
            sheet.set(row, ThrEnvArg, Address(kernel::ReadThreadEnvArgAddress(n)));
        sheet.set(row, ThrUse, Dec(static_cast<uint32_t>(use)));
        // Run counts are read from the target only while the Total Runs column is shown.
        if (sheet.isShown(ThrRuns)) {
            kernel::ThreadRunCount runs{};
            kernel::ReadThreadRunCount(n, runs);
            sheet.set(row, ThrRuns, Dec(runs[0]));
        }
        sheet.set(row, ThrTraceObject, BitText(record[0], kernel::kTraceObjectBit, kYes, kNo));
        sheet.set(row, ThrTraceActor, BitText(record[0], kernel::kTraceActorBit, kYes, kNo));
    });
    AddNotReadRow(sheet, counts);
}

void FillThreadGateRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    // Every number gets a gate row with a name and gate words, with no in-use check.
    AddObjectRows(sheet, 1, LastObject(counts), [=](ListSheet& sheet, int row, uint32_t n) {
        sheet.set(row, 0, Dec(n));
        kernel::ThreadGate gate{};
        kernel::ReadThreadGate(n, gate);
        // The layout size is capped at 4 and doubled into hex digits. For example, 2 gives 4
        // digits, 7 gives 8, and a refused size gives 0.
        const int digits = static_cast<int>(std::min<uint32_t>(gate[2].valueOr(0), 4)) * 2; // a layout size, not read
        auto gateText = [digits](const kernel::Word& w) { return w.orShow([digits](uint32_t v) { return kernel::HexText(v, digits, true, true); }); };
        sheet.set(row, 1, kernel::FormatThreadName(n));
        sheet.set(row, 2, gateText(gate[0]));
        sheet.set(row, 3, gateText(gate[1]));
    });
    AddNotReadRow(sheet, counts);
}

ThreadsWindow::ThreadsWindow(WindowManager* manager) : ObjectListWindow(manager, threadsSpec()) {}

ColumnContext ThreadsWindow::readContext()
{
    m_counts = threadCounts();
    ColumnContext context;
    context.classAttributes = m_counts[0];
    return context;
}

void ThreadsWindow::endOfRefreshEnables()
{
    // Gate Info depends on class attribute bit 0x200, and Reset Statistics on bit 0x8.
    button(GateInfo)->setEnabled((m_counts[0] & 0x200) != 0);
    button(ResetStatistics)->setEnabled((m_counts[0] & 0x8) != 0);
    button(LevelInfo)->setEnabled(true);
    button(ScheduleInfo)->setEnabled(true);
}

void ThreadsWindow::onButton(int id)
{
    switch (id) {
    case LevelInfo:
        // These dialogs are opened by their registered ids, not through openDetail with a window
        // class.
        openRegisteredDetail(kLevelInfoDialog);
        break;
    case ScheduleInfo:
        openRegisteredDetail(kLevelScheduleDialog);
        break;
    case GateInfo:
        openDetail<ThreadGateWindow>(ThreadGateWindow::kDialogId);
        break;
    case ResetStatistics: {
        platform::ScopedWaitCursor wait;
        // The counts are read again so the reset reaches the last object the target has now. No
        // in-use function is passed, unlike the semaphore reset.
        readContext();
        resetStatistics(LastObject(m_counts), false, &kernel::ResetThreadStatistics, nullptr);
        break;
    }
    default:
        break;
    }
}

kernel::Word ThreadsWindow::traceWord(uint32_t n)
{
    kernel::ThreadRecord record{};
    kernel::ReadThreadRecord(n, record);
    return record[0];
}

// The actor flag chooses which of the two trace bits in record[0] is set.
void ThreadsWindow::setTrace(uint32_t n, bool actor, bool on)
{
    if (actor)
        kernel::SetThreadTraceActor(n, on ? 1 : 0);
    else
        kernel::SetThreadTraceObject(n, on ? 1 : 0);
}

ThreadGateWindow::ThreadGateWindow(WindowManager* manager)
    : CountedDetailWindow(manager, {kDialogId, "Thread Gate Information", 1048, &threadGateColumns, &threadCounts,
                                  &FillThreadGateRows})
{
}

ObjectWindow* CreateThreadsWindow(WindowManager& manager) { return new ThreadsWindow(&manager); }

} // namespace views
