#pragma once
// The writers of the project, kernel and application files, which their classes keep to the save, reached by
// the tests of the writers themselves (and the fuzzers that round-trip what they write).

#include <string>

#include "engine/files/cpu_file.h"
#include "engine/ops/cpu_record_handler.h"
#include "engine/ops/project_manager.h"
#include "engine/project/application_file.h"

namespace engine {

class WriterTestAccess {
public:
    static int Write(ApplicationFile& file) { return file.Write(); }
    static int Write(ApplicationFile&& file) { return file.Write(); }
    static int ChooseAndWrite(ApplicationFile& file, std::string* chosen) { return file.ChooseAndWrite(chosen); }
    static bool SaveKernel(CpuRecordHandler& handler) { return handler.SaveKernel(); }
    static bool WriteKernelFile(CpuFile& file) { return file.WriteKernelFile(); }
    static bool ChooseAndWriteKernel(CpuFile& file, std::string* chosen, const ProjectRecord* project)
    {
        return file.ChooseAndWriteKernel(chosen, project);
    }
    static int SaveProjectFile(ProjectManager& manager, ProjectRecord& project, ConfigRecord& config)
    {
        return manager.SaveProjectFile(project, config);
    }
    static int SaveProjectFileAs(ProjectManager& manager, ProjectRecord& project, ConfigRecord& config,
                                 std::string* chosen)
    {
        return manager.SaveProjectFileAs(project, config, chosen);
    }
};

} // namespace engine
