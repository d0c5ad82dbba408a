// What a refresh costs and shows, by what is shown and what passes its checks: every window of the demo
// opened, then a stop, on the sound demo and on garbage (class entries claiming millions of objects in
// readable memory, or overwritten with 0xFF or random bytes); the task stacks of kernels with big stacks
// listed whole and right; and every list that comes back on itself saying so in a row.

#include "plugin/views/display_table.h"
#include "plugin/views/kernel_info_rows.h"
#include "plugin/views/object_list_window.h"
#include "plugin/views/tests/views_fixture.h"
#include "plugin/views/window_manager.h"
#include "plugin/views/kit/list_sheet.h"
#include "plugin/views/windows/semaphore_window.h"
#include "plugin/views/windows/class_counts.h"

#include "plugin/kernel/class_record.h"
#include "plugin/kernel/layout.h"
#include "plugin/kernel/target_access.h"
#include "plugin/kernel/tests/fake_target.h"
#include "plugin/kernel/text_utils.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <random>
#include <set>

namespace views::test {
namespace {

// Claims: class entries that claim the most objects a kernel can be configured with (0x7FFFFFFF) in 2 MB
// of random bytes; Nameless: the same with no names kept and records of 0x60 bytes, so only what the
// records hold tells them from objects; NamelessZeros: Nameless claiming 0xFFFFFFFF objects in 2 MB of
// zeros, records a free slot or a static object may hold, so only the count tells them from a kernel's;
// NamelessZerosMost: the same claiming 0x7FFFFFFF, as many as a kernel can be configured with, so only the
// memory the count claims tells them from a kernel's; NamelessRepeated and NamelessSelfLinked: the same over
// a semaphore's record again and again, or over records each of whose words links to the record itself.
enum class Garbage { None, Claims, Nameless, NamelessZeros, NamelessZerosMost, NamelessRepeated, NamelessSelfLinked, AllOnes, Random };

const char* nameOf(Garbage g)
{
    return g == Garbage::None       ? "healthy"
           : g == Garbage::Claims   ? "claims"
           : g == Garbage::Nameless ? "nameless claims"
           : g == Garbage::NamelessZeros ? "nameless claims in zeros"
           : g == Garbage::NamelessZerosMost ? "nameless claims of the most objects in zeros"
           : g == Garbage::NamelessRepeated ? "nameless claims over a repeated record"
           : g == Garbage::NamelessSelfLinked ? "nameless claims over records linked to themselves"
           : g == Garbage::AllOnes  ? "0xFF"
                                    : "random";
}

// The extent in bytes of a layout table (its furthest field end).
uint32_t extent(const kernel::LayoutTable& t)
{
    int64_t end = 0;
    for (int f = 0; f < t.count(); ++f)
        end = std::max<int64_t>(end, int64_t{t.offsets[static_cast<std::size_t>(f)]} + t.sizes[static_cast<std::size_t>(f)]);
    return static_cast<uint32_t>(end);
}

// Makes garbage of the loaded demo: class entries that claim millions of objects in 2 MB of readable
// bytes, or every class entry and object overwritten (reads outside the target's memory then
// give the same pattern for 0xFF, or fail).
void makeGarbage(GeneratedKernel& k, Garbage how, uint32_t claimed = 0)
{
    if (how == Garbage::None)
        return;
    kernel::test::FakeTarget& target = k.target();
    if (how != Garbage::AllOnes && how != Garbage::Random) {
        const simtarget::GarbageFill fill =
            how == Garbage::NamelessZeros || how == Garbage::NamelessZerosMost ? simtarget::GarbageFill::Zeros
            : how == Garbage::NamelessRepeated                                 ? simtarget::GarbageFill::Repeated
            : how == Garbage::NamelessSelfLinked                               ? simtarget::GarbageFill::SelfLinked
                                                                               : simtarget::GarbageFill::Random;
        simtarget::ClaimGarbage(k.builder(), 41, how != Garbage::Claims, fill,
                                claimed != 0 ? claimed : how == Garbage::NamelessZeros ? 0xFFFFFFFFu : 0x7FFFFFFFu);
        for (const simtarget::MemoryBlock& block : k.builder().memory().blocks())
            target.poke(block.address, block.data);
        return;
    }
    std::mt19937 random(34);
    auto bytes = [&](uint32_t count) {
        std::vector<uint8_t> out(count, 0xFF);
        if (how == Garbage::Random)
            for (uint8_t& b : out)
                b = static_cast<uint8_t>(random());
        return out;
    };
    const kernel::KwsDescriptor* d = kernel::GetKwsDescriptor();
    ASSERT_NE(d, nullptr);
    for (int k2 = 0; k2 < kernel::kObjectKindCount; ++k2) {
        const auto kind = static_cast<kernel::ObjectKind>(k2);
        for (uint32_t n = 1; n <= k.builder().objectCount(kind); ++n)
            target.poke(k.builder().objectAddress(kind, n), bytes(extent(d->objects[static_cast<std::size_t>(k2)])));
    }
    const int32_t slot = kernel::FieldSize(d->kws, 11);
    for (int cls = 0; cls < kernel::kClassSlots; ++cls) {
        const uint32_t entry = target.peek32(kernel::GetClassTableAddress() + static_cast<uint32_t>(cls * slot), true);
        if (entry != 0)
            target.poke(entry, bytes(extent(d->classEntry)));
    }
    if (how == Garbage::AllOnes) {
        target.setFailUnmapped(false);
        target.setUnmappedFill(0xFF);
    }
}

// Every cell of every list window.
std::vector<std::string> allCells(const WindowManager& manager)
{
    std::vector<std::string> cells;
    for (ObjectWindow* window : manager.windows())
        if (auto* list = window->findChild<ReportList*>())
            for (int r = 0; r < list->rowCount(); ++r)
                for (int c = 0; c < list->columnCount(); ++c)
                    cells.push_back(list->cellText(r, c));
    return cells;
}

int countContaining(const std::vector<std::string>& cells, const std::string& text)
{
    return static_cast<int>(std::count_if(cells.begin(), cells.end(), [&](const std::string& c) { return c.find(text) != std::string::npos; }));
}

struct Cost {
    uint64_t opening = 0; // every window opened, one after another (one debugger call per byte)
    uint64_t stop = 0;    // the refresh of a stop with every window open
    int stoppedLists = 0; // rows that say a list stops at an object or a class that fails its checks
    int repeats = 0;      // rows that say a list repeats
    std::size_t writes = 0;
    uint64_t calls = 0;  // debugger read calls (one a byte), opening and stop
    uint64_t listed = 0; // objects the lists show, over every class
    double perObject() const { return static_cast<double>(calls) / static_cast<double>(std::max<uint64_t>(listed, 1)); }
};

Cost openEverythingAndStop(Garbage how, const GeneratedKernel::Build& build = &simtarget::BuildDemo, uint32_t claimed = 0)
{
    QuietEnvironment quiet;
    GeneratedKernel k(build);
    EXPECT_EQ(k.load(), 0);
    makeGarbage(k, how, claimed);
    kernel::test::FakeTarget& target = k.target();
    kernel::FreeClassRecords(); // classes load at their first use, as after Initialize
    kernel::DropTargetReadCache();
    Cost cost;
    WindowManager manager;
    const uint64_t start = target.bytesRead;
    for (uint32_t command = 1; command <= 16; ++command) {
        manager.OnDisplayCommand(command);
        drainEvents();
    }
    for (ObjectWindow* window : std::vector<ObjectWindow*>(manager.windows()))
        if (auto* list = dynamic_cast<ObjectListWindow*>(window))
            for (int button : {1018, 1032, 1052, 1056, 1066})
                if (list->button(button) != nullptr) {
                    list->onCommand(button);
                    drainEvents();
                }
    cost.opening = target.bytesRead - start;
    const uint64_t beforeStop = target.bytesRead;
    manager.OnTargetRunning();
    manager.OnTargetStopped();
    drainEvents();
    cost.stop = target.bytesRead - beforeStop;
    cost.calls = target.bytesRead - start;
    for (int kind = 0; kind < kernel::kObjectKindCount; ++kind) {
        kernel::ClassCounts counts{};
        if (kernel::LoadClassRecord(kernel::ClassOf(static_cast<kernel::ObjectKind>(kind))))
            kernel::FillClassCounts(counts, kernel::ClassOf(static_cast<kernel::ObjectKind>(kind)));
        cost.listed += uint64_t{counts[1]} + counts[2];
    }
    const std::vector<std::string> cells = allCells(manager);
    cost.stoppedLists = countContaining(cells, "fails its checks") +
                        countContaining(cells, "more than the target holds") +
                        countContaining(cells, "stride of 0 or less");
    cost.repeats = countContaining(cells, kRepeatedListText);
    cost.writes = target.writes.size();
    std::cout << nameOf(how) << ": " << manager.windows().size() << " windows, reads opening " << cost.opening << ", stop "
              << cost.stop << ", lists stopped at a failed check " << cost.stoppedLists << ", repeats " << cost.repeats
              << ", read calls " << cost.calls << " for " << cost.listed << " objects listed (" << cost.perObject()
              << " a listed object)" << std::endl;
    manager.CloseAllWindows();
    return cost;
}

TEST(KernelCost, GarbageCostsNoMoreThanTheHealthyDemo)
{
    const Cost healthy = openEverythingAndStop(Garbage::None);
    EXPECT_EQ(healthy.stoppedLists, 0);
    EXPECT_EQ(healthy.repeats, 0);
    EXPECT_EQ(healthy.writes, 0u);
    // A stop reads every byte the windows show once.
    EXPECT_GT(healthy.stop, 0u);
    for (Garbage how : {Garbage::Claims, Garbage::Nameless, Garbage::NamelessZeros, Garbage::NamelessZerosMost,
                        Garbage::AllOnes, Garbage::Random}) {
        SCOPED_TRACE(nameOf(how));
        const Cost garbage = openEverythingAndStop(how);
        // Whatever a class claims, garbage costs no more than the healthy kernel.
        EXPECT_LE(garbage.opening + garbage.stop, healthy.opening + healthy.stop);
        EXPECT_GT(garbage.stoppedLists, 0);
        EXPECT_EQ(garbage.writes, 0u);
    }
}

// Claims of 2^8 to 2^31 objects in every class, over zeros, a repeated record or records linked to
// themselves: where the memory holds them (records a kernel may hold) they are listed, at no more read calls
// per listed object than a healthy kernel listing as many semaphores; claims the memory cannot hold are
// refused within ten times the healthy demo's session.
void expectClaimsCostNoMoreThanAHealthyKernel(Garbage how)
{
    static const Cost demo = openEverythingAndStop(Garbage::None);
    static std::map<uint32_t, Cost> healthy; // by count, shared by the fills
    int claims = 0;
    for (const uint32_t power : {8u, 10u, 16u, 24u, 31u}) {
        const uint32_t count = power == 31 ? 0x7FFFFFFFu : 1u << power;
        SCOPED_TRACE(count);
        const Cost garbage = openEverythingAndStop(how, &simtarget::BuildDemo, count);
        ++claims;
        if (garbage.listed > demo.listed + 64) {
            if (healthy.count(count) == 0)
                healthy[count] = openEverythingAndStop(Garbage::None, [count](simtarget::TargetBuilder& b) {
                    simtarget::BuildManySemaphores(b, count);
                });
            EXPECT_LE(garbage.perObject(), healthy[count].perObject());
        } else {
            EXPECT_LE(garbage.calls, 10 * demo.calls);
        }
        EXPECT_EQ(garbage.writes, 0u);
    }
    std::cout << claims << " claims, " << nameOf(how) << std::endl;
}

TEST(KernelCost, ClaimsOverZerosCostPerObjectNoMoreThanAHealthyKernel)
{
    expectClaimsCostNoMoreThanAHealthyKernel(Garbage::NamelessZerosMost);
}

TEST(KernelCost, ClaimsOverARepeatedRecordCostPerObjectNoMoreThanAHealthyKernel)
{
    expectClaimsCostNoMoreThanAHealthyKernel(Garbage::NamelessRepeated);
}

TEST(KernelCost, ClaimsOverSelfLinkedRecordsCostPerObjectNoMoreThanAHealthyKernel)
{
    expectClaimsCostNoMoreThanAHealthyKernel(Garbage::NamelessSelfLinked);
}

// A window pays nothing for a class it does not list: Kernel Information (and the panel's list of
// displays) read the same bytes whether every class holds the demo's few objects or 2,048 zero records.
TEST(KernelCost, AWindowPaysNothingForAClassItDoesNotList)
{
    uint64_t reads[2] = {};
    for (const Garbage how : {Garbage::None, Garbage::NamelessZerosMost}) {
        QuietEnvironment quiet;
        GeneratedKernel k(&simtarget::BuildDemo);
        ASSERT_EQ(k.load(), 0);
        makeGarbage(k, how, 2048);
        kernel::FreeClassRecords();
        kernel::DropTargetReadCache();
        WindowManager manager;
        const uint64_t before = k.target().bytesRead;
        manager.OnDisplayCommand(1);
        drainEvents();
        ShowsExceptionBacktrace();
        reads[how == Garbage::None ? 0 : 1] = k.target().bytesRead - before;
        manager.CloseAllWindows();
    }
    std::cout << "Kernel Information: " << reads[0] << " bytes read on the demo, " << reads[1]
              << " with 2,048 records in every class" << std::endl;
    EXPECT_EQ(reads[1], reads[0]);
}

// A healthy kernel of 262,150 named semaphores, whose records span more than 4 MB: a refresh of the
// unchanged target (the read cache dropped, as at a stop) reads each byte the Semaphores list shows once,
// its records and its names up to their terminators (the read cache keeps what the windows read, whatever
// its size).
TEST(KernelCost, ARefreshOfABigKernelReadsEachShownByteOnce)
{
    constexpr uint32_t kSemaphores = 262150;
    QuietEnvironment quiet;
    GeneratedKernel k([](simtarget::TargetBuilder& b) { simtarget::BuildManySemaphores(b, kSemaphores); });
    ASSERT_EQ(k.load(), 0);
    const int cls = kernel::ClassOf(kernel::ObjectKind::Semaphore);
    // The refresh of a stop: the cache was dropped when the target ran.
    auto refresh = [&k, cls] {
        kernel::DropTargetReadCache();
        const uint64_t before = k.target().bytesRead;
        kernel::ClassCounts counts;
        kernel::FillClassCounts(counts, cls);
        ListSheet sheet;
        sheet.setColumns(SemaphoreColumns(), ColumnContext{counts[0], true, true, 0});
        FillSemaphoreRows(sheet, counts);
        EXPECT_EQ(sheet.rowCount(), static_cast<int>(kSemaphores));
        return k.target().bytesRead - before;
    };
    const uint64_t reads = refresh();
    const kernel::KwsDescriptor* d = kernel::GetKwsDescriptor();
    ASSERT_NE(d, nullptr);
    // Each semaphore's record and its name "Sem<n>" with its terminator.
    uint64_t shown = uint64_t{kSemaphores} * extent(d->objects[static_cast<std::size_t>(kernel::ObjectKind::Semaphore)]);
    for (uint32_t n = 1; n <= kSemaphores; ++n)
        shown += 3 + std::to_string(n).size() + 1;
    std::cout << kSemaphores << " semaphores, " << shown << " bytes shown: a refresh reads " << reads
              << " bytes, a debugger read call each" << std::endl;
    EXPECT_GT(shown, uint64_t{4} << 20);
    EXPECT_LE(reads, shown + 4096); // and the kernel's own structures
}

// A long list makes its first rows in the refresh and the others when first shown: until then a row keeps
// its object number, and its reads are not made. A row first shown after the target ran shows its number
// only. A copy of the rows (the rows last read, the view's) keeps them as they were.
TEST(KernelCost, ALongListMakesItsRowsWhenShown)
{
    constexpr uint32_t kSemaphores = 5000;
    QuietEnvironment quiet;
    GeneratedKernel k([](simtarget::TargetBuilder& b) { simtarget::BuildManySemaphores(b, kSemaphores); });
    ASSERT_EQ(k.load(), 0);
    kernel::ClassCounts counts;
    kernel::FillClassCounts(counts, kernel::ClassOf(kernel::ObjectKind::Semaphore));
    ListSheet sheet;
    sheet.setColumns(SemaphoreColumns(), ColumnContext{counts[0], true, true, 0});
    FillSemaphoreRows(sheet, counts);
    ASSERT_EQ(sheet.rowCount(), static_cast<int>(kSemaphores));
    const int firstLater = static_cast<int>(kRowsMadeInRefresh);
    EXPECT_TRUE(sheet.isMade(firstLater - 1));
    EXPECT_FALSE(sheet.isMade(firstLater));
    EXPECT_EQ(sheet.itemData(4999), kSemaphores);
    const uint64_t before = k.target().bytesRead;
    EXPECT_EQ(sheet.cell(4999, SemaName), "Sem5000");
    EXPECT_EQ(sheet.cell(4999, SemaState), "Wait"); // the task Waiter waits on it
    EXPECT_GT(k.target().bytesRead, before); // read when shown

    const ListSheet copy = sheet;
    sheet.set(0, SemaName, "changed");
    EXPECT_EQ(copy.cell(0, SemaName), "Sem1");
    EXPECT_EQ(sheet.cell(0, SemaName), "changed");

    kernel::DropTargetReadCache(); // the target ran
    EXPECT_EQ(sheet.cell(3999, SemaNumber), "4000");
    EXPECT_EQ(sheet.cell(3999, SemaName), "");
    EXPECT_EQ(sheet.cell(firstLater - 1, SemaName), "Sem" + std::to_string(firstLater)); // made in the refresh
}

// A linked list that repeats in a row made when shown (here the wait list of the last of 2,000 semaphores,
// a node linked to itself) is said in a row at the list's end, once, and in the data log's copy.
TEST(KernelCost, ARepeatInARowMadeWhenShownIsSaidInARow)
{
    constexpr uint32_t kSemaphores = 2000;
    QuietEnvironment quiet;
    GeneratedKernel k([](simtarget::TargetBuilder& b) {
        simtarget::BuildManySemaphores(b, kSemaphores);
        const uint32_t node = b.allocate(b.waitNodeSize());
        const simtarget::LayoutTable& wait = b.layout(simtarget::Structure::WaitNode);
        b.setStructField(wait, node, 4, kSemaphores);
        b.setStructField(wait, node, 6, b.objectAddress(kernel::ObjectKind::Task, 1), true);
        b.setStructField(wait, node, 1, node, true);
        b.setStructField(b.layout(simtarget::Structure::WaitHeader),
                         b.objectAddress(kernel::ObjectKind::Semaphore, kSemaphores), 2, node, true);
    });
    ASSERT_EQ(k.load(), 0);
    WindowManager manager;
    auto* window = OpenDisplay<ObjectListWindow>(manager, 3, 1001);
    ASSERT_NE(window, nullptr);
    ReportList& list = *window->list();
    ASSERT_EQ(list.rowCount(), static_cast<int>(kSemaphores)); // the repeat is not found yet
    EXPECT_EQ(list.table().rows.back().front(), kRepeatedListText);
    list.scrollToBottom();
    for (int round = 0; round < 2; ++round) { // the last rows drawn, then drawn again
        list.viewport()->repaint();
        drainEvents();
    }
    ASSERT_EQ(list.rowCount(), static_cast<int>(kSemaphores) + 1);
    EXPECT_TRUE(list.isNoteRow(static_cast<int>(kSemaphores)));
    EXPECT_EQ(list.cellText(static_cast<int>(kSemaphores), 0), kRepeatedListText);
    EXPECT_EQ(list.cellText(static_cast<int>(kSemaphores) - 1, 1), "Sem2000");
    manager.CloseAllWindows();
}

// Reset Statistics writes to the objects the list shows, which passed their checks, and to nothing else a
// garbage class claims.
TEST(KernelCost, ResetStatisticsWritesOnlyToTheObjectsShown)
{
    for (Garbage how : {Garbage::None, Garbage::Claims, Garbage::Nameless}) {
        SCOPED_TRACE(nameOf(how));
        QuietEnvironment quiet;
        GeneratedKernel k(&simtarget::BuildDemo);
        ASSERT_EQ(k.load(), 0);
        makeGarbage(k, how);
        kernel::FreeClassRecords();
        WindowManager manager;
        auto* semaphores = OpenDisplay<ObjectListWindow>(manager, 3, 1001);
        ASSERT_NE(semaphores, nullptr);
        std::set<uint32_t> shown;
        for (int r = 0; r < semaphores->sheet().rowCount(); ++r)
            if (semaphores->sheet().itemData(r) != 0)
                shown.insert(semaphores->sheet().itemData(r));
        k.target().writes.clear();
        semaphores->onCommand(1025); // Reset Statistics
        drainEvents();
        for (const kernel::test::FakeTarget::Write& w : k.target().writes) {
            bool ofShown = false;
            for (uint32_t n : shown) {
                const uint32_t at = kernel::KindObjectAddress(kernel::ObjectKind::Semaphore, n);
                ofShown = ofShown || (w.address >= at && w.address < at + 0x100);
            }
            EXPECT_TRUE(ofShown) << std::hex << w.address;
        }
        EXPECT_EQ(k.target().writes.size(), shown.size());
        EXPECT_LT(shown.size(), 5u);
        manager.CloseAllWindows();
    }
}

// The demo with 6 tasks on 8 KB or 64 KB stacks: every cell of Task Stacks Information as the stacks
// hold it, nothing cut.
TEST(KernelCost, BigStacksAreListedWholeAndRight)
{
    for (const auto& [size, used] : {std::pair<uint32_t, uint32_t>{8192, 1024}, {65536, 4096}}) {
        SCOPED_TRACE(size);
        QuietEnvironment quiet;
        GeneratedKernel k([size = size, used = used](simtarget::TargetBuilder& b) { simtarget::BuildDemoStacks(b, size, used); });
        ASSERT_EQ(k.load(), 0);
        WindowManager manager;
        auto* tasks = OpenDisplay<ObjectListWindow>(manager, 2, 1000);
        ASSERT_NE(tasks, nullptr);
        const uint64_t before = k.target().bytesRead;
        tasks->onCommand(1056);
        drainEvents();
        std::cout << size << "-byte stacks: Task Stacks Information read " << k.target().bytesRead - before << " bytes"
                  << std::endl;
        ObjectWindow* stacks = nullptr;
        for (ObjectWindow* w : manager.windows())
            if (w->windowTitle() == QStringLiteral("Task Stacks Information"))
                stacks = w;
        ASSERT_NE(stacks, nullptr);
        const ReportList& list = *stacks->findChild<ReportList*>();
        ASSERT_EQ(list.rowCount(), 7); // the kernel and tasks 1 to 6, no cut row
        const std::vector<std::string> names{"Main", "Sleeper", "Reader", "Paused", "Spare", "Worker"};
        EXPECT_EQ(list.cellText(0, 0), "-");
        EXPECT_EQ(list.cellText(0, 1), "<Kernel>");
        const uint32_t kernelSize = static_cast<uint32_t>(std::stoul(list.cellText(0, 3)));
        EXPECT_EQ(std::stoul(list.cellText(0, 4)) + std::stoul(list.cellText(0, 5)), kernelSize);
        for (uint32_t n = 1; n <= 6; ++n) {
            const int r = static_cast<int>(n);
            const bool inactive = n == 5; // holds nothing on its stack
            EXPECT_EQ(list.cellText(r, 0), std::to_string(n));
            EXPECT_EQ(list.cellText(r, 1), names[n - 1]);
            EXPECT_EQ(list.cellText(r, 2), kernel::HexText(k.builder().field(kernel::ObjectKind::Task, n, 10), 8, true, true));
            EXPECT_EQ(list.cellText(r, 3), std::to_string(size));
            EXPECT_EQ(list.cellText(r, 4), std::to_string(inactive ? 0 : used)) << names[n - 1];
            EXPECT_EQ(list.cellText(r, 5), std::to_string(inactive ? size : size - used)) << names[n - 1];
            if (n == 1) {
                EXPECT_EQ(list.cellText(r, 6), "<current task>");
                EXPECT_EQ(list.cellText(r, 7), "");
            } else {
                const uint32_t current = static_cast<uint32_t>(std::stoul(list.cellText(r, 6)));
                EXPECT_EQ(current + std::stoul(list.cellText(r, 7)), size);
                EXPECT_LE(current, inactive ? 0 : used);
            }
        }
        manager.CloseAllWindows();
    }
}

// Every cell of one list window, row by row.
std::vector<std::vector<std::string>> rowsOf(const ObjectWindow& window)
{
    std::vector<std::vector<std::string>> rows;
    const ReportList& list = *window.findChild<ReportList*>();
    for (int r = 0; r < list.rowCount(); ++r) {
        rows.emplace_back();
        for (int c = 0; c < list.columnCount(); ++c)
            rows.back().push_back(list.cellText(r, c));
    }
    return rows;
}

ObjectWindow* windowTitled(const WindowManager& manager, const QString& title)
{
    for (ObjectWindow* w : manager.windows())
        if (w->windowTitle() == title)
            return w;
    return nullptr;
}

// A stop whose reads the target refuses keeps every row last read, with a row that says so, and blames no
// object; opened while reads are refused, a window shows no refused read as data. Reads given again
// replace it all.
TEST(KernelCost, RefusedReadsKeepTheRowsLastRead)
{
    QuietEnvironment quiet;
    GeneratedKernel k(&simtarget::BuildDemo);
    ASSERT_EQ(k.load(), 0);
    WindowManager manager;
    auto* tasks = OpenDisplay<ObjectListWindow>(manager, 2, 1000);
    ASSERT_NE(tasks, nullptr);
    tasks->onCommand(1056);
    drainEvents();
    ObjectWindow* stacks = windowTitled(manager, QStringLiteral("Task Stacks Information"));
    ASSERT_NE(stacks, nullptr);
    const auto tasksRead = rowsOf(*tasks);
    const auto stacksRead = rowsOf(*stacks);

    k.target().setRefuseReads(true);
    manager.OnTargetRunning();
    manager.OnTargetStopped();
    drainEvents();
    for (const auto& [window, read] : {std::pair{static_cast<ObjectWindow*>(tasks), tasksRead}, {stacks, stacksRead}}) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        auto rows = rowsOf(*window);
        ASSERT_EQ(rows.size(), read.size() + 1);
        EXPECT_EQ(rows.back()[0], kReadsRefusedText);
        rows.pop_back();
        EXPECT_EQ(rows, read);
    }

