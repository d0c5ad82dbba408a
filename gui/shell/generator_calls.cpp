/*
 * Wraps the GUI's calls into the code-generator library and the status-bar texts around them. Each
 * call hands a parameter block naming the GUI as caller, the CPU's stored model version text and
 * the operation, and reports success as a bool. After a successful generation, the kernel's h and
 * m dirty flags are cleared only when no application of the CPU still needs them.
 */
#include "generator_calls.h"

#include "engine/codegen/generator_library.h"
#include "engine/footprint/footprint.h"
#include "engine/names/project_walk.h"
#include "engine/names/report_texts.h"
#include "engine/records/text_field.h"
#include "engine/util/text.h"

namespace shell {

namespace {

// True when the walk's result is nonzero, which the visitor gives by returning 1 for an entry that
// is enabled and accepted by the predicate; the && keeps disabled entries from ever reaching the
// predicate.
template <typename Predicate>
bool anyEnabledInChains(engine::ApplicationRecord& application, Predicate predicate)
{
    return engine::ForEachApplicationClassEntry(application, [&](engine::ApplicationClassEntry& entry) {
               return entry.enabled && predicate(entry) ? 1 : 0;
           }) != 0;
}

} // namespace

void MarkEditedForDirtyClasses(engine::ApplicationRecord& application)
{
    // An application already marked edited needs no walk.
    if (application.edited)
        return;
    if (anyEnabledInChains(application, [](const engine::ApplicationClassEntry& entry) {
            return entry.cFileDirty || entry.hFileDirty || entry.mFileDirty;
        }))
        application.edited = 1;
}

void ClearKernelDirtyFlags(engine::CpuRecord& cpu)
{
    bool hPending = false;
    bool mPending = false;
    // The visitor always returns 0 and only gathers: whether any application still has Kernel h or
    // Project h dirty, and whether any has Kernel m dirty.
    engine::ForEachCpuApplication(cpu, [&](engine::ApplicationRecord& application) {
        hPending = hPending || application.kernelHDirty || application.projectHDirty;
        mPending = mPending || application.kernelMDirty;
        return 0;
    });
    // Each kernel flag is cleared only when it is set and nothing is pending, and only then is the
    // kernel marked edited; with h not pending and m pending, only h is cleared.
    if (!hPending && cpu.kernel.hFileDirty) {
        cpu.kernel.hFileDirty = 0;
        cpu.kernel.edited = 1;
    }
    if (!mPending && cpu.kernel.mFileDirty) {
        cpu.kernel.mFileDirty = 0;
        cpu.kernel.edited = 1;
    }
}

bool RunCodeGenerator(engine::ProjectRecord& project, engine::ConfigRecord& config, engine::CpuRecord& cpu,
                      engine::ApplicationRecord& application, bool all)
{
    // The GUI hands the model's "Version" text as the CPU record stores it; the console builds its own.
    const std::string version = engine::textString(cpu.kernel.modelVersion);
    // A failed call returns before the dirty flags are touched, so they stay set for a later
    // generation.
    if (!engine::CallGenerateCode(&project, cpu, application, &config,
                                  {engine::CallerGui, version.c_str(), engine::OperationGenerateCode, all ? 1 : 0})
             .ok())
        return false;
    ClearKernelDirtyFlags(cpu);
    return true;
}

bool RunPrintSystem(engine::ProjectRecord& project, engine::ConfigRecord& config, engine::CpuRecord& cpu,
                    engine::ApplicationRecord& application, std::string& reportPath)
{
    // The GUI hands the model's "Version" text as the CPU record stores it; the console builds its own.
    const std::string version = engine::textString(cpu.kernel.modelVersion);
    if (!engine::CallPrintSystem(&project, cpu, application, &config,
                                 {engine::CallerGui, version.c_str(), engine::OperationPrintSystem, 0})
             .ok())
        return false;
    // reportPath is only written on success; a failure leaves it as the caller passed it.
    reportPath = engine::ReportFileName(cpu, application);
    return true;
}

std::string FootprintStatusText(const engine::CpuRecord& cpu, const engine::ApplicationRecord& application)
{
    const uint32_t systemRam = application.footprint.SystemRam();
    // The marker needs a manual limit: available 4096 and System RAM 5000 with systemRamManual set
    // gives "*", without it no marker whatever the numbers.
    const bool over = application.systemRamManual && systemRam > static_cast<uint32_t>(application.systemRamAvailable);
    return engine::FormatText("For application %s, System RAM=%s%s, User RAM=%s, User ROM=%s %s",
                              engine::textString(application.name).c_str(), engine::FootprintAmountText(systemRam).c_str(),
                              over ? "*" : "", engine::FootprintAmountText(application.footprint.UserRam()).c_str(),
                              engine::FootprintAmountText(application.footprint.UserRom()).c_str(),
                              engine::textString(cpu.kernel.sizeUnitName).c_str());
}

std::string GenerationProgressText(const engine::CpuRecord& cpu, const engine::ApplicationRecord& application,
                                   int number, int count)
{
    // number and count are printed as given: 2 and 5 give "(2 of 5)".
    return engine::FormatText("Generating application %s of CPU %s (%d of %d)...",
                              engine::textString(application.name).c_str(), engine::textString(cpu.name).c_str(),
                              number, count);
}

} // namespace shell
