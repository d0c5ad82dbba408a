/*
 * Builds the Mailboxes list and its two detail windows, Message Entry Information and Mailbox
 * Semaphores, from the mailbox class counts. The detail windows are given mailboxCounts and a fill
 * function. The main list and the semaphore list walk mailboxes 1 to static plus dynamic through
 * AddObjectRows, which makes late rows when shown. The message list makes every row in the
 * refresh, since one mailbox can take several rows. MailboxesWindow keeps the counts it reads for
 * fillRows, the end-of-refresh button states and Reset Statistics.
 */
#include "plugin/views/classes/cells.h"
#include "plugin/views/windows/mailbox_windows.h"

#include "plugin/views/windows/builtin_windows.h"
#include "plugin/views/windows/class_counts.h"

#include "plugin/kernel/object_texts.h"
#include "plugin/kernel/target_access.h"
#include "plugin/kernel/text_utils.h"

#include <boost/format.hpp>

#include <QPushButton>

namespace views {
namespace {

kernel::ClassCounts mailboxCounts()
{
    return ReadCounts(&kernel::IsMailboxClassConfigured, &kernel::EnsureMailboxClassRecord, &kernel::GetMailboxCounts);
}


std::string priorityText(uint32_t priority)
{
    // Any value other than 1 or 2, 0 included, reads "Unknown".
    return priority == 1 ? "Normal" : priority == 2 ? "Urgent" : "Unknown";
}

// Shown for a message whose bytes the target does not give.
constexpr const char* kMessageNotRead = "<cannot be read>";

// The first 16 bytes of a message as "%02X" separated by blanks; a failed read is not shown as zeros.
std::string messageBytes(uint32_t address)
{
    uint8_t bytes[16] = {};
    if (!kernel::ReadTargetBytes(sizeof bytes, address, bytes))
        return kMessageNotRead;
    std::string text;
    for (uint8_t byte : bytes) {
        if (!text.empty())
            text += ' ';
        // Each byte becomes two upper-case hex digits, for example 10 as "0A", so 16 bytes give 47
        // characters with their blanks.
        text += (boost::format("%02X") % static_cast<unsigned>(byte)).str();
    }
    return text;
}

ListWindowSpec mailboxesSpec()
{
    // TraceKind::Single matches the one Trace column. Semaphores and Reset Statistics carry false
    // here; endOfRefreshEnables sets them after each refresh from the class attributes.
    return ListWindowSpec{MailboxesWindow::kDialogId,
                          "Mailboxes",
                          "Mailbox",
                          9,
                          MailboxesWindow::List,
                          MailboxesWindow::LogData,
                          TraceKind::Single,
                          {{MailboxesWindow::LogData, "Log Data"},
                           {kServicesTraceButton, "Services Trace", false},
                           {MailboxesWindow::Messages, "Messages"},
                           {MailboxesWindow::Semaphores, "Semaphores", false},
                           {MailboxesWindow::ResetStatistics, "Reset Statistics", false}}};
}

std::vector<ColumnSpec> MailboxMessageColumns()
{
    return {{"#", Align::Right, 15},     {"Name", Align::Left, 100},   {"Priority", Align::Right, 80},
            {"Task", Align::Left, 100},  {"State", Align::Left, 40},   {"Address", Align::Right, 60},
            {"Message", Align::Left, 400}};
}

std::vector<ColumnSpec> MailboxSemaphoreColumns()
{
    return {{"#", Align::Right, 15}, {"Name", Align::Left, 100}, {"Semaphore", Align::Left, 200}};
}

} // namespace

std::vector<ColumnSpec> MailboxColumns()
{
    // The order must match MailboxColumn. Usage carries 0x8, the class-attribute bit that also
    // enables Reset Statistics.
    return {
        {"#", Align::Right, 15},
        {"Name", Align::Left, 100},
        {"Current", Align::Right, 75},
        {"Usage", Align::Right, 50, 0x8},
        {"Order", Align::Left, 50},
        {"Waiters", Align::Left, 250},
        {"Trace", Align::Left, 50, 0, true},
    };
}

void FillMailboxRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    AddObjectRows(sheet, 1, LastObject(counts), [=](ListSheet& sheet, int row, uint32_t n) {
        sheet.set(row, MboxNumber, Dec(n));
        if (!kernel::IsMailboxInUse(n)) {
            sheet.set(row, MboxName, kNotInUse);
            return;
        }
        kernel::MailboxRecord record{};
        kernel::ReadMailboxRecord(n, record);
        sheet.set(row, MboxName, kernel::FormatMboxName(n));
        sheet.set(row, MboxCurrent, record[1].orShow(kernel::UnsignedText));
        // Statistics are read only when the Usage column is shown, so a hidden column costs no
        // read per mailbox.
        if (sheet.isShown(MboxUsage)) {
            kernel::MailboxStatistics statistics{};
            kernel::ReadMailboxStatistics(n, statistics);
            sheet.set(row, MboxUsage, statistics[0].orShow(kernel::UnsignedText));
        }
        sheet.set(row, MboxOrder, record[0].orShow(kernel::WaitOrderText));
        // The waiters text is built from the record that was just read.
        sheet.set(row, MboxWaiters, kernel::MailboxWaitersText(n, record));
        sheet.set(row, MboxTrace, BitText(record[0], kernel::kTraceObjectBit, kYes, kNo));
    });
    AddNotReadRow(sheet, counts);
}

void FillMailboxMessageRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    // Every row is made in the refresh, unlike the other lists, because a mailbox's row count is
    // known only after its chain is walked.
    for (uint32_t n = 1; n <= LastObject(counts); ++n) {
        // The mailbox's own row carries its number; continuation rows use 0 and belong to no
        // object.
        int row = sheet.addRow(n);
        sheet.set(row, 0, Dec(n));
        if (!kernel::IsMailboxInUse(n)) {
            sheet.set(row, 1, kNotInUse);
            continue;
        }
        sheet.set(row, 1, kernel::FormatMboxName(n));
        const kernel::Word countWord = kernel::ReadMailboxMessageCount(n);
        // A refused count shows not read, and the chain is not walked.
        if (countWord.refused()) {
            sheet.set(row, 2, kernel::kNotReadText);
            continue;
        }
        // Read as signed, so only a positive count walks the chain and only zero shows "<no
        // messages>".
        const int32_t count = static_cast<int32_t>(countWord.valueOr(0));
        if (count == 0)
            sheet.set(row, 2, "<no messages>");
        // The count is a target word: the walk ends at the first message that cannot be reached, as every
        // later one hangs behind it in the same chain, and a row says how many are not read. The chain is
        // walked once for all messages.
        if (count > 0) {
            const uint32_t listed = kernel::ForEachMailboxMessage(n, [&](uint32_t k, const kernel::MailboxMessage& message,
                                                                         const kernel::Word& address) {
                // Returning false ends the walk, so a chain longer than the count lists only count
                // messages.
                if (k > static_cast<uint32_t>(count))
                    return false;
                // The first message shares the mailbox's row; each later message takes a new
                // unnumbered row.
                if (k > 1)
                    row = sheet.addRow(0);
                sheet.set(row, 2, message[0].orShow(priorityText));
                sheet.set(row, 3, message[1].is(0) ? "<already ACKed>" : kernel::FormatTaskName(message[1]));
                sheet.set(row, 4, Dec(message[2]));
                // When the link or the message's own address word is refused, no bytes are read.
                if (address.refused() || message[3].refused()) {
                    sheet.set(row, 5, kernel::kNotReadText);
                    return true;
                }
                // The address the chain reached must equal the address the message records; on a
                // mismatch no bytes are read from it.
                if (!(address == message[3])) {
                    sheet.set(row, 5, "<address error>");
                    return true;
                }
                sheet.set(row, 5, kernel::HexText(address.valueOr(0), 8, true, true));
                sheet.set(row, 6, messageBytes(address.valueOr(0)));
                return true;
            });
            // For example, a count of 5 with 3 messages listed adds "<2 more: ...>" with the
            // not-read text.
            if (listed < static_cast<uint32_t>(count)) {
                row = sheet.addRow(0);
                sheet.set(row, 2, "<" + std::to_string(static_cast<uint32_t>(count) - listed) + " more: " +
                                      kernel::kNotReadText + ">");
            }
        }
    }
    AddNotReadRow(sheet, counts);
}

