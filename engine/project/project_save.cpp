#include "engine/project/project_save.h"

#include "engine/files/file_chooser.h"
#include "engine/names/report_texts.h"
#include "engine/ops/cpu_record_handler.h"
#include "engine/ops/project_manager.h"
#include "engine/project/application_file.h"
#include "engine/project/application_names.h"
#include "engine/project/file_messages.h"
#include "engine/project/project_check.h"
#include "engine/project/save_judge.h"
#include "engine/records/records.h"
#include "engine/records/text_field.h"
#include "engine/util/file_io.h"
#include "engine/util/path.h"
#include "platform/core/message_service.h"

#include <algorithm>
#include <functional>
#include <tuple>

namespace engine {

// The one way into the writers, which their classes keep private to it.
class SaveModule {
public:
    static int writeApplication(ApplicationFile& file) { return file.Write(); }
    static int chooseAndWriteApplication(ApplicationFile& file, std::string* chosen)
    {
        return file.ChooseAndWrite(chosen);
    }
    static bool writeKernel(CpuRecordHandler& handler) { return handler.SaveKernel(); }
    static bool chooseAndWriteKernel(CpuRecordHandler& handler, std::string* chosen, const ProjectRecord* project)
    {
        return handler.ChooseAndWriteKernel(chosen, project);
    }
    static int writeProject(ProjectManager& manager, ProjectRecord& project, ConfigRecord& config)
    {
        return manager.SaveProjectFile(project, config);
    }
    static int chooseAndWriteProject(ProjectManager& manager, ProjectRecord& project, ConfigRecord& config,
                                     std::string* chosen)
    {
        return manager.SaveProjectFileAs(project, config, chosen);
    }
};

namespace {

int32_t cpuCountOf(const ProjectRecord& project)
{
    return project.cpus != nullptr ? project.cpuCount : 0;
}

int32_t applicationCountOf(const CpuRecord& cpu)
{
    return cpu.applications != nullptr ? cpu.applicationCount : 0;
}

// The programs' summary after a writer's own message. A save held up by another program's save has none:
// the writer's message, or one for an earlier file of the same save, said so and named the file.
void sayWriteFailed(const std::string& text)
{
    if (LastReplaceOutcome().step != ReplaceFailure::Locked)
        showSaveError(text);
}

// The writers. Only the save below reaches them: every file a command writes has passed its judge.
bool writeApplicationFile(ProjectManager& manager, ProjectRecord& project, CpuRecord& cpu,
                          ApplicationRecord& application)
{
    ForgetLastReplaceOutcome();
    ApplicationFile file(&manager, &project, &cpu, &application);
    if (SaveModule::writeApplication(file) == 1)
        return true;
    sayWriteFailed("Unable to write application file");
    return false;
}

// A kernel whose record forbids saving ("Writeable" 0) is passed over: nothing is written, and that is
// no failure.
bool writeCpuFile(const ProjectRecord& project, ConfigRecord& config, CpuRecord& cpu)
{
    CpuRecordHandler handler(&cpu.kernel, &config, &cpu);
    if (!handler.IsKernelWritable())
        return true;
    if (const std::string problem = ProjectWriteProblem(project); !problem.empty()) {
        showFileError(formatMessage("Unable to write kernel file %s: %s", textString(cpu.kernel.kernelPath), problem));
        return false;
    }
    return SaveModule::writeKernel(handler);
}

bool writeProjectFile(ProjectManager& manager, ProjectRecord& project, ConfigRecord& config)
{
    ForgetLastReplaceOutcome();
    if (SaveModule::writeProject(manager, project, config) == 1)
        return true;
    sayWriteFailed("Error writing project");
    return false;
}

// Saves several files of the project as one: `write` writes them through the writers above. Every file's
// bytes are checked and written to its temporary first; only when `write` succeeded is each renamed into
// place. Otherwise every file stays as it was, byte for byte, and the project's, the kernels' and the
// applications' edited marks are put back as they were.
bool saveFilesTogether(ProjectRecord& project, const std::function<bool()>& write)
{
    struct Marks {
        int32_t project = 0;
        std::vector<int32_t> kernels;
        std::vector<int32_t> applications;
    } marks;
    marks.project = project.edited;
    const int32_t cpuCount = cpuCountOf(project);
    for (int32_t c = 0; c < cpuCount; ++c) {
        const CpuRecord& cpu = project.cpus[c];
        marks.kernels.push_back(cpu.kernel.edited);
        for (int32_t a = 0; a < applicationCountOf(cpu); ++a)
            marks.applications.push_back(cpu.applications[a].edited);
    }
    const auto restoreMarks = [&] {
        project.edited = marks.project;
        std::size_t next = 0;
        for (int32_t c = 0; c < cpuCount; ++c) {
            CpuRecord& cpu = project.cpus[c];
            cpu.kernel.edited = marks.kernels[static_cast<std::size_t>(c)];
            for (int32_t a = 0; a < applicationCountOf(cpu); ++a) {
                if (next < marks.applications.size())
                    cpu.applications[a].edited = marks.applications[next];
                ++next;
            }
        }
    };
    FileCommit commit;
    // Every folder the save may write into is locked once, before anything is written, within one wait. When
    // another save keeps one all that time, the files are still written in turn without waiting again: the
    // first whose folder is held fails with its own message and nothing is committed.
    std::vector<std::string> targets;
    if (project.path[0] != '\0')
        targets.push_back(MakeNativePath(textString(project.path)));
    for (int32_t c = 0; c < cpuCount; ++c) {
        const CpuRecord& cpu = project.cpus[c];
        if (cpu.kernel.kernelPath[0] != '\0')
            targets.push_back(MakeNativePath(textString(cpu.kernel.kernelPath)));
        for (int32_t a = 0; a < applicationCountOf(cpu); ++a) {
            if (cpu.applications[a].path[0] != '\0')
                targets.push_back(MakeNativePath(textString(cpu.applications[a].path)));
        }
    }
    // The save's record lies beside the project file, where the next open of the project looks first.
    if (project.path[0] != '\0')
        commit.recordBeside(targets.front());
    commit.lockFoldersOf(targets);
    if (!write()) {
        restoreMarks();
        return false;
    }
    if (!commit.Commit()) {
        showFileError(ReplaceFailureText(LastReplaceOutcome(), commit.failedFile(), {}, {}));
        restoreMarks();
        return false;
    }
    return true;
}

// The order files are written in: applications CPU by CPU, then kernels, then the project file.
auto writeOrder(const SaveFile& file)
{
    const int rank = file.kind == SaveFile::Application ? 0 : file.kind == SaveFile::Kernel ? 1 : 2;
    return std::make_tuple(rank, file.cpu, file.application);
}

void putInWriteOrder(std::vector<SaveFile>& files)
{
    std::stable_sort(files.begin(), files.end(),
                     [](const SaveFile& a, const SaveFile& b) { return writeOrder(a) < writeOrder(b); });
}

// Every file of the project, in the order they are written: the console's save writes them all.
std::vector<SaveFile> everyFile(const ProjectRecord& project)
{
    std::vector<SaveFile> files;
    // A file listed without a name, which nobody edited, is listed so again: the open gives it its defaults.
    for (int32_t c = 0; c < cpuCountOf(project); ++c) {
        const CpuRecord& cpu = project.cpus[c];
        for (int32_t a = 0; a < applicationCountOf(cpu); ++a) {
            if (cpu.applications[a].path[0] != '\0' || cpu.applications[a].edited)
                files.push_back({SaveFile::Application, c, a});
        }
    }
    for (int32_t c = 0; c < cpuCountOf(project); ++c) {
        if (project.cpus[c].kernel.kernelPath[0] != '\0' || project.cpus[c].kernel.edited)
            files.push_back({SaveFile::Kernel, c, -1});
    }
    files.push_back({SaveFile::Project});
    return files;
}

bool isFileOf(const ProjectRecord& project, const SaveFile& file)
{
    if (file.kind == SaveFile::Project)
        return true;
    if (file.cpu < 0 || file.cpu >= cpuCountOf(project))
        return false;
    return file.kind == SaveFile::Kernel ||
           (file.application >= 0 && file.application < applicationCountOf(project.cpus[file.cpu]));
}

bool roadNamesItsFiles(SaveRoad road)
{
    return road != SaveRoad::All && road != SaveRoad::Console;
}

// Asks a name for a kernel or application file; the path kept is relative to the project's folder.
// Cancelled or Failed (the choice refused, or too long) when none was given.
SaveEnd chooseName(ProjectRecord& project, const SaveFile& file)
{
    CpuRecord& cpu = project.cpus[file.cpu];
    const bool kernel = file.kind == SaveFile::Kernel;
    ApplicationRecord* application = kernel ? nullptr : &cpu.applications[file.application];
    const std::string title = kernel ? "Choose File for CPU \"" + textString(cpu.name) + "\""
                                     : "Choose File for Application \"" + textString(application->name) + "\"";
    bool refused = false;
    const std::string chosen =
        chooseFileToSaveAs(&project, kernel ? FileKindKernel : FileKindApplication, title, kernel ? &cpu : nullptr,
                           application, kernel ? "kernel file" : "application file", false, &refused);
    if (chosen.empty())
        return refused ? SaveEnd::Failed : SaveEnd::Cancelled;
    const std::string folder =
        project.path[0] != '\0' ? DirectoryOfPath(textOf(project.path)) : GetCurrentDirectoryText();
    std::string relative = MakeRelativePath(folder, DirectoryOfPath(chosen));
    if (relative.empty() || (relative.back() != '/' && relative.back() != '\\'))
        relative += '/';
    relative += FileNameOfPath(chosen);
    char* field = kernel ? cpu.kernel.kernelPath : application->path;
    const std::size_t size = kernel ? sizeof cpu.kernel.kernelPath : sizeof application->path;
    if (!textFits(size, relative)) {
        showFileError(formatMessage("The path %s of %s is too long", relative, SaveFileName(project, file)));
        return SaveEnd::Failed;
    }
    setText(field, size, relative);
    if (kernel)
        cpu.kernel.writable = 1;
    project.edited = 1; // the project file names the new file
    return SaveEnd::Saved;
}

// The path fields the save named, put back as they were when it ends without saving.
class NamesGiven {
public:
    explicit NamesGiven(ProjectRecord& project) : m_project(project), m_projectEdited(project.edited) {}
    ~NamesGiven()
    {
        if (m_kept || m_named.empty())
            return;
        m_project.edited = m_projectEdited;
        for (const auto& [file, previous] : m_named) {
            if (file.kind == SaveFile::Kernel)
                setText(m_project.cpus[file.cpu].kernel.kernelPath, previous);
            else if (file.kind == SaveFile::Application)
                setText(m_project.cpus[file.cpu].applications[file.application].path, previous);
        }
    }
    NamesGiven(const NamesGiven&) = delete;
    NamesGiven& operator=(const NamesGiven&) = delete;

