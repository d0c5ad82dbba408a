// The services trace window and the trace control window over generated kernels: which services are
// listed, the switches and what reaches the target, the owner's side, and the trace upload, save and
// reset with the figures kept between runs.

#include "plugin/views/classes/pool_windows.h"
#include "plugin/views/classes/service_trace_window.h"
#include "plugin/views/classes/tests/class_test_support.h"
#include "plugin/views/classes/trace_control_window.h"
#include "plugin/views/tests/views_fixture.h"

#include "plugin/kernel/layout.h"
#include "plugin/kernel/target_access.h"
#include "plugin/kernel/tests/word_compare.h"
#include "plugin/kernel/trace.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace views::test {
namespace {

using K = kernel::ObjectKind;
using Texts = std::vector<std::string>;

// Numbers are kept in insertion order, and a number added again moves to the end with its new
// name. kNoService is refused as a number and is also what iteration returns once it passes the
// last entry.
TEST(ServiceTable, AddReplacesAtTheEndAndRefusesTheEndMarker)
{
    ServiceTable table;
    // kNoService is the value that ends iteration below, so Add refuses it as a service number.
    EXPECT_FALSE(table.Add(ServiceTable::kNoService, "none"));
    EXPECT_TRUE(table.Add(4, "Four"));
    EXPECT_TRUE(table.Add(2, "Two"));
    // Adding 4 again after 2 puts it behind 2, so the walk below yields 2 then 4, and the name
    // kept is the newest.
    EXPECT_TRUE(table.Add(4, "Four again"));
    // GetNextNumber advances the position it is given, so the third call has already passed both
    // entries.
    std::size_t position = table.GetHeadPosition();
    EXPECT_EQ(table.GetNextNumber(position), 2u);
    EXPECT_EQ(table.GetNextNumber(position), 4u);
    EXPECT_EQ(table.GetNextNumber(position), ServiceTable::kNoService);
    EXPECT_EQ(*table.GetName(4), "Four again");
    EXPECT_TRUE(table.Remove(2));
    // Once removed, the number has no name and reads as not traced.
    EXPECT_EQ(table.GetName(2), nullptr);
    EXPECT_FALSE(table.IsTraced(2));
}

// The demo's services: 1-3 of the task class, 4-5 semaphores, 6-10 class 13 (10 is past the count's
// last read entry). Flags are set for numbers divisible by 3. Service 50 lies beyond the flag array.
void buildServices(simtarget::TargetBuilder& b)
{
    simtarget::BuildDemo(b);
    // Every entry here is class 13, so even TaskCreate lands in the class-13 window. Service 6 is
    // added twice to check that a duplicate collapses.
    simtarget::MakeServicesTable(b, {{1, "TaskCreate", 13, 0}, {6, "MboxPost", 13, 0}, {50, "Beyond", 13, 0},
                                     {9, "QueueGet", 13, 0}, {6, "MboxPost", 13, 0}, {7, "Last", 13, 0}});
}

// Column 1 of the list holds each service's trace flag as Yes, No or the not-read text.
std::vector<std::string> traceColumn(const ServiceTraceDialog& window) { return Column(*window.list(), 1); }

TEST(ServiceTraceWindow, MiscellaneousServicesAndTheirSwitches)
{
    QuietEnvironment quiet;
    GeneratedKernel kernel(&simtarget::BuildDemo);
    ASSERT_EQ(kernel.load(), 0);
    WindowManager manager;
    ASSERT_TRUE(manager.OpenServiceTrace());
    // Runs pending events before the window is inspected.
    drainEvents();
    auto* window = dynamic_cast<ServiceTraceDialog*>(manager.serviceTraceWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), "Miscellaneous Services Trace Settings");
    // Class 13's services in table order; the count's last entry is not read.
    EXPECT_EQ(Column(*window->list(), 0), (Texts{"MboxPost", "MboxPend", "QueuePut", "QueueGet"}));
    // The rows are services 6 to 9, and row 2 carries 8 as checked below. Services 6 and 9 are
    // divisible by 3, so their flags read Yes.
    EXPECT_EQ(traceColumn(*window), (Texts{"Yes", "No", "No", "Yes"}));
    EXPECT_EQ(window->list()->rowData(2), 8u);
    EXPECT_TRUE(window->button(ServiceTraceDialog::EnableAll)->isEnabled());
    EXPECT_TRUE(window->button(ServiceTraceDialog::DisableAll)->isEnabled());

