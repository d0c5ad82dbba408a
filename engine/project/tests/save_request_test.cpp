// The one save of a project's files, driven with every kind of request after each journey that changes
// files which open only together: whatever the request and the answers, the project on disk opens, a file
// no saved set held keeps its bytes, and what the user added is in the files the project lists.

#include "engine/project/project_save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/files/config_file.h"
#include "engine/files/file_chooser.h"
#include "engine/ops/cpu_record_handler.h"
#include "engine/ops/project_manager.h"
#include "engine/ops/record_arrays.h"
#include "engine/project/project_file.h"
#include "engine/project/tests/project_fixtures.h"
#include "engine/records/records.h"
#include "engine/records/text_field.h"
#include "engine/util/path.h"
#include "platform/core/message_service.h"
#include "platform/core/program_path.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

const char* const kDemoFiles[] = {"demo.omb", "main.cpu", "comms.cpu", "control.app", "monitor.app", "link.app"};

std::map<std::string, std::string> filesIn(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& [name, bytes] : testing::folderSnapshot(folder))
        files[name] = bytes;
    return files;
}

class SaveRequestTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The open moves into the project's folder, which goes with the scratch folder.
        m_startFolder = fs::current_path();
        platform::setProgramDirectoryOverride(testing::programFolder());
        ASSERT_TRUE(ConfigFile().Read(config, "ombagen.cfg"));
        ProjectManager::ResetProject(project, true);
    }
    void TearDown() override
    {
        ProjectManager::FreeProject(project);
        ConfigFile::FreeConfigRecord(config);
        platform::setProgramDirectoryOverride("");
        fs::current_path(m_startFolder);
    }

    // A fresh copy of the demo, opened.
    bool openCopy(const std::string& folder)
    {
        ProjectManager::FreeProject(project);
        ProjectManager::ResetProject(project, true);
        fs::create_directories(folder);
        for (const char* name : kDemoFiles)
            fs::copy_file(testing::demoFolder() + "/" + name, folder + "/" + name);
        std::string path = folder + "/demo.omb";
        return manager.OpenProjectFile(project, config, path, true) == 1;
    }
    // Whether the project file opens as the console program opens it; the opened project in `opened`.
    bool opens(const std::string& path, ProjectRecord& opened)
    {
        const std::string folder = GetCurrentDirectoryText();
        std::string buffer = path;
        platform::ScopedScriptedMessages quiet;
        const bool result = manager.OpenProjectFile(opened, config, buffer, true) == 1;
        SetCurrentDirectoryText(folder);
        return result;
    }
    int32_t modelNamed(const std::string& name) const
    {
        for (int32_t i = 0; i < config.modelCount; ++i) {
            if (textOf(config.models[i].name) == name)
                return i;
        }
        return -1;
    }
    // A CPU's model changed and kept, as the CPU sheet's OK keeps it.
    void changeModel(CpuRecord& cpu, const std::string& model)
    {
        const std::string path = textString(cpu.kernel.kernelPath);
        CpuRecordHandler handler(&cpu.kernel, &config, &cpu);
        ASSERT_TRUE(handler.LoadModel(modelNamed(model)));
        setText(cpu.kernel.kernelPath, path);
        cpu.kernel.writable = 1;
        for (int32_t a = 0; a < cpu.applicationCount; ++a) {
            BuildApplicationOptionListAt(cpu, a);
            cpu.applications[a].edited = 1;
        }
        ProjectManager::UpdateClassEntryFlags(cpu);
        cpu.kernel.edited = 1;
        project.edited = 1;
    }

    ConfigRecord config{};
    ProjectRecord project{};
    ProjectManager manager;
    testing::ScratchFolder scratch;
    fs::path m_startFolder;
};

// Gives each file asked a name of its kind in the folder: a new project file, kernel or application file.
class NameByKind final : public FileChooser {
public:
    explicit NameByKind(std::string folder) : m_folder(std::move(folder)) {}
    std::string Choose(bool, int kind, const std::string&) override
    {
        return m_folder + (kind == FileKindProject ? "/demo2.omb" : kind == FileKindKernel ? "/extra.cpu" : "/app1.app");
    }

private:
    std::string m_folder;
};

