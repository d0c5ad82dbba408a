// OMBAgenCmd on copies of the demo: a pair of values that an object's dialog corrects when it opens the
// object opens as stored, generates and is saved as stored; a symbol that two things of an application would
// define is refused at open in the words of the dialogs' check, naming both owners; a label no longer in
// effect clashes with nothing, nor does a disabled object's entry point; a placed label or a count of dynamics
// no editor accepts is refused.

#include "console_fixture.h"

#include "engine/project/object_keys.h"
#include "engine/records/records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>

using namespace cmdgen::test;
namespace fs = std::filesystem;

namespace {

// Sets `key` of `section` in the text (the key must be there); false when either is missing.
bool setKey(std::string& text, const std::string& section, const std::string& key, const std::string& value)
{
    const std::size_t start = text.find("[" + section + "]\r\n");
    if (start == std::string::npos)
        return false;
    const std::size_t end = text.find("\r\n[", start);
    const std::size_t at = text.find("\r\n" + key + "=", start);
    if (at == std::string::npos || at > end)
        return false;
    const std::size_t from = at + 2 + key.size() + 1;
    text.replace(from, text.find("\r\n", from) - from, value);
    return true;
}

struct Edit {
    const char* section;
    const char* key;
    const char* value;
};

// Runs OMBAgenCmd on the demo with control.app edited; the result.
RunResult runEdited(ConsoleFixture& fixture, const std::vector<Edit>& edits, const std::vector<std::string>& arguments)
{
    const fs::path file = fixture.project() / "control.app";
    std::string text = readText(file);
    for (const Edit& edit : edits)
        EXPECT_TRUE(setKey(text, edit.section, edit.key, edit.value)) << edit.section << " " << edit.key;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return fixture.run(arguments);
}

} // namespace

// Every pair the dialogs correct, all in one file, as earlier versions and other tools write them.
TEST(ConsoleJourney, PairsTheDialogsCorrectOpenGenerateAndSaveAsStored)
{
    // The demo's object of each class that has such a pair.
    const std::map<int32_t, const char*> demoObject = {{engine::ClassMutex, "mtxBus"},
                                                       {engine::ClassSemaphore, "semTxDone"}};
    std::vector<Edit> edits;
    std::vector<std::string> stored;
    for (const engine::ObjectKeyCorrection& pair : engine::objectKeyCorrections()) {
        ASSERT_TRUE(demoObject.count(pair.classType)) << "no demo object of class " << pair.classType;
        const char* section = demoObject.at(pair.classType);
        static const char* const kChoices[] = {"0", "1"};
        edits.push_back({section, pair.when, kChoices[pair.whenValue]});
        edits.push_back({section, pair.key, kChoices[1 - pair.corrected]});
        stored.push_back("[" + std::string(section) + "]");
        stored.push_back(std::string(pair.when) + "=" + kChoices[pair.whenValue] + "\r\n" + pair.key + "=" +
                         kChoices[1 - pair.corrected] + "\r\n");
    }
    ConsoleFixture fixture;
    ASSERT_TRUE(fixture.ready());
    const RunResult result = runEdited(fixture, edits, {"demo.omb", "-x", "-s"});
    EXPECT_EQ(result.code, 0) << result.out << result.err;
    EXPECT_NE(fixture.callLog(), "");
    const std::string saved = readText(fixture.project() / "control.app");
    for (const std::string& text : stored)
        EXPECT_NE(saved.find(text), std::string::npos) << text;
    std::printf("corrected pairs opened: %zu\n", engine::objectKeyCorrections().size());
}