void FillMailboxSemaphoreRows(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    AddObjectRows(sheet, 1, LastObject(counts), [=](ListSheet& sheet, int row, uint32_t n) {
        sheet.set(row, 0, Dec(n));
        if (!kernel::IsMailboxInUse(n)) {
            sheet.set(row, 1, kNotInUse);
            return;
        }
        sheet.set(row, 1, kernel::FormatMboxName(n));
        // Only a non-zero semaphore is named, with the "<MNE>" suffix; otherwise the cell stays
        // empty.
        if (const kernel::Word semaphore = kernel::GetMailboxNotEmptySemaphore(n); !semaphore.is(0))
            sheet.set(row, 2, kernel::FormatSemaName(semaphore) + "<MNE>");
    });
    AddNotReadRow(sheet, counts);
}

MailboxesWindow::MailboxesWindow(WindowManager* manager) : ObjectListWindow(manager, mailboxesSpec()) {}

ColumnContext MailboxesWindow::readContext()
{
    // Word 0 of the counts becomes the class attributes of the column context.
    m_counts = mailboxCounts();
    ColumnContext context;
    context.classAttributes = m_counts[0];
    return context;
}

void MailboxesWindow::endOfRefreshEnables()
{
    button(Messages)->setEnabled(true);
    // Bit 0x4 of the class attributes enables Semaphores and bit 0x8 enables Reset Statistics;
    // Messages is always enabled.
    button(Semaphores)->setEnabled((m_counts[0] & 0x4) != 0);
    button(ResetStatistics)->setEnabled((m_counts[0] & 0x8) != 0);
}

void MailboxesWindow::onButton(int id)
{
    if (id == Messages) {
        openDetail<MailboxMessagesWindow>(MailboxMessagesWindow::kDialogId);
    } else if (id == Semaphores) {
        openDetail<MailboxSemaphoresWindow>(MailboxSemaphoresWindow::kDialogId);
    } else if (id == ResetStatistics) {
        // Reads the counts again, so the reset reaches the current last mailbox rather than the
        // one from the last refresh.
        readContext();
        resetStatistics(LastObject(m_counts), true, &kernel::ResetMailboxStatistics, &kernel::IsMailboxInUse);
    }
}

// Word 0 of the record carries the trace bit that the Trace column shows.
kernel::Word MailboxesWindow::traceWord(uint32_t n)
{
    kernel::MailboxRecord record{};
    kernel::ReadMailboxRecord(n, record);
    return record[0];
}

// The actor flag is ignored, since a mailbox has a single trace flag.
void MailboxesWindow::setTrace(uint32_t n, bool, bool on) { kernel::SetMailboxTrace(n, on ? 1 : 0); }

MailboxMessagesWindow::MailboxMessagesWindow(WindowManager* manager)
    : CountedDetailWindow(manager, {kDialogId, "Message Entry Information", 1060, &MailboxMessageColumns, &mailboxCounts,
                                  &FillMailboxMessageRows})
{
}

// Reuses mailboxCounts, so this window reads the same counts as the main list.
MailboxSemaphoresWindow::MailboxSemaphoresWindow(WindowManager* manager)
    : CountedDetailWindow(manager, {kDialogId, "Mailbox Semaphores", 1029, &MailboxSemaphoreColumns, &mailboxCounts,
                                  &FillMailboxSemaphoreRows})
{
    // A fixed frame: this window is not resized.
    setFixedSize(size());
    ModifyFlags(0, CDynamicWnd::FlagSizeGrip);
}

ObjectWindow* CreateMailboxesWindow(WindowManager& manager) { return new MailboxesWindow(&manager); }

} // namespace views
