// The roads that write a project's files, read from the code: the writers of the project, kernel and
// application files are private to the save module (their classes befriend it), nothing else in the programs
// calls or befriends them, and every command the save knows of has a caller in the programs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string textOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The programs' own source files (no tests, fuzzers, benchmarks or stand-ins), by path from the source root.
std::map<std::string, std::string> productSources()
{
    const fs::path root = ENGINE_TEST_SOURCE_DIR;
    std::map<std::string, std::string> sources;
    for (const char* top : {"engine", "gui", "cmdgen", "platform", "plugin", "sdk"}) {
        if (!fs::exists(root / top))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string relative = fs::relative(entry.path(), root).generic_string();
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;
            if (relative.find("/tests/") != std::string::npos || relative.find("/fuzz/") != std::string::npos)
                continue;
            sources[relative] = textOf(entry.path());
        }
    }
    return sources;
}

TEST(SaveRoads, OnlyTheSaveReachesTheWritersAndEveryCommandThatWritesGoesThroughIt)
{
    const std::map<std::string, std::string> sources = productSources();
    ASSERT_GT(sources.size(), 100u);
    // The writers, and the layer that defines them and hands one to the next.
    // (An application file's Write takes no argument, unlike a target's memory write.)
    const std::regex writerCall(R"((\.|->)(Write|ChooseAndWrite)\s*\((\)|&|nullptr|path|chosen)|)"
                                R"(\b(SaveKernel|ChooseAndWriteKernel|WriteKernelFile|SaveProjectFile|SaveProjectFileAs|)"
                                R"(SaveProjectAs|writeApplicationFile|writeCpuFile|writeProjectFile|saveFilesTogether)\s*\()");
    const std::set<std::string> writersLayer{
        "engine/project/project_save.cpp",         "engine/project/application_writer.cpp",
        "engine/project/application_choose.cpp",   "engine/project/application_file.h",
        "engine/project/project_file.cpp",         "engine/project/project_file.h",
        "engine/project/project_manager_files.cpp", "engine/ops/project_manager.h",
        "engine/ops/cpu_record_handler.cpp",       "engine/ops/cpu_record_handler.h",
        "engine/files/cpu_file.cpp",               "engine/files/cpu_file.h",
    };
    std::vector<std::string> around;
    for (const auto& [path, text] : sources) {
        if (writersLayer.count(path) != 0)
            continue;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), writerCall); it != std::sregex_iterator(); ++it)
            around.push_back(path + ": " + it->str());
        // The writers' classes keep them private to the save and to the writers' own tests.
        if (text.find("WriterTestAccess") != std::string::npos || text.find("SaveModule") != std::string::npos)
            around.push_back(path + ": a friend of the writers");
    }
    EXPECT_EQ(around, std::vector<std::string>{}) << "a command writes around the one save";

    // The save's writers are declared in no header.
    for (const auto& [path, text] : sources) {
        if (path.size() > 2 && path.compare(path.size() - 2, 2, ".h") == 0) {
            for (const char* writer : {"writeApplicationFile", "writeCpuFile", "writeProjectFile", "saveFilesTogether"})
                EXPECT_EQ(text.find(writer), std::string::npos) << path << " declares " << writer;
        }
    }

    // Every command the save knows of is given by some caller of the programs.
    const std::string header = sources.at("engine/project/project_save.h");
    const std::smatch roadsDeclared = [&] {
        std::smatch match;
        std::regex_search(header, match, std::regex(R"(enum class SaveRoad : int \{([^}]*)\})"));
        return match;
    }();
    ASSERT_FALSE(roadsDeclared.empty());
    std::set<std::string> roads;
    const std::string list = roadsDeclared[1].str();
    const std::regex name(R"(\w+)");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), name); it != std::sregex_iterator(); ++it)
        roads.insert(it->str());
    std::map<std::string, std::set<std::string>> callers;
    const std::regex use(R"(SaveRoad::(\w+))");
    for (const auto& [path, text] : sources) {
        if (path.rfind("engine/project/", 0) == 0)
            continue; // the save itself
        for (auto it = std::sregex_iterator(text.begin(), text.end(), use); it != std::sregex_iterator(); ++it)
            callers[(*it)[1].str()].insert(path);
    }
    for (const std::string& road : roads) {
        EXPECT_EQ(callers.count(road), 1u) << "no command gives the save road " << road;
        std::string where;
        for (const std::string& path : callers[road])
            where += " " + path;
        std::printf("  %s:%s\n", road.c_str(), where.c_str());
    }
    std::printf("commands covered: %zu\n", roads.size());
}

} // namespace
