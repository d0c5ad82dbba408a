// Rows of the Level Information and Thread Schedule Information windows.

#include "plugin/views/classes/level_rows.h"

#include "plugin/views/classes/cells.h"
#include "plugin/views/classes/timing_rows.h"
#include "plugin/views/windows/class_counts.h"

#include "plugin/kernel/object_readers.h"
#include "plugin/kernel/object_texts.h"

#include <array>

namespace views {

// Builds the column lists and rows of two level windows, each with one row per level 1 to
// counts[1] and then AddNotReadRow's closing row. The schedule window puts the first scheduled
// thread on the level's own row. Each further thread goes on a continuation row for object 0, and
// a list longer than the window shows ends with a kMoreNotListed row. Words read from the target
// go through orShow or DecPart, so a word that was not read prints a not-read text instead of a
// number.
std::vector<ColumnSpec> LevelInfoColumns()
{
    return {{"#", Align::Right, 15},
            {"Name", Align::Left, 100},
            {"Static", Align::Right, 75},
            {"Schedule Method", Align::Left, 100}};
}

void FillLevelInfoRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    for (uint32_t n = 1; n <= counts[1]; ++n) {
        const int row = sheet.addRow(n);
        kernel::LevelRecord record{};
        kernel::ReadLevelRecord(n, record);
        sheet.set(row, 0, Dec(n));
        sheet.set(row, 1, kernel::FormatLevelName(n));
        // Static comes from word 1 of the level record, the schedule method from word 0.
        sheet.set(row, 2, Dec(record[1]));
        sheet.set(row, 3, record[0].orShow(kernel::SchedulingMethodText));
    }
    AddNotReadRow(sheet, counts);
}

std::vector<ColumnSpec> LevelScheduleColumns()
{
    // The Current column carries 0x8 as its fourth field, and the fill reads the level schedule
    // only when isShown reports that column shown.
    return {{"#", Align::Right, 15},
            {"Name", Align::Left, 100},
            {"Current Thread:Level:Order", Align::Left, 75, 0x8},
            {"Scheduled Threads:Order", Align::Left, 75}};
}

void FillLevelScheduleRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    std::array<kernel::ScheduledThread, kQueuedEntries + 1> scheduled{}; // one more: a cut list is seen
    for (uint32_t n = 1; n <= counts[1]; ++n) {
        const int row = sheet.addRow(n);
        sheet.set(row, LvlNumber, Dec(n));
        sheet.set(row, LvlName, kernel::FormatLevelName(n));
        if (sheet.isShown(LvlCurrent)) {
            kernel::LevelSchedule schedule{};
            // A failed schedule read and a current thread of 0 both print "<None>".
            if (kernel::ReadLevelSchedule(n, schedule) && !schedule[0].is(0)) {
                // The thread's level is its own record's: not read when its class is not (or its number).
                kernel::ThreadRecord thread{};
                if (schedule[0].read())
                    kernel::ReadThreadRecord(schedule[0].valueOr(0), thread);
                sheet.set(row, LvlCurrent, kernel::FormatThreadName(schedule[0]) + ":L" + DecPart(thread[2]) + ":O" +
                                               DecPart(schedule[1]));
            } else {
                sheet.set(row, LvlCurrent, "<None>");
            }
        }
        bool notRead = false;
        // The reader is given room for kQueuedEntries + 1 threads, but at most kQueuedEntries are
        // listed. A count above kQueuedEntries only shows that the list went on, and adds the
        // kMoreNotListed row.
        const uint32_t count = kernel::ReadLevelScheduledThreads(n, scheduled.data(), kQueuedEntries + 1, &notRead);
        if (count == 0)
            sheet.set(row, LvlScheduled, notRead ? kernel::kNotReadText : "<None>");
        for (uint32_t i = 0; i < count && i < kQueuedEntries; ++i) {
            // The first thread shares the level's row, and each further one gets a new row for
            // object 0.
            const int at = i == 0 ? row : sheet.addRow(0);
            sheet.set(at, LvlScheduled, kernel::FormatThreadName(scheduled[i][0]) + ":O" + DecPart(scheduled[i][1]));
        }
        if (count > kQueuedEntries)
            sheet.set(sheet.addRow(0), LvlScheduled, kMoreNotListed);
    }
    AddNotReadRow(sheet, counts);
}

} // namespace views
