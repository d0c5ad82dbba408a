#include "generator_library.h"

#include "engine/names/application_symbols.h"
#include "engine/names/project_walk.h"
#include "engine/records/text_field.h"
#include "platform/core/dynamic_library.h"
#include "platform/core/message_service.h"
#include "platform/core/process_signals.h"

#include <cerrno>

#include <unistd.h>

namespace engine {

namespace {

void errorBox(const std::string& text)
{
    platform::messageBox(text, "Error", platform::MbOk | platform::MbIconError);
}

// Loads the CPU's library and finds the entry; on failure shows the message and fills the outcome.
void* loadEntry(const CpuRecord& cpu, platform::DynamicLibrary& library, const char* name,
                GeneratorCallOutcome& outcome)
{
    if (!library.load(textString(cpu.kernel.codeGeneratorLibrary))) {
        errorBox("Unable to load code generator DLL");
        outcome.result = GeneratorCallResult::LoadFailed;
        outcome.loadError = library.error();
        outcome.loadErrorNumber = ::access(library.path().c_str(), R_OK) != 0 ? errno : ENOEXEC;
        return nullptr;
    }
    void* entry = library.symbol(name);
    if (!entry) {
        errorBox("Missing entry point in code generator");
        outcome.result = GeneratorCallResult::EntryMissing;
    }
    return entry;
}

} // namespace

void MarkApplicationForRegeneration(ApplicationRecord& application)
{
    const bool marked = application.userTrace != 0 ||
                        ForEachApplicationClassEntry(application, [](ApplicationClassEntry& entry) {
                            return entry.enabled && (entry.systemTrace || entry.hFileDirty || entry.mFileDirty) ? 1 : 0;
                        }) != 0;
    if (marked)
        application.regenerate = 1;
}

GeneratorCallOutcome CallGenerateCode(ProjectRecord* project, CpuRecord& cpu, ApplicationRecord& application,
                                      ConfigRecord* config, CodeGeneratorParams params)
{
    GeneratorCallOutcome outcome;
    // Two things of the application defining one symbol would not build: nothing is generated.
    if (const std::string problem = ApplicationSymbolProblem(application); !problem.empty()) {
        errorBox("Unable to generate code for application " + textString(application.name) + ": " + problem);
        outcome.result = GeneratorCallResult::Failed;
        return outcome;
    }
    MarkApplicationForRegeneration(application);
    platform::DynamicLibrary library;
    const auto entry = reinterpret_cast<GenerateCodeEntry>(loadEntry(cpu, library, kGenerateCodeEntryName, outcome));
    if (!entry)
        return outcome;
    int failed = 0;
    {
        // The library replaces the application's output files through temporaries of its own: an
        // interrupt waits until it has returned, so that it never ends the program while one has a name.
        const platform::ScopedInterruptHold hold;
        failed = entry(project, &cpu, &application, &params, config);
    }
    if (failed != 0) {
        errorBox("Code generation failure.");
        outcome.result = GeneratorCallResult::Failed;
        return outcome;
    }
    outcome.result = GeneratorCallResult::Done;
    return outcome;
}

GeneratorCallOutcome CallPrintSystem(ProjectRecord* project, CpuRecord& cpu, ApplicationRecord& application,
                                     ConfigRecord* config, CodeGeneratorParams params)
{
    GeneratorCallOutcome outcome;
    platform::DynamicLibrary library;
    const auto entry = reinterpret_cast<PrintSystemEntry>(loadEntry(cpu, library, kPrintSystemEntryName, outcome));
    if (!entry)
        return outcome;
    int failed = 0;
    {
        // The report replaces its file through a temporary of the library's own, as generation does: an
        // interrupt waits until the library has returned.
        const platform::ScopedInterruptHold hold;
        failed = entry(&application, &cpu, project, config, &params);
    }
    if (failed != 0) {
        errorBox("Print failure.");
        outcome.result = GeneratorCallResult::Failed;
        return outcome;
    }
    outcome.result = GeneratorCallResult::Done;
    return outcome;
}

} // namespace engine
