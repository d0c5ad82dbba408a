#pragma once
// Reading the product's own sources for the tests of a law that every road must pass: the files of some
// top folders (tests, testing helpers and fuzz targets excepted), with comments and string literals taken
// out so that a text naming a call is no finding.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace korvane::testing {

// The source tree: KORVANE_SOURCE_DIR, else the folder the tests were built from.
inline std::filesystem::path SourceRoot(const char* fallback)
{
    const char* root = std::getenv("KORVANE_SOURCE_DIR");
    return root != nullptr && *root != '\0' ? std::filesystem::path(root) : std::filesystem::path(fallback);
}

// Comments go; string literals keep their quotes and, unless `blankTexts`, their contents. Line breaks
// stay, so line numbers hold.
inline std::string WithoutCommentsAndTexts(const std::string& source, bool blankTexts)
{
    std::string out;
    out.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
            while (i < source.size() && source[i] != '\n')
                ++i;
            if (i < source.size())
                out += '\n';
            continue;
        }
        if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
            i += 2;
            while (i + 1 < source.size() && !(source[i] == '*' && source[i + 1] == '/')) {
                if (source[i] == '\n')
                    out += '\n';
                ++i;
            }
            ++i;
            continue;
        }
        if (c == '"' || c == '\'') {
            out += c;
            for (++i; i < source.size() && source[i] != c && source[i] != '\n'; ++i) {
                if (source[i] == '\\' && i + 1 < source.size()) {
                    if (!blankTexts)
                        out += source[i];
                    ++i;
                }
                if (!blankTexts)
                    out += source[i];
            }
            if (i < source.size())
                out += source[i];
            continue;
        }
        out += c;
    }
    return out;
}

inline int LineOf(const std::string& text, std::size_t at)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// Calls `visit` with the path relative to `root` and the whole text of every C++ source below the `tops`
// of `root`, tests, testing helpers and fuzz targets excepted; returns how many it read.
inline std::size_t ForEachProductSource(const std::filesystem::path& root, const std::vector<std::string>& tops,
                                        const std::function<void(const std::filesystem::path&, const std::string&)>& visit)
{
    namespace fs = std::filesystem;
    std::size_t read = 0;
    for (const std::string& top : tops) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file())
                continue;
            const fs::path relative = fs::relative(entry.path(), root);
            const std::string ext = relative.extension().string();
            if (ext != ".cpp" && ext != ".h" && ext != ".hpp" && ext != ".cc")
                continue;
            bool test = false;
            for (const fs::path& part : relative) {
                if (part == "tests" || part == "testing" || part == "fuzz")
                    test = true;
            }
            if (test)
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            ++read;
            visit(relative, content.str());
        }
    }
    return read;
}

} // namespace korvane::testing
