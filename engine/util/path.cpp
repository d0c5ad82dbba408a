/*
 * Gives POSIX path, clock, environment and current-folder helpers, with backslashes always
 * rewritten to slashes before a path reaches the system. ResolvePath makes a name absolute from
 * the current folder and folds "." and "..", asking realpath about each ".." so that a linked
 * folder resolves as the system would. DirectoryOfPath and FileNameOfPath accept either slash, so
 * they work on names that were never converted. MakeTempFileName either formats a numbered name or
 * claims a unique one with mkstemp and removes it again, returning only the name.
 * CurrentDirectoryGuard changes folder for its lifetime and changes back only if its own change
 * succeeded.
 */
#include "engine/util/path.h"

#include "platform/core/program_path.h"
#include "platform/core/proven_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace engine {
namespace {

// Both kinds count, so a Windows-style name splits without being converted first.
bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::tm localNow()
{
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts;
}

} // namespace

std::string MakeNativePath(std::string_view path)
{
    std::string result(path);
    ToNativeSeparators(result);
    return result;
}

void ToNativeSeparators(std::string& path)
{
    // Only backslashes are rewritten: "a\b/c" becomes "a/b/c".
    for (char& c : path)
        if (c == '\\')
            c = '/';
}

// tm_year counts years from 1900.
int CurrentYear() { return localNow().tm_year + 1900; }

std::string DateTimeText()
{
    std::tm t = localNow();
    char buffer[64];
    // Month first, then day; tm_mon is zero-based, hence the +1.
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", t.tm_mon + 1, t.tm_mday,
                  t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return buffer;
}

bool FileExists(std::string_view path)
{
    if (path.empty())
        return false;
    struct stat info {};
    // stat follows links, so a link to a regular file counts as a file, while a folder never does.
    return ::stat(MakeNativePath(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string ResolvePath(std::string_view path)
{
    std::string native = MakeNativePath(path);
    // No name names no file, not the current folder.
    if (native.empty())
        return {};
    std::string full;
    if (native[0] == '/') {
        full = native;
    } else {
        std::string current = GetCurrentDirectoryText();
        // Without the current folder a relative name cannot be placed, so it resolves to nothing.
        if (current.empty())
            return {};
        full = current + "/" + native;
    }
    std::vector<std::string> parts;
    std::size_t pos = 0;
    // The <= runs the loop once more for the part after the last slash: for "/a/b", the empty part
    // before the first slash is skipped, then "a" and "b" are kept.
    while (pos <= full.size()) {
        std::size_t next = full.find('/', pos);
        if (next == std::string::npos)
            next = full.size();
        std::string part = full.substr(pos, next - pos);
        if (part == "..") {
            // ".." is the parent of the folder the system reaches, which differs from the name's own
            // folder after a linked folder: the folder so far is resolved first. A folder that does not
            // exist (yet) holds no link to follow, and its ".." is folded as written.
            std::string reached;
            for (const std::string& kept : parts)
                reached += "/" + kept;
            if (reached.empty()) {
                // the root is its own parent
            } else if (char* real = ::realpath(reached.c_str(), nullptr)) {
                parts.clear();
                const std::string_view resolved(real);
                // Starting at 1 skips the leading slash, so "/x/y" becomes the parts x and y.
                for (std::size_t at = 1; at < resolved.size();) {
                    const std::size_t end = std::min(resolved.find('/', at), resolved.size());
                    parts.emplace_back(resolved.substr(at, end - at));
                    at = end + 1;
                }
                std::free(real);
                // For a resolved root there are no parts, and nothing is popped.
                if (!parts.empty())
                    parts.pop_back();
            } else {
                // Here reached was not empty, so parts holds at least one part: "/no/such/.."
                // folds to "/no".
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = next + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    // No parts left stands for the root: "/.." gives "/".
    return result.empty() ? "/" : result;
}

std::string ProgramDirectory() { return platform::programDirectory(); }

std::string DirectoryOfPath(std::string_view path)
{
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (isSeparator(path[i]))
            last = i;
    // A bare name such as "file" lies in the current folder.
    if (last == std::string_view::npos)
        return ".";
    // "/file" gives "/", keeping the separator.
    if (last == 0)
        return std::string(1, path[0]);
    std::string directory(path.substr(0, last));
    // "C:\x" gives "C:\", not the relative "C:".
    if (directory.size() == 2 && directory[1] == ':')
        directory.push_back(path[last]); // a drive root keeps its separator
    return directory;
}

std::string FileNameOfPath(std::string_view path)
{
    // A trailing separator gives an empty name: "a/b/" gives "".
    for (std::size_t i = path.size(); i > 0; --i)
        if (isSeparator(path[i - 1]))
            return std::string(path.substr(i));
    return std::string(path);
}

std::string GetCurrentDirectoryText()
{
    std::vector<char> buffer(4096);
    // A current folder longer than the buffer makes getcwd fail, and the result is empty.
    if (!::getcwd(buffer.data(), buffer.size()))
        return {};
    return buffer.data();
}

bool SetCurrentDirectoryText(std::string_view path)
{
    std::string native = MakeNativePath(path);
    return !native.empty() && ::chdir(native.c_str()) == 0;
}

std::string GetEnvironmentText(const char* name)
{
    const char* value = name ? std::getenv(name) : nullptr;
    if (!value)
        return {};
    std::string text(value);
    // A value longer than 1023 characters is treated as unset.
    return text.size() > 1023 ? std::string() : text;
}

std::string MakeTempFileName(std::string_view folder, std::string_view prefix, unsigned number)
{
    std::string directory = MakeNativePath(folder);
    if (directory.empty()) {
        directory = GetEnvironmentText("TMPDIR");
        if (directory.empty())
            directory = "/tmp";
    }
    // directory is never empty here, thanks to the fallbacks above.
    if (directory.back() != '/')
        directory.push_back('/');
    // Only the first three characters of the prefix are used.
    std::string start = directory + std::string(prefix.substr(0, 3));
    if (number != 0) {
        char tail[32];
        // Only the low 16 bits are used, in hex: 0x12345 gives "2345.TMP". No file is made and no
        // clash is checked.
        std::snprintf(tail, sizeof tail, "%X.TMP", number & 0xFFFFu);
        return start + tail;
    }
    std::string pattern = start + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp creates the file and fills in the X's, claiming a name no other file has.
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return {};
    // The proof comes from the open descriptor, and the removal is passed that proof, so the
    // returned name refers to no file.
    const platform::FileProof made = platform::FileProof::ofDescriptor(fd);
    ::close(fd);
    platform::RemoveProvenFile(name.data(), made);
    return name.data();
}

CurrentDirectoryGuard::CurrentDirectoryGuard(std::string_view directory)
    : m_previous(GetCurrentDirectoryText())
{
    // m_changed is set only when the old folder is known and the change succeeded, so the
    // destructor never changes to an empty name.
    m_changed = !m_previous.empty() && SetCurrentDirectoryText(directory);
}

CurrentDirectoryGuard::~CurrentDirectoryGuard()
{
    if (m_changed && ::chdir(m_previous.c_str()) != 0) {
        // The old folder has gone; nothing sensible is left to do.
    }
}

} // namespace engine
