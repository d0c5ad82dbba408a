// The semaphore, mailbox, thread, exception, ready-list and backtrace windows over the demo kernel.

#include "plugin/views/commands.h"
#include "plugin/kernel/tests/word_compare.h"
#include "plugin/views/tests/views_fixture.h"
#include "plugin/views/windows/class_counts.h"
#include "plugin/views/windows/exception_windows.h"
#include "plugin/views/windows/mailbox_windows.h"
#include "plugin/views/windows/ready_window.h"
#include "plugin/views/windows/semaphore_window.h"
#include "plugin/views/windows/task_windows.h"
#include "plugin/views/windows/thread_windows.h"

#include "plugin/kernel/object_readers.h"
#include "plugin/kernel/object_texts.h"
#include "plugin/kernel/tests/hand_kernel.h"
#include "plugin/kernel/text_utils.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace views::test {
namespace {

using kernel::ObjectKind;

// Gathers the header titles left to right through headerText, so a test can compare the whole
// header row with one vector literal; a list with no columns gives an empty vector.
std::vector<std::string> headers(const ReportList& list)
{
    std::vector<std::string> titles;
    for (int c = 0; c < list.columnCount(); ++c)
        titles.push_back(list.headerText(c));
    return titles;
}

// Gathers row r one cell per shown column through cellText, which gives an empty string for a row
// outside the list, so an out-of-range r yields a vector of empty strings as wide as the header
// instead of failing.
std::vector<std::string> row(const ReportList& list, int r)
{
    std::vector<std::string> cells;
    for (int c = 0; c < list.columnCount(); ++c)
        cells.push_back(list.cellText(r, c));
    return cells;
}

// Each test gets the demo kernel that simtarget::BuildDemo builds for spec.port 3, loaded before
// the body runs, and a WindowManager the windows are given; members are destroyed in reverse
// order, the manager first.
class DemoWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        simtarget::KernelSpec spec;
        spec.port = 3;
        kernel = std::make_unique<GeneratedKernel>(&simtarget::BuildDemo, spec);
        // A fatal failure in SetUp makes gtest skip the test body, so no window is ever built over
        // a kernel whose load did not return 0.
        ASSERT_EQ(kernel->load(), 0);
    }
    QuietEnvironment quiet;
    std::unique_ptr<GeneratedKernel> kernel;
    WindowManager manager;
};

TEST_F(DemoWindows, Semaphores)
{
    SemaphoresWindow window(&manager);
    window.Refresh();
    const ReportList& list = *window.list();
    EXPECT_EQ(headers(list), (std::vector<std::string>{"#", "Name", "State", "Count", "Usage", "Signal Type", "Order",
                                                       "Waiter(s)", "Trace"}));
    // The demo kernel holds four semaphores; row 0 is checked whole, the others by single columns,
    // where row 1 shows an empty Count.
    ASSERT_EQ(list.rowCount(), 4);
    EXPECT_EQ(row(list, 0), (std::vector<std::string>{"1", "SemA", "Done", "2", "41", "Single", "Priority", "Reader",
                                                      "No"}));
    EXPECT_EQ(row(list, 1)[2], "Pend");
    EXPECT_EQ(row(list, 1)[3], "");
    EXPECT_EQ(row(list, 1)[5], "Multiple");
    EXPECT_EQ(row(list, 2)[2], "Wait");
    EXPECT_EQ(row(list, 2)[7], "Reader");
    EXPECT_TRUE(window.button(SemaphoresWindow::ResetStatistics)->isEnabled());

    // The single popup: Trace All greyed once every row reads "Yes".
    std::vector<PopupItem> popup = window.popupForRow(0);
    // Before tracing, the popup has three items: item 1 is enabled and item 2 greyed. After
    // kTraceAllObjects they swap, and item 0, "&Trace", is checked.
    ASSERT_EQ(popup.size(), 3u);
    EXPECT_EQ(popup[0].text, "&Trace");
    EXPECT_FALSE(popup[1].greyed);
    EXPECT_TRUE(popup[2].greyed);
    window.onCommand(kTraceAllObjects);
    popup = window.popupForRow(0);
    EXPECT_TRUE(popup[0].checked);
    EXPECT_TRUE(popup[1].greyed);
    EXPECT_FALSE(popup[2].greyed);
    // Reads semaphore 1's record back from the target after Trace All and expects its first word
    // to be 0x0241, so the command is checked in target memory as well as in the popup.
    kernel::SemaphoreRecord record{};
    kernel::ReadSemaphoreRecord(1, record);
    EXPECT_EQ(record[0], 0x0241u);

    // Reset Statistics: usage of the in-use semaphores goes to 0.
    window.onCommand(SemaphoresWindow::ResetStatistics);
    // Column 4 is Usage, which read "41" in row 0 before the reset.
    EXPECT_EQ(window.list()->cellText(0, 4), "0");
}

