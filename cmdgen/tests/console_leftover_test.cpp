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
#include "platform/core/sha256.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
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

// The open of OMBAgen (the engine's, in this process): true when the project opened. `boxes`, when given,
// receives the texts of the boxes it showed.
bool openAsTheDesktopProgramDoes(const fs::path& folder, std::vector<std::string>* boxes = nullptr)
{
    platform::ScopedScriptedMessages messages;
    struct Shown {
        platform::ScopedScriptedMessages& messages;
        std::vector<std::string>* boxes;
        ~Shown()
        {
            if (boxes != nullptr)
                *boxes = messages->texts();
        }
    } shown{messages, boxes};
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

namespace {

// A record as a save writes it: the header, then lines, each write sealed over all before it.
std::string sealedRecord(const std::vector<std::string>& writes)
{
    std::string text = "korvane save record 2\n";
    for (const std::string& lines : writes) {
        text += lines;
        text += "S " + platform::Sha256Hex(text) + "\n";
    }
    return text;
}

std::string field(const std::string& text)
{
    return std::to_string(text.size()) + " " + text + " ";
}

// A record line naming the temporary `name` of `target` with the content `bytes`.
std::string temporaryLine(const std::string& target, const std::string& name, const std::string& bytes)
{
    return "P " + std::to_string(bytes.size()) + " 0 0 0 " + field(platform::Sha256Hex(bytes)) + field(target) +
           field(name) + "\n";
}

// Every regular file and link below a folder, by its path relative to it, with its bytes (a link: where it
// leads).
std::map<std::string, std::string> everything(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, error)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink())
            files[name] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            files[name] = readText(entry.path());
    }
    return files;
}

// Gives every file of a folder a new inode with its bytes and last change, as a remount may.
void newInodes(const fs::path& folder)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.is_symlink())
            continue;
        struct stat info {};
        ::stat(entry.path().c_str(), &info);
        const std::string bytes = readText(entry.path());
        fs::remove(entry.path());
        std::ofstream(entry.path(), std::ios::binary) << bytes;
        const timespec times[2] = {info.st_atim, info.st_mtim};
        ::utimensat(AT_FDCWD, entry.path().c_str(), times, 0);
        ::chmod(entry.path().c_str(), info.st_mode & 07777);
    }
}

