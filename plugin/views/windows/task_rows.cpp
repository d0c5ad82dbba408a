/*
 * Fills the task list, task register, task stack and task semaphore sheets from kernel reads, and
 * gives each sheet its column list. Each filler writes rows from a first task number up to
 * LastObject(counts), gives an unused task only its number and the not-in-use text, and ends with
 * AddNotReadRow. The register filler makes two passes: the first raises RegisterMaximum over every
 * non-current task's saved states to settle the grid, and the second writes the rows. When the
 * current task cannot be read, mayBeCurrent keeps the register and stack sheets from presenting a
 * possibly stale saved context as real.
 */
#include "plugin/views/windows/task_rows.h"

#include "plugin/views/classes/cells.h"
#include "plugin/views/kit/trace_popup.h"
#include "plugin/views/windows/class_counts.h"

#include "plugin/kernel/kernel_info.h"
#include "plugin/kernel/layout.h"
#include "plugin/kernel/object_texts.h"
#include "plugin/kernel/registers.h"
#include "plugin/kernel/stack_scan.h"
#include "plugin/kernel/text_utils.h"

namespace views {
namespace {


// Max Used and Least Spare of a stack check: exact when the scan met a used unit or the stack's end;
// bounds when the stack was not scanned (larger than a kernel can be configured with); nothing read when
// a read was refused.
void setScanCells(ListSheet& sheet, int row, uint32_t used, uint32_t spare, int end)
{
    // Both scan cells are gated by Max Used alone, since both columns carry the same 0x8
    // attribute.
    if (!sheet.isShown(StackMaxUsed))
        return;
    switch (end) {
    case kernel::ScanRefused:
        sheet.set(row, StackMaxUsed, kStackNotRead);
        sheet.set(row, StackLeastSpare, kStackNotRead);
        break;
    case kernel::ScanBound:
        sheet.set(row, StackMaxUsed, "at most " + kernel::UnsignedLongText(used));
        sheet.set(row, StackLeastSpare, "at least " + kernel::UnsignedLongText(spare));
        break;
    default:
        sheet.set(row, StackMaxUsed, kernel::UnsignedLongText(used));
        sheet.set(row, StackLeastSpare, kernel::UnsignedLongText(spare));
        break;
    }
}

// Whether task n may be the current one when which task is current is not known: a ready task (status 0)
// while the ready list's head could not be read, or a task whose status could not be read.
bool mayBeCurrent(const kernel::Word& current, uint32_t n)
{
    // Once the current task has been read, callers compare numbers directly, so no other task is
    // suspect.
    if (current.read())
        return false;
    // A refused status counts as "may be current" because nothing rules it out.
    const kernel::Word status = kernel::ReadTaskStatus(n);
    return status.refused() || status.is(0);
}

} // namespace

std::vector<ColumnSpec> TaskColumns()
{
    // The 0x100 attribute bit gates the Arg Address column.
    return {
        {"#", Align::Right, 15},
        {"Name", Align::Left, 100},
        {"Priority", Align::Right, 50},
        {"Entry", Align::Right, 75},
        {"Arg Address", Align::Right, 75, 0x100},
        {"State", Align::Left, 150},
        {"Trace Object", Align::Left, 150, 0, true},
        {"Trace Actor", Align::Left, 150, 0, true},
    };
}

void FillTaskRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    // Without the object counts, only the not-read row is shown.
    if (!ObjectsRead(counts)) {
        AddNotReadRow(sheet, counts);
        return;
    }
    kernel::TaskStatusContext context; // read once for every row of this refresh
    // mutable lets the lambda's own copy of context be passed to FormatTaskStatus as non-const.
    AddObjectRows(sheet, 0, LastObject(counts), [=](ListSheet& sheet, int row, uint32_t n) mutable {
        sheet.set(row, TaskNumber, Dec(n));
        if (!kernel::IsTaskInUse(n)) {
            sheet.set(row, TaskName, kNotInUse);
            return;
        }
        kernel::TaskRecord record{};
        kernel::ReadTaskRecord(n, record);
        // record[0] is also the word that holds both trace bits set below.
        sheet.set(row, TaskName, kernel::FormatTaskName(n, record[0]));
        sheet.set(row, TaskPriority, Dec(record[2]));
        sheet.set(row, TaskEntry, Address(record[7]));
        if (sheet.isShown(TaskArg))
            sheet.set(row, TaskArg, Address(kernel::ReadTaskArgAddress(n)));
        // The state text needs the whole record, the class counts and the shared context, not a
        // single word.
        sheet.set(row, TaskState, kernel::FormatTaskStatus(n, record, counts, context));
        sheet.set(row, TaskTraceObject, BitText(record[0], kernel::kTraceObjectBit, kYes, kNo));
        sheet.set(row, TaskTraceActor, BitText(record[0], kernel::kTraceActorBit, kYes, kNo));
    });
    AddNotReadRow(sheet, counts);
}

