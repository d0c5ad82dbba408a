// Rows of the partition, queue, pipe and mutex windows.

#include "plugin/views/classes/pool_rows.h"

#include "plugin/views/classes/cells.h"
#include "plugin/views/kit/trace_popup.h"
#include "plugin/views/windows/class_counts.h"

#include "plugin/kernel/object_readers.h"
#include "plugin/kernel/object_texts.h"

#include <functional>

namespace views {
namespace {

// Builds the column lists and rows of the partition, queue, pipe and mutex windows, each filler
// running through forEachObject. That walk covers objects 1 to LastObject(counts): the number goes
// in column 0, "<not in use>" replaces the rest for an object its in-use test denies, and a
// closing AddNotReadRow row follows. The main windows read one record per object and place its
// words by column, with word 0 giving the wait order, the trace bit and other flag texts. The
// statistics columns carry kStatisticsAttribute, and their record is read only when isShown
// reports the first of them shown.
constexpr uint32_t kStatisticsAttribute = 0x8;

// One row per object 1 to static + dynamic: "#", then "<not in use>" in "Name" for an object that
// `inUse` denies (no test without one), else `fill` writes the row.
void forEachObject(ListSheet& sheet, const kernel::ClassCounts& counts, int (*inUse)(uint32_t),
                   const std::function<void(ListSheet& sheet, int row, uint32_t n)>& fill)
{
    // Column 0 is written before the in-use test, so an object that is not in use still shows its
    // number.
    AddObjectRows(sheet, 1, LastObject(counts), [=](ListSheet& sheet, int row, uint32_t n) {
        sheet.set(row, 0, Dec(n));
        // A null inUse skips the test, so every object is filled; FillPipeBufferRows passes null
        // when bit 0x1 of counts[0] is clear.
        if (inUse != nullptr && !inUse(n)) {
            sheet.set(row, 1, kNotInUse);
            return;
        }
        fill(sheet, row, n);
    });
    AddNotReadRow(sheet, counts);
}

// The three columns of the secondary windows: number, name and one text column of the given width.
std::vector<ColumnSpec> nameAnd(const char* title, int width)
{
    return {{"#", Align::Right, 15}, {"Name", Align::Left, 100}, {title, Align::Left, width}};
}

} // namespace

// Worst and Usage carry kStatisticsAttribute, and only Trace sets the fifth field to true; the
// column order differs from the record's word order, which FillPartitionRows maps through the Prt
// names.
std::vector<ColumnSpec> PartitionColumns()
{
    return {
        {"#", Align::Right, 15},
        {"Name", Align::Left, 100},
        {"Address", Align::Right, 75},
        {"Available", Align::Right, 50},
        {"Total", Align::Right, 40},
        {"Bsize", Align::Right, 40},
        {"Worst", Align::Right, 40, kStatisticsAttribute},
        {"Usage", Align::Right, 40, kStatisticsAttribute},
        {"Order", Align::Left, 50},
        {"Waiter(s)", Align::Left, 250},
        {"Trace", Align::Left, 50, 0, true},
    };
}

void FillPartitionRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    forEachObject(sheet, counts, &kernel::IsPartitionInUse, [=](ListSheet& sheet, int row, uint32_t n) {
        kernel::PartitionRecord record{};
        // Record words: 1 address, 2 available, 4 total, 3 block size; word 0 holds the wait order
        // and the trace bit.
        kernel::ReadPartitionRecord(n, record);
        sheet.set(row, PrtName, kernel::FormatPartName(n));
        sheet.set(row, PrtAddress, Address(record[1]));
        sheet.set(row, PrtAvailable, Dec(record[2]));
        sheet.set(row, PrtTotal, Dec(record[4]));
        sheet.set(row, PrtBsize, Dec(record[3]));
        // Both statistics columns share the attribute, so only Worst is tested; Worst is
        // statistics word 1, Usage word 0.
        if (sheet.isShown(PrtWorst)) {
            kernel::PartitionStatistics statistics{};
            kernel::ReadPartitionStatistics(n, statistics);
            sheet.set(row, PrtWorst, Dec(statistics[1]));
            sheet.set(row, PrtUsage, Dec(statistics[0]));
        }
        sheet.set(row, PrtOrder, record[0].orShow(kernel::WaitOrderText));
        // The waiters text is given the record already read, together with the object number.
        sheet.set(row, PrtWaiters, kernel::PartitionWaitersText(n, record));
        sheet.set(row, PrtTrace, BitText(record[0], kernel::kTraceObjectBit, kYes, kNo));
    });
}

std::vector<ColumnSpec> PartitionBlockColumns()
{
    return {{"#", Align::Right, 15},
            {"Name", Align::Left, 100},
            {"Available Blocks", Align::Right, 75},
            {"Block Address(es)", Align::Left, 600}};
}

void FillPartitionBlockRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    forEachObject(sheet, counts, &kernel::IsPartitionInUse, [=](ListSheet& sheet, int row, uint32_t n) {
        sheet.set(row, 1, kernel::FormatPartName(n));
        const kernel::Word available = kernel::ReadPartitionAvailable(n);
        if (available.is(0)) {
            sheet.set(row, 2, "<none>");
            return;
        }
        sheet.set(row, 2, Dec(available));
        sheet.set(row, 3, kernel::PartitionFreeBlocksText(n));
    });
}

