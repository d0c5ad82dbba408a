/*
 * Tests the regeneration mark and the two generator calls. The mark is checked on a hand-built
 * application with one chained entry. The failure paths are checked with a library that does not
 * load and one that loads without either entry, with messages captured by ScopedScriptedMessages
 * instead of shown. In forked children that load the interrupting test library, the tests check
 * that a SIGTERM raised inside an entry is held until the entry has returned.
 */
#include "engine/codegen/generator_library.h"

#include "engine/records/text_field.h"
#include "platform/core/message_service.h"
#include "platform/core/process_signals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

using namespace engine;

namespace {

// Zero-initialised, so every trace and dirty flag starts at 0 and each step of a test turns on
// exactly the one it checks.
ApplicationClassEntry classEntry(int32_t type, bool enabled)
{
    ApplicationClassEntry entry{};
    entry.classType = type;
    entry.enabled = enabled ? 1 : 0;
    return entry;
}

} // namespace

TEST(GeneratorLibrary, RegenerationMarkFollowsTraceAndDirtyEnabledEntries)
{
    // The first entry is disabled; the second is enabled and has the thread entry chained to it.
    // Only flags reachable through the enabled entry may set the mark.
    ApplicationClassEntry entries[2] = {classEntry(ClassQueue, false), classEntry(ClassLevel, true)};
    ApplicationClassEntry thread = classEntry(ClassThread, true);
    entries[1].chained = &thread;
    ApplicationRecord application{};
    application.classEntryCount = 2;
    application.classEntries = entries;

    entries[0].systemTrace = 1;  // a disabled entry does not count
    MarkApplicationForRegeneration(application);
    EXPECT_EQ(application.regenerate, 0);

    thread.mFileDirty = 1;  // a chained entry does
    MarkApplicationForRegeneration(application);
    EXPECT_EQ(application.regenerate, 1);

    thread.mFileDirty = 0;  // the mark is never cleared here
    MarkApplicationForRegeneration(application);
    EXPECT_EQ(application.regenerate, 1);

    // Reset by hand, because MarkApplicationForRegeneration only ever sets the mark. No enabled
    // entry is dirty now, so userTrace alone must set it again.
    application.regenerate = 0;
    application.userTrace = 1;
    MarkApplicationForRegeneration(application);
    EXPECT_EQ(application.regenerate, 1);
}

TEST(GeneratorLibrary, LoadAndEntryFailuresShowTheirMessages)
{
    platform::ScopedScriptedMessages messages;
    CpuRecord cpu{};
    ApplicationRecord application{};
    // One parameter block serves every call here, since the failure paths return before the block
    // reaches a library.
    const CodeGeneratorParams params{CallerGui, "1.12", OperationGenerateCode, 0};

    setText(cpu.kernel.codeGeneratorLibrary, "no_such_generator.dll");
    GeneratorCallOutcome outcome = CallGenerateCode(nullptr, cpu, application, nullptr, params);
    EXPECT_EQ(outcome.result, GeneratorCallResult::LoadFailed);
    // The missing file fails the access check, so the outcome carries that errno (ENOENT) rather
    // than the ENOEXEC given to a file that exists but does not load.
    EXPECT_EQ(outcome.loadErrorNumber, ENOENT);
    // The test expects the loader's text to name the file with a ".so" suffix, though ".dll" was
    // given.
    EXPECT_NE(outcome.loadError.find("no_such_generator.so"), std::string::npos) << outcome.loadError;

    // A library that loads but has neither entry.
    setText(cpu.kernel.codeGeneratorLibrary, "/lib/x86_64-linux-gnu/libm.so.6");
    // This library loads but exports neither entry name, so each call stops at the symbol lookup.
    EXPECT_EQ(CallGenerateCode(nullptr, cpu, application, nullptr, params).result, GeneratorCallResult::EntryMissing);
    EXPECT_EQ(CallPrintSystem(nullptr, cpu, application, nullptr, params).result, GeneratorCallResult::EntryMissing);

    // One box for the failed load, then one for each call that found no entry, in call order.
    EXPECT_EQ(messages->texts(), (std::vector<std::string>{"Unable to load code generator DLL",
                                                            "Missing entry point in code generator",
                                                            "Missing entry point in code generator"}));
    for (const auto& box : messages->boxes())
        EXPECT_EQ(box.caption, "Error");
}

// An interrupt that comes while the library generates or prints (from whatever thread takes it) waits until
// the library has returned: the library finishes its work, and only then does the program end by it.
TEST(GeneratorLibrary, GenerationAndPrintHoldInterruptsUntilTheLibraryReturns)
{
    // Each pass forks, so the SIGTERM the library raises ends only the child and the parent can
    // check how the child ended.
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "PrintSystem" : "GenerateCode");
        // The marker path carries the parent's pid, so separate runs do not share it. It is
        // removed before the fork, so a file left by an earlier run cannot pass the check.
        const std::string finished =
            (std::filesystem::temp_directory_path() / ("korvane-generator-" + std::to_string(::getpid()))).string();
        std::filesystem::remove(finished);
        const pid_t child = ::fork();
        if (child == 0) {
            // Arranges that an interrupt held during the call ends the child once the hold is
            // released; it must come before the call.
            platform::endOnInterruptsOnceReleased();
            ::setenv("KORVANE_GENERATOR_FINISHED", finished.c_str(), 1);
            platform::ScopedScriptedMessages messages;
            CpuRecord cpu{};
            ApplicationRecord application{};
            setText(cpu.kernel.codeGeneratorLibrary, INTERRUPTING_GENERATOR);
            const CodeGeneratorParams params{CallerGui, "1.12", print ? OperationPrintSystem : OperationGenerateCode, 0};
            if (print)
                CallPrintSystem(nullptr, cpu, application, nullptr, params);
            else
                CallGenerateCode(nullptr, cpu, application, nullptr, params);
            ::_exit(0);
        }
        // A child that reaches _exit(0) would mean the held SIGTERM never took effect, so the
        // status must show death by SIGTERM.
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        // The marker is written after the library's own kill, so its presence shows the entry ran
        // to its end before the signal ended the process.
        EXPECT_TRUE(std::filesystem::exists(finished)) << "the library was ended before it returned";
        std::filesystem::remove(finished);
    }
}