// Each source of a symbol clashing with another: the open refuses with both owners named.
TEST(ConsoleJourney, EverySymbolClashIsRefusedAtOpenNamingBothOwners)
{
    struct Row {
        const char* source;
        std::vector<Edit> edits;
        const char* message;  // after "Unable to load project file <PROJECT>/demo.omb: in application "Control", "
    };
    const Row rows[] = {
        {"object name", {{"excUart", "ISR Address", "mtxBus"}},
         "section \"excUart\": Exception entry point conflicts with Object name mtxBus"},
        {"task entry point", {{"tskMain", "Entry Point", "kernel_stack"}},
         "section \"tskMain\": Task entry point conflicts with Kernel Stack placement label"},
        {"task stack label", {{"tskComms", "Label", "MotorThread"}},
         "section \"thrMotor\": Thread entry point conflicts with Stack label for Task tskComms"},
        {"thread entry point", {{"thrSensor", "Entry Point", "MotorThread"}},
         "section \"thrMotor\": Thread entry point conflicts with Entry point for Thread thrSensor"},
        {"exception entry point", {{"excFault", "ISR Address", "UartIsr"}},
         "section \"excUart\": Exception entry point conflicts with Entry point for Exception excFault"},
        {"pipe label", {{"pipeConsole", "Label", "kernel_stack"}},
         "section \"pipeConsole\": Pipe buffer label conflicts with Kernel Stack placement label"},
        {"queue label", {{"queEvents", "Manual", "1"}, {"queEvents", "Label", "kernel_stack"}},
         "section \"queEvents\": Queue manual placement label conflicts with Kernel Stack placement label"},
        {"partition label", {{"prtBuffers", "Label", "comms_stack"}},
         "section \"tskComms\": Task stack label conflicts with Manual placement label for Partition prtBuffers"},
        {"kernel stack label", {{"APPLICATION", "Kernel Stack Label", "CommsTask"}},
         "section \"tskComms\": Task entry point conflicts with Kernel Stack placement label"},
        {"System RAM label",
         {{"APPLICATION", "System RAM Manual Placement", "1"}, {"APPLICATION", "System RAM Label", "packet_area"}},
         "section \"prtBuffers\": Partition manual placement label conflicts with System RAM placement label"},
        {"task's own entry point", {{"tskComms", "Label", "CommsTask"}},
         "section \"tskComms\": Task entry point conflicts with Stack label for Task tskComms"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        ConsoleFixture fixture;
        ASSERT_TRUE(fixture.ready());
        const RunResult result = runEdited(fixture, row.edits, {"demo.omb", "-x"});
        EXPECT_EQ(result.code, 4) << result.out << result.err;
        EXPECT_NE(result.err.find("Unable to load project file <PROJECT>/demo.omb: in application \"Control\", " +
                                  std::string(row.message)),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(fixture.callLog(), "");
    }
    // Placed automatically, a label left in the record defines nothing: another may take it.
    ConsoleFixture fixture;
    ASSERT_TRUE(fixture.ready());
    const RunResult result = runEdited(fixture,
                                       {{"tskComms", "Manual", "0"},
                                        {"tskMain", "Manual", "1"},
                                        {"tskMain", "Label", "comms_stack"},
                                        {"pipeConsole", "Manual", "0"},
                                        {"pipeConsole", "Label", "kernel_stack"}},
                                       {"demo.omb", "-x"});
    EXPECT_EQ(result.code, 0) << result.out << result.err;
    std::printf("symbol sources refused: %zu\n", std::size(rows));
}

// The kernel stack and System RAM labels, the count of dynamics and a disabled object's entry point, each as
// the editors hold them: what no editor accepts is refused at open naming the key (a label placed manually
// that is no identifier of at most 32 characters, as an object's placement label; a count outside 0 to
// 2147483647, "-1" as "abc"); what they accept opens and generates as stored.
TEST(ConsoleJourney, LabelsDynamicsAndDisabledObjectsOpenOnlyAsTheEditorsHoldThem)
{
    const std::string longLabel(33, 'l');
    struct Row {
        const char* what;
        std::vector<Edit> edits;
        const char* refusal;  // what the message says after the value ("" when the project opens)
        const char* generated = nullptr; // a line of the Control application's generated project source
    };
    const std::vector<Row> rows = {
        {"kernel stack label not an identifier", {{"APPLICATION", "Kernel Stack Label", "9 bad"}},
         "of \"Kernel Stack Label\" in section \"APPLICATION\" is not an identifier of at most 32 characters"},
        {"kernel stack label empty", {{"APPLICATION", "Kernel Stack Label", ""}},
         "of \"Kernel Stack Label\" in section \"APPLICATION\" is not an identifier of at most 32 characters"},
        {"kernel stack label of 33 characters", {{"APPLICATION", "Kernel Stack Label", longLabel.c_str()}},
         "of \"Kernel Stack Label\" in section \"APPLICATION\" is not an identifier of at most 32 characters"},
        {"kernel stack label of 32 characters", {{"APPLICATION", "Kernel Stack Label", longLabel.c_str() + 1}}, ""},
        {"kernel stack label placed automatically",
         {{"APPLICATION", "Kernel Stack Manual Placement", "0"}, {"APPLICATION", "Kernel Stack Label", "9 bad"}}, ""},
        {"System RAM label not an identifier",
         {{"APPLICATION", "System RAM Manual Placement", "1"}, {"APPLICATION", "System RAM Label", "9 bad"}},
         "of \"System RAM Label\" in section \"APPLICATION\" is not an identifier of at most 32 characters"},
        {"System RAM label empty", {{"APPLICATION", "System RAM Manual Placement", "1"}},
         "of \"System RAM Label\" in section \"APPLICATION\" is not an identifier of at most 32 characters"},
        {"System RAM label placed automatically", {{"APPLICATION", "System RAM Label", "9 bad"}}, ""},
        {"dynamics -1", {{"Task", "Number of Dynamics", "-1"}}, "\"Number of Dynamics\""},
        {"dynamics abc", {{"Task", "Number of Dynamics", "abc"}}, "\"Number of Dynamics\""},
        {"dynamics 2147483648", {{"Task", "Number of Dynamics", "2147483648"}}, "\"Number of Dynamics\""},
        {"dynamics 4294967295", {{"Task", "Number of Dynamics", "4294967295"}}, "\"Number of Dynamics\""},
        {"dynamics of an object -1", {{"tskMain", "Number of Dynamics", "-1"}}, "\"Number of Dynamics\""},
        {"dynamics 2147483647", {{"Task", "Number of Dynamics", "2147483647"}}, "", "{8, \"Task\", 3, 1, 1, 0, 1, 2147483647}"},
        {"dynamics 0x7fffffff", {{"Task", "Number of Dynamics", "0x7fffffff"}}, "", "{8, \"Task\", 3, 1, 1, 0, 1, 2147483647}"},
        {"vector past the model's range", {{"excUart", "Vector Number", "256"}},
         "the value 256 of \"Vector Number\" in section \"excUart\" is outside the range 16 to 255 the model gives, "
         "or -1"},
        {"disabled thread sharing another thread's entry point", {{"thrLogger", "Entry Point", "MotorThread"}}, ""},
        {"disabled thread's entry point its own name", {{"thrLogger", "Entry Point", "thrLogger"}}, ""},
        {"the same thread enabled", {{"thrLogger", "Enabled", "1"}, {"thrLogger", "Entry Point", "MotorThread"}},
         "section \"thrMotor\": Thread entry point conflicts with Entry point for Thread thrLogger"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ConsoleFixture fixture;
        ASSERT_TRUE(fixture.ready());
        const RunResult result = runEdited(fixture, row.edits, {"demo.omb", "-x"});
        if (*row.refusal != 0) {
            EXPECT_EQ(result.code, 4) << result.out << result.err;
            EXPECT_NE(result.err.find(row.refusal), std::string::npos) << result.err;
            EXPECT_EQ(fixture.callLog(), "");
            continue;
        }
        EXPECT_EQ(result.code, 0) << result.out << result.err;
        EXPECT_NE(fixture.callLog(), "");
        if (row.generated) {
            const std::string source = readText(fixture.project() / "gen/control/src/kproject.c");
            EXPECT_NE(source.find(row.generated), std::string::npos) << source;
        }
    }
    std::printf("labels, dynamics and disabled objects: %zu rows\n", rows.size());
}
