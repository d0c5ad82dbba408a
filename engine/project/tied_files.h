#pragma once
// Files of a project that open only together. The project file names each CPU's model and kernel file, and
// a kernel file and the CPU's application files hold what that model gives: when a CPU's model or kernel
// file differs from what the project file on disk names for it, writing the kernel or an application of
// that CPU without the project file, or the project file without them, would leave files on disk that no
// program opens. Such files are saved, or left as they are, together.

#include <string>
#include <vector>

namespace engine {

class ProjectManager;
struct ConfigRecord;
struct CpuRecord;
struct ProjectRecord;

// Per CPU of the project (in order): true when the project file on disk does not name it with the model and
// the kernel file it has now (a CPU it does not list, a new model, another kernel file). All false when the
// project has no file on disk yet: then there is no project on disk that a file could stop from opening.
std::vector<bool> CpusTiedToProjectFile(const ProjectRecord& project, const ConfigRecord& config);

// Whether a CPU `tied` marks has an edited kernel or edited application: then those files and the project
// file are one save.
bool HasTiedEdits(const ProjectRecord& project, const std::vector<bool>& tied);

// The files of that one save, to name them to the user: "application 'Control'", "kernel 'Main'",
// "project 'demo'", in the order they are written.
std::vector<std::string> TiedFileNames(const ProjectRecord& project, const std::vector<bool>& tied);

// Saves as one (SaveFilesTogether), after one project check, the edited application files and the edited
// kernel file of every CPU `tied` marks, `saving`'s kernel file edited or not, and the project file. Nothing
// else is written. False, with nothing saved and every edited mark as it was, when any write failed.
bool SaveTiedFiles(ProjectManager& manager, ProjectRecord& project, ConfigRecord& config,
                   const std::vector<bool>& tied, const CpuRecord* saving = nullptr);

}  // namespace engine
