// Feeds arbitrary bytes to the finish of an interrupted save as the record beside a project's files: it never
// crashes, never touches a file outside the record's folder, and a file it removes or replaces in the folder
// is one the record proves by its content.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/util/save_record.h"
#include "platform/core/fuzz/silent_messages.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct Setup {
    platform::fuzzing::SilentMessages messages;
    fs::path root;
    Setup()
    {
        platform::setMessageService(&messages);
        std::string pattern = (fs::temp_directory_path() / "korvane-record-fuzz-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        fs::create_directories(root / "outside");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    const fs::path folder = setup.root / "project";
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The project's files, a temporary and a note of the user's; a file outside the folder.
    const std::map<std::string, std::string> files = {{"demo.omb", "old"}, {"demo.ombtemp.abcdef", "new"},
                                                      {"notes.txt", "the user's"}};
    for (const auto& [name, bytes] : files)
        std::ofstream(folder / name, std::ios::binary) << bytes;
    std::ofstream(setup.root / "outside" / "thesis.tex", std::ios::binary) << "outside";
    std::ofstream(folder / ".demo.omb.saving", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    engine::FinishInterruptedSaveOf((folder / "demo.omb").string());
    if (readAll(setup.root / "outside" / "thesis.tex") != "outside")
        std::abort();
    // Whatever the folder holds now is bytes it held before: a finish only moves and removes files.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name == ".demo.omb.saving")
            continue;
        const std::string bytes = readAll(entry.path());
        bool known = false;
        for (const auto& [ignored, before] : files)
            known = known || bytes == before;
        if (!known)
            std::abort();
    }
    return 0;
}