    // The selection has one row on and one off, so both popup items stay live. The toggle flips
    // each row, 6 to No and 7 to Yes, and the target reads below confirm the writes.
    window->selectRows({0, 1});
    std::vector<PopupItem> popup = window->popupForSelection();
    EXPECT_FALSE(popup[0].greyed);
    EXPECT_FALSE(popup[1].greyed);
    window->onCommand(kServiceToggle);
    EXPECT_EQ(traceColumn(*window), (Texts{"No", "Yes", "No", "Yes"}));
    EXPECT_EQ(kernel::ReadServiceTraceFlag(6), 0u);
    EXPECT_EQ(kernel::ReadServiceTraceFlag(7), 1u);
    window->selectRows({});
    window->onCommand(kServiceToggle);
    EXPECT_EQ(traceColumn(*window), (Texts{"No", "Yes", "No", "Yes"})) << "an empty selection writes nothing";

    window->onCommand(ServiceTraceDialog::EnableAll);
    EXPECT_EQ(traceColumn(*window), (Texts{"Yes", "Yes", "Yes", "Yes"}));
    EXPECT_FALSE(window->button(ServiceTraceDialog::EnableAll)->isEnabled());
    std::vector<ServiceRow> rows = window->rows();
    // ApplyServiceTrace returns how many flags it wrote, and with every row already on it writes
    // none.
    EXPECT_EQ(ApplyServiceTrace(rows, {0, 1, 2, 3}, true), 0u) << "nothing to write";
    window->selectRows({2});
    EXPECT_TRUE(window->popupForSelection()[0].greyed) << "&Enable greyed: the row is on";

    // Greyed while the target runs, refilled when it stops.
    manager.OnTargetRunning();
    drainEvents();
    EXPECT_FALSE(window->list()->isEnabled());
    // ToggleAll is greyed along with the list, so no flag can be written while the target runs.
    EXPECT_FALSE(window->button(ServiceTraceDialog::ToggleAll)->isEnabled());
    manager.OnTargetStopped();
    drainEvents();
    EXPECT_TRUE(window->list()->isEnabled());
}

// The owner's button is disabled while its trace window is open and enabled again when the window
// closes. A flag the target refuses to write keeps showing No.
TEST(ServiceTraceWindow, RefusedWritesShowTheTargetsStateAndClosingFreesTheOwner)
{
    QuietEnvironment quiet;
    GeneratedKernel kernel(&buildServices);
    ASSERT_EQ(kernel.load(), 0);
    kernel::ServiceEntry last;
    // The entry at the index equal to the count exists in the table, so its absence from the
    // window below comes from how the window reads and not from the table.
    kernel::ReadServiceEntry(kernel::ReadServiceCount(), last);
    ASSERT_EQ(last.name, "Last");

    PartitionsWindow owner(nullptr);
    owner.Refresh();
    ServiceTraceParent misc("Miscellaneous", 13, owner.button(kServicesTraceButton));
    // The button is enabled by hand, so the disable seen after opening comes from the open.
    owner.button(kServicesTraceButton)->setEnabled(true);
    ASSERT_TRUE(misc.OpenServiceTrace());
    EXPECT_FALSE(owner.button(kServicesTraceButton)->isEnabled());
    auto* window = dynamic_cast<ServiceTraceDialog*>(misc.serviceTraceWindow());
    ASSERT_NE(window, nullptr);
    drainEvents();
    // A service listed twice stands once, where it was last; "Last" is the count's entry and not read.
    EXPECT_EQ(Column(*window->list(), 0), (Texts{"TaskCreate", "Beyond", "QueueGet", "MboxPost"}));
    window->onCommand(ServiceTraceDialog::EnableAll);
    // TaskCreate (1) turns on. Beyond (50) lies past the flag array, so its write is refused and
    // the row keeps No.
    EXPECT_EQ(traceColumn(*window), (Texts{"Yes", "No", "Yes", "Yes"})) << "the target refused number 50";

    window->close();
    drainEvents();
    // Closing clears the owner's pointer, so the second open builds a fresh window with the same
    // four rows.
    EXPECT_EQ(misc.serviceTraceWindow(), nullptr);
    EXPECT_TRUE(owner.button(kServicesTraceButton)->isEnabled());
    ASSERT_TRUE(misc.OpenServiceTrace());
    drainEvents();
    EXPECT_EQ(dynamic_cast<ServiceTraceDialog*>(misc.serviceTraceWindow())->rows().size(), 4u);
    // CloseServiceTrace closes the window from the owner's side.
    misc.CloseServiceTrace();
    drainEvents();
}

