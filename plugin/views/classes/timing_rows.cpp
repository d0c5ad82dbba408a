// Rows of the timing windows: alarms, their semaphores, counters with their queued entries and event
// sources with their counters. Record words follow the mapping documented with the readers.

#include "plugin/views/classes/timing_rows.h"

#include "plugin/views/classes/cells.h"
#include "plugin/views/kit/trace_popup.h"
#include "plugin/views/windows/class_counts.h"

#include "plugin/kernel/object_readers.h"
#include "plugin/kernel/object_texts.h"

#include <array>

namespace views {
namespace {

// The action of an alarm or a queued entry, with the thread it acts on.
std::string gateAction(const kernel::Word& action, const kernel::Word& thread)
{
    // An unread action shows only the not-read text.
    if (action.refused())
        return kernel::kNotReadText;
    // With the thread unread, action 0 is still shown, formatted with thread 0. Any other action
    // shows the not-read text in angle brackets.
    if (thread.refused())
        return action.is(0) ? kernel::ThreadGateActionText(0, 0) : std::string("<") + kernel::kNotReadText + ">";
    return kernel::ThreadGateActionText(action.valueOr(0), thread.valueOr(0));
}

// Writes the row of a list entry: the object's own row for the first, a continuation row after it.
int entryRow(ListSheet& sheet, int firstRow, uint32_t index)
{
    // Entry 0 shares the object's row. Each later entry adds a row carrying 0 instead of an object
    // number, so an object's entries stack beneath it.
    return index == 0 ? firstRow : sheet.addRow(0);
}

} // namespace

// Waiters and Trace carry extra ColumnSpec flags, and Waiters is filled only when the sheet shows
// it.
std::vector<ColumnSpec> AlarmColumns()
{
    return {
        {"#", Align::Right, 15},
        {"Name", Align::Left, 100},
        {"State", Align::Left, 75},
        {"Counter", Align::Left, 100},
        {"Remain", Align::Right, 50},
        {"Initial", Align::Right, 50},
        {"Cyclic", Align::Right, 50},
        {"Action", Align::Left, 150},
        {"Waiters", Align::Left, 200, 0, false, true},
        {"Trace", Align::Left, 150, 0, true},
    };
}

// The alarm record words are 0 trace bit, 2 initial, 3 cyclic, 4 action, 5 its thread, 7 counter
// and 8 state. Remain is worked out from the whole record. Alarms not in use get only their number
// and kNotInUse.
void FillAlarmRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    AddObjectRows(sheet, 1, LastObject(counts), [=](ListSheet& sheet, int row, uint32_t n) {
        sheet.set(row, AlmNumber, Dec(n));
        if (!kernel::IsAlarmInUse(n)) {
            sheet.set(row, AlmName, kNotInUse);
            return;
        }
        kernel::AlarmRecord record{};
        kernel::ReadAlarmRecord(n, record);
        sheet.set(row, AlmName, kernel::FormatAlarmName(n));
        sheet.set(row, AlmState, record[8].orShow(kernel::AlarmStateText));
        sheet.set(row, AlmCounter, kernel::FormatCounterName(record[7]));
        sheet.set(row, AlmRemain, kernel::AlarmTicksText(record));
        sheet.set(row, AlmInitial, Ticks(record[2]));
        sheet.set(row, AlmCyclic, Ticks(record[3]));
        sheet.set(row, AlmAction, gateAction(record[4], record[5]));
        // Waiters are read only for a shown column, which skips those reads when it is hidden.
        if (sheet.isShown(AlmWaiters))
            sheet.set(row, AlmWaiters, kernel::AlarmWaitersText(n));
        sheet.set(row, AlmTrace, BitText(record[0], kernel::kTraceObjectBit, kYes, kNo));
    });
    // Each fill in this file ends with AddNotReadRow over the same counts.
    AddNotReadRow(sheet, counts);
}

std::vector<ColumnSpec> AlarmSemaphoreColumns()
{
    return {{"#", Align::Right, 15}, {"Name", Align::Left, 100}, {"Semaphores", Align::Left, 200}};
}

