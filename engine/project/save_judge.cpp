/*
 * Judges which files a save must write together by running the project's own open against the
 * bytes the save would write, without writing anything. bytesOf builds each file's bytes, and
 * StandingOpenProblem hands them to a ReadOverlay keyed by native path, so the open reads them in
 * place of the disk; every other file is read from disk. ProvisionalNames gives unnamed files a
 * name only for the length of one judgement. QuietMessages silences the builds and the open,
 * keeping the first message as the answer. FilesToWriteWith calls the judge on the request, then
 * on every edited file, then trims back.
 */
#include "engine/project/save_judge.h"

#include "engine/files/cpu_file.h"
#include "engine/ops/project_manager.h"
#include "engine/project/application_file.h"
#include "engine/project/project_file.h"
#include "engine/records/records.h"
#include "engine/records/text_field.h"
#include "engine/sectioned/sectioned_file.h"
#include "engine/util/file_io.h"
#include "engine/util/path.h"
#include "platform/core/message_service.h"

#include <cstring>
#include <map>

namespace engine {

namespace {

// Returns the file's writable path field and puts its capacity in `size`; nullptr for an unknown
// kind. The CPU and application indices are used unchecked, so they must be in range.
char* pathField(ProjectRecord& project, const SaveFile& file, std::size_t& size)
{
    switch (file.kind) {
    case SaveFile::Project:
        size = sizeof project.path;
        return project.path;
    case SaveFile::Kernel:
        size = sizeof project.cpus[file.cpu].kernel.kernelPath;
        return project.cpus[file.cpu].kernel.kernelPath;
    case SaveFile::Application:
        size = sizeof project.cpus[file.cpu].applications[file.application].path;
        return project.cpus[file.cpu].applications[file.application].path;
    }
    return nullptr;
}

// Names the files of the set that have none, under names no file has, for as long as it lives.
class ProvisionalNames {
public:
    ProvisionalNames(ProjectRecord& project, const std::vector<SaveFile>& set)
    {
        // Names go in the project's folder when it has a path, else in the current directory. For
        // example, the kernel of CPU 2 (kind 1, application -1) becomes
        // "<folder>/.unnamed-1-2--1".
        const std::string folder =
            project.path[0] != '\0' ? DirectoryOfPath(textOf(project.path)) : GetCurrentDirectoryText();
        for (const SaveFile& file : set) {
            std::size_t size = 0;
            char* field = pathField(project, file, size);
            // Only fields this object filled are recorded, so the destructor empties those and
            // never a name the user gave.
            if (field == nullptr || field[0] != '\0')
                continue;
            m_named.push_back({field, size});
            const std::string name = folder + "/.unnamed-" + std::to_string(static_cast<int>(file.kind)) + "-" +
                                     std::to_string(file.cpu) + "-" + std::to_string(file.application);
            setText(field, size, name);
        }
    }
    // Runs on every return of the judge, early failures included, so unnamed files leave it
    // unnamed again.
    ~ProvisionalNames()
    {
        for (const auto& [field, size] : m_named)
            setText(field, size, std::string());
    }
    ProvisionalNames(const ProvisionalNames&) = delete;
    ProvisionalNames& operator=(const ProvisionalNames&) = delete;

private:
    std::vector<std::pair<char*, std::size_t>> m_named;
};

// Shows nothing while it lives: the judge's open and builds speak only through what they answer.
class QuietMessages {
public:
    // setMessageService returns the service it replaces; restoring it in the destructor lets
    // nested holds unwind in order. Copying is deleted so a restore cannot happen twice.
    QuietMessages() : m_previous(platform::setMessageService(&m_quiet)) {}
    ~QuietMessages() { platform::setMessageService(m_previous); }
    QuietMessages(const QuietMessages&) = delete;
    QuietMessages& operator=(const QuietMessages&) = delete;
    std::string first() const
    {
        const std::vector<std::string> texts = m_quiet.texts();
        return texts.empty() ? std::string() : texts.front();
    }

private:
    platform::ScriptedMessageService m_quiet;
    platform::MessageService* m_previous;
};

// The bytes a save would write for the file ("" and the bytes), else why none can be built.
std::string bytesOf(ProjectManager& manager, ProjectRecord& project, ConfigRecord& config, const SaveFile& file,
                    std::string& bytes, bool& skipped)
{
    skipped = false;
    // The overlay key is built from this same native path, so the bytes are found where the open
    // will look.
    const std::string path = MakeNativePath(SaveFilePath(project, file));
    switch (file.kind) {
    case SaveFile::Application: {
        CpuRecord& cpu = project.cpus[file.cpu];
        SectionedFile sections(path, true, false, false);
        if (std::string problem = BuildApplicationText(cpu, cpu.applications[file.application], sections, bytes);
            !problem.empty())
            return "Unable to write application file " + path + ": " + problem;
        return {};
    }
    case SaveFile::Kernel: {
        KernelRecord& kernel = project.cpus[file.cpu].kernel;
        // A kernel whose file forbids saving keeps its file whatever is asked.
        if (!kernel.writable) {
            // A skipped kernel adds nothing to the overlay, so the judge reads its file as it
            // stands on disk.
            skipped = true;
            return {};
        }
        SectionedFile sections(path, true);
        PutKernelSections(kernel, sections);
        if (std::string problem; !sections.ToWritableText(bytes, problem))
            return "Unable to write kernel file " + path + ": the " + problem;
        return {};
    }
    case SaveFile::Project: {
        QuietMessages quiet;
        const ProjectFile writer(&manager, &project, &config);
        // The project writer reports through the message service, so its first silenced message
        // becomes the problem.
        if (!writer.ProjectText(bytes))
            return quiet.first();
        return {};
    }
    }
    return {};
}

} // namespace

// Linear search: two files are equal only when kind, CPU and application all match.
bool HoldsFile(const std::vector<SaveFile>& set, const SaveFile& file)
{
    for (const SaveFile& held : set) {
        if (held == file)
            return true;
    }
    return false;
}

std::string SaveFilePath(const ProjectRecord& project, const SaveFile& file)
{
    switch (file.kind) {
    case SaveFile::Project:
        return textString(project.path);
    case SaveFile::Kernel:
        return textString(project.cpus[file.cpu].kernel.kernelPath);
    case SaveFile::Application:
        return textString(project.cpus[file.cpu].applications[file.application].path);
    }
    return {};
}

std::string StandingOpenProblem(ProjectManager& manager, ProjectRecord& project, ConfigRecord& config,
                                const std::vector<SaveFile>& set)
{
    const bool projectWritten = HoldsFile(set, SaveFile{SaveFile::Project});
    // No project path and no project file being written means there is no project for the open to
    // read.
    if (project.path[0] == '\0' && !projectWritten)
        return {};
    // Named before any bytes are built, so the project file's bytes list the provisional names the
    // overlay is keyed by.
    const ProvisionalNames names(project, set);
    std::map<std::string, std::string> standing;
    for (const SaveFile& file : set) {
        std::string bytes;
        bool skipped = false;
        if (std::string problem = bytesOf(manager, project, config, file, bytes, skipped); !problem.empty())
            return problem;
        if (!skipped)
            standing[ReadOverlay::keyOf(MakeNativePath(SaveFilePath(project, file)))] = std::move(bytes);
    }
    const std::string path = ResolvePath(textString(project.path));
    // The project file is not in the set and cannot be read from disk, so no open can be stopped.
    if (!projectWritten && CheckReadableFile(MakeNativePath(path)) == ReadResult::OpenFailed)
        return {}; // no project file on disk for a file to stop from opening
    const ReadOverlay overlay(std::move(standing));
    ProjectRecord opened;
    // The record is zeroed and then reset, so the open starts from a blank project and not the one
    // in memory.
    std::memset(&opened, 0, sizeof opened);
    ProjectManager::ResetProject(opened, true);
    std::string problem;
    {
        // The project's files are read from its folder, as the open reads them.
        const std::string folder = GetCurrentDirectoryText();
        // The current folder is changed to the project's folder so relative names resolve as they
        // do at open, and it is restored before the record is freed.
        SetCurrentDirectoryText(DirectoryOfPath(path));
        QuietMessages quiet;
        ProjectFile reader(&manager, &opened, &config);
        // Any result but 1 is a failed open; with no message collected, a generic one is used.
        if (reader.ReadProjectFile(path) != 1) {
            problem = quiet.first();
            if (problem.empty())
                problem = "Unable to load project file " + path;
        }
        SetCurrentDirectoryText(folder);
    }
    ProjectManager::FreeProject(opened);
    return problem;
}

std::vector<SaveFile> FilesToWriteWith(ProjectManager& manager, ProjectRecord& project, ConfigRecord& config,
                                       const std::vector<SaveFile>& request, std::string& problem)
{
    problem.clear();
    // A project file in the set lists every file it names: one without a name goes with it.
    const auto withUnnamed = [&](std::vector<SaveFile> set) {
        if (!HoldsFile(set, SaveFile{SaveFile::Project}))
            return set;
        for (const SaveFile& file : EditedFiles(project)) {
            if (!HoldsFile(set, file) && SaveFilePath(project, file).empty())
                set.push_back(file);
        }
        return set;
    };
    std::vector<SaveFile> set = withUnnamed(request);
    // The request alone (with its unnamed files) opens, so nothing more is added.
    if (StandingOpenProblem(manager, project, config, set).empty())
        return set;
    for (const SaveFile& file : EditedFiles(project)) {
        if (!HoldsFile(set, file))
            set.push_back(file);
    }
    if (problem = StandingOpenProblem(manager, project, config, set); !problem.empty())
        return {};
    // The fewest: each file the request did not name is left out, from the last, while what is left opens.
    for (std::size_t i = set.size(); i-- > 0;) {
        if (HoldsFile(request, set[i]))
            continue;
        std::vector<SaveFile> fewer = set;
        fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
        fewer = withUnnamed(fewer);
        if (fewer.size() < set.size() && StandingOpenProblem(manager, project, config, fewer).empty())
            set = fewer;
    }
    return set;
}

} // namespace engine
