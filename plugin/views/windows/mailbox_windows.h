/*
 * Declares the Mailboxes list window, its two detail windows, and the free functions that give
 * their columns and fill their rows from the mailbox class counts. The detail windows are set up
 * entirely in their constructors, so each declares only its id. MailboxesWindow overrides the list
 * hooks and keeps the counts from readContext for fillRows, button enabling and Reset Statistics.
 */
#pragma once
// The mailbox windows: Mailboxes (display command 4) and its detail windows Message Entry Information
// and Mailbox Semaphores.

#include "plugin/views/object_list_window.h"

#include "plugin/kernel/object_classes.h"

namespace views {

// The order must match the columns that MailboxColumns returns, since rows are written by these
// enumerators.
enum MailboxColumn : int { MboxNumber, MboxName, MboxCurrent, MboxUsage, MboxOrder, MboxWaiters, MboxTrace };
std::vector<ColumnSpec> MailboxColumns();
void FillMailboxRows(ListSheet& sheet, const kernel::ClassCounts& counts);
// Every queued message, continuation rows without number and name.
void FillMailboxMessageRows(ListSheet& sheet, const kernel::ClassCounts& counts);
void FillMailboxSemaphoreRows(ListSheet& sheet, const kernel::ClassCounts& counts);

class MailboxesWindow : public ObjectListWindow {
    Q_OBJECT

public:
    static constexpr uint32_t kDialogId = 1002;
    // The ids of the list and the buttons that onButton and endOfRefreshEnables act on.
    enum Control : int { List = 1007, Semaphores = 1026, Messages = 1027, ResetStatistics = 1028, LogData = 1176 };
    explicit MailboxesWindow(WindowManager* manager);

protected:
    std::vector<ColumnSpec> columns() const override { return MailboxColumns(); }
    ColumnContext readContext() override;
    void fillRows(ListSheet& sheet) override { FillMailboxRows(sheet, m_counts); }
    void endOfRefreshEnables() override;
    void onButton(int id) override;
    int traceObjectColumn() const override { return MboxTrace; }
    bool objectInUse(uint32_t n) override { return kernel::IsMailboxInUse(n) != 0; }
    kernel::Word traceWord(uint32_t n) override;
    void setTrace(uint32_t n, bool actor, bool on) override;

private:
    // The counts of the last readContext; onButton reads them again before a statistics reset.
    kernel::ClassCounts m_counts{};
};

class MailboxMessagesWindow : public CountedDetailWindow {
    Q_OBJECT

public:
    static constexpr uint32_t kDialogId = 1031;
    explicit MailboxMessagesWindow(WindowManager* manager);
};

class MailboxSemaphoresWindow : public CountedDetailWindow {
    Q_OBJECT

public:
    static constexpr uint32_t kDialogId = 1017;
    explicit MailboxSemaphoresWindow(WindowManager* manager);
};

} // namespace views