    // Asks the file's new name (chooseName), keeping the name it had.
    SaveEnd name(const SaveFile& file)
    {
        const std::string previous = SaveFilePath(m_project, file);
        const SaveEnd end = chooseName(m_project, file);
        if (end == SaveEnd::Saved)
            m_named.emplace_back(file, previous);
        return end;
    }
    bool any() const { return !m_named.empty(); }
    bool holds(const SaveFile& file) const
    {
        for (const auto& named : m_named) {
            if (named.first == file)
                return true;
        }
        return false;
    }
    void keep() { m_kept = true; }

private:
    ProjectRecord& m_project;
    int32_t m_projectEdited;
    std::vector<std::pair<SaveFile, std::string>> m_named;
    bool m_kept = false;
};

} // namespace

std::vector<SaveFile> EditedFiles(const ProjectRecord& project)
{
    std::vector<SaveFile> files;
    for (int32_t c = 0; c < cpuCountOf(project); ++c) {
        const CpuRecord& cpu = project.cpus[c];
        for (int32_t a = 0; a < applicationCountOf(cpu); ++a) {
            if (cpu.applications[a].edited)
                files.push_back({SaveFile::Application, c, a});
        }
    }
    for (int32_t c = 0; c < cpuCountOf(project); ++c) {
        if (project.cpus[c].kernel.edited)
            files.push_back({SaveFile::Kernel, c, -1});
    }
    if (project.edited)
        files.push_back({SaveFile::Project});
    return files;
}

std::vector<std::vector<SaveFile>> EditedFilesByGroup(ProjectManager& manager, ProjectRecord& project,
                                                      ConfigRecord& config)
{
    std::vector<std::vector<SaveFile>> groups;
    const std::vector<SaveFile> edited = EditedFiles(project);
    for (const SaveFile& file : edited) {
        bool grouped = false;
        for (const std::vector<SaveFile>& group : groups)
            grouped = grouped || HoldsFile(group, file);
        if (grouped)
            continue;
        std::string problem;
        std::vector<SaveFile> with = FilesToWriteWith(manager, project, config, {file}, problem);
        if (with.empty())
            with = {file}; // its save refuses it, with the reason
        // Groups that share a file are one.
        std::vector<SaveFile> merged;
        std::vector<std::vector<SaveFile>> kept;
        for (std::vector<SaveFile>& group : groups) {
            bool shares = false;
            for (const SaveFile& member : with)
                shares = shares || HoldsFile(group, member);
            if (shares)
                merged.insert(merged.end(), group.begin(), group.end());
            else
                kept.push_back(std::move(group));
        }
        for (const SaveFile& member : with) {
            if (!HoldsFile(merged, member) && HoldsFile(edited, member))
                merged.push_back(member);
        }
        putInWriteOrder(merged);
        kept.push_back(std::move(merged));
        groups = std::move(kept);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        return writeOrder(a.front()) < writeOrder(b.front());
    });
    return groups;
}

