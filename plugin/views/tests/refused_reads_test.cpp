// A word the target refuses never reaches a window as data. On the demo kernel (the one samples/target
// holds), every word the readers take from the target, listed from the layout's own fields, is refused in
// turn, and no window shows a value taken from it; and the cases of a crashed kernel (a word pointing at
// memory that is not there, a class record overwritten) show "could not be read" where the value was not
// read, and keep the objects that hold such a word.

#include "plugin/views/display_table.h"
#include "plugin/views/object_list_window.h"
#include "plugin/views/report_list.h"
#include "plugin/views/tests/views_fixture.h"
#include "plugin/views/window_manager.h"
#include "plugin/views/windows/class_counts.h"

#include "platform/qt/control_id.h"
#include "platform/qt/locale_text.h"
#include "plugin/kernel/class_record.h"
#include "plugin/kernel/layout.h"
#include "plugin/kernel/object_classes.h"
#include "plugin/kernel/object_texts.h"
#include "plugin/kernel/registers.h"
#include "plugin/kernel/target_access.h"
#include "plugin/kernel/tests/fake_target.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace views::test {
namespace {

using K = kernel::ObjectKind;

// Every cell of every list window, by window title, row and column: each cell with its column's title.
using Row = std::vector<std::pair<std::string, std::string>>;
using Cells = std::map<std::string, std::vector<Row>>;

// The demo kernel as samples/target holds it: port 3, little-endian, symbols with "_".
simtarget::KernelSpec demoSpec()
{
    simtarget::KernelSpec spec;
    spec.port = 3;
    spec.symbolPrefix = "_";
    return spec;
}

Cells cellsOf(const WindowManager& manager)
{
    Cells cells;
    for (ObjectWindow* window : manager.windows())
        if (auto* list = window->findChild<ReportList*>()) {
            auto& rows = cells[platform::toBytes(window->windowTitle())];
            for (int r = 0; r < list->rowCount(); ++r) {
                rows.emplace_back();
                for (int c = 0; c < list->columnCount(); ++c)
                    rows.back().emplace_back(list->headerText(c), list->cellText(r, c));
            }
        }
    return cells;
}

// Opens every display and every detail window their buttons open: not a log, a services trace or a reset.
void openAll(WindowManager& manager)
{
    kernel::FreeClassRecords(); // classes load at their first use, as after Initialize
    kernel::DropTargetReadCache();
    for (uint32_t command = 1; command <= 16; ++command) {
        manager.OnDisplayCommand(command);
        drainEvents();
    }
    for (ObjectWindow* window : std::vector<ObjectWindow*>(manager.windows()))
        if (auto* list = dynamic_cast<ObjectListWindow*>(window))
            for (QPushButton* button : list->findChildren<QPushButton*>()) {
                const std::string text = platform::toBytes(button->text());
                if (text.find("Log") != std::string::npos || text.find("Trace") != std::string::npos ||
                    text.find("Reset") != std::string::npos)
                    continue;
                list->onCommand(platform::controlId(button));
                drainEvents();
            }
}

// The windows read the target again, as after a run and a stop, their classes too.
Cells refresh(WindowManager& manager)
{
    kernel::FreeClassRecords();
    manager.OnTargetRunning();
    manager.OnTargetStopped();
    drainEvents();
    return cellsOf(manager);
}

// Overwrites a class record's stride and object base with 0xFFFFFFFF, as a crashed kernel may: the class
// is not read. Returns the addresses written.
std::vector<uint32_t> garbleClass(GeneratedKernel& k, K kind)
{
    const kernel::KwsDescriptor* d = kernel::GetKwsDescriptor();
    const int32_t slot = kernel::FieldSize(d->kws, 11);
    const uint32_t entry = k.target().peek32(
        kernel::GetClassTableAddress() + static_cast<uint32_t>(kernel::ClassOf(kind) * slot), true);
    std::vector<uint32_t> written;
    for (int field : {4, 5}) {
        const uint32_t at = entry + static_cast<uint32_t>(kernel::FieldOffset(d->classEntry, field));
        k.target().poke32(at, 0xFFFFFFFFu, true);
        written.push_back(at);
    }
    return written;
}

// Whether a cell of the window holds `text`.
bool shows(const Cells& cells, const std::string& title, const std::string& text)
{
    const auto found = cells.find(title);
    if (found == cells.end())
        return false;
    for (const auto& row : found->second)
        for (const auto& cell : row)
            if (cell.second.find(text) != std::string::npos)
                return true;
    return false;
}

std::string cellAt(const Cells& cells, const std::string& title, std::size_t row, std::size_t column)
{
    const auto found = cells.find(title);
    if (found == cells.end() || row >= found->second.size() || column >= found->second[row].size())
        return "<no such cell>";
    return found->second[row][column].second;
}

// A word pointing at memory that is not there, or a class record overwritten, as a crashed kernel leaves
// them: the cells that show what was not read (part of the cell's text), and texts no cell of a window
// may hold (a healthy object cut from its list).
struct Shown {
    const char* title;
    std::size_t row, column;
    const char* text;
};
struct CrashCase {
    const char* name;
    std::function<void(GeneratedKernel&)> damage;
    std::vector<Shown> shown;
    std::vector<std::pair<const char*, const char*>> absent;
};

constexpr uint32_t kUnmapped = 0x50000000;

std::vector<CrashCase> crashCases()
{
    auto poke = [](uint32_t address) { return [address](GeneratedKernel& k) { k.target().poke32(address, kUnmapped, true); }; };
    auto garble = [](K kind) { return [kind](GeneratedKernel& k) { garbleClass(k, kind); }; };
    return {
        {"a blocked task's saved stack pointer", poke(0x200001f0),
         {{"Tasks", 3, 5, "Semaphore <semaphores waited on: could not be read>"},
          {"Task Register Information", 3, 2, "could not be read"},
          {"Task Stacks Information", 3, 6, "could not be read"},
          {"Task Stacks Information", 3, 7, "could not be read"}},
         {{"Tasks", "Null Sema"}, {"Task Stacks Information", "-8"}}},
        {"the ready list's head", poke(0x2000006c),
         {{"Tasks", 0, 5, kernel::kCurrentNotReadText},
          {"Tasks", 1, 5, kernel::kCurrentNotReadText},
          {"Task Ready List", 0, 3, "could not be read"},
          {"Task Ready List", 1, 0, kRefusedLinkText},
          {"Task Register Information", 1, 2, kernel::kCurrentNotReadText}},
         {{"Tasks", "(Current)"}, {"Task Ready List", "<Current>"}}},
        {"the exception chain's head", poke(0x200000a0),
         {{"Exception Backtrace", 0, 1, "could not be read"},
          {"Exception Backtrace", 1, 1, "... the chain could not be read here"},
          {"Exception Backtrace", 2, 2, "Main"}},
         {{"Exception Backtrace", "0x50000000"}, {"Exception Backtrace", "<Kernel>"}}},
        {"a mailbox's first envelope", poke(0x200004e0),
         {{"Message Entry Information", 0, 2, "could not be read"},
          {"Message Entry Information", 0, 3, "<Task: could not be read>"},
          {"Message Entry Information", 1, 2, "<1 more: could not be read>"}},
         {{"Message Entry Information", "Unknown"}, {"Message Entry Information", "<already ACKed>"}}},
        {"the thread class's record", garble(K::Thread),
         {{"Thread Schedule Information", 0, 2, ":L<could not be read>:O3"},
          {"Thread Schedule Information", 0, 3, ":O<could not be read>"},
          {"Exception Backtrace", 1, 2, ":L1:O<could not be read>"}},
         {{"Thread Schedule Information", ":L0"}, {"Exception Backtrace", ":O0"}}},
        {"the semaphore class's record", garble(K::Semaphore),
         {{"Queues", 0, 9, "<Sema #4 waiters: could not be read><QNF> <Sema #3 waiters: could not be read><QNE>"},
          {"Mailboxes", 0, 5, "<Sema #2 waiters: could not be read><MNE>"},
          {"Mutexes", 0, 8, "Worker <Sema #2 waiters: could not be read><MNB>"}},
         {}},
        {"the counter class's record", garble(K::Counter),
         {{"Alarms", 0, 1, "Timeout2"}, {"Alarms", 2, 1, "Watchdog"}, {"Event Sources", 0, 1, "Tick"},
          {"Alarms", 3, 3, "<Counter: could not be read>"}},
         {{"Alarms", "fails its checks"}, {"Event Sources", "fails its checks"}, {"Alarms", "<Counter #1>"},
          {"Alarms", "Invalid Counter handle"}}},
        {"the task class's record", garble(K::Task),
         {{"Mutexes", 0, 1, "MutexA"}, {"Mutexes", 0, 7, "<Task #1: not read"}},
         {{"Mutexes", "fails its checks"}, {"Mutexes", "Main"}}},
    };
}

TEST(RefusedReads, ACrashedKernelShowsWhatWasNotReadAndKeepsItsHealthyObjects)
{
    for (const CrashCase& c : crashCases()) {
        SCOPED_TRACE(c.name);
        QuietEnvironment quiet;
        GeneratedKernel k(&simtarget::BuildDemo, demoSpec());
        ASSERT_EQ(k.load(), 0);
        c.damage(k);
        WindowManager manager;
        openAll(manager);
        const Cells cells = cellsOf(manager);
        for (const Shown& shown : c.shown)
            EXPECT_NE(cellAt(cells, shown.title, shown.row, shown.column).find(shown.text), std::string::npos)
                << shown.title << " row " << shown.row << " column " << shown.column << ": "
                << cellAt(cells, shown.title, shown.row, shown.column);
        for (const auto& [title, text] : c.absent)
            EXPECT_FALSE(shows(cells, title, text)) << title << " shows " << text;
    }
}

// A word the readers take from the target: where it lies, its size in bytes, and what it is.
struct TargetWord {
    uint32_t address;
    uint32_t bytes;
    std::string what;
};

// Every word the readers take, from the layout's own fields: the workspace's, each class record's, those
// of every object of every class, of each mailbox's envelopes and of the exception frames' contexts.
std::vector<TargetWord> readerWords(GeneratedKernel& k)
{
    const kernel::KwsDescriptor* d = kernel::GetKwsDescriptor();
    std::vector<TargetWord> words;
    auto add = [&words](const kernel::LayoutTable& t, uint32_t base, const std::string& what) {
        for (int f = 0; f < t.count(); ++f)
            if (kernel::FieldSize(t, f) > 0)
                words.push_back({base + static_cast<uint32_t>(kernel::FieldOffset(t, f)),
                                 static_cast<uint32_t>(kernel::FieldSize(t, f)), what + " field " + std::to_string(f)});
    };
    add(d->kws, d->kwsAddress, "workspace");
    const int32_t slot = kernel::FieldSize(d->kws, 11);
    for (int kind = 0; kind < kernel::kObjectKindCount; ++kind) {
        const auto kd = static_cast<K>(kind);
        const int cls = kernel::ClassOf(kd);
        const uint32_t entry = k.target().peek32(kernel::GetClassTableAddress() + static_cast<uint32_t>(cls * slot), true);
        if (entry == 0)
            continue;
        add(d->classEntry, entry, "class " + std::to_string(cls) + " record");
        for (uint32_t n = 1; n <= k.builder().objectCount(kd); ++n)
            add(d->objects[static_cast<std::size_t>(kind)], k.builder().objectAddress(kd, n),
                "class " + std::to_string(cls) + " object " + std::to_string(n));
    }
    // The envelopes of each mailbox's messages, along their chain (mailbox field 4, envelope field 1).
    const kernel::LayoutTable& mailbox = d->objects[static_cast<std::size_t>(K::Mailbox)];
    for (uint32_t n = 1; n <= k.builder().objectCount(K::Mailbox); ++n) {
        uint32_t envelope = k.target().peek32(
            k.builder().objectAddress(K::Mailbox, n) + static_cast<uint32_t>(kernel::FieldOffset(mailbox, 4)), true);
        for (int m = 1; envelope != 0 && m <= 8; ++m) {
            add(d->envelope, envelope, "mailbox " + std::to_string(n) + " envelope " + std::to_string(m));
            envelope = k.target().peek32(envelope + static_cast<uint32_t>(kernel::FieldOffset(d->envelope, 1)), true);
        }
    }
    // The saved contexts of the exception frames the backtrace shows.
    std::vector<kernel::BacktraceFrame> frames(16);
    frames.resize(kernel::ReadBacktrace(frames.data(), static_cast<uint32_t>(frames.size())));
    for (std::size_t i = 0; i < frames.size(); ++i)
        add(d->contextSlots, frames[i].frame, "exception frame " + std::to_string(i + 1) + " slot");
    return words;
}

// What identifies a row: its "#", "Name", "Class" and "Object" cells, or its first cell in a window without them.
std::string rowKey(const Row& row)
{
    std::string key;
    for (const auto& [header, text] : row)
        if (header == "#" || header == "Name" || header == "Class" || header == "Object")
            key += text + "|";
    return key.empty() && !row.empty() ? row.front().second : key;
}

const Row* rowAt(const Cells& cells, const std::string& title, std::size_t r)
{
    const auto found = cells.find(title);
    return found == cells.end() || r >= found->second.size() ? nullptr : &found->second[r];
}

const std::string* cellOf(const Row& row, const std::string& column)
{
    for (const auto& [header, text] : row)
        if (header == column)
            return &text;
    return nullptr;
}

// A cell that says what it shows was not read, whole or in part.
bool saysNotRead(const std::string& cell)
{
    return cell.find(kernel::kNotReadText) != std::string::npos || cell.find("not read") != std::string::npos ||
           cell.find("not all read") != std::string::npos;
}

// The words are refused in parts, each part a test of its own within the suite's time per test.
constexpr std::size_t kWordParts = 6;

class RefusedWord : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RefusedWord, NoWindowShowsAWordTheTargetRefused)
{
    QuietEnvironment quiet;
    GeneratedKernel k(&simtarget::BuildDemo, demoSpec());
    ASSERT_EQ(k.load(), 0);
    kernel::test::FakeTarget& target = k.target();
    WindowManager manager;
    openAll(manager);
    const Cells healthy = refresh(manager);
    const std::vector<TargetWord> all = readerWords(k);
    std::vector<TargetWord> words;
    for (std::size_t i = GetParam(); i < all.size(); i += kWordParts)
        words.push_back(all[i]);
    std::cout << "words covered: " << words.size() << " (part " << GetParam() + 1 << " of " << kWordParts << ", "
              << all.size() << " in all)" << std::endl;
    int shownWords = 0, zeroWords = 0;
    for (const TargetWord& word : words) {
        const std::vector<uint8_t> held = target.peek(word.address, word.bytes);
        target.refuseRange(word.address, word.bytes);
        const Cells refused = refresh(manager);
        target.refuseRange(0, 0);
        if (refused == healthy)
            continue; // no window shows it
        ++shownWords;
        if (held == std::vector<uint8_t>(word.bytes, 0)) {
            ++zeroWords; // a refusal taken as 0 would read as the word does: nothing tells them apart
            continue;
        }
        // The word readable as 0: a cell that the refusal changed and that then reads as it does with the
        // refusal shows the refusal as a value taken from the word. Rows are compared where the three runs
        // show the same object; an empty cell shows no value, and one that says what was not read none.
        target.poke(word.address, std::vector<uint8_t>(word.bytes, 0));
        const Cells zero = refresh(manager);
        target.poke(word.address, held);
        for (const auto& [title, rows] : refused)
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const Row* before = rowAt(healthy, title, r);
                const Row* asZero = rowAt(zero, title, r);
                if (!before || !asZero || rowKey(*before) != rowKey(rows[r]) || rowKey(*asZero) != rowKey(rows[r]))
                    continue;
                for (const auto& [column, cell] : rows[r]) {
                    const std::string* was = cellOf(*before, column);
                    const std::string* zeroCell = cellOf(*asZero, column);
                    if (cell.empty() || saysNotRead(cell) || !was || !zeroCell)
                        continue;
                    if (cell != *was && cell == *zeroCell)
                        ADD_FAILURE() << word.what << " at 0x" << std::hex << word.address << std::dec << " refused: "
                                      << title << " row " << r << " column " << column << " shows \"" << cell << "\"";
                }
            }
    }
    std::cout << "words shown in a window: " << shownWords << " (" << zeroWords << " of them 0 in the demo)" << std::endl;
    EXPECT_GT(shownWords, 25);
}

INSTANTIATE_TEST_SUITE_P(RefusedReads, RefusedWord, ::testing::Range<std::size_t>(0, kWordParts));

} // namespace
} // namespace views::test
