// A code-generator library for the tests: each entry is sent SIGTERM while it works, as a user's interrupt
// may come while a library has a temporary of its own under a name, and then writes the file that
// KORVANE_GENERATOR_FINISHED names, as a library puts its output in place once it has written it.

#include "sdk/codegen/generator_entries.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

int32_t interruptedWork()
{
    ::kill(::getpid(), SIGTERM);
    if (const char* finished = std::getenv("KORVANE_GENERATOR_FINISHED")) {
        if (std::FILE* file = std::fopen(finished, "w"))
            std::fclose(file);
    }
    return 0;
}

} // namespace

extern "C" {

int32_t GenerateCode(engine::ProjectRecord*, engine::CpuRecord*, engine::ApplicationRecord*, engine::CodeGeneratorParams*,
                     engine::ConfigRecord*)
{
    return interruptedWork();
}

int32_t PrintSystem(engine::ApplicationRecord*, engine::CpuRecord*, engine::ProjectRecord*, engine::ConfigRecord*,
                    engine::CodeGeneratorParams*)
{
    return interruptedWork();
}
}
