/*
 * Builds the rows of two windows: the Exceptions list and the Exception Backtrace. The Exceptions
 * list has one row per exception object, with its level, vector, previous entry and two trace
 * flags. ExceptionsWindow reads the class counts in readContext, and fillRows then hands them to
 * FillExceptionRows, so a refresh must call those two in that order. The backtrace walks the frame
 * chain from the newest frame and shows each frame's saved registers on the row below it, ending
 * on a closing task or main() row. One register grid, built once, serves both the window's column
 * list and the register writes.
 */
#include "plugin/views/classes/cells.h"
#include "plugin/views/windows/exception_windows.h"

#include "plugin/views/kit/register_grid.h"
#include "plugin/views/windows/builtin_windows.h"
#include "plugin/views/windows/class_counts.h"

#include "plugin/kernel/object_texts.h"
#include "plugin/kernel/registers.h"
#include "plugin/kernel/text_utils.h"


namespace views {
namespace {


// The row of a backtrace whose chain stops at a link the target refused.
constexpr const char* kChainNotRead = "... the chain could not be read here";

// Built on the first call and kept for the program's life, so the window's columns and
// writeFrameRegisters always index the same grid.
const RegisterGrid& backtraceGrid()
{
    static const RegisterGrid grid =
        MakeRegisterGrid({{"#", Align::Right, 15}, {"Class", Align::Left, 90}, {"Object", Align::Left, 90}});
    return grid;
}

// The registers saved in a frame's context, in the shown register columns.
void writeFrameRegisters(ListSheet& sheet, int row, uint32_t context)
{
    const RegisterGrid& grid = backtraceGrid();
    RegisterStates states{};
    // States are indexed by register number, so each column below finds its own register's state
    // through column.reg.
    kernel::GetFrameRegisterStates(context, 0, states.data(), static_cast<uint32_t>(states.size()));
    // grid.registers is indexed like the sheet's columns, so c is also the column written; entries
    // with a negative reg and hidden columns get nothing.
    for (std::size_t c = 0; c < grid.registers.size(); ++c) {
        const RegisterColumn& column = grid.registers[c];
        if (column.reg < 0 || !sheet.isShown(static_cast<int>(c)))
            continue;
        sheet.set(row, static_cast<int>(c),
                  kernel::FrameRegisterText(context, column.digits, column.reg, column.second, column.validity,
                                            static_cast<int>(states[static_cast<std::size_t>(column.reg)])));
    }
}

// TraceKind::ObjectActor matches the two trace columns that traceObjectColumn and traceActorColumn
// name; the buttons are Log Data and Services Trace.
ListWindowSpec exceptionsSpec()
{
    return ListWindowSpec{ExceptionsWindow::kDialogId,
                          "Exceptions",
                          "Exception",
                          6,
                          ExceptionsWindow::List,
                          ExceptionsWindow::LogData,
                          TraceKind::ObjectActor,
                          {{ExceptionsWindow::LogData, "Log Data"}, {kServicesTraceButton, "Services Trace"}},
                          false};
}

} // namespace

// The order must match ExceptionColumn in the header, because the fill writes cells by those
// enumerators; the two trace columns are the ones whose fifth field is true.
std::vector<ColumnSpec> ExceptionColumns()
{
    return {
        {"#", Align::Right, 15},
        {"Name", Align::Left, 100},
        {"Level", Align::Right, 50},
        {"Vector", Align::Right, 50},
        {"Previous Entry", Align::Right, 75},
        {"Trace Object", Align::Left, 75, 0, true},
        {"Trace Actor", Align::Left, 75, 0, true},
    };
}

void FillExceptionRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    // Exceptions are numbered from 1 to static plus dynamic. Rows past the first
    // kRowsMadeInRefresh are made when shown, after this call has returned, so the maker captures
    // by copy.
    AddObjectRows(sheet, 1, LastObject(counts), [=](ListSheet& sheet, int row, uint32_t n) {
        sheet.set(row, ExcNumber, Dec(n));
        // A free slot shows only its number and kNotInUse, and no record is read for it.
        if (!kernel::IsExceptionInUse(n)) {
            sheet.set(row, ExcName, kNotInUse);
            return;
        }
        // The record starts zeroed. Word 0 carries the two trace bits, words 1 and 2 the level and
        // vector, and word 3 the previous entry's address.
        kernel::ExceptionRecord record{};
        kernel::ReadExceptionRecord(n, record);
        sheet.set(row, ExcName, kernel::FormatExceptionName(n));
        sheet.set(row, ExcLevel, Dec(record[1]));
        sheet.set(row, ExcVector, Dec(record[2]));
        sheet.set(row, ExcPrevious, Address(record[3]));
        sheet.set(row, ExcTraceObject, BitText(record[0], kernel::kTraceObjectBit, kYes, kNo));
        sheet.set(row, ExcTraceActor, BitText(record[0], kernel::kTraceActorBit, kYes, kNo));
    });
    AddNotReadRow(sheet, counts);
}

