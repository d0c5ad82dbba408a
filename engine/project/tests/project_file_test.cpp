/*
 * Tests that open the demo project through the engine's ProjectManager, change its records or its
 * files on disk, and check what each save road writes, refuses and reports. Each test gets a fresh
 * fixture: SetUp points the program folder at the test one, reads the configuration, resets two
 * project records and copies the demo files into the scratch folder "a", and TearDown frees them
 * again. Saves go through SaveProjectFiles (via saveEveryFile or saveOneFile) or through
 * WriterTestAccess for a single writer or Save As. Results are judged by folder snapshots taken
 * before and after, by the texts and boxes the scripted message service collected, and by
 * reopening into the second record and comparing with ProjectsDiffer.
 */
#include "engine/project/project_file.h"
#include "engine/project/project_save.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/config_file.h"
#include "engine/files/file_chooser.h"
#include "engine/ops/project_manager.h"
#include "engine/project/application_file.h"
#include "engine/project/tests/project_fixtures.h"
#include "engine/records/records.h"
#include "engine/records/text_field.h"
#include "engine/usertext/user_text_store.h"
#include "engine/util/path.h"
#include "platform/core/tests/run_unprivileged.h"
#include "platform/core/message_service.h"
#include "platform/core/program_path.h"
#include "engine/project/tests/writer_test_access.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::folderSnapshot;
using testing::readFile;
using testing::ScratchFolder;
using testing::writeFile;

// The console's save of every file, and a command's save of one file, through the one save.
bool saveEveryFile(ProjectManager& manager, ProjectRecord& project, ConfigRecord& config)
{
    // The Console road with an empty file list saves every file; any end other than SaveEnd::Saved
    // reads as false, so a refused save and a failed write look the same to the caller.
    return SaveProjectFiles(manager, project, config, SaveRequest{SaveRoad::Console, {}}) == SaveEnd::Saved;
}

// The TreeNode road names exactly one file, given by the tests as {SaveFile::Project} or
// {SaveFile::Application, 0, 0}; the messages show that the latter is control.app, the first
// application of the first CPU.
bool saveOneFile(ProjectManager& manager, ProjectRecord& project, ConfigRecord& config, SaveFile file)
{
    return SaveProjectFiles(manager, project, config, SaveRequest{SaveRoad::TreeNode, {file}}) == SaveEnd::Saved;
}

// Any name in the folder's listing that contains "temp." counts as a leftover, so a save that
// fails or succeeds must leave no such name behind.
bool anyTemporaryFile(const std::string& folder)
{
    for (const std::string& name : testing::folderListing(folder)) {
        if (name.find("temp.") != std::string::npos)
            return true;
    }
    return false;
}

class ProjectFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The override is set before the configuration is read and cleared last in TearDown, so no
        // later test sees this folder.
        platform::setProgramDirectoryOverride(testing::programFolder());
        ASSERT_TRUE(ConfigFile().Read(config, "ombagen.cfg"));
        // Both records are reset whether or not a test uses the second one, so TearDown can free
        // both unconditionally.
        ProjectManager::ResetProject(project, true);
        ProjectManager::ResetProject(other, true);
        // copy_file with default options refuses a file that already exists, so these copies need
        // the source folder to start empty; the case loop of
        // BadProjectsFailWithTheirMessageAndChangeNoFile re-copies with overwrite_existing for
        // this reason.
        fs::create_directories(source());
        for (const char* name : {"demo.omb", "main.cpu", "comms.cpu", "control.app", "monitor.app", "link.app"})
            fs::copy_file(testing::demoFolder() + "/" + name, source() + "/" + name);
    }
    void TearDown() override
    {
        // The records are freed before the configuration they were opened with.
        ProjectManager::FreeProject(project);
        ProjectManager::FreeProject(other);
        ConfigFile::FreeConfigRecord(config);
        platform::setProgramDirectoryOverride("");
    }

    // The names "a" and "b" are siblings, which is what makes Save As paths such as
    // "../a/main.cpu" and "../../a/main.cpu" come out as the tests expect.
    std::string source() const { return folder.file("a"); }
    std::string target() const { return folder.file("b"); }

    // OpenProjectFile takes the path by non-const reference, so it gets a copy; the tests treat 1
    // as opened and 0 as refused.
    int open(ProjectRecord& record, const std::string& path)
    {
        std::string buffer = path;
        return manager.OpenProjectFile(record, config, buffer, true);
    }
    // Replaces the first occurrence of a text in a file of the source folder.
    void edit(const std::string& name, const std::string& from, const std::string& to)
    {
        // Only the first occurrence changes; when the text is absent the assertion stops the test
        // with that text, so a case whose search text no longer matches the demo files cannot
        // quietly test an unedited file.
        std::string text = readFile(source() + "/" + name);
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        writeFile(source() + "/" + name, text.replace(at, from.size(), to));
    }

    // Members are destroyed in reverse order, so the scripted messages outlive everything declared
    // after them, the records included.
    platform::ScopedScriptedMessages messages;
    ScratchFolder folder;
    CurrentDirectoryGuard workingFolder{"."};
    ConfigRecord config{};
    ProjectManager manager;
    ProjectRecord project{};
    ProjectRecord other{};
};