    manager.CloseAllWindows();
}

// Windows opened while the target refuses reads show no refused read as data and blame no object: with
// nothing read before, each holds only the row that says the reads were refused (no null task, no "<No
// ready tasks>", no empty backtrace, no stack figure). Reads given again replace it all. Notes do not
// widen a value's column: Kernel Information fits its columns to its values whatever its note says.
TEST(KernelCost, AWindowOpenedWhileReadsAreRefusedShowsNoneAsData)
{
    QuietEnvironment quiet;
    GeneratedKernel k(&simtarget::BuildDemo);
    ASSERT_EQ(k.load(), 0);
    WindowManager manager;
    manager.OnDisplayCommand(1);
    drainEvents();
    ObjectWindow* info = windowTitled(manager, QStringLiteral("Kernel Information"));
    ASSERT_NE(info, nullptr);
    auto* infoList = info->findChild<ReportList*>();
    const int attributeWidth = infoList->columnWidth(0);
    k.target().setRefuseReads(true);
    kernel::DropTargetReadCache();
    info->Refresh();
    ASSERT_EQ(infoList->cellText(infoList->rowCount() - 1, 0), kKernelValuesNotRead);
    EXPECT_EQ(infoList->columnWidth(0), attributeWidth);
    auto* tasks = OpenDisplay<ObjectListWindow>(manager, 2, 1000);
    ASSERT_NE(tasks, nullptr);
    tasks->onCommand(1056);
    for (uint32_t command : {3u, 12u, 13u, 16u})
        manager.OnDisplayCommand(command);
    drainEvents();
    for (ObjectWindow* window : manager.windows())
        window->Refresh(); // read again: what the target refused stays refused
    std::vector<std::string> cells = allCells(manager);
    EXPECT_EQ(countContaining(cells, "fails its checks"), 0);
    // One wording in every window for the one state.
    for (const char* title : {"Tasks", "Task Stacks Information", "Task Ready List", "Exception Backtrace", "Semaphores",
                              "Event Sources"}) {
        SCOPED_TRACE(title);
        ObjectWindow* window = windowTitled(manager, QString::fromLatin1(title));
        ASSERT_NE(window, nullptr);
        const auto rows = rowsOf(*window);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], kReadsRefusedNothingText);
        for (std::size_t c = 1; c < rows[0].size(); ++c)
            EXPECT_TRUE(rows[0][c].empty()) << rows[0][c];
    }

    k.target().setRefuseReads(false);
    manager.OnTargetRunning();
    manager.OnTargetStopped();
    drainEvents();
    cells = allCells(manager);
    EXPECT_EQ(countContaining(cells, "refused"), 0);
    EXPECT_EQ(countContaining(cells, kStackNotRead), 0);
    EXPECT_EQ(countContaining(cells, "not read"), 0);
    EXPECT_EQ(rowsOf(*tasks).size(), 7u); // the null task and tasks 1 to 6
    EXPECT_EQ(rowsOf(*tasks)[0][1], "<Null Task>");
    manager.CloseAllWindows();
}