void FillBacktraceRows(ListSheet& sheet)
{
    bool repeats = false;
    bool refused = false;
    // Gets the full chain length, and whether the walk met a frame it had passed or a link the
    // target refused.
    const uint32_t chain = kernel::GetBacktraceDepth(&repeats, &refused);
    // Capped at kBacktraceShown. For example, a chain of 14 gives a depth of 10 and a closing "...
    // 4 more frames" row, or "... 4+ more frames" when the walk also repeated.
    const uint32_t depth = std::min(chain, kBacktraceShown);
    if (depth == 0 && refused) {
        // The newest frame is not known: no frame is shown, and the row says so.
        for (int c = 3; c < sheet.columnCount(); ++c)
            sheet.setColumnShown(c, false);
        sheet.set(sheet.addRow(), 1, kChainNotRead);
        return;
    }
    if (depth == 0) {
        // No frame, no registers: only "#", "Class" and "Object".
        for (int c = 3; c < sheet.columnCount(); ++c)
            sheet.setColumnShown(c, false);
        sheet.set(sheet.addRow(), 0, "<none>");
        return;
    }
    std::vector<kernel::BacktraceFrame> frames(depth);
    // ReadBacktrace may deliver fewer frames than asked. The min keeps a larger return within the
    // vector, and resize drops the slots that were not filled.
    const uint32_t read = std::min(kernel::ReadBacktrace(frames.data(), depth), depth);
    frames.resize(read);

    // The states of every frame are raised into one maximum before any row is made, so the shown
    // register columns suit all frames. states is cleared for each frame, so no frame inherits the
    // previous one's states.
    RegisterMaximum maximum;
    RegisterStates states{};
    for (const kernel::BacktraceFrame& frame : frames) {
        states.fill(0);
        kernel::GetFrameRegisterStates(frame.frame, 0, states.data(), static_cast<uint32_t>(states.size()));
        maximum.raise(states);
    }
    maximum.applyTo(backtraceGrid(), sheet);

    int number = 0;
    // Numbers rows 1, 2, 3 in the order added, the extra Exception rows and the closing task row
    // included; note rows added directly get no number.
    auto addRow = [&](const std::string& cls, const std::string& object) {
        const int row = sheet.addRow();
        sheet.set(row, 0, Dec(static_cast<uint32_t>(++number)));
        sheet.set(row, 1, cls);
        sheet.set(row, 2, object);
        return row;
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const kernel::BacktraceFrame& frame = frames[i];
        const kernel::Word& thread = frame.b;
        // Three cases. A refused thread word shows not read in both cells. A non-zero thread shows
        // its name with :L from frame.c and :O from its order. A zero thread shows the frame's
        // exception.
        const int row = thread.refused() ? addRow(kernel::kNotReadText, kernel::kNotReadText)
                        : !thread.is(0)
                            ? addRow("Thread", kernel::FormatThreadName(thread) + ":L" + DecPart(frame.c) + ":O" +
                                                   DecPart(kernel::ReadThreadOrder(thread.valueOr(0)).as<uint32_t>()))
                            : addRow("Exception", kernel::FormatExceptionName(frame.a));
        // The row of frame i carries the registers saved in frame i-1, so the first row has none
        // and the last frame's registers go to the closing task row.
        if (i > 0)
            writeFrameRegisters(sheet, row, frames[i - 1].frame);
        // Only a thread word that was read and is non-zero adds a second row for the frame's
        // exception; a refused word keeps its single not-read row.
        if (!thread.is(0) && thread.read())
            addRow("Exception", kernel::FormatExceptionName(frame.a));
    }
    // A chain that stops at a frame whose link the target refused: what lies below it is not known.
    if (refused)
        sheet.set(sheet.addRow(), 1, kChainNotRead);
    // A chain longer than the window shows, or one that comes back to a frame it passed (stale memory):
    // said above the row that carries the last frame's registers.
    if (chain > depth || repeats)
        sheet.set(sheet.addRow(), 1, chain > depth ? "... " + Dec(chain - depth) + (repeats ? "+" : "") + " more frames"
                                                   : "... the chain repeats here");
    // The current task is named only when its class was read; else the row says it was not, and why.
    const auto tasksNotRead =
        kernel::IsTaskClassConfigured() ? NotReadCounts(kernel::ClassOf(kernel::ObjectKind::Task)) : std::nullopt;
    // No task class gives the "----" and "main()" row. A read class names the current task. A
    // class known not to be read shows kStackNotRead, and its reason follows as a note row.
    const int last = !kernel::IsTaskClassConfigured() ? addRow("----", "main()")
                     : !tasksNotRead ? addRow("Task", kernel::FormatTaskName(kernel::GetCurrentTask()))
                                     : addRow("Task", kStackNotRead);
    // After a refused link the last frame read is not the oldest one, so its registers are not put
    // on the task row.
    if (!frames.empty() && !refused)
        writeFrameRegisters(sheet, last, frames.back().frame);
    if (tasksNotRead)
        sheet.addNoteRow(NotReadText(*tasksNotRead));
}