std::vector<ColumnSpec> PartitionSemaphoreColumns() { return nameAnd("Semaphore", 275); }

void FillPartitionSemaphoreRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    forEachObject(sheet, counts, &kernel::IsPartitionInUse, [=](ListSheet& sheet, int row, uint32_t n) {
        sheet.set(row, 1, kernel::FormatPartName(n));
        // A semaphore of 0 leaves the column empty; otherwise the semaphore's name gets the
        // "<PNE>" suffix.
        if (const kernel::Word semaphore = kernel::GetPartitionNotEmptySemaphore(n); !semaphore.is(0))
            sheet.set(row, 2, kernel::FormatSemaName(semaphore) + "<PNE>");
    });
}

std::vector<ColumnSpec> QueueColumns()
{
    return {
        {"#", Align::Right, 15},
        {"Name", Align::Left, 100},
        {"Address", Align::Right, 75},
        {"Current", Align::Right, 50},
        {"Depth", Align::Right, 50},
        {"Width", Align::Right, 50},
        {"Worst", Align::Right, 50, kStatisticsAttribute},
        {"Usage", Align::Right, 50, kStatisticsAttribute},
        {"Order", Align::Left, 50},
        {"Waiter(s)", Align::Left, 250},
        {"Trace", Align::Left, 50, 0, true},
    };
}

void FillQueueRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    forEachObject(sheet, counts, &kernel::IsQueueInUse, [=](ListSheet& sheet, int row, uint32_t n) {
        kernel::QueueRecord record{};
        // Record words: 1 address, 4 current, 3 depth, 2 width; word 0 gives the wait order and
        // the trace bit.
        kernel::ReadQueueRecord(n, record);
        sheet.set(row, QueName, kernel::FormatQueueName(n));
        sheet.set(row, QueAddress, Address(record[1]));
        sheet.set(row, QueCurrent, Dec(record[4]));
        sheet.set(row, QueDepth, Dec(record[3]));
        sheet.set(row, QueWidth, Dec(record[2]));
        if (sheet.isShown(QueWorst)) {
            kernel::QueueStatistics statistics{};
            kernel::ReadQueueStatistics(n, statistics);
            sheet.set(row, QueWorst, Dec(statistics[1]));
            sheet.set(row, QueUsage, Dec(statistics[0]));
        }
        sheet.set(row, QueOrder, record[0].orShow(kernel::WaitOrderText));
        sheet.set(row, QueWaiters, kernel::QueueWaitersText(n, record));
        sheet.set(row, QueTrace, BitText(record[0], kernel::kTraceObjectBit, kYes, kNo));
    });
}

// The entry and semaphore windows write only a name and one text per object, each text built by a
// kernel helper from the object number alone.
std::vector<ColumnSpec> QueueEntryColumns() { return nameAnd("Entry Address(es)", 200); }

void FillQueueEntryRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    forEachObject(sheet, counts, &kernel::IsQueueInUse, [=](ListSheet& sheet, int row, uint32_t n) {
        sheet.set(row, 1, kernel::FormatQueueName(n));
        sheet.set(row, 2, kernel::QueueEntriesText(n));
    });
}

std::vector<ColumnSpec> QueueSemaphoreColumns() { return nameAnd("Semaphore(s)", 200); }

void FillQueueSemaphoreRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    forEachObject(sheet, counts, &kernel::IsQueueInUse, [=](ListSheet& sheet, int row, uint32_t n) {
        sheet.set(row, 1, kernel::FormatQueueName(n));
        sheet.set(row, 2, kernel::QueueSemaphoresText(n));
    });
}

std::vector<ColumnSpec> PipeColumns()
{
    return {
        {"#", Align::Right, 15},
        {"Name", Align::Left, 100},
        {"Full", Align::Right, 50},
        {"Empty", Align::Right, 50},
        {"NBufs", Align::Right, 50},
        {"Bsize", Align::Right, 50},
        {"Worst", Align::Right, 50, kStatisticsAttribute},
        {"Usage", Align::Right, 50, kStatisticsAttribute},
        {"PutFull Action", Align::Left, 100},
        {"PutEmpty Action", Align::Left, 100},
        {"Trace", Align::Left, 50, 0, true},
    };
}

namespace {

// The action word is passed as signed to PipeActionText, and an unread action word prints the
// not-read text. A non-zero thread word appends a space and the thread's name to the action text.
std::string pipeAction(const kernel::Word& action, const kernel::Word& thread)
{
    std::string text = action.orShow([](uint32_t a) { return kernel::PipeActionText(static_cast<int32_t>(a)); });
    if (!thread.is(0))
        text += " " + kernel::FormatThreadName(thread);
    return text;
}

} // namespace

void FillPipeRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    forEachObject(sheet, counts, &kernel::IsPipeInUse, [=](ListSheet& sheet, int row, uint32_t n) {
        kernel::PipeRecord record{};
        // Record words: 3 full, 5 empty, 1 buffer count, 2 buffer size; word 0 gives the trace
        // bit.
        kernel::ReadPipeRecord(n, record);
        sheet.set(row, PipName, kernel::FormatPipeName(n));
        sheet.set(row, PipFull, Dec(record[3]));
        sheet.set(row, PipEmpty, Dec(record[5]));
        sheet.set(row, PipBuffers, Dec(record[1]));
        sheet.set(row, PipBsize, Dec(record[2]));
        if (sheet.isShown(PipWorst)) {
            kernel::PipeStatistics statistics{};
            kernel::ReadPipeStatistics(n, statistics);
            sheet.set(row, PipWorst, Dec(statistics[1]));
            sheet.set(row, PipUsage, Dec(statistics[0]));
        }
        kernel::PipeActions actions{};
        // The action record holds action and thread pairs: words 2 and 3 feed PutFull, words 0 and
        // 1 feed PutEmpty.
        kernel::ReadPipeActions(n, actions);
        sheet.set(row, PipPutFull, pipeAction(actions[2], actions[3]));
        sheet.set(row, PipPutEmpty, pipeAction(actions[0], actions[1]));
        sheet.set(row, PipTrace, BitText(record[0], kernel::kTraceObjectBit, kYes, kNo));
    });
}

std::vector<ColumnSpec> PipeBufferColumns(bool full)
{
    // The full-buffer window's column is wider (375 against 275), since its title adds sizes to
    // the addresses.
    return full ? nameAnd("Buffer Addresses/Size", 375) : nameAnd("Buffer Addresses", 275);
}

void FillPipeBufferRows(ListSheet& sheet, const kernel::ClassCounts& counts, bool full)
{
    // Bit 0x1 of counts[0] decides whether the in-use test runs; with it clear, each pipe 1 to
    // LastObject gets its buffer list.
    const bool testInUse = (counts[0] & 0x1) != 0;
    forEachObject(sheet, counts, testInUse ? &kernel::IsPipeInUse : nullptr, [=](ListSheet& sheet, int row, uint32_t n) {
        sheet.set(row, 1, kernel::FormatPipeName(n));
        sheet.set(row, 2, full ? kernel::FormatFullBuffersText(n) : kernel::FormatFreeBuffersText(n));
    });
}

std::vector<ColumnSpec> MutexColumns()
{
    // Usage and Conflicts carry kStatisticsAttribute, and Trace alone sets the fifth field to
    // true.
    return {
        {"#", Align::Right, 15},
        {"Name", Align::Left, 100},
        {"Level", Align::Right, 75},
        {"Usage", Align::Right, 75, kStatisticsAttribute},
        {"Conflicts", Align::Right, 75, kStatisticsAttribute},
        {"Order", Align::Left, 50},
        {"Inversion", Align::Left, 55},
        {"Owner", Align::Left, 100},
        {"Waiter(s)", Align::Left, 250},
        {"Trace", Align::Left, 250, 0, true},
    };
}

void FillMutexRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    forEachObject(sheet, counts, &kernel::IsMutexInUse, [=](ListSheet& sheet, int row, uint32_t n) {
        kernel::MutexRecord record{};
        kernel::ReadMutexRecord(n, record);
        sheet.set(row, MtxName, kernel::FormatMutexName(n));
        sheet.set(row, MtxLevel, Dec(record[2]));
        // Usage and Conflicts print unsigned, unlike the other classes' statistics, and are read
        // only when Usage is shown.
        if (sheet.isShown(MtxUsage)) {
            kernel::MutexStatistics statistics{};
            kernel::ReadMutexStatistics(n, statistics);
            sheet.set(row, MtxUsage, Unsigned(statistics[0]));
            sheet.set(row, MtxConflicts, Unsigned(statistics[1]));
        }
        // Order and Inversion are two readings of the same flags word 0 through different text
        // functions; the owner text comes from the record alone.
        sheet.set(row, MtxOrder, record[0].orShow(kernel::WaitOrderText));
        sheet.set(row, MtxInversion, record[0].orShow(kernel::YesNoText));
        sheet.set(row, MtxOwner, kernel::MutexOwnerText(record));
        sheet.set(row, MtxWaiters, kernel::MutexWaitersText(n, record));
        sheet.set(row, MtxTrace, BitText(record[0], kernel::kTraceObjectBit, kYes, kNo));
    });
}

std::vector<ColumnSpec> MutexSemaphoreColumns() { return nameAnd("Semaphore", 200); }

void FillMutexSemaphoreRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    forEachObject(sheet, counts, &kernel::IsMutexInUse, [=](ListSheet& sheet, int row, uint32_t n) {
        sheet.set(row, 1, kernel::FormatMutexName(n));
        // As for partitions, a semaphore of 0 leaves the column empty, but no suffix is added to a
        // named one.
        if (const kernel::Word semaphore = kernel::GetMutexNotBusySemaphore(n); !semaphore.is(0))
            sheet.set(row, 2, kernel::FormatSemaName(semaphore));
    });
}

} // namespace views
