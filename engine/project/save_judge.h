#pragma once
// The judge of a save: which files must be written together for what is on disk to open. It is the open
// itself, run on the files as they would stand after the save: the files of the set as memory holds them,
// every other file as it is on disk. Part of the save (project_save.cpp); it writes nothing.

#include "engine/project/project_save.h"

#include <string>
#include <vector>

namespace engine {

// "" when the project file, with the files of `set` as memory holds them and the others as they stand,
// opens; else the open's first message. A file of the set without a name is judged under a name no file
// has. Nothing to judge (""): no project file on disk and none in the set.
std::string StandingOpenProblem(ProjectManager& manager, ProjectRecord& project, ConfigRecord& config,
                                const std::vector<SaveFile>& set);

// The request and the files that must be written with it: the request alone when what it leaves opens;
// else the fewest of the edited files that make it open (each edited file left out in turn, from the last,
// when what is left still opens). A project file in the set takes every file it lists that has no name.
// Empty, with `problem` set, when even every edited file written does not open.
std::vector<SaveFile> FilesToWriteWith(ProjectManager& manager, ProjectRecord& project, ConfigRecord& config,
                                       const std::vector<SaveFile>& request, std::string& problem);

// The file's path field as text ("" when it has no name).
std::string SaveFilePath(const ProjectRecord& project, const SaveFile& file);

} // namespace engine