// Writes `bytes` to `path` as a new file, as a checkout or an editor that saves anew does.
void writeAnew(const fs::path& path, const std::string& bytes)
{
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

// A model-change save killed at each of its steps, then one of: nothing; a restore of every file from
// before the save; a hand edit of one file; a copy of the folder (the copy opened, then the original); a
// move of the folder; new inodes for every file, as after a remount. Then crafted records: an absolute path,
// "..", a link leading out, unknown identities, a torn line. After each open (by OMBAgenCmd or the desktop
// program's, in turn): no file the user restored, edited or owns outside the folder has changed, a set that
// opens without the record opens with it, and every file of a save's own that is left is named to the user.
TEST(ConsoleLeftovers, AKilledSaveIsActedOnOnlyWithProofAndOnlyInItsOwnFolder)
{
    ConsoleFixture fixture;
    ASSERT_TRUE(fixture.ready());
    const fs::path root = fixture.scratch() / "recovery";
    const fs::path outside = root / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "thesis.tex", std::ios::binary) << "\\chapter{the user's thesis}\n";
    const auto outsideBefore = everything(outside);
    const auto before = demoFiles(fixture.project());
    const fs::path work = root / "work";
    const auto fresh = [&] {
        fs::remove_all(root / "work");
        fs::remove_all(root / "copy");
        fs::remove_all(root / "moved");
        fs::copy(fixture.project(), work, fs::copy_options::recursive);
    };
    // The set without any record opens (in the desktop program's open, in this process).
    const auto opensWithoutRecords = [&](const fs::path& folder) {
        const fs::path probe = root / "probe";
        fs::remove_all(probe);
        fs::create_directories(probe);
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().find(".saving") == std::string::npos)
                fs::copy(entry.path(), probe / entry.path().filename(), fs::copy_options::recursive);
        }
        const bool opened = openAsTheDesktopProgramDoes(probe);
        fs::remove_all(probe);
        return opened;
    };
    int cases = 0;
    // Opens `folder` in one program and checks what every case must hold; returns what the user was told.
    const auto openAndCheck = [&](const fs::path& folder, bool console) {
        ++cases;
        const bool opens = opensWithoutRecords(folder);
        std::string told;
        bool opened = false;
        if (console) {
            const RunResult result = fixture.run({(folder / "demo.omb").string(), "-x"});
            opened = result.code == 0;
            told = result.err;
        } else {
            std::vector<std::string> boxes;
            opened = openAsTheDesktopProgramDoes(folder, &boxes);
            for (const std::string& box : boxes)
                told += box + "\n";
        }
        EXPECT_EQ(everything(outside), outsideBefore) << "a file outside the folder changed";
        if (opens) {
            EXPECT_TRUE(opened) << "the set opens without the record, but not with it\n" << told;
        }
        for (const std::string& name : savesOwn(folder))
            EXPECT_NE(told.find(name), std::string::npos) << name << " is left and not named to the user\n" << told;
        return told;
    };
    const auto whole = [&](const fs::path& folder, const std::map<std::string, std::string>& saved) {
        const auto now = demoFiles(folder);
        EXPECT_TRUE(now == before || now == saved) << "neither the old set nor the new one";
        EXPECT_EQ(savesOwn(folder), std::vector<std::string>{});
    };
    const auto killedAt = [&](int step) {
        int status = -1;
        if (const pid_t child = saveModelChange(work, step); child > 0)
            ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    fresh();
    ASSERT_TRUE(killedAt(0));
    const auto saved = demoFiles(work);
    enum After { Nothing, Restore, HandEdit, Copy, Move, Remount, Afters };
    int steps = 0;
    for (int step = 1; step < 200; ++step) {
        bool ended = false;
        for (int after = Nothing; after < Afters; ++after) {
            const bool console = (step + after) % 2 == 0;
            static const char* const kAfters[] = {"nothing", "a restore", "a hand edit", "a copy", "a move", "new inodes"};
            SCOPED_TRACE("killed at step " + std::to_string(step) + ", then " + kAfters[after] +
                         (console ? ", opened by OMBAgenCmd" : ", opened by OMBAgen"));
            fresh();
            ended = killedAt(step);
            switch (after) {
            case Nothing:
                openAndCheck(work, console);
                whole(work, saved);
                break;
            case Restore:
                for (const auto& [name, bytes] : before)
                    writeAnew(work / name, bytes);
                openAndCheck(work, console);
                EXPECT_EQ(demoFiles(work), before) << "the restored files changed";
                break;
            case HandEdit: {
                std::string edited = readText(work / "main.cpu");
                const std::size_t at = edited.find("Value=500");
                ASSERT_NE(at, std::string::npos);
                edited.replace(at, 9, "Value=250");
                writeAnew(work / "main.cpu", edited);
                openAndCheck(work, console);
                EXPECT_EQ(readText(work / "main.cpu"), edited) << "the hand edit is gone";
                break;
            }
            case Copy: {
                fs::copy(work, root / "copy", fs::copy_options::recursive);
                const auto original = everything(work);
                openAndCheck(root / "copy", console);
                EXPECT_EQ(everything(work), original) << "the copy's open reached the original";
                openAndCheck(work, !console);
                whole(work, saved);
                break;
            }
            case Move:
                fs::rename(work, root / "moved");
                openAndCheck(root / "moved", console);
                whole(root / "moved", saved);
                break;
            case Remount:
                newInodes(work);
                openAndCheck(work, console);
                whole(work, saved);
                break;
            }
        }
        if (ended)
            break;
        ++steps;
    }
    EXPECT_GT(steps, 6);
    // Crafted records beside a whole set, with a file of the user's in the folder.
    const std::string thesis = (outside / "thesis.tex").string();
    const std::string thesisBytes = readText(outside / "thesis.tex");
    const struct {
        const char* what;
        std::function<std::string()> record;
    } crafted[] = {
        {"an absolute path", [&] { return "korvane save record 1\nP 0 0 0 0 " + field(thesis) + "10 thesis.tex \n"; }},
        {"..", [&] { return sealedRecord({temporaryLine("demo.omb", "../outside/thesis.tex", thesisBytes)}); }},
        {"a link leading out",
         [&] {
             fs::create_symlink(thesis, work / "demo.omb.link");
             return sealedRecord({temporaryLine("demo.omb", "demo.omb.link", thesisBytes)});
         }},
        {"unknown identities",
         [&] { return "korvane save record 1\nP 0 0 0 0 " + field((work / "demo.omb").string()) + field("notes.txt") + "\n"; }},
        {"unknown content", [&] { return sealedRecord({"P 0 0 0 0 0  " + field("demo.omb") + field("notes.txt") + "\n"}); }},
        {"a torn line",
         [&] {
             return sealedRecord({temporaryLine("demo.omb", "notes.txt", "not these bytes")}) + "F 10 0 0 0 64 ab";
         }},
    };
    for (const auto& record : crafted) {
        for (const bool console : {true, false}) {
            SCOPED_TRACE(std::string("a crafted record with ") + record.what +
                         (console ? ", opened by OMBAgenCmd" : ", opened by OMBAgen"));
            fresh();
            std::ofstream(work / "notes.txt", std::ios::binary) << "the user's notes\n";
            std::ofstream(work / ".demo.omb.saving", std::ios::binary) << record.record();
            // The project's files and the user's own in the folder (a generation adds its outputs).
            const auto users = [&] {
                auto files = demoFiles(work);
                for (const char* own : {"notes.txt", "demo.omb.link"}) {
                    if (fs::exists(fs::symlink_status(work / own)))
                        files[own] = fs::is_symlink(work / own) ? fs::read_symlink(work / own).string() : readText(work / own);
                }
                return files;
            };
            const auto was = users();
            openAndCheck(work, console);
            EXPECT_EQ(users(), was) << "a file the record names changed";
        }
    }
    std::printf("cases covered: %d (a save killed at each of its %d steps)\n", cases, steps);
}