// The Semaphores cell joins the expired semaphore, tagged <AE>, and the aborted one, tagged <AA>.
// A word of 0 means none, and the separator goes in only when the expired one came first.
void FillAlarmSemaphoreRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    AddObjectRows(sheet, 1, LastObject(counts), [=](ListSheet& sheet, int row, uint32_t n) {
        sheet.set(row, 0, Dec(n));
        if (!kernel::IsAlarmInUse(n)) {
            sheet.set(row, 1, kNotInUse);
            return;
        }
        sheet.set(row, 1, kernel::FormatAlarmName(n));
        std::string text;
        if (const kernel::Word expired = kernel::GetAlarmExpiredSemaphore(n); !expired.is(0))
            text = kernel::FormatSemaName(expired) + "<AE>";
        if (const kernel::Word aborted = kernel::GetAlarmAbortedSemaphore(n); !aborted.is(0))
            text += kernel::SeparatorIfNotEmpty(text) + kernel::FormatSemaName(aborted) + "<AA>";
        sheet.set(row, 2, text);
    });
    AddNotReadRow(sheet, counts);
}

// The first seven columns describe the counter, and the rest describe each queued entry on its own
// row.
std::vector<ColumnSpec> CounterColumns()
{
    return {
        {"#", Align::Right, 15},
        {"Name", Align::Left, 100},
        {"Accumulator", Align::Right, 75},
        {"EventSrc", Align::Left, 75},
        {"Count", Align::Right, 50},
        {"Modulus", Align::Right, 50},
        {"Trace", Align::Left, 50, 0, true},
        {"Type", Align::Left, 75},
        {"Object", Align::Left, 100},
        {"Remain", Align::Right, 50},
        {"Initial", Align::Right, 50},
        {"Cyclic", Align::Right, 50},
        {"Action", Align::Left, 150},
        {"Waiters", Align::Left, 200, 0, false, true},
    };
}

// Loops over counters itself, adding rows under each counter for its queued entries.
void FillCounterRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    const int alarmClass = kernel::ClassOf(kernel::ObjectKind::Alarm);
    const int semaphoreClass = kernel::ClassOf(kernel::ObjectKind::Semaphore);
    std::array<kernel::CounterAlarm, kQueuedEntries + 1> entries{}; // one more: a cut list is seen
    for (uint32_t n = 1; n <= LastObject(counts); ++n) {
        const int row = sheet.addRow(n);
        sheet.set(row, CntNumber, Dec(n));
        if (!kernel::IsCounterInUse(n)) {
            sheet.set(row, CntName, kNotInUse);
            continue;
        }
        kernel::CounterRecord record{};
        kernel::ReadCounterRecord(n, record);
        sheet.set(row, CntName, kernel::FormatCounterName(n));
        // The counter record words are 0 trace bit, 1 event source, 2 count, 3 modulus and 4
        // accumulator.
        sheet.set(row, CntAccumulator, Ticks(record[4]));
        sheet.set(row, CntEventSource, kernel::FormatEventSourceName(record[1]));
        sheet.set(row, CntCount, Ticks(record[2]));
        sheet.set(row, CntModulus, Ticks(record[3]));
        sheet.set(row, CntTrace, BitText(record[0], kernel::kTraceObjectBit, kYes, kNo));
        // Asking for kQueuedEntries + 1 entries lets a return above kQueuedEntries show that the
        // list goes on. The loop shows at most kQueuedEntries, and the extra entry becomes a
        // kMoreNotListed row.
        const uint32_t queued = kernel::ReadCounterAlarms(n, entries.data(), kQueuedEntries + 1);
        for (uint32_t i = 0; i < queued && i < kQueuedEntries; ++i) {
            const kernel::CounterAlarm& e = entries[i];
            const int at = entryRow(sheet, row, i);
            // The entry words are 0 remain, 1 initial, 2 cyclic, 3 action, 4 its thread, 5 class
            // and 7 object.
            sheet.set(at, CntRemain, Ticks(e[0]));
            if (e[5].refused()) { // an entry of no known class: nothing of it names an object
                sheet.set(at, CntType, kernel::kNotReadText);
                continue;
            }
            const int cls = static_cast<int>(e[5].valueOr(0));
            sheet.set(at, CntType, kernel::ClassNameText(cls));
            // A semaphore-class entry with object 0 shows <Multiple>. The cls >= 0 test keeps a
            // negative class from matching a negative semaphoreClass.
            const bool several = cls >= 0 && cls == semaphoreClass && e[7].is(0);
            sheet.set(at, CntObject, several ? "<Multiple>" : e[7].orShow([cls](uint32_t object) { return kernel::FormatHandleText(cls, object); }));
            // Only alarm entries fill Initial, Cyclic, Action and Waiters.
            if (cls != alarmClass)
                continue;
            sheet.set(at, CntInitial, Ticks(e[1]));
            sheet.set(at, CntCyclic, Ticks(e[2]));
            sheet.set(at, CntAction, gateAction(e[3], e[4]));
            if (sheet.isShown(CntWaiters))
                sheet.set(at, CntWaiters, e[7].orShow(kernel::AlarmWaitersText));
        }
        // The extra entry itself is not shown, and a kMoreNotListed row in Type marks the cut.
        if (queued > kQueuedEntries)
            sheet.set(entryRow(sheet, row, kQueuedEntries), CntType, kMoreNotListed);
    }
    AddNotReadRow(sheet, counts);
}