TEST_F(DemoWindows, MailboxesAndTheirDetails)
{
    // The window is shown and events are drained before the list is read; queued work, such as the
    // note rows ReportList adds once drawing finds them, runs only from the event loop.
    MailboxesWindow window(&manager);
    window.ShowModeless();
    drainEvents();
    const ReportList& list = *window.list();
    EXPECT_EQ(headers(list), (std::vector<std::string>{"#", "Name", "Current", "Usage", "Order", "Waiters", "Trace"}));
    EXPECT_EQ(row(list, 0)[1], "MboxA");
    EXPECT_EQ(row(list, 0)[2], "2");
    EXPECT_EQ(row(list, 0)[3], "9");
    EXPECT_TRUE(window.button(MailboxesWindow::Semaphores)->isEnabled());
    EXPECT_TRUE(window.button(MailboxesWindow::Messages)->isEnabled());

    // Bytes for the first message to show, wherever the demo places it.
    kernel->target().map(0x20100000, 16, 0xA5);
    // Both detail windows open from the buttons; after draining, each is looked up in the manager
    // by its dialog id and cast to its own type.
    window.button(MailboxesWindow::Messages)->click();
    window.button(MailboxesWindow::Semaphores)->click();
    drainEvents();
    auto* messages = dynamic_cast<MailboxMessagesWindow*>(manager.FindOpenWindow(MailboxMessagesWindow::kDialogId));
    ASSERT_NE(messages, nullptr);
    const ReportList& m = *messages->list();
    // Three rows: MboxA's two messages, where the second leaves # and Name empty, and MboxB, whose
    // only row reads "<no messages>".
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_EQ(row(m, 0)[0], "1");
    EXPECT_EQ(row(m, 0)[1], "MboxA");
    EXPECT_EQ(row(m, 0)[2], "Normal");
    EXPECT_EQ(row(m, 0)[3], "Main");
    EXPECT_EQ(row(m, 0)[5], "0x20000F00");
    // The 16 mapped bytes are shown as two hex digits each with single spaces between: 16 * 3 - 1
    // = 47 characters.
    EXPECT_EQ(row(m, 0)[6].size(), 16u * 3 - 1);
    EXPECT_EQ(row(m, 1)[0], "");
    EXPECT_EQ(row(m, 1)[1], "");
    EXPECT_EQ(row(m, 1)[2], "Urgent");
    EXPECT_EQ(row(m, 1)[3], "Sleeper");
    EXPECT_EQ(row(m, 1)[4], "1");
    EXPECT_EQ(row(m, 2)[1], "MboxB");
    EXPECT_EQ(row(m, 2)[2], "<no messages>");

    auto* semaphores = dynamic_cast<MailboxSemaphoresWindow*>(manager.FindOpenWindow(MailboxSemaphoresWindow::kDialogId));
    ASSERT_NE(semaphores, nullptr);
    EXPECT_EQ(semaphores->list()->cellText(0, 2), "SemB<MNE>");
    EXPECT_EQ(semaphores->list()->cellText(1, 2), "");
}