TEST(ServiceTraceWindow, NoTraceNoRows)
{
    QuietEnvironment quiet;
    GeneratedKernel kernel([](simtarget::TargetBuilder& b) { b.addClass(K::Task, 1, 0, 0); });
    ASSERT_EQ(kernel.load(), 0);
    // No button is passed, so the owner has nothing to disable.
    ServiceTraceParent owner("Task", 7, nullptr);
    ASSERT_TRUE(owner.OpenServiceTrace());
    auto* window = dynamic_cast<ServiceTraceDialog*>(owner.serviceTraceWindow());
    // With no trace there are no rows, and with nothing to switch both bulk buttons are greyed.
    EXPECT_EQ(window->list()->rowCount(), 0);
    EXPECT_FALSE(window->button(ServiceTraceDialog::EnableAll)->isEnabled());
    EXPECT_FALSE(window->button(ServiceTraceDialog::DisableAll)->isEnabled());
}

// The demo's trace: 100 + 200 bytes in the lists and 10 in the active segment, mode 1.
TEST(TraceControl, UploadSaveAndDiscardKeepTheirFigures)
{
    QuietEnvironment quiet;
    GeneratedKernel kernel(&simtarget::BuildDemo);
    ASSERT_EQ(kernel.load(), 0);
    TraceControlModel model;
    model.Start();
    ASSERT_TRUE(model.traceAvailable());
    // 310 is 100 + 200 + 10. Bytes waiting make Upload and Reset live, while Save stays greyed
    // because nothing is uploaded yet.
    EXPECT_EQ(model.bytesWaiting(), 310u);
    EXPECT_EQ(model.controls().checkedMode, 1u);
    EXPECT_TRUE(model.controls().uploadReset);
    EXPECT_FALSE(model.controls().saveDiscard);

    ASSERT_TRUE(model.Upload());
    EXPECT_EQ(model.uploaded().size(), 310u);
    EXPECT_EQ(model.uploads(), 1u);
    EXPECT_EQ(model.bytesWaiting(), 0u) << "the target's buffer is reset once its data was taken";
    // The buffer is now empty, and the model appends only a non-empty block, so the upload count
    // stays at 1.
    EXPECT_FALSE(model.Upload()) << "an empty upload appends nothing";
    EXPECT_EQ(model.uploads(), 1u);

    const std::filesystem::path dir = kernel.fixture().dir().path();
    // The directory does not exist, so fopen fails and Save returns before anything is counted or
    // cleared.
    EXPECT_FALSE(model.Save((dir / "missing" / "trace.dat").string()));
    EXPECT_EQ(model.uploaded().size(), 310u) << "a failed save keeps the data";
    ASSERT_TRUE(model.Save((dir / "trace.dat").string()));
    EXPECT_EQ(std::filesystem::file_size(dir / "trace.dat"), 310u);
    EXPECT_EQ(model.savedFiles(), 1u);
    EXPECT_EQ(model.savedBytes(), 310u);
    // A good save counts one file and clears the uploaded data but not the upload count; only
    // DiscardUploaded resets that to 0.
    EXPECT_TRUE(model.uploaded().empty());
    EXPECT_EQ(model.uploads(), 1u);
    EXPECT_EQ(model.controls().uploads, "1");
    model.DiscardUploaded();
    EXPECT_EQ(model.uploads(), 0u);
}

