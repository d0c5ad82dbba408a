// A save removes only what it made: files of the user's named like anything a save or a generation makes
// for itself survive it, and a save killed at any step leaves the old set of files or the new one whole for
// the next open, with nothing of its own left.

#include "console_fixture.h"

#include "engine/files/model_file.h"
#include "engine/ops/cpu_record_handler.h"
#include "engine/ops/project_manager.h"
#include "engine/project/project_save.h"
#include "engine/records/records.h"
#include "engine/records/text_field.h"
#include "engine/sectioned/sectioned_file.h"
#include "engine/util/file_io.h"
#include "engine/util/tests/leftover_names.h"
#include "platform/core/message_service.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

#include <sys/wait.h>
#include <unistd.h>

using namespace cmdgen::test;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kDemoFiles = {"demo.omb", "main.cpu", "comms.cpu", "control.app", "link.app", "monitor.app"};

std::map<std::string, std::string> demoFiles(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const std::string& name : kDemoFiles) {
        if (fs::exists(folder / name))
            files[name] = readText(folder / name);
    }
    return files;
}

// Names in the folder of anything a save makes for itself: temporaries and records.
std::vector<std::string> savesOwn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find("temp.") != std::string::npos || name.find(".saving") != std::string::npos)
            names.push_back(name);
    }
    return names;
}

// The configuration's two models, by their paths in the source tree.
struct DemoModels {
    engine::ConfigRecord config{};
    DemoModels()
    {
        const std::string models = std::string(CMDGEN_SOURCE_DIR) + "/samples/demo/models/";
        config.modelCount = 2;
        config.models = static_cast<engine::ModelEntry*>(std::calloc(2, sizeof(engine::ModelEntry)));
        engine::setText(config.models[0].name, "Z5 Standard");
        engine::setText(config.models[0].path, models + "z5std.mdl");
        engine::setText(config.models[1].name, "Z5 Multiprocessor");
        engine::setText(config.models[1].path, models + "z5mp.mdl");
    }
    ~DemoModels() { std::free(config.models); }
    DemoModels(const DemoModels&) = delete;
    DemoModels& operator=(const DemoModels&) = delete;
};

// The demo in `folder` opened as the programs open it, with the configuration's two models.
struct OpenDemo {
    DemoModels models;
    engine::ProjectManager manager;
    engine::ProjectRecord project{};
    bool opened = false;
    explicit OpenDemo(const fs::path& folder)
    {
        engine::ProjectManager::ResetProject(project, true);
        std::string path = (folder / "demo.omb").string();
        opened = manager.OpenProjectFile(project, models.config, path, true) != 0;
    }
    ~OpenDemo() { engine::ProjectManager::FreeProject(project); }
    OpenDemo(const OpenDemo&) = delete;
    OpenDemo& operator=(const OpenDemo&) = delete;
};

int g_killAt = 0;
int g_steps = 0;

void killAtStep()
{
    if (++g_steps == g_killAt)
        ::raise(SIGKILL);
}

// In a child process: opens the demo in `folder`, changes CPU Comms to the standard model (a new kernel, the
// project naming the new model) and saves every file, killed by SIGKILL at the save's step `killAt`.
// Its exit status: 0 when the save ended.
pid_t saveModelChange(const fs::path& folder, int killAt)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    platform::ScopedScriptedMessages messages;
    OpenDemo demo(folder);
    engine::ProjectRecord& project = demo.project;
    const engine::ConfigRecord& config = demo.models.config;
    if (!demo.opened || project.cpuCount < 2)
        ::_exit(2);
    engine::CpuRecord& cpu = project.cpus[1];
    engine::KernelRecord scratch{};
    engine::CpuRecordHandler::ResetKernelRecord(scratch, true);
    auto* modelFile = new engine::SectionedFile("Model File", false);
    if (!engine::LoadModelFileInto(scratch, *modelFile, config, 0))
        ::_exit(3);
    engine::setText(scratch.kernelPath, engine::textOf(cpu.kernel.kernelPath));
    engine::CpuRecordHandler::FreeKernelRecord(cpu.kernel);
    cpu.kernel = scratch;
    delete cpu.modelFile;
    cpu.modelFile = modelFile;
    engine::ProjectManager::UpdateClassEntryFlags(cpu);
    cpu.kernel.edited = 1;
    for (int32_t a = 0; a < cpu.applicationCount; ++a)
        cpu.applications[a].edited = 1;
    project.edited = 1;
    g_killAt = killAt;
    engine::SetSaveStepHook(killAtStep);
    ::_exit(engine::SaveProjectFiles(demo.manager, project, demo.models.config,
                                     engine::SaveRequest{engine::SaveRoad::Console, {}}) == engine::SaveEnd::Saved
                ? 0
                : 4);
}