TEST_F(ProjectFileTest, TheDemoOpensSavesElsewhereAndOpensAgainUnchanged)
{
    // Opening must write nothing: the snapshot taken now is compared right after the open and
    // again after the save elsewhere.
    const auto untouched = folderSnapshot(source());
    ASSERT_EQ(open(project, source() + "/demo.omb"), 1) << ::testing::PrintToString(messages->texts());
    EXPECT_TRUE(messages->texts().empty());
    EXPECT_EQ(folderSnapshot(source()), untouched);
    // A successful open moves the process's working folder into the project's folder, which is
    // what lets relative names in the project resolve.
    EXPECT_EQ(fs::current_path(), fs::path(source()));

    ASSERT_EQ(project.cpuCount, 2);
    const CpuRecord& main = project.cpus[0];
    const CpuRecord& comms = project.cpus[1];
    EXPECT_EQ(textOf(project.name), "Demo");
    EXPECT_EQ(textOf(main.kernel.modelName), "Z5 Standard");
    EXPECT_EQ(comms.kernel.modelIndex, 1);  // the enciphered model
    EXPECT_EQ(textOf(comms.kernel.modelName), "Z5 Multiprocessor");
    EXPECT_EQ(main.applicationCount, 2);
    EXPECT_EQ(comms.applicationCount, 1);
    EXPECT_EQ(textOf(main.applications[1].name), "Monitor");
    // Eleven class entries, so index 10 below is the last one.
    EXPECT_EQ(main.applications[0].classEntryCount, 11);
    // Each application's user-text store points back at the record it belongs to.
    EXPECT_EQ(main.applications[0].userTexts->owner(), &main.applications[0]);
    EXPECT_EQ(main.applications[0].classEntries[0].enabled, 1);
    EXPECT_EQ(main.applications[0].classEntries[10].enabled, 0);  // Special Service is off in main.cpu

    // Save every file into another folder: the relative names in the project now resolve there.
    fs::create_directories(target());
    fs::current_path(target());
    setText(project.path, target() + "/demo.omb");
    // The project path is changed along with the working folder, so the project file itself is
    // also written into the target folder.
    ASSERT_EQ(saveEveryFile(manager, project, config), true) << ::testing::PrintToString(messages->texts());
    // Exactly the six files and no temporaries: the listing of target must match this list element
    // for element.
    EXPECT_EQ(testing::folderListing(target()),
              (std::vector<std::string>{"comms.cpu", "control.app", "demo.omb", "link.app", "main.cpu", "monitor.app"}));
    EXPECT_EQ(folderSnapshot(source()), untouched);

    ASSERT_EQ(open(other, target() + "/demo.omb"), 1) << ::testing::PrintToString(messages->texts());
    // The reopened copy must equal the record it was saved from; a value dropped or changed by the
    // writer or the reader shows up here.
    EXPECT_FALSE(ProjectsDiffer(project, other, false));

    // A second save writes the same bytes.
    const auto saved = folderSnapshot(target());
    ASSERT_EQ(saveEveryFile(manager, other, config), true);
    // Saving the reopened record again must give the same bytes, so a save of unchanged files is
    // stable.
    EXPECT_EQ(folderSnapshot(target()), saved);
    EXPECT_TRUE(messages->texts().empty());
}