ExceptionsWindow::ExceptionsWindow(WindowManager* manager) : ObjectListWindow(manager, exceptionsSpec()) {}

ColumnContext ExceptionsWindow::readContext()
{
    // Loads the class record first when the class is configured, and keeps the counts for
    // fillRows; the exception columns need no context.
    m_counts = ReadCounts(&kernel::IsExceptionClassConfigured, &kernel::EnsureExceptionClassRecord,
                          &kernel::GetExceptionCounts);
    return ColumnContext{};
}

// Word 0 of the record is the word that BitText reads for both trace columns.
kernel::Word ExceptionsWindow::traceWord(uint32_t n)
{
    kernel::ExceptionRecord record{};
    kernel::ReadExceptionRecord(n, record);
    return record[0];
}

// actor picks the flag to write: the actor trace or the object trace, each set to 1 or 0.
void ExceptionsWindow::setTrace(uint32_t n, bool actor, bool on)
{
    if (actor)
        kernel::SetExceptionTraceActor(n, on ? 1 : 0);
    else
        kernel::SetExceptionTraceObject(n, on ? 1 : 0);
}

BacktraceWindow::BacktraceWindow(WindowManager* manager)
    : RegisterListWindow(manager, kDialogId, "Exception Backtrace", kListId, kLegendNotValid,
                         "------: Not Currrently Valid", kLegendNeverValid)
{
}

// Taken from the shared grid, so the register columns line up with what writeFrameRegisters
// writes.
std::vector<ColumnSpec> BacktraceWindow::columns() const { return backtraceGrid().columns; }

ObjectWindow* CreateExceptionsWindow(WindowManager& manager) { return new ExceptionsWindow(&manager); }
ObjectWindow* CreateBacktraceWindow(WindowManager& manager) { return new BacktraceWindow(&manager); }

} // namespace views