struct Journey {
    const char* name;
    std::function<void(SaveRequestTest&, ProjectRecord&)> apply;
};

struct Road {
    const char* name;
    SaveRequest request;
};

TEST_F(SaveRequestTest, EveryRequestAfterEveryJourneyLeavesAProjectThatOpensAndChangesOnlyWhatItSaved)
{
    const std::vector<Journey> journeys{
        {"model change", [](SaveRequestTest& t, ProjectRecord& p) { t.changeModel(p.cpus[0], "Z5 Multiprocessor"); }},
        {"load of a kernel file",
         [](SaveRequestTest& t, ProjectRecord& p) {
             // Another CPU's kernel file, copied, read into Main: the project names the new file.
             fs::copy_file("comms.cpu", "loaded.cpu");
             t.changeModel(p.cpus[0], "Z5 Multiprocessor");
             CpuRecordHandler handler(&p.cpus[0].kernel, &t.config, &p.cpus[0]);
             ASSERT_TRUE(handler.ReadKernel("loaded.cpu"));
             p.cpus[0].kernel.edited = 0;
         }},
        {"added CPU and application",
         [](SaveRequestTest& t, ProjectRecord& p) {
             CpuRecord* cpu = AppendCpu(p);
             ASSERT_NE(cpu, nullptr);
             setText(cpu->name, "Extra");
             CpuRecordHandler handler(&cpu->kernel, &t.config, cpu);
             ASSERT_TRUE(handler.LoadModel(t.modelNamed("Z5 Standard")));
             cpu->kernel.writable = 1;
             cpu->kernel.edited = 1;
             ApplicationRecord* added = AppendApplication(p.cpus[0]);
             ASSERT_NE(added, nullptr);
             ResetApplicationRecord(*added, p.cpus[0]);
             setText(added->name, "App1");
             setText(added->description, "added by the user");
             added->edited = 1;
             p.edited = 1;
         }},
        {"renames into each other's names",
         [](SaveRequestTest&, ProjectRecord& p) {
             setText(p.cpus[0].applications[0].name, "Ctrl");
             setText(p.cpus[0].applications[1].name, "Control");
             p.cpus[0].applications[0].edited = p.cpus[0].applications[1].edited = 1;
             p.edited = 1;
         }},
        {"framework change",
         [](SaveRequestTest&, ProjectRecord& p) {
             p.cpus[1].kernel.framework = 2;
             p.cpus[1].kernel.edited = 1;
         }},
    };
    const std::vector<Road> roads{
        {"Save CPU", {SaveRoad::TreeNode, {{SaveFile::Kernel, 0, -1}}}},
        {"Save Application", {SaveRoad::ListNode, {{SaveFile::Application, 0, 1}}}},
        {"page Save of the other CPU", {SaveRoad::Page, {{SaveFile::Kernel, 1, -1}}}},
        {"Save Project", {SaveRoad::Project, {{SaveFile::Project}}}},
        {"Save Project As", {SaveRoad::ProjectAs, {{SaveFile::Project}}}},
        {"Save All", {SaveRoad::All, {}}},
        {"console save", {SaveRoad::Console, {}}},
    };
    // Journeys that once lost files: the command's file and those the judge must add to it.
    const std::map<std::string, std::vector<std::string>> mustGoWith{
        {"model change | Save CPU", {"main.cpu", "demo.omb"}},
        {"model change | Save Project", {"main.cpu", "demo.omb"}},
        {"model change | Save Project As", {"main.cpu", "demo.omb", "demo2.omb"}},
        {"added CPU and application | Save Project", {"demo.omb", "extra.cpu", "app1.app"}},
        {"renames into each other's names | Save Application", {"control.app", "monitor.app"}},
    };
    int covered = 0;
    for (const Journey& journey : journeys) {
        for (const Road& road : roads) {
            for (const int answer : {platform::IdYes, platform::IdNo}) {
                SCOPED_TRACE(std::string(journey.name) + ", " + road.name + (answer == platform::IdYes ? ", Yes" : ", No"));
                const std::string folder = scratch.file("run" + std::to_string(covered));
                ASSERT_TRUE(openCopy(folder));
                journey.apply(*this, project);
                const std::map<std::string, std::string> before = filesIn(folder);
                platform::ScopedScriptedMessages messages;
                for (int i = 0; i < 4; ++i)
                    messages.service().queueAnswer(answer);
                NameByKind chooser(folder);
                ScopedFileChooser useChooser(&chooser);
                const SaveEnd end = SaveProjectFiles(manager, project, config, road.request);
                const std::map<std::string, std::string> after = filesIn(folder);
                std::set<std::string> changed;
                for (const auto& [name, bytes] : after) {
                    if (before.count(name) == 0 || before.at(name) != bytes)
                        changed.insert(name);
                }
                // The files that must go with a command's file are written with it after Yes.
                const auto tied = mustGoWith.find(std::string(journey.name) + " | " + road.name);
                if (tied != mustGoWith.end()) {
                    EXPECT_EQ(end, answer == platform::IdYes ? SaveEnd::Saved : SaveEnd::Cancelled);
                    if (answer == platform::IdYes) {
                        for (const std::string& name : tied->second)
                            EXPECT_EQ(changed.count(name), 1u) << name;
                    }
                }
                // A question the user answered No, and a failure, write nothing.
                if (end != SaveEnd::Saved) {
                    EXPECT_TRUE(after == before) << ::testing::PrintToString(messages.service().texts());
                }
                // A question is asked only of a command that named fewer files than it writes.
                for (const platform::ScriptedMessageService::Box& box : messages.service().boxes()) {
                    if (box.caption == "Files saved together") {
                        EXPECT_TRUE(road.request.road != SaveRoad::All && road.request.road != SaveRoad::Console);
                    }
                }
                // What is on disk opens, with what the user added when the project file was saved.
                ProjectRecord opened{};
                ProjectManager::ResetProject(opened, true);
                EXPECT_TRUE(opens(folder + "/demo.omb", opened)) << ::testing::PrintToString(messages.service().texts());
                if (end == SaveEnd::Saved && after.at("demo.omb") != before.at("demo.omb") && opened.cpuCount > 2) {
                    EXPECT_EQ(textOf(opened.cpus[2].name), "Extra");
                    EXPECT_EQ(textOf(opened.cpus[0].applications[2].description), "added by the user");
                }
                ProjectManager::FreeProject(opened);
                if (fs::exists(folder + "/demo2.omb")) {
                    ProjectRecord saveAs{};
                    ProjectManager::ResetProject(saveAs, true);
                    EXPECT_TRUE(opens(folder + "/demo2.omb", saveAs));
                    ProjectManager::FreeProject(saveAs);
                }
                ++covered;
            }
        }
    }
    std::printf("[ %d journeys x requests x answers saved through the one save ]\n", covered);
}

// Two applications renamed into each other's names open only with each other and the project file: one
// group at Exit; an edit of another CPU's application is a group of its own.
TEST_F(SaveRequestTest, FilesThatOpenOnlyTogetherAreOneGroup)
{
    ASSERT_TRUE(openCopy(scratch.file("groups")));
    setText(project.cpus[0].applications[0].name, "Ctrl");
    setText(project.cpus[0].applications[1].name, "Control");
    project.cpus[0].applications[0].edited = project.cpus[0].applications[1].edited = 1;
    project.edited = 1;
    project.cpus[1].applications[0].edited = 1;
    const std::vector<std::vector<SaveFile>> groups = EditedFilesByGroup(manager, project, config);
    std::vector<std::string> named;
    for (const std::vector<SaveFile>& group : groups) {
        std::vector<std::string> names;
        for (const SaveFile& file : group)
            names.push_back(SaveFileName(project, file));
        named.push_back(JoinedNames(names));
    }
    // The open takes each application's name from its file: the two files open together without the project
    // file, but neither opens without the other.
    EXPECT_EQ(named, (std::vector<std::string>{"application 'Ctrl' and application 'Control'", "application 'Link'",
                                               "project 'Demo'"}));
}

} // namespace
} // namespace engine