TEST_F(ProjectFileTest, BadProjectsFailWithTheirMessageAndChangeNoFile)
{
    // Each case edits one file of a fresh copy and expects the open to fail with exactly one
    // message, leaving the files as edited.
    struct Case {
        const char* name;
        const char* file;
        const char* from;
        const char* to;
        std::string message;
    };
    // The case-differing names ("CONTROL", "MAIN", "project") check that keys and section names
    // clash regardless of letter case.
    const Case cases[] = {
        {"unknown model", "demo.omb", "Model=Z5 Standard", "Model=Z5 Gizmo",
         "Model \"Z5 Gizmo\" of CPU \"Main\" is not defined in the configuration file"},
        {"missing application file", "demo.omb", "Monitor=monitor.app", "Monitor=absent.app",
         "Unable to open application file absent.app for reading"},
        {"application with a wrong section", "link.app", "[MODEL OPTIONS]", "[MODEL OPTION]",
         "Unable to locate required section MODEL OPTIONS in application file link.app"},
        {"duplicate object name", "control.app", "[OBJS Mutex]\r\nmtxBus=", "[OBJS Mutex]\r\nsemTxDone=",
         "Unable to load application file control.app: the name \"semTxDone\" is used for more than one section"},
        {"empty application list", "demo.omb", "Link=link.app", "", "No applications listed in project file"},
        {"missing CPU section", "demo.omb", "[Comms]", "[Kommunikation]", "Can't find section Comms in project file"},
        {"missing project section", "demo.omb", "[PROJECT]", "[PROJEKT]", "Can't find section PROJECT in project file"},
        {"empty model", "demo.omb", "Model=Z5 Standard", "Model=",
         "CPU \"Main\" names no model in project file " + source() + "/demo.omb"},
        {"no model key", "demo.omb", "Model=Z5 Multiprocessor\r\n", "",
         "CPU \"Comms\" names no model in project file " + source() + "/demo.omb"},
        {"application listed twice in another case", "demo.omb", "Monitor=monitor.app", "Monitor=monitor.app\r\nCONTROL=x.app",
         "Unable to load project file " + source() + "/demo.omb: the key \"CONTROL\" is listed twice in section \"APPS Main\""},
        {"CPU listed twice in another case", "demo.omb", "Comms=\r\n", "Comms=\r\nMAIN=\r\n",
         "Unable to load project file " + source() + "/demo.omb: the key \"MAIN\" is listed twice in section \"CPUS\""},
        {"CPU named like the project section", "demo.omb", "Comms=", "project=",
         "Unable to load project file " + source() + "/demo.omb: the name \"project\" is used for more than one section"},
        {"application name the project file cannot list", "control.app", "Name=Control", "Name=Con]trol",
         "Unable to load project file " + source() + "/demo.omb: the application name \"Con]trol\" of CPU \"Main\" "
         "could not be saved: it cannot contain any of the following texts: = ; // /* ]"},
        {"application name with a control character", "control.app", "Name=Control", "Name=Con\x01trol",
         "Unable to load project file " + source() + "/demo.omb: the application name \"Con\x01trol\" of CPU "
         "\"Main\" could not be saved: it cannot contain control characters"},
        {"two CPUs sharing one list", "demo.omb", "Applications=APPS Comms", "Applications=APPS Main",
         "Unable to load project file " + source() + "/demo.omb: the name \"APPS Main\" is used for more than one section"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only demo.omb, control.app and link.app are ever edited, so only they are restored
        // before each case; the other demo files keep their SetUp copies.
        for (const char* name : {"demo.omb", "control.app", "link.app"})
            fs::copy_file(testing::demoFolder() + "/" + name, source() + "/" + name, fs::copy_options::overwrite_existing);
        edit(c.file, c.from, c.to);
        // Taken after the edit, so the check below means the failed open wrote nothing over the
        // edited files.
        const auto before = folderSnapshot(source());
        messages->clear();
        // Clears whatever the previous case's failed open left in the record before the next open.
        ProjectManager::ResetProject(project, false);
        EXPECT_EQ(open(project, source() + "/demo.omb"), 0);
        EXPECT_EQ(messages->texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(folderSnapshot(source()), before);
        // The working folder is the project's even after a failed open.
        EXPECT_EQ(fs::current_path(), fs::path(source()));
    }
    messages->clear();
    // A missing project file fails at the open itself, with its own message.
    EXPECT_EQ(open(project, source() + "/absent.omb"), 0);
    EXPECT_EQ(messages->texts(), std::vector<std::string>{"Can't open project file " + source() + "/absent.omb"});
}

TEST_F(ProjectFileTest, ACpuListLongerThanTheFileIsRefusedBeforeRecordsAreSetUp)
{
    // Comms followed by c0 to c19999 gives 20000 extra CPU names, none of which has a section in
    // the file.
    std::string cpus = "Comms=\r\n";
    for (int i = 0; i < 20000; ++i)
        cpus += "c" + std::to_string(i) + "=\r\n";
    edit("demo.omb", "Comms=\r\n", cpus);
    EXPECT_EQ(open(project, source() + "/demo.omb"), 0);
    // The refusal names c0, the first listed CPU without a section, and cpuCount stays 0: no CPU
    // record was set up before the list was checked.
    EXPECT_EQ(messages->texts(), std::vector<std::string>{"Can't find section c0 in project file"});
    EXPECT_EQ(project.cpuCount, 0);
}

TEST_F(ProjectFileTest, AnApplicationWithoutAFileTakesItsOptionsFromTheCpu)
{
    // An empty value after the name lists an application with no file at all.
    edit("demo.omb", "Monitor=monitor.app", "Scratch=");
    ASSERT_EQ(open(project, source() + "/demo.omb"), 1);
    const ApplicationRecord& scratch = project.cpus[0].applications[1];
    EXPECT_EQ(textOf(scratch.name), "Scratch");
    // With no file to read, the options come from the CPU: three options, no class entries, code
    // path "./" and a 1000 Hz clock.
    EXPECT_EQ(scratch.optionCount, 3);
    EXPECT_EQ(scratch.classEntryCount, 0);
    EXPECT_EQ(textOf(scratch.codePath), "./");
    EXPECT_EQ(scratch.systemClockRateHz, 1000);
    EXPECT_EQ(scratch.extendedContext[0], 1);  // FPU's application default
    // Saving skips it (it has no file) and lists it without a path.
    ASSERT_EQ(saveEveryFile(manager, project, config), true);
    // The saved list keeps the application with an empty value, so it reopens the same way.
    EXPECT_NE(readFile(source() + "/demo.omb").find("Scratch=\r\n"), std::string::npos);
}

TEST_F(ProjectFileTest, AFailureInTheMiddleOfTheSaveLeavesEveryFileAsItWasAndTellsTheUser)
{
    ASSERT_EQ(open(project, source() + "/demo.omb"), 1);
    const auto before = folderSnapshot(source());
    ApplicationRecord& control = project.cpus[0].applications[0];
    ApplicationRecord& monitor = project.cpus[0].applications[1];
    ApplicationRecord& link = project.cpus[1].applications[0];
    setText(monitor.description, "changed");
    setText(link.description, "changed too");
    setText(project.description, "edited");
    // The edited marks make monitor, link, the project and the Main kernel part of the save as
    // well, so the refusal falls in the middle of several files to write.
    monitor.edited = link.edited = project.edited = 1;
    project.cpus[0].kernel.edited = 1;
    // Two objects whose names differ only in case would be merged by the reader.
    setText(control.classEntries[5].objects[1].name, "SEMTXDONE");
    control.edited = 1;
    EXPECT_FALSE(saveEveryFile(manager, project, config));
    // The save's judge builds every file first: the refusal is its one message.
    EXPECT_EQ(messages->texts(), (std::vector<std::string>{"Unable to write application file control.app: the name "
                                                           "\"SEMTXDONE\" is used twice"}));
    // The files are saved as one: the files written before the refusal and after it are not put in place
    // either, and every edited mark stays.
    EXPECT_EQ(folderSnapshot(source()), before);
    // No file is put in place and no temporary remains from the files built before the refusal.
    EXPECT_FALSE(anyTemporaryFile(source()));
    EXPECT_EQ(control.edited, 1);
    EXPECT_EQ(monitor.edited, 1);
    EXPECT_EQ(project.cpus[0].kernel.edited, 1);
    EXPECT_EQ(link.edited, 1);
    EXPECT_EQ(project.edited, 1);

    // A project file that would not read back (two CPUs differing only in case) is refused whole.
    setText(control.classEntries[5].objects[1].name, "semRxReady");
    setText(project.cpus[1].name, "MAIN");
    messages->clear();
    const auto second = folderSnapshot(source());
    // Only the project file is asked for; it must still be refused whole and write nothing.
    EXPECT_FALSE(saveOneFile(manager, project, config, {SaveFile::Project}));
    // Only the count is checked, not the text of the refusal.
    EXPECT_EQ(messages->texts().size(), 1u);
    EXPECT_EQ(folderSnapshot(source()), second);
}

// A temporary file that opens but cannot be written whole (here: past the process's file size limit, as
// on a full disk) is reported as a failed write with the system's reason, not as a failed open.
TEST_F(ProjectFileTest, ATemporaryFileThatCannotBeWrittenWholeSaysSo)
{
    ASSERT_EQ(open(project, source() + "/demo.omb"), 1);
    const auto before = folderSnapshot(source());
    // The old limit is kept so it can be restored; only the soft limit is lowered to 256 bytes.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 256;
    // A write past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; ignoring it
    // first makes the write fail with EFBIG instead, which strerror gives as "File too large".
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Both saves run under the limit before any check, so each failure is recorded independently
    // of the other.
    const bool application = saveOneFile(manager, project, config, {SaveFile::Application, 0, 0});
    const bool projectFile = saveOneFile(manager, project, config, {SaveFile::Project});
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(application);
    EXPECT_FALSE(projectFile);
    // One box per file, naming it and why.
    EXPECT_EQ(messages->texts(),
              (std::vector<std::string>{"Unable to write application file control.app: its new version cannot be written "
                                        "(File too large)",
                                        "Error writing project " + source() + "/demo.omb: its new version cannot be "
                                                                               "written (File too large)"}));
    // Two boxes, one for each failed file, both with the I/O error caption.
    ASSERT_EQ(messages->boxes().size(), 2u);
    EXPECT_EQ(messages->boxes()[0].caption, "File I/O Error");
    EXPECT_EQ(messages->boxes()[1].caption, "File I/O Error");
    EXPECT_EQ(folderSnapshot(source()), before);
}

TEST_F(ProjectFileTest, FilesTheUserMayNotWriteAreRefusedAlikeAndKeepTheirBytesAndMode)
{
    ASSERT_EQ(open(project, source() + "/demo.omb"), 1);
    // The unprivileged process must be able to reach the folder and create files in it; only the
    // one file made read-only below should stand in its way.
    korvane::testing::OpenFolderToEveryone(source());
    for (const char* name : {"demo.omb", "control.app", "main.cpu"}) {
        SCOPED_TRACE(name);
        const std::string path = source() + "/" + name;
        // 0444 denies writing to everyone, so the save cannot replace this one file.
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        const auto before = folderSnapshot(source());
        // Root may write any file, so the save runs as a user without special rights.
        const int result = korvane::testing::RunUnprivileged([&] {
            messages->clear();
            const bool saved = saveEveryFile(manager, project, config);
            const std::vector<std::string> texts = messages->texts();
            if (saved)
                return 1;
            // The project's own path is absolute; the others are as the project lists them.
            const std::string shown = std::string(name) == "demo.omb" ? path : name;
            if (texts.empty() || texts[0] != "Unable to delete old version of file " + shown + ": the file is read-only")
                return 2;
            return anyTemporaryFile(source()) ? 3 : 0;
        });
        EXPECT_EQ(result, 0);
        // Only the read-only file's bytes are compared with the snapshot; the other files may have
        // been saved.
        for (const auto& [file, bytes] : before) {
            if (file == name) {
                EXPECT_EQ(readFile(path), bytes);
            }
        }
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // Masking with 07777 compares the permission bits and the special bits, so the mode must
        // stay exactly 0444.
        EXPECT_EQ(info.st_mode & 07777, 0444u);
        // Restoring 0666 keeps this file from blocking the save tried for the next name.
        ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    }
}

TEST_F(ProjectFileTest, SavingALinkWritesItsTargetAndKeepsTheLink)
{
    const std::string real = folder.file("real");
    fs::create_directories(real);
    for (const char* name : {"control.app", "main.cpu"}) {
        // Each file moves into the sibling folder "real" and is replaced by a relative link; from
        // "a", "../real/control.app" resolves to that sibling.
        fs::rename(source() + "/" + name, real + "/" + name);
        fs::create_symlink("../real/" + std::string(name), source() + "/" + name);
    }
    // An unusual mode on the target lets the test see that the save keeps the target's
    // permissions.
    ASSERT_EQ(::chmod((real + "/control.app").c_str(), 0640), 0);
    ASSERT_EQ(open(project, source() + "/demo.omb"), 1);
    setText(project.cpus[0].applications[0].description, "through the link");
    ASSERT_TRUE(saveEveryFile(manager, project, config)) << ::testing::PrintToString(messages->texts());
    for (const char* name : {"control.app", "main.cpu"})
        EXPECT_TRUE(fs::is_symlink(source() + "/" + name)) << name;
    EXPECT_NE(readFile(real + "/control.app").find("Description=through the link"), std::string::npos);
    EXPECT_EQ(fs::status(real + "/control.app").permissions(), static_cast<fs::perms>(0640));
    EXPECT_FALSE(anyTemporaryFile(source()));
    EXPECT_FALSE(anyTemporaryFile(real));
}

TEST_F(ProjectFileTest, SaveAsIntoAnotherFolderReopensEqual)
{
    ASSERT_EQ(open(project, source() + "/demo.omb"), 1);
    const std::string copy = target() + "/deeper/demo.omb";
    fs::create_directories(target() + "/deeper");
    // The preset chooser answers the Save As dialog with the path of the copy; the scoped
    // installer makes it the one in use for this test.
    PresetFileChooser chooser({copy});
    ScopedFileChooser installed(&chooser);
    std::string chosen;
    ASSERT_EQ(WriterTestAccess::SaveProjectFileAs(manager, project, config, &chosen), 1) << ::testing::PrintToString(messages->texts());
    // From b/deeper the kernel lies two levels up and then in a: "../../a/main.cpu".
    EXPECT_EQ(textOf(project.cpus[0].kernel.kernelPath), "../../a/main.cpu");
    EXPECT_EQ(textOf(project.cpus[1].applications[0].path), "../../a/link.app");
    // Later saves of the kernel and application files still reach the files in the first folder.
    ASSERT_TRUE(saveEveryFile(manager, project, config)) << ::testing::PrintToString(messages->texts());
    // Only the project file lands in the new folder; the kernel and application files are still
    // written in a, through the re-expressed paths.
    EXPECT_EQ(testing::folderListing(target() + "/deeper"), std::vector<std::string>{"demo.omb"});

    ASSERT_EQ(open(other, copy), 1) << ::testing::PrintToString(messages->texts());
    EXPECT_FALSE(ProjectsDiffer(project, other, false));
}

// The new folder is reached through a link that stands one level higher than the folder it leads to: the
// paths must lead from the real folder to the files, not from the folder the link's name suggests.
TEST_F(ProjectFileTest, SaveAsIntoAFolderReachedThroughALinkReopensEqual)
{
    ASSERT_EQ(open(project, source() + "/demo.omb"), 1);
    fs::create_directories(target() + "/deeper");
    // "shortcut" sits beside a and b but leads to b/deeper: from the link's name the kernel would
    // be "../a/main.cpu", but from the real folder it is "../../a/main.cpu", which is what is
    // expected.
    fs::create_directory_symlink("b/deeper", folder.file("shortcut"));
    const std::string copy = folder.file("shortcut/demo.omb");
    PresetFileChooser chooser({copy});
    ScopedFileChooser installed(&chooser);
    ASSERT_EQ(WriterTestAccess::SaveProjectFileAs(manager, project, config, nullptr), 1) << ::testing::PrintToString(messages->texts());
    EXPECT_EQ(textOf(project.cpus[0].kernel.kernelPath), "../../a/main.cpu");
    EXPECT_EQ(textOf(project.cpus[0].applications[1].path), "../../a/monitor.app");
    EXPECT_TRUE(fs::exists(target() + "/deeper/demo.omb"));

    ASSERT_EQ(open(other, copy), 1) << ::testing::PrintToString(messages->texts());
    EXPECT_FALSE(ProjectsDiffer(project, other, false));
}

// A kernel path through a linked folder and ".." reaches the file the system reaches (the link's target's
// parent), and Save As keeps it reaching that file from the new folder.
TEST_F(ProjectFileTest, SaveAsReexpressesPathsByTheFileTheSystemReaches)
{
    fs::create_directories(source() + "/sub/deeper");
    fs::rename(source() + "/main.cpu", source() + "/sub/main.cpu");
    // lnk leads to sub/deeper, so the system resolves "lnk/.." to sub and finds sub/main.cpu;
    // dropping "lnk/.." by text alone would give a/main.cpu, which no longer exists.
    fs::create_directory_symlink("sub/deeper", source() + "/lnk");
    edit("demo.omb", "Kernel=main.cpu", "Kernel=lnk/../main.cpu");
    ASSERT_EQ(open(project, source() + "/demo.omb"), 1) << ::testing::PrintToString(messages->texts());
    fs::create_directories(target());
    PresetFileChooser chooser({target() + "/demo.omb"});
    ScopedFileChooser installed(&chooser);
    ASSERT_EQ(WriterTestAccess::SaveProjectFileAs(manager, project, config, nullptr), 1) << ::testing::PrintToString(messages->texts());
    // From b the file the system reaches, a/sub/main.cpu, is "../a/sub/main.cpu".
    EXPECT_EQ(textOf(project.cpus[0].kernel.kernelPath), "../a/sub/main.cpu");
    ASSERT_EQ(open(other, target() + "/demo.omb"), 1) << ::testing::PrintToString(messages->texts());
    EXPECT_FALSE(ProjectsDiffer(project, other, false));
}

// A kernel file the project names through a link (one name of several kernel variants) keeps that name in
// the copy: only its folder is expressed anew, so switching the link still switches the copy's kernel.
TEST_F(ProjectFileTest, SaveAsKeepsTheNameALinkGivesAFile)
{
    fs::rename(source() + "/main.cpu", source() + "/variant.cpu");
    // alias.cpu is a link to variant.cpu; the project names the kernel only through the alias.
    fs::create_symlink("variant.cpu", source() + "/alias.cpu");
    edit("demo.omb", "Kernel=main.cpu", "Kernel=alias.cpu");
    ASSERT_EQ(open(project, source() + "/demo.omb"), 1) << ::testing::PrintToString(messages->texts());
    fs::create_directories(target());
    PresetFileChooser chooser({target() + "/demo.omb"});
    ScopedFileChooser installed(&chooser);
    ASSERT_EQ(WriterTestAccess::SaveProjectFileAs(manager, project, config, nullptr), 1) << ::testing::PrintToString(messages->texts());
    // The copy keeps the alias name, not variant.cpu, and the alias stays a link.
    EXPECT_EQ(textOf(project.cpus[0].kernel.kernelPath), "../a/alias.cpu");
    EXPECT_TRUE(fs::is_symlink(source() + "/alias.cpu"));
    ASSERT_EQ(open(other, target() + "/demo.omb"), 1) << ::testing::PrintToString(messages->texts());
    EXPECT_FALSE(ProjectsDiffer(project, other, false));
}

TEST_F(ProjectFileTest, ProjectsTheWriterCouldNotReadBackAreNeverWritten)
{
    ASSERT_EQ(open(project, source() + "/demo.omb"), 1);
    const auto before = folderSnapshot(source());
    // There is no model at index 7, so the project file could not name a model for Comms.
    project.cpus[1].kernel.modelIndex = 7;  // no such model
    // The writer returns 0 and writes nothing, as the snapshot check confirms.
    EXPECT_EQ(WriterTestAccess::SaveProjectFile(manager, project, config), 0);
    EXPECT_EQ(messages->texts(), std::vector<std::string>{"Unable to write project file " + source() +
                                                          "/demo.omb: CPU \"Comms\" has no model"});
    EXPECT_EQ(folderSnapshot(source()), before);
}

// Names a page would refuse are refused by the writers too, before any file is written: the name rules
// are one check for every road.
TEST_F(ProjectFileTest, NamesThePagesRefuseAreNeverWritten)
{
    ASSERT_EQ(open(project, source() + "/demo.omb"), 1);
    const auto before = folderSnapshot(source());
    const std::string projectPath = source() + "/demo.omb";
    const struct {
        int cpu;
        // The -1 cases rename the CPU and save only the project file; the others rename an
        // application and try both its file and the project file.
        int application;  // -1: the CPU is renamed
        const char* name;
        const char* message;
    } cases[] = {
        {0, 1, "CONTROL",
         "Unable to write application file monitor.app: the application name \"CONTROL\" cannot be the name of "
         "another application of CPU \"Main\""},
        {0, 1, "[x", "Unable to write application file monitor.app: the application name \"[x\" cannot start with "
                     "\"[\""},
        {0, 1, "a\tb", "Unable to write application file monitor.app: the application name \"a\tb\" cannot contain "
                       "control characters"},
        {1, -1, "main", "CPU name \"Main\" cannot be the name of CPU \"main\""},
        {1, -1, "Project", "CPU name \"Project\" cannot be \"PROJECT\", the name of a section of the project file"},
        {1, -1, "APPS Main", "CPU name \"Main\" cannot be a name whose application list \"APPS Main\" is the name "
                             "of CPU \"APPS Main\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages->clear();
        CpuRecord& cpu = project.cpus[c.cpu];
        const std::string cpuName = textString(cpu.name);
        if (c.application >= 0) {
            ApplicationRecord& application = cpu.applications[c.application];
            const std::string name = textString(application.name);
            setText(application.name, c.name);
            // The application file's writer refuses the name first; the project file, which lists
            // that name, must refuse it as well.
            EXPECT_EQ(WriterTestAccess::Write(ApplicationFile(&manager, &project, &cpu, &application)), 0);
            EXPECT_EQ(WriterTestAccess::SaveProjectFile(manager, project, config), 0);
            // The old name is restored before the checks, so each case starts from the opened
            // project.
            setText(application.name, name);
            ASSERT_EQ(messages->texts().size(), 2u);
            EXPECT_EQ(messages->texts()[0], c.message);
            // Only the start of the project file's message is checked, since its wording about the
            // name is not part of the case.
            EXPECT_NE(messages->texts()[1].find("Unable to write project file " + projectPath + ": application name"),
                      std::string::npos);
        } else {
            // A CPU name is checked only by the project file's writer, hence one message.
            setText(cpu.name, c.name);
            EXPECT_EQ(WriterTestAccess::SaveProjectFile(manager, project, config), 0);
            setText(cpu.name, cpuName);
            ASSERT_EQ(messages->texts().size(), 1u);
            EXPECT_EQ(messages->texts()[0], "Unable to write project file " + projectPath + ": " + c.message);
        }
    }
    // No case wrote anything, across all the refusals.
    EXPECT_EQ(folderSnapshot(source()), before);
    messages->clear();
    // With every name restored the save succeeds, so the refusals came from the names alone.
    EXPECT_EQ(WriterTestAccess::SaveProjectFile(manager, project, config), 1) << ::testing::PrintToString(messages->texts());
}

TEST_F(ProjectFileTest, OddButReadableFilesOpenWithNothingDropped)
{
    // A byte-order mark before the first section, and an application file without a name.
    writeFile(source() + "/demo.omb", "\xEF\xBB\xBF" + readFile(source() + "/demo.omb"));
    // With the Name key gone, the application's name must come from the project file's list, here
    // "Monitor".
    edit("monitor.app", "Name=Monitor\r\n", "");
    ASSERT_EQ(open(project, source() + "/demo.omb"), 1) << ::testing::PrintToString(messages->texts());
    EXPECT_EQ(textOf(project.cpus[0].applications[1].name), "Monitor");
}

TEST_F(ProjectFileTest, ClassesWithoutOrSharingATagSaveAndReadBackTheirUserTexts)
{
    ASSERT_EQ(open(project, source() + "/demo.omb"), 1);
    CpuRecord& main = project.cpus[0];
    ApplicationRecord& control = main.applications[0];
    // Without tags every class's generated files share one name, and so their user text sections.
    for (int32_t i = 0; i < main.kernel.classCount; ++i)
        setText(main.kernel.classes[i].tag, "");
    // The user-text blocks are rebuilt for the tag-less classes before block 0 is given an
    // include.
    control.userTexts->Build(&control, main.kernel);
    control.userTexts->block(0).include = {"#include \"board.h\""};
    // Reading control.app again into the same record makes before a copy of what the file itself
    // gives.
    ApplicationFile(&manager, &project, &main, &control).Read("control.app");
    UserTextStore before(*control.userTexts);
    control.userTexts->block(0).include = {"#include \"kept.h\""};
    control.edited = 1;
    ASSERT_TRUE(saveOneFile(manager, project, config, {SaveFile::Application, 0, 0})) << ::testing::PrintToString(messages->texts());
    // A successful save clears the application's edited mark.
    EXPECT_EQ(control.edited, 0);

    // A fresh record reset for the same CPU reads the saved file without anything left over from
    // control.
    ApplicationRecord reread{};
    ResetApplicationRecord(reread, main);
    ASSERT_EQ(ApplicationFile(&manager, &project, &main, &reread).Read("control.app"), 1);
    EXPECT_EQ(reread.userTexts->block(0).include, std::vector<std::string>{"#include \"kept.h\""});
    // The reread texts equal those saved and differ from the copy taken before the change, so the
    // new include was written and read back.
    EXPECT_FALSE(reread.userTexts->Differs(*control.userTexts));
    EXPECT_TRUE(reread.userTexts->Differs(before));
    // The record was set up by the test, so the test frees it.
    ProjectManager::FreeApplication(reread);
}

// A project that has no file yet is not written by a plain save: the message says what to save first.
TEST_F(ProjectFileTest, ASaveOfAProjectWithoutAFileSaysToSaveItAsFirst)
{
    ASSERT_EQ(open(project, source() + "/demo.omb"), 1);
    // An empty path stands for a project that has never been saved to a file.
    setText(project.path, "");
    EXPECT_EQ(WriterTestAccess::SaveProjectFile(manager, project, config), 0);
    ASSERT_EQ(messages->texts().size(), 1u);
    // Only the part of the message naming the project and the step to take is checked.
    EXPECT_NE(messages->texts()[0].find("project \"Demo\": it has no file yet. Save the project with File > Save "
                                        "Project As first."),
              std::string::npos)
        << messages->texts()[0];
}

TEST_F(ProjectFileTest, SaveAsWithCancelWritesNothingAndAFailedSaveAsKeepsThePath)
{
    ASSERT_EQ(open(project, source() + "/demo.omb"), 1);
    const auto before = folderSnapshot(source());
    std::string chosen = "unchanged";
    // No preset chooser is installed here, so the dialog ends without a name: chosen is cleared to
    // empty, the call still returns 1, and nothing is written or changed.
    EXPECT_EQ(WriterTestAccess::SaveProjectFileAs(manager, project, config, &chosen), 1);
    EXPECT_EQ(chosen, "");
    EXPECT_EQ(folderSnapshot(source()), before);
    EXPECT_EQ(textOf(project.path), source() + "/demo.omb");

    // The chosen file lies in a folder that does not exist, so the open for writing fails.
    PresetFileChooser chooser({folder.file("no/such/demo.omb")});
    ScopedFileChooser installed(&chooser);
    project.edited = 1;
    // The failed Save As returns 0 but still reports the path that was chosen.
    EXPECT_EQ(WriterTestAccess::SaveProjectFileAs(manager, project, config, &chosen), 0);
    EXPECT_EQ(chosen, folder.file("no/such/demo.omb"));
    EXPECT_EQ(messages->texts(), std::vector<std::string>{"Can't open file " + folder.file("no/such/demo.omb") + ": its folder " +
                                                          folder.file("no/such") + " does not exist"});
    // The project keeps its old path and its edited mark, so a later plain save still goes to the
    // first file.
    EXPECT_EQ(textOf(project.path), source() + "/demo.omb");
    EXPECT_EQ(project.edited, 1);
    EXPECT_EQ(folderSnapshot(source()), before);
    // The dialog was asked once, with the project's name in its title and the project file kind.
    ASSERT_EQ(chooser.Requests().size(), 1u);
    EXPECT_EQ(chooser.Requests()[0].title, "Choose File for Project \"Demo\"");
    EXPECT_EQ(chooser.Requests()[0].kind, FileKindProject);
}

}  // namespace
}  // namespace engine
