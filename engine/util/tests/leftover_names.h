#pragma once
// Files of the user's under every name a file a save or a generation makes for itself could have: for each
// of a project's files its save temporary ("temp." and six characters) and a generator's temporary ("." and
// six), with six characters of each class, and the names of a save's record. Half of them are old (a time
// in 2001), half new; all are the user's own.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <utime.h>

namespace engine::testing {

// Each file's bytes by its name.
using PlantedFiles = std::map<std::string, std::string>;

inline PlantedFiles PlantLeftoverLikeFiles(const std::filesystem::path& folder, const std::vector<std::string>& files)
{
    static const char* const kSix[] = {"abcdef", "ABCDEF", "012345", "a1B2c3", "backup", "draft2",
                                       "-_.~+=", " !#$%&", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"};
    std::vector<std::string> names;
    for (const std::string& file : files) {
        for (const char* six : kSix) {
            names.push_back(file + "temp." + six);
            names.push_back(file + "." + six);
        }
        names.push_back("." + file + ".saving");
        names.push_back("." + file + ".saving1");
    }
    PlantedFiles planted;
    for (const std::string& name : names) {
        const std::string bytes = "the user's own " + name + "\n";
        std::ofstream(folder / name, std::ios::binary) << bytes;
        if (planted.size() % 2 == 0) {
            const utimbuf old{978307200, 978307200};
            ::utime((folder / name).c_str(), &old);
        }
        planted[name] = bytes;
    }
    return planted;
}

// The names of `planted` whose file in `folder` is gone or changed.
inline std::vector<std::string> ChangedOf(const std::filesystem::path& folder, const PlantedFiles& planted)
{
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : planted) {
        std::ifstream in(folder / name, std::ios::binary);
        const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!std::filesystem::is_regular_file(folder / name) || now != bytes)
            changed.push_back(name);
    }
    return changed;
}

} // namespace engine::testing