// Each list that comes back on itself ends its window with the row that says so, and shows each entry
// before the repeat once.
TEST(KernelCost, EveryCyclicListSaysSoInARow)
{
    QuietEnvironment quiet;
    GeneratedKernel k(&simtarget::BuildCyclicDemo);
    ASSERT_EQ(k.load(), 0);
    WindowManager manager;
    for (uint32_t command : {3u, 12u, 13u, 14u}) {
        manager.OnDisplayCommand(command);
        drainEvents();
    }
    for (const char* title : {"Semaphores", "Task Ready List", "Event Sources", "Counters"}) {
        SCOPED_TRACE(title);
        ObjectWindow* window = nullptr;
        for (ObjectWindow* w : manager.windows())
            if (w->windowTitle() == QString::fromLatin1(title))
                window = w;
        ASSERT_NE(window, nullptr);
        const ReportList& list = *window->findChild<ReportList*>();
        ASSERT_GT(list.rowCount(), 0);
        EXPECT_EQ(list.cellText(list.rowCount() - 1, 0), kRepeatedListText);
    }
    // SemA's self-linked waiter is listed once.
    auto* semaphores = dynamic_cast<ObjectListWindow*>(manager.FindOpenWindow(1001));
    ASSERT_NE(semaphores, nullptr);
    EXPECT_EQ(semaphores->list()->cellText(0, 7), "Main");
    // The ready list: tasks 1 and 2, then the row.
    ObjectWindow* ready = nullptr;
    for (ObjectWindow* w : manager.windows())
        if (w->windowTitle() == QStringLiteral("Task Ready List"))
            ready = w;
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->findChild<ReportList*>()->rowCount(), 3);
    manager.CloseAllWindows();
}

} // namespace
} // namespace views::test