TEST_F(DemoWindows, ThreadsAndGates)
{
    ThreadsWindow window(&manager);
    window.Refresh();
    const ReportList& list = *window.list();
    // The demo's thread class gives twelve columns; the kernel in ConditionalColumnsAndButtonRules
    // gives only six, so the columns depend on the kernel.
    EXPECT_EQ(headers(list).size(), 12u);
    EXPECT_EQ(row(list, 0), (std::vector<std::string>{"1", "ThrA", "1", "1", "1", "0x00500040", "0x20300001",
                                                      "0x20200001", "1", "101", "No", "No"}));
    EXPECT_EQ(row(list, 3)[4], "-1");
    EXPECT_TRUE(window.button(ThreadsWindow::GateInfo)->isEnabled());
    EXPECT_TRUE(window.button(ThreadsWindow::ResetStatistics)->isEnabled());

    // After Reset Statistics, column 9, which read "101" in row 0, reads "0" in each of the four
    // rows.
    window.onCommand(ThreadsWindow::ResetStatistics);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(window.list()->cellText(r, 9), "0");

    ThreadGateWindow gates(&manager);
    gates.Refresh();
    EXPECT_EQ(row(*gates.list(), 1), (std::vector<std::string>{"2", "ThrB", "0x00000006", "0x00000002"}));
}

TEST_F(DemoWindows, ExceptionsReadyListAndBacktrace)
{
    ExceptionsWindow exceptions(&manager);
    exceptions.Refresh();
    EXPECT_EQ(headers(*exceptions.list()), (std::vector<std::string>{"#", "Name", "Level", "Vector", "Previous Entry",
                                                                     "Trace Object", "Trace Actor"}));
    ASSERT_EQ(exceptions.list()->rowCount(), 3);
    EXPECT_EQ(exceptions.list()->cellText(1, 2), "2");
    EXPECT_EQ(exceptions.list()->cellText(1, 3), "66");
    // The expected text is computed with GetObjectAddress for object 1 of the exception class and
    // HexText, not written as a literal.
    EXPECT_EQ(exceptions.list()->cellText(1, 4),
              kernel::HexText(kernel::GetObjectAddress(kernel::ClassOf(ObjectKind::Exception), 1), 8, true, true));
    // An exception row's popup has ten items, against three for a semaphore row.
    EXPECT_EQ(exceptions.popupForRow(0).size(), 10u);

    ReadyListWindow ready(&manager);
    ready.Refresh();
    ASSERT_EQ(ready.list()->rowCount(), 1);
    EXPECT_EQ(row(*ready.list(), 0), (std::vector<std::string>{"1", "Main", "5", "<Current>"}));

    BacktraceWindow backtrace(&manager);
    backtrace.Refresh();
    const ReportList& bt = *backtrace.list();
    EXPECT_EQ(headers(bt)[1], "Class");
    // Newest first: exception 3, then thread ThrB (level 1, order 2) and the exception 2 that interrupted
    // it, then exception 1, then the interrupted task.
    const std::vector<std::vector<std::string>> rows{{"1", "Exception", "<Excptn #3>"},
                                                     {"2", "Thread", "ThrB:L1:O2"},
                                                     {"3", "Exception", "<Excptn #2>"},
                                                     {"4", "Exception", "<Excptn #1>"},
                                                     {"5", "Task", "Main"}};
    // Five frames in all; only the first three columns are compared against the table, and column
    // 3 is checked separately below.
    ASSERT_EQ(bt.rowCount(), static_cast<int>(rows.size()));
    for (int r = 0; r < bt.rowCount(); ++r)
        EXPECT_EQ((std::vector<std::string>{bt.cellText(r, 0), bt.cellText(r, 1), bt.cellText(r, 2)}),
                  rows[static_cast<std::size_t>(r)]);
    // Each frame after the first carries the registers of the frame before it, and the task the last's.
    for (int r : {1, 3, 4})
        EXPECT_EQ(bt.cellText(r, 3).substr(0, 2), "0x") << r;
    for (int r : {0, 2})
        EXPECT_EQ(bt.cellText(r, 3), "") << r;
    saveScreenshot(&backtrace, "backtrace_window.png");
}