// The active segment's data lies outside target memory: the upload cannot read it.
void buildUnreadableTrace(simtarget::TargetBuilder& b)
{
    b.addClass(K::Task, 1, 0, 0);
    const uint32_t block = simtarget::MakeTrace(b, simtarget::TraceSetup{});
    const auto& cb = b.layout(simtarget::Structure::TraceControl);
    const auto& segment = b.layout(simtarget::Structure::Segment);
    // Field 5 of the trace control block gives the active segment.
    const uint32_t active = b.structField(cb, block, 5);
    // Fields 3 and 4 of the segment bound the recorded bytes. Moving both to 0x7FFF0000 keeps
    // their difference, so a size of 10 still reads 10, while the bytes themselves lie outside
    // target memory.
    const uint32_t recorded = b.structField(segment, active, 3) - b.structField(segment, active, 4);
    b.setStructField(segment, active, 4, 0x7FFF0000);
    b.setStructField(segment, active, 3, 0x7FFF0000 + recorded);
}

// A failed upload appends nothing, leaves the target's size as it was and says why, and Upload
// stays off until Start runs again.
TEST(TraceControl, AFailedUploadLeavesTheTargetsBuffer)
{
    QuietEnvironment quiet;
    GeneratedKernel kernel(&buildUnreadableTrace);
    ASSERT_EQ(kernel.load(), 0);
    TraceControlModel model;
    model.Start();
    const uint32_t waiting = kernel::Value(model.bytesWaiting());
    ASSERT_GT(waiting, 0u);
    EXPECT_FALSE(model.Upload());
    EXPECT_EQ(model.uploads(), 0u);
    EXPECT_TRUE(model.uploaded().empty());
    EXPECT_EQ(model.bytesWaiting(), waiting);
    // The target's own size is unchanged, so the failed upload did not reset its buffer.
    EXPECT_EQ(kernel::GetTraceDataSize(), waiting);
    // The window says why and offers no Upload until its next run.
    EXPECT_EQ(model.controls().reason, model.uploadFailure());
    // find returning 0 means the failure text begins with this phrase; more may follow it.
    EXPECT_EQ(model.uploadFailure().find("The target refused to read the trace data"), 0u) << model.uploadFailure();
    EXPECT_FALSE(model.controls().uploadReset);
    // Start clears the failure, so Upload and Reset come back and the size shows again.
    model.Start();
    EXPECT_TRUE(model.controls().uploadReset);
    EXPECT_EQ(model.controls().available, std::to_string(waiting));
    // The window's reason reads whole at its size.
    TraceControlDialog dialog(model);
    dialog.prepare();
    // Clicking Upload in the dialog fails the same way and fills the Reason label.
    static_cast<QPushButton*>(dialog.control(TraceControlDialog::Upload))->click();
    auto* reason = static_cast<QLabel*>(dialog.control(TraceControlDialog::Reason));
    EXPECT_EQ(reason->text().toStdString(), model.uploadFailure());
    EXPECT_LE(reason->heightForWidth(reason->width()), reason->height());
}

