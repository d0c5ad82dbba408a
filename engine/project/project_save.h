#pragma once
// The one way both programs write a project's files. Every command that writes (a page's Save, Save CPU and
// Save Application, Save Project, Save Project As, Save All, Exit, Close Project, the console's save) hands
// SaveProjectFiles the files it means; the writers of the project, kernel and application files live behind
// it and nothing else reaches them. It widens the request to the files that must be written with it for what
// is on disk to open (the open itself judges the files as they would stand), asks a name for each of them
// that has none, writes them as one, and reports a file saved only once it is on disk.

#include "engine/project/save_with_one_message.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class CpuRecordHandler;
class ProjectManager;
struct ApplicationRecord;
struct ConfigRecord;
struct CpuRecord;
struct ProjectRecord;

// One file of the project: the project file, a CPU's kernel file or an application's file.
struct SaveFile {
    enum Kind : int { Project, Kernel, Application };
    Kind kind = Project;
    int32_t cpu = -1;
    int32_t application = -1;

    friend bool operator==(const SaveFile&, const SaveFile&) = default;
};

// The command that asks for the save. Where it names files of its own (every road but Save All, which names
// every edited file, and the console's save, which names every file) and the files to write are more, the
// user is asked once, naming them, before anything is written; No writes none.
enum class SaveRoad : int { Page, TreeNode, ListNode, Project, ProjectAs, All, Exit, CloseProject, Console };

struct SaveRequest {
    SaveRoad road = SaveRoad::Project;
    std::vector<SaveFile> files;
    // When given, every file is tried even after one failed (nothing is put in place then), and each that
    // failed is named here (its path, or its name when it has none): Save All names them all at once.
    std::vector<std::string>* failedFiles = nullptr;
    // The first file is given a new name before anything is judged (a page's Save As): the name is asked,
    // kept relative to the project's folder, and refused when the project lists the file for something else.
    bool newName = false;
};

// Saves the files the request names and every file that must go with them (see above). Saved once every
// file is on disk, its edited mark cleared; Cancelled when the user declined (the question, a name) and
// Failed after a message: in both cases every file on disk and every mark and name in memory is as it was.
// A file the project does not have (a CPU or application index out of range) fails the save, writing nothing.
SaveEnd SaveProjectFiles(ProjectManager& manager, ProjectRecord& project, ConfigRecord& config,
                         const SaveRequest& request);

// The file of a CPU or an application that no project holds yet (its sheet's Save or Save As while it is
// being added): its only file, written alone, after a name is asked when `newName`. `chosen` gets the name
// chosen (native, as the user gave it).
SaveEnd SaveFileOutsideProject(CpuRecordHandler& handler, const ProjectRecord* project, bool newName,
                               std::string* chosen);
SaveEnd SaveFileOutsideProject(ProjectRecord* project, CpuRecord& cpu, ApplicationRecord& application,
                               bool newName, std::string* chosen);

// The files that differ from disk: each edited application (CPU by CPU), each edited kernel, and the
// project when edited. A file listed without a name that nobody edited is listed so again: the open gives
// it its defaults.
std::vector<SaveFile> EditedFiles(const ProjectRecord& project);

// The edited files in the groups they are saved in, in the order EditedFiles gives: a file alone when what
// is on disk opens with it written alone, else with the files it needs (judged as SaveProjectFiles judges).
std::vector<std::vector<SaveFile>> EditedFilesByGroup(ProjectManager& manager, ProjectRecord& project,
                                                      ConfigRecord& config);

// Whether the set holds the file.
bool HoldsFile(const std::vector<SaveFile>& set, const SaveFile& file);

// How the user reads a file: "application 'Control'", "kernel 'Main'", "project 'Demo'".
std::string SaveFileName(const ProjectRecord& project, const SaveFile& file);
// Names joined as a sentence lists them: "a", "a and b", "a, b and c".
std::string JoinedNames(const std::vector<std::string>& names);

}  // namespace engine
