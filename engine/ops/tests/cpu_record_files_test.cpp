/*
 * Checks that CpuRecordHandler loads a model and a kernel file, saves the kernel through
 * WriterTestAccess and reads it back unchanged, refuses to write a kernel marked not writable, and
 * reports failures through the message service. The fixture builds a configuration with one model
 * row that points at the demo's model file by absolute path, a zero-filled CPU with a fresh kernel
 * record, and a scratch folder that TearDown removes.
 */
#include "engine/ops/cpu_record_handler.h"
#include "engine/ops/project_manager.h"
#include "engine/records/text_field.h"
#include "engine/util/tests/source_tree.h"
#include "platform/core/message_service.h"
#include "engine/project/tests/writer_test_access.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The demo project of the source tree.
fs::path demoFolder()
{
    return fs::path(engine::testing::sourceTree()) / "samples" / "demo";
}

// A CPU whose configuration lists the demo's standard model by absolute path, in a scratch folder.
class CpuFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::is_directory(demoFolder())) << "the demo project is missing at " << demoFolder();
        // The configuration is zero-filled before only the model table is set, so every other
        // field reads as empty.
        std::memset(static_cast<void*>(&config), 0, sizeof config);
        model = {};
        setText(model.name, "Z5 Standard");
        ASSERT_TRUE(setText(model.path, (demoFolder() / "models" / "z5std.mdl").string()));
        config.modelCount = 1;
        config.models = &model;
        cpu = std::make_unique<CpuRecord>();
        std::memset(static_cast<void*>(cpu.get()), 0, sizeof(CpuRecord));
        // fresh is true because the record has never been filled: it is zero-filled, its path is
        // cleared, and then it takes its reset values.
        CpuRecordHandler::ResetKernelRecord(cpu->kernel, true);
        // The process id and the test name go into the folder name, so parallel runs and separate
        // tests never share a scratch folder.
        scratch = fs::temp_directory_path() / ("cpu_files_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(scratch);
    }
    void TearDown() override
    {
        // An ASSERT in SetUp can end it before cpu is created; there is then nothing to free.
        if (!cpu)
            return;
        ProjectManager::FreeCpu(*cpu);
        fs::remove_all(scratch);
    }

    // The tests inspect the texts the handler shows through messages->texts(); an empty list means
    // nothing was reported.
    platform::ScopedScriptedMessages messages;
    ModelEntry model;
    ConfigRecord config;
    std::unique_ptr<CpuRecord> cpu;
    fs::path scratch;
};

TEST_F(CpuFiles, KernelFileRoundTripsThroughTheHandler)
{
    CpuRecordHandler handler(&cpu->kernel, &config, cpu.get());
    ASSERT_TRUE(handler.LoadModel(0)) << ::testing::PrintToString(messages->texts());
    ASSERT_TRUE(handler.ReadKernel((demoFolder() / "main.cpu").string()));
    ASSERT_GT(cpu->kernel.classCount, 0);
    EXPECT_TRUE(handler.IsKernelWritable());

    // Save elsewhere, spoil the selections, read back: the record is as it was.
    const std::string saved = (scratch / "copy.cpu").string();
    ASSERT_TRUE(handler.SetKernelPath(saved));
    ASSERT_TRUE(WriterTestAccess::SaveKernel(handler));
    EXPECT_TRUE(fs::exists(saved));
    // Nothing named after the saved file with "temp" appended may be left behind by the save.
    EXPECT_FALSE(fs::exists(saved + "temp"));

    KernelRecord snapshot;
    // The snapshot is a deep copy, so clearing the live selections leaves it intact; it is freed
    // at the end.
    ASSERT_TRUE(CpuRecordHandler::CloneKernelRecord(snapshot, cpu->kernel));
    // Clearing every selection forces a difference, so the later equal comparison proves that the
    // read restored the selections.
    for (int32_t i = 0; i < cpu->kernel.classCount; ++i)
        cpu->kernel.classes[i].selected = 0;
    EXPECT_TRUE(CpuRecordHandler::KernelRecordsDiffer(snapshot, cpu->kernel));
    ASSERT_TRUE(handler.ReadKernel(saved));
    // The kernel path now names the copy, but KernelRecordsDiffer ignores the path, so only the
    // read-back content counts.
    EXPECT_FALSE(CpuRecordHandler::KernelRecordsDiffer(snapshot, cpu->kernel));
    CpuRecordHandler::FreeKernelRecord(snapshot);
    EXPECT_TRUE(messages->texts().empty()) << ::testing::PrintToString(messages->texts());
}

TEST_F(CpuFiles, ReadOnlyKernelIsNeverWritten)
{
    CpuRecordHandler handler(&cpu->kernel, &config, cpu.get());
    ASSERT_TRUE(handler.LoadModel(0));
    const std::string path = (scratch / "locked.cpu").string();
    ASSERT_TRUE(handler.SetKernelPath(path));
    cpu->kernel.writable = 0;
    EXPECT_FALSE(handler.IsKernelWritable());
    EXPECT_FALSE(WriterTestAccess::SaveKernel(handler));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path + "temp"));
    EXPECT_TRUE(messages->texts().empty());
}

TEST_F(CpuFiles, FailuresReportThroughTheFileLayer)
{
    CpuRecordHandler handler(&cpu->kernel, &config, cpu.get());
    // The configuration holds one model row, so index 3 is out of range.
    EXPECT_FALSE(handler.LoadModel(3));  // no such model row
    EXPECT_FALSE(handler.ReadKernel((scratch / "missing.cpu").string()));
    EXPECT_FALSE(messages->texts().empty());
    // 300 characters do not fit the kernel path field, so the path is refused rather than cut.
    EXPECT_FALSE(handler.SetKernelPath(std::string(300, 'p')));  // does not fit, refused

    // A handler without records does nothing and fails cleanly.
    CpuRecordHandler bare(nullptr, nullptr, nullptr);
    EXPECT_FALSE(bare.LoadModel(0));
    EXPECT_FALSE(bare.ReadKernel("x.cpu"));
    EXPECT_FALSE(WriterTestAccess::SaveKernel(bare));
    EXPECT_FALSE(bare.ChooseAndReadKernel(nullptr));
}

}  // namespace