const RegisterGrid& TaskRegisterGrid()
{
    static const RegisterGrid grid =
        MakeRegisterGrid({{"#", Align::Right, 15}, {"Name", Align::Left, 90}, {"Status", Align::Left, 100}});
    return grid;
}

void FillTaskRegisterRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    const RegisterGrid& grid = TaskRegisterGrid();
    if (!ObjectsRead(counts)) {
        AddNotReadRow(sheet, counts);
        return;
    }
    // The current task is read once. It is left out of the maximum pass and shown as "<current>",
    // because its saved registers are not its live ones.
    const kernel::Word current = kernel::GetCurrentTask();
    const uint32_t last = LastObject(counts);
    RegisterMaximum maximum;
    RegisterStates states{};
    for (uint32_t n = 0; n <= last; ++n) {
        if (current.is(n) || !kernel::IsTaskInUse(n))
            continue;
        states.fill(0);
        kernel::GetTaskRegisterStates(n, states.data(), static_cast<uint32_t>(states.size()));
        // Tasks with no saved context, or whose context could not be read, do not widen the grid.
        if (states[0] != kernel::RegisterNoContext && states[0] != kernel::RegisterNotRead)
            maximum.raise(states);
    }
    // The grid is settled from every task's states before any row is written.
    maximum.applyTo(grid, sheet);

    for (uint32_t n = 0; n <= last; ++n) {
        const int row = sheet.addRow(n);
        sheet.set(row, 0, Dec(n));
        if (!kernel::IsTaskInUse(n)) {
            sheet.set(row, 1, kNotInUse);
            continue;
        }
        sheet.set(row, 1, kernel::FormatTaskName(n));
        states.fill(0);
        // The states are read again for each row instead of being kept from the first pass. The
        // checks below then run in order: current, possibly current, not read, no context, and
        // only then register values.
        kernel::GetTaskRegisterStates(n, states.data(), static_cast<uint32_t>(states.size()));
        if (current.is(n)) {
            sheet.set(row, 2, "<current>");
            continue;
        }
        if (mayBeCurrent(current, n)) {
            sheet.set(row, 2, kernel::kCurrentNotReadText); // the current task's saved registers are stale
            continue;
        }
        if (states[0] == kernel::RegisterNotRead) {
            sheet.set(row, 2, kernel::kNotReadText); // the saved context leads to a read the target refused
            continue;
        }
        if (states[0] == kernel::RegisterNoContext) {
            sheet.set(row, 2, "<inactive>");
            continue;
        }
        for (std::size_t c = 0; c < grid.registers.size(); ++c) {
            const RegisterColumn& column = grid.registers[c];
            // Columns with a negative reg, and hidden columns, get no text. The other columns
            // index states by their register number.
            if (column.reg < 0 || !sheet.isShown(static_cast<int>(c)))
                continue;
            const uint32_t state = states[static_cast<std::size_t>(column.reg)];
            sheet.set(row, static_cast<int>(c),
                      kernel::TaskRegisterText(n, column.digits, column.reg, column.second, column.validity,
                                               static_cast<int>(state)));
        }
    }
    AddNotReadRow(sheet, counts);
}

std::vector<ColumnSpec> TaskStackColumns()
{
    return {
        {"#", Align::Right, 15},
        {"Name", Align::Left, 100},
        {"Address", Align::Right, 75},
        {"Size", Align::Right, 75},
        {"Max Used", Align::Right, 75, 0x8},
        {"Least Spare", Align::Right, 50, 0x8},
        {"Current Used", Align::Right, 50},
        {"Current Spare", Align::Right, 50},
    };
}

void FillTaskStackRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    // The kernel's own stack comes first, as row id 0 with "-" as its number.
    const kernel::Word current = kernel::GetCurrentTask();
    kernel::KernelProperties props{};
    kernel::GetSystemProperties(props);
    const uint32_t growth = kernel::GetStackGrowthFlag();

    const uint32_t kernelSize = props[5];
    const int kernelRow = sheet.addRow(0);
    sheet.set(kernelRow, StackNumber, "-");
    sheet.set(kernelRow, StackName, "<Kernel>");
    // When the growth flag is 0, the kernel stack starts below props[4]. For example, props[4] =
    // 0x2000 and size 0x400 give address 0x1C00; otherwise the address is props[4] itself.
    sheet.set(kernelRow, StackAddress, Address(growth == 0 ? props[4] - kernelSize : props[4]));
    sheet.set(kernelRow, StackSize, Dec(kernelSize));
    if (sheet.isShown(StackMaxUsed)) {
        const kernel::KernelStackSpare spare = kernel::GetKernelStackSpare();
        // Max Used is the size minus the spare bytes the scan found. For example, a size of 1024
        // with 300 spare shows 724 used.
        setScanCells(sheet, kernelRow, kernelSize - spare.bytes, spare.bytes, spare.end);
    }
    sheet.set(kernelRow, StackCurrentUsed, "N/A");
    sheet.set(kernelRow, StackCurrentSpare, "N/A");

    // Task stack rows start at task 1, after the kernel row.
    AddObjectRows(sheet, 1, LastObject(counts), [=](ListSheet& sheet, int row, uint32_t n) {
        sheet.set(row, StackNumber, Dec(n));
        if (!kernel::IsTaskInUse(n)) {
            sheet.set(row, StackName, kNotInUse);
            return;
        }
        kernel::TaskStackInfo info{};
        kernel::ReadTaskStackInfo(n, info);
        sheet.set(row, StackName, kernel::FormatTaskName(n));
        sheet.set(row, StackAddress, Address(info[0]));
        sheet.set(row, StackSize, Dec(info[1]));
        // info[2] and info[3] are the scanned used and spare bytes, and info[4] is how the scan
        // ended.
        setScanCells(sheet, row, info[2].valueOr(0), info[3].valueOr(0),
                     static_cast<int>(info[4].valueOr(kernel::ScanRefused))); // a refused scan shows no number
        if (current.is(n)) {
            sheet.set(row, StackCurrentUsed, "<current task>");
            return;
        }
        if (mayBeCurrent(current, n)) { // the current task's saved stack pointer is stale
            sheet.set(row, StackCurrentUsed, kernel::kCurrentNotReadText);
            sheet.set(row, StackCurrentSpare, kernel::kCurrentNotReadText);
            return;
        }
        if (info[0].refused() || info[1].refused()) {
            sheet.set(row, StackCurrentUsed, kStackNotRead);
            sheet.set(row, StackCurrentSpare, kStackNotRead);
            return;
        }
        const uint32_t base = info[0].valueOr(0);
        const uint32_t size = info[1].valueOr(0);
        if (size == 0) {
            // No stack of its own: nothing to measure.
            sheet.set(row, StackCurrentUsed, "N/A");
            sheet.set(row, StackCurrentSpare, "N/A");
            return;
        }
        kernel::TaskRecord record{};
        kernel::ReadTaskRecord(n, record);
        uint32_t offset = 0;
        // The stack pointer is read as frame register 1 only when both the status word record[1]
        // and the frame word record[4] were read. Otherwise it is marked refused.
        const kernel::Word stackPointer =
            record[1].refused() || record[4].refused()
                ? kernel::Word::refusal()
                : kernel::ReadFrameRegister(record[4].valueOr(0), kernel::KindObjectAddress(kernel::ObjectKind::Task, n), 1, nullptr);
        if ((record[1].valueOr(0) & 0x800) != 0) {
            // An inactive task holds nothing on its stack: all of it is spare.
            offset = growth != 0 ? 0 : size;
        } else if (stackPointer.refused()) {
            // Where the stack pointer points is not known: the stack's use is not.
            sheet.set(row, StackCurrentUsed, kStackNotRead);
            sheet.set(row, StackCurrentSpare, kStackNotRead);
            return;
        } else {
            // The stack pointer's offset from the base, in 64 bits: both values come from target memory.
            int64_t signedOffset = static_cast<int32_t>(stackPointer.valueOr(0) - base);
            if (signedOffset < 0)
                signedOffset += static_cast<int32_t>(size);
            offset = static_cast<uint32_t>(signedOffset);
        }
        // With offset 0x300 and size 0x800, a nonzero growth flag shows 768 used and 1280 spare,
        // while a zero growth flag shows 1280 used and 768 spare.
        const uint32_t used = growth != 0 ? offset : size - offset;
        sheet.set(row, StackCurrentUsed, Dec(used));
        sheet.set(row, StackCurrentSpare, Dec(size - used));
    });
    AddNotReadRow(sheet, counts);
}

std::vector<ColumnSpec> TaskSemaphoreColumns()
{
    return {{"#", Align::Right, 15}, {"Name", Align::Left, 100}, {"Semaphore", Align::Left, 50}};
}

void FillTaskSemaphoreRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    AddObjectRows(sheet, 1, LastObject(counts), [=](ListSheet& sheet, int row, uint32_t n) {
        sheet.set(row, 0, Dec(n));
        if (!kernel::IsTaskInUse(n)) {
            sheet.set(row, 1, kNotInUse);
            return;
        }
        sheet.set(row, 1, kernel::FormatTaskName(n));
        // The semaphore is read only when class attribute bit 0x4 is set, the bit that also
        // enables the Tasks window's Semaphores button. A zero leaves the cell empty.
        const kernel::Word semaphore = (counts[0] & 0x4) != 0 ? kernel::ReadTaskSemaphore(n) : kernel::Word::of(0);
        if (!semaphore.is(0))
            sheet.set(row, 2, kernel::FormatSemaName(semaphore));
    });
    AddNotReadRow(sheet, counts);
}

} // namespace views
