/*
 * Runs a whole-project check in a fixed order and returns the first problem as a sentence, or ""
 * when there is none. Names of CPUs and applications come first, then files listed twice, then,
 * per application, its numbers, its code-generation extensions and its symbols.
 * ProjectFileIdentity reduces a path to a key so that two spellings of one file collide in
 * filesProblem's map. A thread-local pointer set by ProjectCheckedScope lets ProjectWriteProblem
 * skip the check for a project already checked on this thread.
 */
#include "engine/project/project_check.h"

#include <cstring>
#include <filesystem>
#include <unordered_map>

#include <sys/stat.h>

#include "engine/names/application_symbols.h"
#include "engine/names/project_walk.h"
#include "engine/project/name_rules.h"
#include "engine/project/object_keys.h"
#include "engine/records/field_descriptions.h"
#include "engine/records/records.h"
#include "engine/records/text_field.h"

namespace engine {
namespace {

std::string inQuotes(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

std::string namesProblem(const ProjectRecord& project)
{
    // One CpuNameKeys covers every CPU of the project, while an ApplicationNameKeys is built per
    // CPU, so application names are judged within their own CPU.
    const CpuNameKeys cpuNames(project);
    // A null array is skipped even when its count is positive.
    for (int32_t c = 0; project.cpus != nullptr && c < project.cpuCount; ++c) {
        const CpuRecord& cpu = project.cpus[c];
        const std::string cpuName = textString(cpu.name);
        if (const std::string problem = cpuNames.problem(&cpu, cpuName); !problem.empty())
            return "CPU name " + inQuotes(cpuName) + " cannot " + problem;
        const ApplicationNameKeys applicationNames(cpu);
        for (int32_t a = 0; cpu.applications != nullptr && a < cpu.applicationCount; ++a) {
            const ApplicationRecord& application = cpu.applications[a];
            const std::string name = textString(application.name);
            if (const std::string problem = applicationNames.problem(&application, name); !problem.empty())
                return "application name " + inQuotes(name) + " of CPU " + inQuotes(cpuName) + " cannot " + problem;
        }
    }
    return {};
}

// Who lists a file, in words: "the kernel file of CPU "Main"", "the file of application "Control" of CPU "Main"".
struct Listing {
    // The path as the project spells it; the map's key is its identity.
    std::string path;
    // Wording such as "the kernel file of CPU "Main"", placed in the message.
    std::string owner;
};

std::string filesProblem(const ProjectRecord& project)
{
    // Keyed by file identity, so the first listing of a file stays and a later one is reported
    // against it.
    std::unordered_map<std::string, Listing> listed;
    const auto list = [&](const std::string& path, std::string owner) -> std::string {
        // An empty path lists no file, so any number of CPUs or applications without one never
        // clash.
        if (path.empty())
            return {};
        const auto [earlier, added] = listed.emplace(ProjectFileIdentity(project, path), Listing{path, owner});
        if (added)
            return {};
        // For example: the file a.app is both the kernel file of CPU "Main" and the file of
        // application "Control" of CPU "Main"; a CPU's kernel file is listed before its
        // applications.
        return "the file " + path + " is both " + earlier->second.owner + " and " + owner;
    };
    for (int32_t c = 0; project.cpus != nullptr && c < project.cpuCount; ++c) {
        const CpuRecord& cpu = project.cpus[c];
        const std::string cpuName = inQuotes(textOf(cpu.name));
        if (std::string problem = list(textString(cpu.kernel.kernelPath), "the kernel file of CPU " + cpuName);
            !problem.empty())
            return problem;
        for (int32_t a = 0; cpu.applications != nullptr && a < cpu.applicationCount; ++a) {
            const ApplicationRecord& application = cpu.applications[a];
            if (std::string problem = list(textString(application.path), "the file of application " +
                                                                             inQuotes(textOf(application.name)) +
                                                                             " of CPU " + cpuName);
                !problem.empty())
                return problem;
        }
    }
    return {};
}

std::string outsideRange(const FieldDescription& field, std::int32_t stored, const std::string& where)
{
    // The value is worded through FieldDisplayText and the range through FieldRangeBounds, both
    // from the same description.
    return "the value " + FieldDisplayText(field, stored) + " of " + inQuotes(field.key) + " of " + where +
           " is outside the range " + FieldRangeBounds(field);
}

// The three application numbers are checked against their descriptions found by key, and a key
// without a description is skipped.
std::string applicationValuesProblem(ApplicationRecord& application)
{
    const std::string where = "application " + inQuotes(textOf(application.name));
    const struct {
        const char* key;
        std::int32_t value;
    } numbers[] = {
        {"System RAM Available", application.systemRamAvailable},
        {"Kernel Stack Available", application.kernelStackAvailable},
        {"Instances", application.instances},
    };
    for (const auto& number : numbers) {
        const FieldDescription* field = FindFieldDescription(FieldFile::Application, "APPLICATION", number.key);
        if (field != nullptr && !FieldValueFits(*field, number.value))
            return outsideRange(*field, number.value, where);
    }
    std::string problem;
    // The callback records the first problem and returns 1; otherwise it returns 0.
    VisitApplicationObjects(application, [&](const ObjectPlace& place) {
        const ObjectRecord& object = *place.object;
        // An object without a data block has no values to check.
        if (object.data == nullptr)
            return 0;
        for (const ObjectKey& key : objectKeysOfClass(place.entry->classType)) {
            // Only number keys are checked; flags and text are skipped.
            if (key.kind != ObjectKeyKind::Number)
                continue;
            std::int32_t value = 0;
            std::memcpy(&value, static_cast<const char*>(object.data) + key.offset, sizeof value);
            // Only the description's range is tested here; the model's limits from objectKeyRange
            // are not applied.
            if (!FieldValueFits(key.field, value)) {
                problem = outsideRange(key.field, value, "object " + inQuotes(textOf(object.name)) + " of " + where);
                return 1;
            }
        }
        return 0;
    });
    return problem;
}

// The code-generation extensions end the names of generated files, which stay in the application's folders.
std::string extensionsProblem(const ApplicationRecord& application)
{
    const struct {
        const char* key;
        const char* text;
    } extensions[] = {
        {"C Source Extension", application.cSourceExtension},
        {"C Header Extension", application.cHeaderExtension},
        {"Assembler Source Extension", application.asmSourceExtension},
        {"Assembler Header Extension", application.asmHeaderExtension},
    };
    for (const auto& extension : extensions) {
        // Each extension is read up to kPathSize characters and must pass namePathProblem, the
        // rule for names that become parts of paths.
        if (const std::string problem = namePathProblem(textOf(extension.text, kPathSize)); !problem.empty())
            return inQuotes(extension.key) + " of application " + inQuotes(textOf(application.name)) + " cannot " +
                   problem;
    }
    return {};
}

// Per thread, so a scope opened on one thread never skips the check on another.
thread_local const ProjectRecord* t_checked = nullptr;

} // namespace

// Saves the pointer already set, so that scopes can nest.
ProjectCheckedScope::ProjectCheckedScope(const ProjectRecord& project) : m_previous(t_checked)
{
    t_checked = &project;
}

ProjectCheckedScope::~ProjectCheckedScope()
{
    // Restores the outer scope's project, or null when this scope was the outermost.
    t_checked = m_previous;
}

std::string ProjectWriteProblem(const ProjectRecord& project)
{
    // Compares the project's address, so a scope for another project object never skips the check
    // for this one.
    return t_checked == &project ? std::string() : ProjectCheckProblem(project);
}

std::string ProjectFileIdentity(const ProjectRecord& project, const std::string& path)
{
    std::filesystem::path file{path};
    // A relative path is resolved against the project file's folder only when the project has a
    // path; otherwise it stays relative to the current folder.
    if (file.is_relative() && project.path[0] != '\0')
        file = std::filesystem::path(textString(project.path)).parent_path() / file;
    // An existing file is known by its device and inode, whatever name (a link, a second hard link) reaches
    // it; the form cannot be a path's, which never starts with a control character.
    struct stat info {};
    // A dev:ino key makes a link and its target, or two hard links, the same file.
    if (::stat(file.c_str(), &info) == 0)
        return "\x01" + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(file, error);
    // A missing file is matched by its path: the canonical form as far as it exists, or the
    // lexically normalized path when even that fails.
    return error ? file.lexically_normal().string() : resolved.string();
}

// Checks run in a fixed order, and the first problem ends the check, so a name problem hides any
// file or value problem behind it.
std::string ProjectCheckProblem(const ProjectRecord& project)
{
    if (std::string problem = namesProblem(project); !problem.empty())
        return problem;
    if (std::string problem = filesProblem(project); !problem.empty())
        return problem;
    for (int32_t c = 0; project.cpus != nullptr && c < project.cpuCount; ++c) {
        const CpuRecord& cpu = project.cpus[c];
        for (int32_t a = 0; cpu.applications != nullptr && a < cpu.applicationCount; ++a) {
            if (std::string problem = applicationValuesProblem(cpu.applications[a]); !problem.empty())
                return problem;
            if (std::string problem = extensionsProblem(cpu.applications[a]); !problem.empty())
                return problem;
            // Only symbol problems gain the "in application" prefix; the other application
            // problems already name their application.
            if (std::string problem = ApplicationSymbolProblem(cpu.applications[a]); !problem.empty())
                return "in application " + inQuotes(textOf(cpu.applications[a].name)) + ", " + problem;
        }
    }
    return {};
}

} // namespace engine
