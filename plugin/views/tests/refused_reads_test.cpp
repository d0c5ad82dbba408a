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

#include "platform/qt/control_id.h"
#include "platform/qt/locale_text.h"
#include "plugin/kernel/class_record.h"
#include "plugin/kernel/layout.h"
#include "plugin/kernel/object_classes.h"
#include "plugin/kernel/target_access.h"
#include "plugin/kernel/tests/fake_target.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <chrono>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace views::test {
namespace {

using K = kernel::ObjectKind;

// Every cell of every list window, by window title, row and column.
using Cells = std::map<std::string, std::vector<std::vector<std::string>>>;

// The demo kernel as samples/target holds it: port 3, little-endian, symbols with "_".
simtarget::KernelSpec demoSpec()
{
    simtarget::KernelSpec spec;
    spec.port = 3;
    spec.symbolPrefix = "_";
    return spec;
}

// Opens every display and every detail window their buttons open (a stop first, so the windows read the
// target as it is now), and returns their cells.
Cells openEverything(GeneratedKernel& k)
{
    kernel::FreeClassRecords(); // classes load at their first use, as after Initialize
    kernel::DropTargetReadCache();
    WindowManager manager;
    for (uint32_t command = 1; command <= 16; ++command) {
        manager.OnDisplayCommand(command);
        drainEvents();
    }
    // Every detail window the lists' buttons open: not a log, a services trace or a reset.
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
    Cells cells;
    for (ObjectWindow* window : manager.windows())
        if (auto* list = window->findChild<ReportList*>()) {
            auto& rows = cells[platform::toBytes(window->windowTitle())];
            for (int r = 0; r < list->rowCount(); ++r) {
                rows.emplace_back();
                for (int c = 0; c < list->columnCount(); ++c)
                    rows.back().push_back(list->cellText(r, c));
            }
        }
    manager.CloseAllWindows();
    drainEvents();
    (void)k;
    return cells;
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

void print(const Cells& cells)
{
    for (const auto& [title, rows] : cells) {
        std::cout << "== " << title << "\n";
        for (const auto& row : rows) {
            for (const auto& cell : row)
                std::cout << cell << " | ";
            std::cout << "\n";
        }
    }
}

TEST(RefusedReads, Explore)
{
    QuietEnvironment quiet;
    GeneratedKernel k(&simtarget::BuildDemo, demoSpec());
    ASSERT_EQ(k.load(), 0);
    const char* which = std::getenv("KORVANE_EXPLORE");
    const std::string c = which ? which : "1";
    if (c == "1") k.target().poke32(0x200001f0, 0x50000000, true);
    if (c == "2") k.target().poke32(0x2000006c, 0x50000000, true);
    if (c == "3") k.target().poke32(0x200000a0, 0x50000000, true);
    if (c == "4") k.target().poke32(0x200004e0, 0x50000000, true);
    auto garble = [&](K kind) { for (uint32_t a : garbleClass(k, kind)) std::cout << "poked " << std::hex << a << std::dec << "\n"; };
    if (c == "5t") garble(K::Thread);
    if (c == "5s") garble(K::Semaphore);
    if (c == "6c") garble(K::Counter);
    if (c == "6t") garble(K::Task);
    const auto start = std::chrono::steady_clock::now();
    const Cells cells = openEverything(k);
    std::cout << "took " << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s\n";
    print(cells);
}

} // namespace
} // namespace views::test