TEST(TraceControl, WindowEnablesAndRunsFromTheManager)
{
    QuietEnvironment quiet;
    GeneratedKernel kernel(&simtarget::BuildDemo);
    ASSERT_EQ(kernel.load(), 0);
    TraceControlModel model;
    TraceControlDialog dialog(model);
    dialog.prepare();
    // No mode is pending yet, so Ok is greyed. The target's mode 1 checks the One-Shot with
    // Auto-Send radio.
    EXPECT_FALSE(dialog.control(TraceControlDialog::Ok)->isEnabled());
    EXPECT_TRUE(static_cast<QRadioButton*>(dialog.control(TraceControlDialog::OneShotAutoSend))->isChecked());
    // Clicking Wrap-Around picks mode 2 in the model only. The target keeps 1 until Apply writes
    // it, and Apply greys again afterwards.
    static_cast<QRadioButton*>(dialog.control(TraceControlDialog::WrapAround))->click();
    EXPECT_TRUE(dialog.control(TraceControlDialog::Apply)->isEnabled());
    EXPECT_TRUE(static_cast<QRadioButton*>(dialog.control(TraceControlDialog::WrapAround))->isChecked());
    EXPECT_FALSE(static_cast<QRadioButton*>(dialog.control(TraceControlDialog::OneShotAutoSend))->isChecked());
    EXPECT_EQ(kernel::GetTraceMode(), 1u) << "held until Apply";
    static_cast<QPushButton*>(dialog.control(TraceControlDialog::Apply))->click();
    EXPECT_EQ(kernel::GetTraceMode(), 2u);
    EXPECT_FALSE(dialog.control(TraceControlDialog::Apply)->isEnabled());

    std::string chosen = (kernel.fixture().dir().path() / "saved.dat").string();
    // setSaveChooser sets a static hook that returns the path Save writes to. The hook is set back
    // to nullptr after the click so it does not carry into later tests.
    TraceControlDialog::setSaveChooser([&](QWidget*) { return std::optional<std::string>(chosen); });
    static_cast<QPushButton*>(dialog.control(TraceControlDialog::Upload))->click();
    EXPECT_TRUE(dialog.control(TraceControlDialog::Save)->isEnabled());
    // Save writes the 310 uploaded bytes, SavedBytes shows them, and Save greys because nothing is
    // left.
    static_cast<QPushButton*>(dialog.control(TraceControlDialog::Save))->click();
    TraceControlDialog::setSaveChooser(nullptr);
    EXPECT_EQ(static_cast<QLabel*>(dialog.control(TraceControlDialog::SavedBytes))->text().toStdString(), "310");
    EXPECT_FALSE(dialog.control(TraceControlDialog::Save)->isEnabled());
    saveScreenshot(&dialog, "trace_control_window.png");

    // Display command 18 runs the window modally; a scripted Cancel ends each run.
    WindowManager manager;
    std::string uploadsShown;
    // OnDisplayCommand(18) blocks inside the modal run, so this zero-delay timer fires there. It
    // reads the Uploads label and clicks Cancel to end the run.
    QTimer::singleShot(0, [&] {
        auto* modal = qobject_cast<TraceControlDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(modal, nullptr);
        uploadsShown = static_cast<QLabel*>(modal->control(TraceControlDialog::Uploads))->text().toStdString();
        static_cast<QPushButton*>(modal->control(TraceControlDialog::Cancel))->click();
    });
    manager.OnDisplayCommand(18);
    // The manager's window shows 0 uploads although this test uploaded once, so it does not show
    // the local model.
    EXPECT_EQ(uploadsShown, "0");
}