TEST(ReadyAndBacktrace, EmptyKernels)
{
    QuietEnvironment quiet;
    GeneratedKernel kernel([](simtarget::TargetBuilder& b) { b.addClass(ObjectKind::Exception, 1, 0, 0x8); });
    ASSERT_EQ(kernel.load(), 0);
    ReadyListWindow ready(nullptr);
    ready.Refresh();
    EXPECT_EQ(row(*ready.list(), 0)[0], "<No ready tasks>");
    BacktraceWindow backtrace(nullptr);
    backtrace.Refresh();
    EXPECT_EQ(backtrace.list()->rowCount(), 1);
    EXPECT_EQ(backtrace.list()->cellText(0, 0), "<none>");
    EXPECT_EQ(headers(*backtrace.list()), (std::vector<std::string>{"#", "Class", "Object"}));
}

// Forty tasks wait on one semaphore, and one task waits on forty semaphores: each list names its first
// 32 entries and then says how many more there are.
TEST(WaitLists, CutListsSayHowManyMore)
{
    // Tasks 1 to 40 each wait on semaphore 1, and task 41 waits on semaphores 1 to 40, so
    // semaphore 1 has 41 waiters.
    QuietEnvironment quiet;
    GeneratedKernel kernel([](simtarget::TargetBuilder& b) {
        b.addClass(ObjectKind::Task, 41, 0, 0x4C);
        b.addClass(ObjectKind::Semaphore, 40, 0, 0x08);
        for (uint32_t n = 1; n <= 40; ++n) {
            simtarget::TaskOptions t;
            t.status = 0x20;
            t.waits = {{ObjectKind::Semaphore, 1}};
            simtarget::MakeTask(b, n, t);
        }
        simtarget::TaskOptions many;
        many.status = 0x20;
        many.stackSize = 4096;
        for (uint32_t s = 1; s <= 40; ++s)
            many.waits.push_back({ObjectKind::Semaphore, s});
        simtarget::MakeTask(b, 41, many);
    });
    ASSERT_EQ(kernel.load(), 0);
    uint32_t listed = 0;
    // listed reports how many waiters the text names: 32 of the 41, so the text ends ":... 9
    // more".
    const std::string waiters = kernel::SemaphoreWaitersText(1, "", &listed);
    EXPECT_EQ(listed, 32u);
    EXPECT_NE(waiters.find(":... 9 more"), std::string::npos) << waiters; // 41 waiters in all
    kernel::TaskRecord record{};
    kernel::ReadTaskRecord(41, record);
    kernel::ClassCounts counts{};
    kernel::GetTaskCounts(counts);
    // Task 41's status names 32 of its 40 semaphores, leaving 8 more.
    const std::string status = kernel::FormatTaskStatus(41, record, counts);
    EXPECT_NE(status.find(":... 8 more"), std::string::npos) << status;
}

TEST(ReadyList, AtMostFiftyEntriesThenARowForTheRest)
{
    QuietEnvironment quiet;
    // With this bulk kernel the ready list is cut at fifty task rows; row 50's column 1 says more
    // are ready.
    GeneratedKernel kernel([](simtarget::TargetBuilder& b) { simtarget::BuildBulk(b, 90, 0); });
    ASSERT_EQ(kernel.load(), 0);
    ReadyListWindow ready(nullptr);
    ready.Refresh();
    ASSERT_EQ(ready.list()->rowCount(), 51) << "fifty tasks and a row that says more are ready";
    EXPECT_EQ(ready.list()->cellText(50, 1), "... more not listed");
    EXPECT_EQ(ready.list()->cellText(0, 3), "<Current>");
    EXPECT_EQ(ready.list()->cellText(1, 3), "<Ready>");
}

} // namespace
} // namespace views::test

