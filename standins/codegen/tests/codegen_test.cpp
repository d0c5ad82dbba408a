#include "codegen_fixture.h"
#include "compile_check.h"

#include "standins/codegen/c_text.h"
#include "standins/codegen/generation.h"

#include "sdk/codegen/generator_entries.h"

#include "platform/core/program_path.h"
#include "platform/core/tests/run_unprivileged.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

using namespace codegen;
using namespace codegen::test;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the generated bytes as written, so a check for "\r\n" line ends sees them. A
// file that cannot be opened reads as an empty string.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Strips the scratch folder from written paths, so expectations compare bare names in the order
// the generator wrote them.
std::vector<std::string> fileNames(const std::vector<std::string>& paths)
{
    std::vector<std::string> names;
    for (const std::string& path : paths)
        names.push_back(fs::path(path).filename().string());
    return names;
}

// Members are built in declaration order, so scratch exists before fixture is constructed from its
// path.
class Generation : public ::testing::Test {
protected:
    ScratchFolder scratch;
    ProjectFixture fixture{scratch.path()};

    // With force true every enabled output is written. With false, only outputs that are marked
    // dirty or missing are written, as the flag test shows.
    GenerationResult generate(bool force)
    {
        return generateApplication(&fixture.project, fixture.cpu, fixture.application, "1.12.414", force);
    }
};

} // namespace

TEST(CText, LiteralsAndCommentsStayInsideTheirDelimiters)
{
    EXPECT_EQ(cStringLiteral("a\"b\\c"), R"("a\"b\\c")");
    EXPECT_EQ(cStringLiteral("?\?/"), R"("\?\?/")");
    EXPECT_EQ(cStringLiteral("caf\xe9\n"), R"("caf\351\012")");
    EXPECT_EQ(commentText("a */ b /* c"), "a * / b / * c");
    EXPECT_EQ(commentText("ends in \\"), "ends in \\ ");
    EXPECT_EQ(macroPart("Application Heap"), "APPLICATION_HEAP");
    EXPECT_EQ(identifierPart(""), "_");
}