// Where the file system makes no unnamed temporaries, cannot exchange two names and has no second links
// (FAT media, some network file systems), a save of the demo killed at each of its steps and followed by
// a remount (every file under a new inode) is still completed or undone by the next open, from the proofs
// its record holds by content; nothing of its own is left.
TEST(ConsoleLeftovers, WithoutUnnamedFilesAKilledSaveIsFinishedAfterARemount)
{
#ifndef KORVANE_TEST_HOOKS
    GTEST_SKIP() << "the program reads its test hooks only in the test build";
#endif
    ConsoleFixture fixture;
    ASSERT_TRUE(fixture.ready());
    const fs::path folder = fixture.project();
    const auto before = demoFiles(folder);
    const char* asan = std::getenv("ASAN_OPTIONS");
    fixture.setEnv("ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
    fixture.setEnv("LD_PRELOAD", NO_UNNAMED_FILES_SHIM);
    const std::vector<std::string> save = {"demo.omb", "-x", "-s"};
    ASSERT_EQ(fixture.run(save).code, 0);
    const auto saved = demoFiles(folder);
    ASSERT_NE(saved, before);
    const auto restore = [&] {
        for (const std::string& name : savesOwn(folder))
            fs::remove(folder / name);
        for (const auto& [name, bytes] : before)
            writeAnew(folder / name, bytes);
    };
    int steps = 0;
    for (int step = 1; step < 200; ++step) {
        const bool console = step % 2 == 0;
        SCOPED_TRACE("killed at step " + std::to_string(step) + (console ? ", opened by OMBAgenCmd" : ", opened by OMBAgen"));
        restore();
        fixture.setEnv("LD_PRELOAD", NO_UNNAMED_FILES_SHIM);
        fixture.setEnv("KORVANE_SAVE_SIGNAL_AT", std::to_string(SIGKILL) + ":" + std::to_string(step));
        const RunResult killed = fixture.run(save);
        fixture.setEnv("KORVANE_SAVE_SIGNAL_AT", "");
        newInodes(folder);
        if (console) {
            const RunResult opened = fixture.run({"demo.omb", "-x"});
            EXPECT_EQ(opened.code, 0) << opened.err;
        } else {
            EXPECT_TRUE(openAsTheDesktopProgramDoes(folder));
        }
        const auto now = demoFiles(folder);
        EXPECT_TRUE(now == before || now == saved) << "neither the old set nor the new one";
        EXPECT_EQ(savesOwn(folder), std::vector<std::string>{});
        if (killed.code == 0)
            break;
        ++steps;
    }
    EXPECT_GT(steps, 6);
    std::printf("a save without unnamed files killed at each of its %d steps, then remounted\n", steps);
}