namespace views::test {
namespace {

// A minimal kernel with one object in each of four classes; the thread fields 8 and 9 are set to 2
// bytes wide and given 0x1234 and 0xBEEF, which the gate window shows below.
TEST(ClassWindows, ConditionalColumnsAndButtonRules)
{
    QuietEnvironment quiet;
    GeneratedKernel kernel([](simtarget::TargetBuilder& b) {
        b.addClass(ObjectKind::Semaphore, 1, 0, 0);
        b.addClass(ObjectKind::Mailbox, 1, 0, 0);
        b.addClass(ObjectKind::Thread, 1, 1, 0x200);
        b.addClass(ObjectKind::Level, 1, 0, 0);
        b.setFieldSize(ObjectKind::Thread, 8, 2);
        b.setFieldSize(ObjectKind::Thread, 9, 2);
        b.setField(ObjectKind::Thread, 1, 8, 0x1234);
        b.setField(ObjectKind::Thread, 1, 9, 0xBEEF);
    });
    ASSERT_EQ(kernel.load(), 0);
    WindowManager manager;

    SemaphoresWindow semaphores(&manager);
    semaphores.Refresh();
    // Without the statistics and trace data of the demo, Usage and Trace are gone, Reset
    // Statistics is disabled, and a row gives no popup.
    EXPECT_EQ(headers(*semaphores.list()), (std::vector<std::string>{"#", "Name", "State", "Count", "Signal Type",
                                                                     "Order", "Waiter(s)"}));
    EXPECT_FALSE(semaphores.button(SemaphoresWindow::ResetStatistics)->isEnabled());
    EXPECT_TRUE(semaphores.popupForRow(0).empty());

    MailboxesWindow mailboxes(&manager);
    mailboxes.Refresh();
    // Mailboxes lose Usage and Trace in the same way; Semaphores is disabled while Messages stays
    // enabled.
    EXPECT_EQ(headers(*mailboxes.list()), (std::vector<std::string>{"#", "Name", "Current", "Order", "Waiters"}));
    EXPECT_FALSE(mailboxes.button(MailboxesWindow::Semaphores)->isEnabled());
    EXPECT_TRUE(mailboxes.button(MailboxesWindow::Messages)->isEnabled());

    ThreadsWindow threads(&manager);
    threads.Refresh();
    EXPECT_EQ(headers(*threads.list()),
              (std::vector<std::string>{"#", "Name", "Curr Level", "Base Level", "Order", "Entry"}));
    EXPECT_TRUE(threads.button(ThreadsWindow::GateInfo)->isEnabled());
    EXPECT_FALSE(threads.button(ThreadsWindow::ResetStatistics)->isEnabled());
    EXPECT_TRUE(threads.button(ThreadsWindow::LevelInfo)->isEnabled());

    // The gate window lists every number, in use or not, with 2-byte gates as four digits.
    ThreadGateWindow gates(&manager);
    gates.Refresh();
    // Two rows for the single thread: row 1 is number 2, listed though not in use.
    ASSERT_EQ(gates.list()->rowCount(), 2);
    EXPECT_EQ(row(*gates.list(), 0)[2], "0x1234");
    EXPECT_EQ(row(*gates.list(), 0)[3], "0xBEEF");
    EXPECT_EQ(row(*gates.list(), 1)[0], "2");

    // Greyed while the target runs; Log Data keeps its state.
    threads.DisableControls();
    EXPECT_FALSE(threads.button(ThreadsWindow::LevelInfo)->isEnabled());
    EXPECT_FALSE(threads.list()->isEnabled());
}

// A healthy kernel with 5,000 semaphores: every one is listed, and a task waiting on the last one
// names it rather than calling its handle invalid.
TEST(LargeClasses, FiveThousandSemaphoresAreListedAndNamed)
{
    QuietEnvironment quiet;
    GeneratedKernel kernel([](simtarget::TargetBuilder& b) { simtarget::BuildManySemaphores(b, 5000); });
    ASSERT_EQ(kernel.load(), 0);
    WindowManager manager;
    SemaphoresWindow window(&manager);
    window.Refresh();
    const ReportList& list = *window.list();
    // All 5000 semaphores are rows; the last one's waiter column names the waiting task.
    ASSERT_EQ(list.rowCount(), 5000);
    EXPECT_EQ(row(list, 4999)[0], "5000");
    EXPECT_EQ(row(list, 4999)[1], "Sem5000");
    EXPECT_EQ(row(list, 4999)[7], "Waiter");
    // The last semaphore's name is its set name, not a handle text such as the "<Sema #262150>"
    // that an unnamed one gets below.
    EXPECT_EQ(kernel::FormatSemaName(5000), "Sem5000");
}

// A class whose count claims more than the target holds (stale memory) lists none of it: its one row says
// why, and like every note row it is no object (no menu).
TEST(LargeClasses, ACutListSaysSoInARow)
{
    QuietEnvironment quiet;
    kernel::test::HandKernel k;
    // The class claims 0x7FFFFFFF, that is 2147483647, semaphores at stride 0x40, while only 301
    // records are mapped; the note row quotes that count.
    k.addClass(ObjectKind::Semaphore, 0x100000, 0, 0x7FFFFFFF, 0x7FFFFFFF, 0, 0, 0, 0x40);
    k.target.map(0x100000, 0x40 * 301); // semaphores 0 to 300
    ASSERT_EQ(k.load(), 0);
    WindowManager manager;
    SemaphoresWindow window(&manager);
    window.Refresh();
    const ReportList& list = *window.list();
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(row(list, 0)[0], "... the class claims 2147483647 objects, more than the target holds: none read");
    // The note row is a ReportList note, text in column 0 spanning the row and item data 0, so the
    // window offers no popup for it.
    EXPECT_TRUE(list.isNoteRow(0));
    EXPECT_TRUE(window.popupForRow(0).empty());
}

// The row that ends a cut list says what is wrong and counts right: the objects after one that fails
// its checks, none after the last; a stride of 0 or less as such, whatever the class claims.
TEST(LargeClasses, ACutListSaysWhatIsWrong)
{
    // Each case pairs a ClassCounts with its stop code and the text NotReadText must give; in the
    // StopStride and StopClaim cases the 6 in the fourth field is the count the text quotes.
    const struct {
        kernel::ClassCounts counts;
        const char* text;
    } cases[] = {
        {{0, 0, 0, 4, kernel::StopCheck}, "... object #1 fails its checks: 3 more not read"},
        {{0, 2, 1, 1, kernel::StopCheck}, "... object #4, the last, fails its checks"},
        {{0, 0, 0, 6, kernel::StopStride}, "... the class record gives a stride of 0 or less: 6 objects not read"},
        {{0, 0, 0, 6, kernel::StopClaim}, "... the class claims 6 objects, more than the target holds: none read"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NotReadText(c.counts), c.text);
    QuietEnvironment quiet;
    kernel::test::HandKernel k;
    // Six semaphores with a stride of 0: the window's single row must be the StopStride text of
    // cases[2].
    k.addClass(ObjectKind::Semaphore, 0x100000, 0, 6, 6, 0, 0, 0, 0);
    k.target.map(0x100000, 0x100);
    ASSERT_EQ(k.load(), 0);
    WindowManager manager;
    SemaphoresWindow window(&manager);
    window.Refresh();
    ASSERT_EQ(window.list()->rowCount(), 1);
    EXPECT_EQ(row(*window.list(), 0)[0], cases[2].text);
}

// A task class that is not read (base and stride 0xFFFFFFFF, or records narrower than a task's fields),
// over memory that reads 0x41 everywhere: Tasks shows no row of it, the null task's neither, only
// why; the Task Ready List shows no task, only the same note.
TEST(LargeClasses, ATaskClassNotReadShowsNoTaskInAnyWindow)
{
    // The first case gives base and count 0xFFFFFFFF with stride -1, quoted as 4294967295 objects;
    // the second has records of 0x10 bytes.
    const struct {
        uint32_t base, count;
        int32_t stride;
        const char* note;
    } cases[] = {
        {0xFFFFFFFFu, 0xFFFFFFFFu, -1, "... the class record gives a stride of 0 or less: 4294967295 objects not read"},
        {0x100000, 5, 0x10, "... the class record fails its checks: 5 objects not read"}, // narrower than a task
    };
    for (const auto& c : cases) {
        // Labels each failure with the case's count, telling the two cases apart.
        SCOPED_TRACE(c.count);
        QuietEnvironment quiet;
        kernel::test::HandKernel k;
        k.addClass(ObjectKind::Task, c.base, 0, c.count, c.count, 0, 0, 0, c.stride);
        // Unmapped reads succeed with 0x41 bytes instead of failing, so rows are kept out by the
        // class record's checks, not by read errors.
        k.target.setFailUnmapped(false);
        k.target.setUnmappedFill(0x41);
        ASSERT_EQ(k.load(), 0);
        WindowManager manager;
        TasksWindow tasks(&manager);
        tasks.Refresh();
        ASSERT_EQ(tasks.list()->rowCount(), 1);
        EXPECT_EQ(row(*tasks.list(), 0)[0], c.note);
        EXPECT_TRUE(tasks.list()->isNoteRow(0));
        ReadyListWindow ready(&manager);
        ready.Refresh();
        // The ready list is found as the window's ReportList child widget; it must hold only the
        // same note as the Tasks window.
        const ReportList& list = *ready.findChild<ReportList*>();
        ASSERT_EQ(list.rowCount(), 1);
        EXPECT_TRUE(list.isNoteRow(0));
        EXPECT_EQ(list.cellText(0, 0), c.note);
    }
}

// A class as large as the models allow, here 262,150 semaphores, is listed whole: no fixed limit cuts it,
// and the last one is a valid handle.
TEST(LargeClasses, AClassLargerThanAnyFixedLimitIsListedWhole)
{
    QuietEnvironment quiet;
    kernel::test::HandKernel k;
    const uint32_t claimed = 262150;
    k.addClass(ObjectKind::Semaphore, 0x100000, 0, claimed, claimed, 0, 0, 0, 0x28);
    // claimed + 1 records of 0x28 bytes are mapped, covering objects 0 to 262150.
    k.target.map(0x100000, 0x28 * (claimed + 1));
    ASSERT_EQ(k.load(), 0);
    kernel::ClassCounts counts{};
    kernel::GetSemaphoreCounts(counts);
    // The read stops nowhere: the last object counted is the claimed one, and StopNone records
    // that nothing cut the class.
    EXPECT_EQ(LastObject(counts), claimed);
    EXPECT_EQ(counts[kernel::kCountsStop], kernel::StopNone);
    EXPECT_EQ(kernel::FormatSemaName(claimed), "<Sema #262150>");
}

// A message whose bytes the target does not give is shown as such, never as 16 zero bytes.
TEST(MailboxMessages, BytesThatCannotBeReadAreNotShownAsZeros)
{
    QuietEnvironment quiet;
    GeneratedKernel kernel([](simtarget::TargetBuilder& b) {
        b.addClass(ObjectKind::Task, 1, 0, 0);
        b.setName(ObjectKind::Task, 1, "Sender");
        simtarget::MakeTask(b, 1, {});
        b.addClass(ObjectKind::Mailbox, 1, 0, 0);
        b.setName(ObjectKind::Mailbox, 1, "Box");
        // Two messages from task 1 to mailbox 1, at 0x30000000 and 0x30000100; only the second's
        // 16 bytes are then mapped, as zeros.
        simtarget::AddMessage(b, 1, 1, 1, 0, 0x30000000);
        simtarget::AddMessage(b, 1, 2, 1, 0, 0x30000100);
    });
    ASSERT_EQ(kernel.load(), 0);
    kernel.target().map(0x30000100, 16, 0x00);
    WindowManager manager;
    MailboxMessagesWindow window(&manager);
    window.Refresh();
    const ReportList& m = *window.list();
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(row(m, 0)[5], "0x30000000");
    // The unmapped message shows "<cannot be read>", while the mapped one shows its sixteen real
    // zero bytes.
    EXPECT_EQ(row(m, 0)[6], "<cannot be read>");
    EXPECT_EQ(row(m, 1)[6], "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

} // namespace
} // namespace views::test
