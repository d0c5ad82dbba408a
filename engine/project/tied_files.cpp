/*
 * Works out which CPUs' files open only together with the project file, and saves those files as
 * one. CpusTiedToProjectFile reads the project file now on disk and makes a mask with one entry
 * per CPU index. HasTiedEdits and TiedFileNames turn that mask into a yes/no and a list of names
 * that can be shown to the user. SaveTiedFiles checks the project once, then writes the tied
 * applications, the tied kernels and the project file inside one SaveFilesTogether call. The mask
 * is matched to CPUs by index, so it must come from the same project record it is passed with.
 */
#include "engine/project/tied_files.h"

#include "engine/project/file_messages.h"
#include "engine/project/project_check.h"
#include "engine/project/project_save.h"
#include "engine/project/section_io.h"
#include "engine/records/records.h"
#include "engine/records/text_field.h"
#include "engine/sectioned/sectioned_file.h"
#include "engine/util/file_io.h"
#include "engine/util/path.h"

namespace engine {

namespace {

// A null CPU array counts as no CPUs, whatever cpuCount holds, so no loop below indexes through
// it.
int32_t cpuCountOf(const ProjectRecord& project)
{
    return project.cpus != nullptr ? project.cpuCount : 0;
}

int32_t applicationCountOf(const CpuRecord& cpu)
{
    return cpu.applications != nullptr ? cpu.applicationCount : 0;
}

// An index past the mask's end (for example, a CPU added after the mask was built) reads as
// untied; a negative index turns into a huge size_t and also reads as untied.
bool isTied(const std::vector<bool>& tied, int32_t c)
{
    return static_cast<std::size_t>(c) < tied.size() && tied[static_cast<std::size_t>(c)];
}

} // namespace

std::vector<bool> CpusTiedToProjectFile(const ProjectRecord& project, const ConfigRecord& config)
{
    // Starts all false, so a project with no path, or a file that cannot be read, returns every
    // CPU untied.
    std::vector<bool> tied(static_cast<std::size_t>(cpuCountOf(project)), false);
    const std::string path = MakeNativePath(textString(project.path));
    std::string bytes;
    if (path.empty() || ReadWholeFile(path, bytes) != ReadResult::Ok)
        return tied;
    SectionedFile file(path, false, false, false);
    file.ParseSectionedText(bytes, true);
    for (int32_t c = 0; c < cpuCountOf(project); ++c) {
        const CpuRecord& cpu = project.cpus[c];
        const SectionedFileSection* section = file.FindSection(textOf(cpu.name));
        const int32_t model = cpu.kernel.modelIndex;
        // The model name is read only when the model index lies inside config.models; an unknown
        // model counts as tied.
        const bool modelKnown = config.models != nullptr && model >= 0 && model < config.modelCount;
        // Tied when the section is missing or either entry differs. Example: Main's section says
        // Model "Z5 Standard", but the record now holds "Z5 Multiprocessor", so Main is tied. Both
        // kernel paths go through MakeNativePath so they are compared in the same form.
        tied[static_cast<std::size_t>(c)] =
            section == nullptr || !modelKnown || readText(*section, "Model") != textOf(config.models[model].name) ||
            MakeNativePath(readText(*section, "Kernel")) != MakeNativePath(textString(cpu.kernel.kernelPath));
    }
    return tied;
}

bool HasTiedEdits(const ProjectRecord& project, const std::vector<bool>& tied)
{
    for (int32_t c = 0; c < cpuCountOf(project); ++c) {
        if (!isTied(tied, c))
            continue;
        const CpuRecord& cpu = project.cpus[c];
        if (cpu.kernel.edited)
            return true;
        for (int32_t a = 0; a < applicationCountOf(cpu); ++a) {
            if (cpu.applications[a].edited)
                return true;
        }
    }
    return false;
}

std::vector<std::string> TiedFileNames(const ProjectRecord& project, const std::vector<bool>& tied)
{
    std::vector<std::string> names;
    for (int32_t c = 0; c < cpuCountOf(project); ++c) {
        const CpuRecord& cpu = project.cpus[c];
        // Applications are listed before kernels, and the project comes last, which is the same
        // order SaveTiedFiles writes them in.
        for (int32_t a = 0; isTied(tied, c) && a < applicationCountOf(cpu); ++a) {
            if (cpu.applications[a].edited)
                names.push_back("application '" + textString(cpu.applications[a].name) + "'");
        }
    }
    for (int32_t c = 0; c < cpuCountOf(project); ++c) {
        if (isTied(tied, c) && project.cpus[c].kernel.edited)
            names.push_back("kernel '" + textString(project.cpus[c].name) + "'");
    }
    // The project file is always named, even when the mask marks nothing.
    names.push_back("project '" + textString(project.name) + "'");
    return names;
}

bool SaveTiedFiles(ProjectManager& manager, ProjectRecord& project, ConfigRecord& config,
                   const std::vector<bool>& tied, const CpuRecord* saving)
{
    // The check runs before any write, so a project that fails it leaves every file on disk as it
    // was.
    if (const std::string problem = ProjectCheckProblem(project); !problem.empty()) {
        showFileError(formatMessage("Unable to write project file %s: %s", textString(project.path), problem));
        return false;
    }
    const ProjectCheckedScope checked(project);
    // The lambda returns false at the first failed write, so later files are not attempted.
    return SaveFilesTogether(project, [&] {
        for (int32_t c = 0; c < cpuCountOf(project); ++c) {
            CpuRecord& cpu = project.cpus[c];
            for (int32_t a = 0; isTied(tied, c) && a < applicationCountOf(cpu); ++a) {
                ApplicationRecord& application = cpu.applications[a];
                // An application without a file has nothing to be written to; the project lists it as it is.
                if (application.edited && application.path[0] != '\0' &&
                    !WriteApplicationFile(manager, project, cpu, application))
                    return false;
            }
        }
        // Kernels go after the applications; `saving` is written even when it is untied or
        // unedited.
        for (int32_t c = 0; c < cpuCountOf(project); ++c) {
            CpuRecord& cpu = project.cpus[c];
            const bool write = &cpu == saving || (isTied(tied, c) && cpu.kernel.edited);
            if (write && !WriteCpuFile(project, config, cpu))
                return false;
        }
        // The project file is written last, after every file it names.
        return WriteProjectFile(manager, project, config);
    });
}

}  // namespace engine