// The first Accumulator is the source's own, and the second is that of each attached counter.
std::vector<ColumnSpec> EventSourceColumns()
{
    return {
        {"#", Align::Right, 15},
        {"Name", Align::Left, 100},
        {"Accumulator", Align::Right, 75},
        {"Trace", Align::Left, 60, 0, true},
        {"Counter", Align::Left, 100},
        {"Accumulator", Align::Right, 60},
        {"Count", Align::Right, 60},
        {"Modulus", Align::Right, 60},
    };
}

void FillEventSourceRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    // Uses the same cut-list check as the counters: one slot beyond what the sheet lists.
    std::array<kernel::EventSourceCounter, kQueuedEntries + 1> counters{}; // one more: a cut list is seen
    for (uint32_t n = 1; n <= LastObject(counts); ++n) {
        const int row = sheet.addRow(n);
        sheet.set(row, EvtNumber, Dec(n));
        if (!kernel::IsEventSourceInUse(n)) {
            sheet.set(row, EvtName, kNotInUse);
            continue;
        }
        kernel::EventSourceRecord record{};
        kernel::ReadEventSourceRecord(n, record);
        sheet.set(row, EvtName, kernel::FormatEventSourceName(n));
        // The source record words are 0 trace bit and 1 accumulator.
        sheet.set(row, EvtAccumulator, Ticks(record[1]));
        sheet.set(row, EvtTrace, BitText(record[0], kernel::kTraceObjectBit, kYes, kNo));
        const uint32_t attached = kernel::ReadEventSourceCounters(n, counters.data(), kQueuedEntries + 1);
        for (uint32_t i = 0; i < attached && i < kQueuedEntries; ++i) {
            // The attached counter words are 0 count, 1 modulus, 2 accumulator and 3 counter.
            const kernel::EventSourceCounter& c = counters[i];
            const int at = entryRow(sheet, row, i);
            sheet.set(at, EvtCounter, kernel::FormatCounterName(c[3]));
            sheet.set(at, EvtCounterAccumulator, Ticks(c[2]));
            sheet.set(at, EvtCount, Ticks(c[0]));
            sheet.set(at, EvtModulus, Ticks(c[1]));
        }
        // When more counters are attached than listed, a kMoreNotListed row in the Counter column
        // marks the cut.
        if (attached > kQueuedEntries)
            sheet.set(entryRow(sheet, row, kQueuedEntries), EvtCounter, kMoreNotListed);
    }
    AddNotReadRow(sheet, counts);
}

} // namespace views