// A forced run writes exactly these ten files, in this order, for the fixture's enabled classes.
// Each one must compile against the stub headers in the scratch folder.
TEST_F(Generation, WritesTheEnabledClassesFilesAndTheyCompile)
{
    const GenerationResult result = generate(true);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(fileNames(result.written),
              (std::vector<std::string>{"kproject.c", "kproject.h", "koptions.h", "aoptions.h", "klvl.c", "klvl.h",
                                        "kthd.c", "kthd.h", "ktask.c", "ktask.h"}));
    for (const std::string& path : result.written)
        EXPECT_EQ(compileGeneratedFile(path, scratch.path(), scratch.path() / "stubs"), "");

    // Chained objects point at their parent's row; the disabled Queue class has no files.
    const std::string threads = readFile(scratch.path() / "src/kthd.c");
    // The row's fields after the name show the chained object pointing at its parent's row.
    EXPECT_NE(threads.find(R"({"thrLogger", "", 1, 0, 0, 0, 0, 0}, "")"), std::string::npos) << threads;
    // The task name's quotes, trigraph and trailing backslash are all escaped inside the literal.
    EXPECT_NE(readFile(scratch.path() / "src/ktask.c").find(R"("odd \"quoted\" \?\?/ name\\")"), std::string::npos);
    EXPECT_FALSE(fs::exists(scratch.path() / "src/kque.c"));
    // The source file includes its header through ../inc, so src and inc must stay sibling
    // folders.
    EXPECT_NE(readFile(scratch.path() / "src/kproject.c").find("#include \"../inc/kproject.h\""), std::string::npos);
    const std::string options = readFile(scratch.path() / "inc/aoptions.h");
    // Two options whose names map to the same macro part are told apart by a _2 suffix.
    EXPECT_NE(options.find("#define AO_APPLICATION_HEAP 4096"), std::string::npos);
    EXPECT_NE(options.find("#define AO_APPLICATION_HEAP_2 0"), std::string::npos);
    EXPECT_NE(readFile(scratch.path() / "inc/kproject.h").find("#define KP_USER_RAM 100u"), std::string::npos);
}

// Turning on these application settings adds optional outputs. Each must appear among the written
// names and compile like the rest.
TEST_F(Generation, OptionalFilesFollowTheApplicationsSettings)
{
    engine::ApplicationRecord& app = fixture.application;
    app.generateI2Symbols = 1;
    app.isMp = 1;
    app.generateAssemblerCode = 1;
    app.generateUserIsrs = 1;
    app.generateDosFiles = 1;
    engine::setText(app.asmSourceExtension, "s");
    const GenerationResult result = generate(true);
    ASSERT_TRUE(result.ok) << result.error;
    const std::vector<std::string> names = fileNames(result.written);
    for (const char* expected : {"i2symbol.c", "kmpinfo.h", "uexcptn.s", "koptions.inc", "aoptions.inc", "ktask.inc"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    for (const std::string& path : result.written)
        EXPECT_EQ(compileGeneratedFile(path, scratch.path(), scratch.path() / "stubs"), "");
    const std::string instrumentation = readFile(scratch.path() / "src/i2symbol.c");
    // The instrumentation file is checked for CRLF line ends after each entry.
    EXPECT_NE(instrumentation.find("\"tskIdle\",\r\n"), std::string::npos) << instrumentation;
}

// The disabled Queue entry and the enabled entries are marked alike, but only the enabled ones are
// handled.
TEST_F(Generation, WritesOnlyWhatIsMarkedOrMissingAndClearsTheFlags)
{
    engine::ApplicationRecord& app = fixture.application;
    app.projectCDirty = 1;
    app.kernelHDirty = 1;
    app.regenerate = 1;
    fixture.entries[2].cFileDirty = 1;  // the disabled Queue entry
    fixture.threadEntry.hFileDirty = 1;
    ASSERT_TRUE(generate(false).ok);
    // A sum of zero shows that every handled flag was cleared after the successful run.
    EXPECT_EQ(app.projectCDirty + app.kernelHDirty + app.regenerate + fixture.threadEntry.hFileDirty, 0);
    EXPECT_EQ(fixture.entries[2].cFileDirty, 1) << "a disabled entry's flags are not handled";

    // With nothing marked and every file present, an unforced run writes nothing.
    EXPECT_TRUE(generate(false).written.empty());

    // A marked task source and a deleted level header give exactly those two files, the header
    // first.
    fixture.taskEntry().cFileDirty = 1;
    fs::remove(scratch.path() / "inc/klvl.h");
    EXPECT_EQ(fileNames(generate(false).written), (std::vector<std::string>{"klvl.h", "ktask.c"}));
    EXPECT_EQ(fixture.taskEntry().cFileDirty, 0);
    // Forcing writes all ten files again, whatever the flags say.
    EXPECT_EQ(generate(true).written.size(), 10u);
}

// A generated file is created under the user's umask as any file the program writes; a file it replaces
// keeps the permissions the user gave it.
TEST_F(Generation, NewFilesTakeTheUmaskAndReplacedFilesKeepTheirMode)
{
    // With umask 027, a new file gets 0666 & ~027 = 0640. The old mask is kept so it can be
    // restored.
    const mode_t before = ::umask(027);
    const auto modeOf = [](const std::string& path) { return fs::status(path).permissions() & fs::perms::all; };
    const std::vector<std::string> written = generate(true).written;
    ASSERT_GE(written.size(), 3u);
    for (const std::string& path : written)
        EXPECT_EQ(modeOf(path), static_cast<fs::perms>(0640)) << path;
    // Two outputs get modes the user chose, and a third is removed so it will be created anew.
    fs::permissions(written[0], static_cast<fs::perms>(0600));
    fs::permissions(written[1], static_cast<fs::perms>(0664));
    fs::remove(written[2]);
    ::umask(022);
    // Reruns under umask 022. The restored mask is set back before the modes are checked.
    EXPECT_EQ(generate(true).written.size(), written.size());
    ::umask(before);
    EXPECT_EQ(modeOf(written[0]), static_cast<fs::perms>(0600));
    EXPECT_EQ(modeOf(written[1]), static_cast<fs::perms>(0664));
    // The recreated file follows the new mask: 0666 & ~022 = 0644. The other two keep 0600 and
    // 0664.
    EXPECT_EQ(modeOf(written[2]), static_cast<fs::perms>(0644));
}

// A plain file named blocker stands where the code path needs a folder. Creating the folders
// fails, the error names it, and the dirty flag stays set.
TEST_F(Generation, AFailedWriteKeepsTheFlags)
{
    std::ofstream(scratch.path() / "blocker") << "a file where a folder should be";
    engine::setText(fixture.application.codePath, (scratch.path() / "blocker/src").string());
    fixture.application.projectCDirty = 1;
    const GenerationResult result = generate(true);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("blocker"), std::string::npos) << result.error;
    EXPECT_EQ(fixture.application.projectCDirty, 1);
}

// An output the user may not write (a checkout's read-only header) or a folder at an output's name is
// refused as fopen(..., "w") refuses it: the generation fails naming that file, which keeps its bytes and
// mode.
TEST_F(Generation, AnOutputFopenWouldRefuseFailsTheGenerationAndStaysAsItWas)
{
    // A first forced run creates the outputs whose modes are changed next.
    const std::vector<std::string> written = generate(true).written;
    ASSERT_GE(written.size(), 2u);
    // The scratch folder is opened to everyone so the unprivileged run can reach the outputs.
    korvane::testing::OpenFolderToEveryone(scratch.path());
    fs::permissions(written[0], static_cast<fs::perms>(0444));
    const std::string before = readFile(written[0]);
    // The lambda returns 1 if generation succeeded, 2 if it failed without naming the read-only
    // file, and 0 if it failed naming it.
    const int readOnly = korvane::testing::RunUnprivileged([&] {
        const GenerationResult again = generate(true);
        return again.ok ? 1 : again.error.find(written[0]) == std::string::npos ? 2 : 0;
    });
    EXPECT_EQ(readOnly, 0);
    EXPECT_EQ(readFile(written[0]), before);
    EXPECT_EQ(fs::status(written[0]).permissions() & fs::perms::all, static_cast<fs::perms>(0444));
    // Makes the first output writable again. The second is then replaced by a folder of the same
    // name.
    fs::permissions(written[0], static_cast<fs::perms>(0644));
    fs::remove(written[1]);
    fs::create_directory(written[1]);
    const GenerationResult folder = generate(true);
    EXPECT_FALSE(folder.ok);
    // The message carries strerror(EISDIR) after the refused path.
    EXPECT_NE(folder.error.find(written[1] + " for writing: Is a directory"), std::string::npos) << folder.error;
    EXPECT_TRUE(fs::is_directory(written[1]));
}

// The entries as the generator programs reach them: by name from the built library.
class LibraryEntries : public Generation {
protected:
    // RTLD_NOW resolves every symbol at load time. RTLD_LOCAL keeps the library's symbols out of
    // the global scope, so the entries are reached only through dlsym by their exported names.
    void SetUp() override
    {
        // The library lands beside the test program.
        handle = dlopen((platform::programDirectory() + "/libombacodegen_standin.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        generateCode = reinterpret_cast<engine::GenerateCodeEntry>(dlsym(handle, engine::kGenerateCodeEntryName));
        printSystem = reinterpret_cast<engine::PrintSystemEntry>(dlsym(handle, engine::kPrintSystemEntryName));
        ASSERT_TRUE(generateCode && printSystem);
        // The call log goes to the scratch folder. The fail variable is removed so no value left
        // over from the environment makes an entry fail.
        logPath = scratch.path() / "calls.log";
        setenv("OMBA_CODEGEN_LOG", logPath.c_str(), 1);
        unsetenv("OMBA_CODEGEN_FAIL");
    }
    // Both variables are removed so later tests in the process see neither. The handle is null
    // when SetUp's assertion stopped before the library was opened.
    void TearDown() override
    {
        unsetenv("OMBA_CODEGEN_LOG");
        unsetenv("OMBA_CODEGEN_FAIL");
        if (handle)
            dlclose(handle);
    }

    void* handle = nullptr;
    engine::GenerateCodeEntry generateCode = nullptr;
    engine::PrintSystemEntry printSystem = nullptr;
    fs::path logPath;
};

TEST_F(LibraryEntries, LogTheParameterBlockAndWriteTheReport)
{
    // The fields are caller, version, operation and force. The log line below echoes them together
    // with the record names and the result.
    engine::CodeGeneratorParams generate{engine::CallerConsole, "1.12.414", 0, 1};
    EXPECT_EQ(generateCode(&fixture.project, &fixture.cpu, &fixture.application, &generate, nullptr), 0);
    engine::CodeGeneratorParams print{engine::CallerGui, "1.12", engine::OperationPrintSystem, 0};
    EXPECT_EQ(printSystem(&fixture.application, &fixture.cpu, &fixture.project, nullptr, &print), 0);

    const std::string log = readFile(logPath);
    EXPECT_NE(log.find("GenerateCode caller=0 version=\"1.12.414\" operation=0 force=1 project=\"Demo\" cpu=\"Main\" "
                       "application=\"Control\" regenerate=0 footprint=valid result=0\n"),
              std::string::npos)
        << log;
    // The log also records, indented, each file the call wrote.
    EXPECT_NE(log.find("  wrote " + (scratch.path() / "src/kproject.c").string() + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("PrintSystem caller=1 version=\"1.12\" operation=0 force=0"), std::string::npos) << log;

    // The system report is named after the CPU and the application.
    const std::string report = readFile(scratch.path() / "reports/Main_Control.txt");
    EXPECT_NE(report.find("Task (type 8): 2 object(s)"), std::string::npos) << report;
    EXPECT_NE(report.find("tskMain entryPoint=MainTask initialPriority=3 stackSize=1024"), std::string::npos) << report;
    EXPECT_NE(report.find("Queue (type 10): disabled"), std::string::npos) << report;

    // A footprint past what its counters hold is written as no exact figure.
    fixture.application.footprint.Set(UINT32_MAX, 10, 20);
    fixture.application.footprint.MarkValid();
    EXPECT_EQ(generateCode(&fixture.project, &fixture.cpu, &fixture.application, &generate, nullptr), 0);
    EXPECT_EQ(printSystem(&fixture.application, &fixture.cpu, &fixture.project, nullptr, &print), 0);
    const std::string header = readFile(scratch.path() / "inc/kproject.h");
    // A footprint past its counters is written as not valid but as a lower bound, and the report
    // reads 4294967295 or more.
    EXPECT_NE(header.find("#define KP_FOOTPRINT_VALID 0\n"), std::string::npos) << header;
    EXPECT_NE(header.find("#define KP_FOOTPRINT_AT_LEAST 1\n"), std::string::npos) << header;
    EXPECT_NE(readFile(scratch.path() / "reports/Main_Control.txt").find("4294967295 or more\n"), std::string::npos);
}

// The fail variable lists entry names; GenerateCode:Control applies only to the application named
// Control. The failing calls create neither the src nor the reports folder.
TEST_F(LibraryEntries, FailOnRequestOrWithoutRecordsAndWriteNothing)
{
    engine::CodeGeneratorParams params{engine::CallerConsole, "1.12.414", 0, 1};
    setenv("OMBA_CODEGEN_FAIL", "PrintSystem,GenerateCode:Control", 1);
    EXPECT_NE(generateCode(&fixture.project, &fixture.cpu, &fixture.application, &params, nullptr), 0);
    EXPECT_NE(printSystem(&fixture.application, &fixture.cpu, &fixture.project, nullptr, &params), 0);
    EXPECT_FALSE(fs::exists(scratch.path() / "src"));
    EXPECT_FALSE(fs::exists(scratch.path() / "reports"));

    // Naming another application leaves this one's generation working.
    setenv("OMBA_CODEGEN_FAIL", "GenerateCode:Other", 1);
    EXPECT_EQ(generateCode(&fixture.project, &fixture.cpu, &fixture.application, &params, nullptr), 0);
    // Null records make each entry fail rather than write anything.
    EXPECT_NE(generateCode(nullptr, nullptr, &fixture.application, nullptr, nullptr), 0);
    EXPECT_NE(printSystem(nullptr, &fixture.cpu, nullptr, nullptr, nullptr), 0);
}