// A trace word the target refuses (a pointer of the demo's trace left at memory that is not there, as a
// crashed kernel leaves it) is said: the size and the mode are not read, a trace not read whole is not
// uploaded, and the services' flags not read show so; nothing reads as a shorter or empty trace.
TEST(TraceControl, ARefusedTraceWordIsSaidAndNotShownAsAShorterTrace)
{
    constexpr uint32_t kUnmapped = 0x50000000;
    // modeRead and flagsRead say whether the trace mode and the services' flags still read once
    // that pointer is broken.
    struct Case {
        const char* name;
        int controlField; // the control block's field poked, or -1 for the workspace's pointer to the block
        int listField;    // the first full list's field poked, or -1
        bool modeRead, flagsRead;
    };
    const Case cases[] = {
        {"the workspace's control block pointer", -1, -1, false, false},
        {"the full list's head", 13, -1, true, true},
        {"the full list's first segment", -1, 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuietEnvironment quiet;
        GeneratedKernel kernel(&simtarget::BuildDemo);
        ASSERT_EQ(kernel.load(), 0);
        const kernel::KwsDescriptor* d = kernel::GetKwsDescriptor();
        ASSERT_NE(d, nullptr);
        // Field 27 of the kernel workspace holds the control block's address, and the first case
        // pokes that word itself.
        const uint32_t pointerToBlock = d->kwsAddress + static_cast<uint32_t>(kernel::FieldOffset(d->kws, 27));
        const uint32_t block = kernel.target().peek32(pointerToBlock, true);
        const uint32_t fullList =
            kernel.target().peek32(block + static_cast<uint32_t>(kernel::FieldOffset(d->traceControl, 13)), true);
        ASSERT_NE(fullList, 0u);
        // A control field set means that block field is poked. Otherwise a list field set means
        // that field of the first full list is poked. Otherwise the workspace's pointer to the
        // block is poked.
        const uint32_t at = c.controlField >= 0 ? block + static_cast<uint32_t>(kernel::FieldOffset(d->traceControl, c.controlField))
                            : c.listField >= 0  ? fullList + static_cast<uint32_t>(kernel::FieldOffset(d->traceList, c.listField))
                                                : pointerToBlock;
        kernel.target().poke32(at, kUnmapped, true);
        kernel::DropTargetReadCache();

        TraceControlModel model;
        model.Start();
        ASSERT_TRUE(model.traceAvailable());
        const TraceControlModel::Controls controls = model.controls();
        // The size reads as refused, not as zero, and Available shows the not-read text instead of
        // a number.
        EXPECT_TRUE(model.bytesWaiting().refused());
        EXPECT_EQ(controls.available, kernel::kNotReadText);
        EXPECT_EQ(controls.reason, kernel::kTraceNotReadText);
        EXPECT_FALSE(controls.uploadReset);
        // A mode not read checks no radio (kModes). While the block is reachable, the mode still
        // reads 1.
        EXPECT_EQ(controls.checkedMode, c.modeRead ? 1u : TraceControlModel::kModes);
        // Upload refuses, gives the same reason and appends nothing.
        EXPECT_FALSE(model.Upload());
        EXPECT_EQ(model.uploadFailure(), kernel::kTraceNotReadText);
        EXPECT_TRUE(model.uploaded().empty());
        WindowManager manager;
        ASSERT_TRUE(manager.OpenServiceTrace());
        drainEvents();
        auto* window = dynamic_cast<ServiceTraceDialog*>(manager.serviceTraceWindow());
        ASSERT_NE(window, nullptr);
        const std::string notRead = kernel::kNotReadText;
        // While the block is reachable the flags read as in the demo; without it every row shows
        // the not-read text.
        EXPECT_EQ(traceColumn(*window), c.flagsRead ? (Texts{"Yes", "No", "No", "Yes"})
                                                    : (Texts{notRead, notRead, notRead, notRead}));
        if (!c.flagsRead) {
            // ToggleAll over unread flags writes nothing, so the rows stay not read.
            window->onCommand(ServiceTraceDialog::ToggleAll);
            EXPECT_EQ(traceColumn(*window), (Texts{notRead, notRead, notRead, notRead})) << "nothing toggled from a flag not read";
        }
    }
}

// With no trace, every control but Cancel is greyed. Continuous is checked, which is mode 4 in the
// model's numbering and its default.
TEST(TraceControl, WithoutTraceOnlyCancelWorks)
{
    QuietEnvironment quiet;
    GeneratedKernel kernel([](simtarget::TargetBuilder& b) { b.addClass(K::Task, 1, 0, 0); });
    ASSERT_EQ(kernel.load(), 0);
    TraceControlModel model;
    TraceControlDialog dialog(model);
    dialog.prepare();
    for (int id : {TraceControlDialog::Ok, TraceControlDialog::Apply, TraceControlDialog::Upload,
                   TraceControlDialog::ResetTarget, TraceControlDialog::Save, TraceControlDialog::DiscardUploaded,
                   TraceControlDialog::OneShot, TraceControlDialog::AvailableBytes})
        EXPECT_FALSE(dialog.control(id)->isEnabled()) << id;
    EXPECT_TRUE(dialog.control(TraceControlDialog::Cancel)->isEnabled());
    EXPECT_TRUE(static_cast<QRadioButton*>(dialog.control(TraceControlDialog::Continuous))->isChecked());
}

} // namespace
} // namespace views::test