// The open of OMBAgen (the engine's, in this process): true when the project opened.
bool openAsTheDesktopProgramDoes(const fs::path& folder)
{
    platform::ScopedScriptedMessages messages;
    // The open enters the project's folder; the folder the test was in (if it still has one) comes back.
    std::error_code noFolder;
    const fs::path before = fs::current_path(noFolder);
    const bool opened = OpenDemo(folder).opened;
    if (!noFolder)
        fs::current_path(before, noFolder);
    return opened;
}

} // namespace

// Files of the user's under every name a save's temporary, its record or the code generator's temporary
// could have, old and new, beside the demo: a generation and save keeps each byte for byte.
TEST(ConsoleLeftovers, UserFilesNamedLikeAnythingASaveMakesSurviveItByteForByte)
{
    ConsoleFixture fixture;
    ASSERT_TRUE(fixture.ready());
    const engine::testing::PlantedFiles planted = engine::testing::PlantLeftoverLikeFiles(fixture.project(), kDemoFiles);
    const auto before = demoFiles(fixture.project());
    const RunResult result = fixture.run({"demo.omb", "-x", "-s"});
    EXPECT_EQ(result.code, 0) << result.out << result.err;
    EXPECT_NE(demoFiles(fixture.project()), before) << "the run saved the project";
    EXPECT_EQ(engine::testing::ChangedOf(fixture.project(), planted), std::vector<std::string>{});
    std::printf("%zu files of the user's beside the demo\n", planted.size());
}

// A model-change save of the demo killed at each of its steps in turn, each followed by an open in
// OMBAgenCmd and in the desktop program's open: every time the files are the old set or the new set whole,
// the project opens and nothing of the save's own is left.
TEST(ConsoleLeftovers, ASaveKilledAtEveryStepLeavesTheOldOrTheNewSetForTheNextOpen)
{
    ConsoleFixture fixture;
    ASSERT_TRUE(fixture.ready());
    const fs::path folder = fixture.project();
    const auto before = demoFiles(folder);
    const auto restore = [&] {
        for (const std::string& name : savesOwn(folder))
            fs::remove(folder / name);
        for (const auto& [name, bytes] : before)
            std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << bytes;
    };
    const auto saveKilledAt = [&](int step) {
        const pid_t child = saveModelChange(folder, step);
        int status = -1;
        if (child > 0)
            ::waitpid(child, &status, 0);
        return status;
    };
    // The uninterrupted save gives the new set.
    int status = saveKilledAt(0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const auto saved = demoFiles(folder);
    ASSERT_NE(saved, before);
    ASSERT_NE(saved.at("comms.cpu"), before.at("comms.cpu")) << "the model change wrote a new kernel";
    EXPECT_EQ(savesOwn(folder), std::vector<std::string>{});
    int steps = 0;
    for (int step = 1; step < 200; ++step) {
        // Each kill is followed once by OMBAgenCmd's open, once by the desktop program's.
        bool ended = false;
        for (const bool console : {true, false}) {
            SCOPED_TRACE("killed at step " + std::to_string(step) + (console ? ", opened by OMBAgenCmd" : ", opened by OMBAgen"));
            restore();
            status = saveKilledAt(step);
            ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            ASSERT_TRUE(ended || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << status;
            if (console) {
                const RunResult result = fixture.run({"demo.omb", "-x"});
                EXPECT_EQ(result.code, 0) << result.out << result.err;
            } else {
                EXPECT_TRUE(openAsTheDesktopProgramDoes(folder));
            }
            const auto now = demoFiles(folder);
            EXPECT_TRUE(now == before || now == saved) << "neither the old set nor the new one";
            EXPECT_EQ(savesOwn(folder), std::vector<std::string>{});
        }
        if (ended)
            break;
        ++steps;
    }
    EXPECT_GT(steps, 6);
    std::printf("a save killed at each of its %d steps\n", steps);
}