std::string SaveFileName(const ProjectRecord& project, const SaveFile& file)
{
    switch (file.kind) {
    case SaveFile::Project:
        return "project '" + textString(project.name) + "'";
    case SaveFile::Kernel:
        return "kernel '" + textString(project.cpus[file.cpu].name) + "'";
    case SaveFile::Application:
        return "application '" + textString(project.cpus[file.cpu].applications[file.application].name) + "'";
    }
    return {};
}

std::string JoinedNames(const std::vector<std::string>& names)
{
    std::string listed;
    for (std::size_t i = 0; i < names.size(); ++i)
        listed += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return listed;
}

SaveEnd SaveProjectFiles(ProjectManager& manager, ProjectRecord& project, ConfigRecord& config,
                         const SaveRequest& request)
{
    const bool asName = request.road == SaveRoad::ProjectAs;
    std::vector<SaveFile> asked = request.files;
    if (request.road == SaveRoad::All)
        asked = EditedFiles(project);
    else if (request.road == SaveRoad::Console)
        asked = everyFile(project);
    if (asName && !HoldsFile(asked, SaveFile{SaveFile::Project}))
        asked.push_back(SaveFile{SaveFile::Project});
    if (asked.empty())
        return SaveEnd::Saved;
    for (const SaveFile& file : asked) {
        if (!isFileOf(project, file))
            return SaveEnd::Failed;
    }
    const std::string projectPath = textString(project.path);
    // A page's Save As names its file first; everything after judges the file under its new name.
    NamesGiven names(project);
    if (request.newName && asked.front().kind != SaveFile::Project) {
        if (const SaveEnd chosen = names.name(asked.front()); chosen != SaveEnd::Saved)
            return chosen;
    }
    // The project is checked once, before any file is written.
    if (const std::string problem = ProjectCheckProblem(project); !problem.empty()) {
        showFileError(formatMessage("Unable to write project file %s: %s", projectPath, problem));
        return SaveEnd::Failed;
    }
    std::string problem;
    std::vector<SaveFile> files = FilesToWriteWith(manager, project, config, asked, problem);
    if (files.empty()) {
        showFileError(problem);
        return SaveEnd::Failed;
    }
    putInWriteOrder(files);
    // Save As writes the project to a new file; when other files go with it, the project file they were
    // listed by is written too, so that it still opens.
    const bool projectHere = !asName || (files.size() > 1 && !projectPath.empty());
    if (roadNamesItsFiles(request.road) && files.size() > asked.size()) {
        std::vector<std::string> named;
        std::vector<std::string> others;
        for (const SaveFile& file : files)
            (HoldsFile(asked, file) ? named : others).push_back(SaveFileName(project, file));
        if (asName && projectHere)
            others.push_back("the project file " + projectPath);
        const std::string text = "Save " + JoinedNames(named) + (asName ? " as a new file" : "") +
                                 " together with " + JoinedNames(others) +
                                 "?\n\nWhat is on disk opens only with them written too: they are saved, or left "
                                 "as they are, as one.";
        if (platform::messageBox(text, "Files saved together", platform::MbYesNo | platform::MbIconQuestion) !=
            platform::IdYes)
            return SaveEnd::Cancelled;
    }
    // Every file of the save without a name is given one first.
    for (const SaveFile& file : files) {
        if (file.kind == SaveFile::Project || !SaveFilePath(project, file).empty() || names.holds(file))
            continue;
        if (const SaveEnd chosen = names.name(file); chosen != SaveEnd::Saved)
            return chosen;
    }
    // Save All saves every edited file: a project file that now names a new file is one of them.
    if (request.road == SaveRoad::All && project.edited && !HoldsFile(files, SaveFile{SaveFile::Project})) {
        files.push_back(SaveFile{SaveFile::Project});
        putInWriteOrder(files);
    }
    if (names.any()) {
        if (const std::string refused = StandingOpenProblem(manager, project, config, files); !refused.empty()) {
            showFileError(refused);
            return SaveEnd::Failed;
        }
    }
    const bool choosingProject = asName || projectPath.empty();
    const ProjectCheckedScope checked(project);
    // Each file is written through its writer; a command's save tells the user of a failed file in one box
    // that names it and says why (the console's keeps the writers' own lines).
    bool cancelled = false;
    const auto writeOne = [&](const SaveFile& file, const std::function<bool()>& writer) {
        if (request.road == SaveRoad::Console)
            return writer();
        const std::string what = file.kind == SaveFile::Project  ? "project file"
                                 : file.kind == SaveFile::Kernel ? "kernel file"
                                                                 : "application file";
        const bool choosing = file.kind == SaveFile::Project && choosingProject;
        // A file named by this save is named in full, as the user chose it.
        const std::string path = choosing            ? std::string()
                                 : names.holds(file) ? ResolvePath(SaveFilePath(project, file))
                                                     : SaveFilePath(project, file);
        const SaveEnd end = SaveWithOneMessage(what, path, writer, names.holds(file));
        cancelled = cancelled || end == SaveEnd::Cancelled;
        return end == SaveEnd::Saved;
    };
    const auto write = [&] {
        bool saved = true;
        for (const SaveFile& file : files) {
            // Save All and the console's save try every file, so that each failure is told at once.
            if (!saved && request.failedFiles == nullptr && request.road != SaveRoad::Console)
                break;
            bool written = true;
            switch (file.kind) {
            case SaveFile::Application:
                written = writeOne(file, [&] {
                    CpuRecord& cpu = project.cpus[file.cpu];
                    return writeApplicationFile(manager, project, cpu, cpu.applications[file.application]);
                });
                break;
            case SaveFile::Kernel:
                written = writeOne(file, [&] { return writeCpuFile(project, config, project.cpus[file.cpu]); });
                break;
            case SaveFile::Project:
                if (projectHere && !projectPath.empty())
                    written = writeOne(file, [&] { return writeProjectFile(manager, project, config); });
                if (written && choosingProject) {
                    written = writeOne(file, [&] {
                        std::string chosen;
                        return SaveModule::chooseAndWriteProject(manager, project, config, &chosen) == 1 &&
                               !chosen.empty();
                    });
                }
                break;
            }
            if (!written && !cancelled && request.failedFiles != nullptr) {
                const std::string path = SaveFilePath(project, file);
                request.failedFiles->push_back(path.empty() ? SaveFileName(project, file) : path);
            }
            saved = saved && written;
        }
        return saved;
    };
    const SaveEnd end = saveFilesTogether(project, write) ? SaveEnd::Saved
                        : cancelled                       ? SaveEnd::Cancelled
                                                          : SaveEnd::Failed;
    if (end == SaveEnd::Saved)
        names.keep();
    return end;
}

SaveEnd SaveFileOutsideProject(CpuRecordHandler& handler, const ProjectRecord* project, bool newName,
                               std::string* chosen)
{
    const std::string path = newName ? std::string() : textString(handler.GetKernelRecord()->kernelPath);
    return SaveWithOneMessage("kernel file", path, [&] {
        return newName ? SaveModule::chooseAndWriteKernel(handler, chosen, project) : SaveModule::writeKernel(handler);
    });
}

SaveEnd SaveFileOutsideProject(ProjectRecord* project, CpuRecord& cpu, ApplicationRecord& application,
                               bool newName, std::string* chosen)
{
    ApplicationFile file(nullptr, project, &cpu, &application);
    const std::string path = newName ? std::string() : textString(application.path);
    return SaveWithOneMessage("application file", path,
                              [&] {
                                  return (newName ? SaveModule::chooseAndWriteApplication(file, chosen)
                                                  : SaveModule::writeApplication(file)) != 0;
                              });
}

}  // namespace engine
