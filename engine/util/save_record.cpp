#include "engine/util/save_record.h"

#include "engine/util/descriptor.h"
#include "engine/util/file_io.h"
#include "engine/util/save_lock.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

constexpr std::string_view kHeader = "korvane save record 1\n";
// A record is a few lines per file; one far larger than the largest save is no record of ours.
constexpr off_t kLargestRecord = 64 * 1024 * 1024;

std::string folderOf(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

void flushFolder(const std::string& folder)
{
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.fd >= 0)
        ::fsync(directory.fd);
}

std::string absolute(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full.string();
}

// One field: its length, a space and its bytes, so that a name may hold any character.
void identity(std::string& out, const FileIdentity& file)
{
    for (const unsigned long long value : {file.inode, file.size, file.seconds, file.nanoseconds}) {
        out += std::to_string(value);
        out += ' ';
    }
}

void field(std::string& out, std::string_view text)
{
    out += std::to_string(text.size());
    out += ' ';
    out += text;
    out += ' ';
}

// One entry of a record as read back.
struct Entry {
    char kind = 0; // 'P' a temporary about to be named, 'A' an old version kept aside, 'F' a file of the commit
    FileIdentity made; // the temporary (P), the kept file (A), the new file (F)
    FileIdentity old;  // F: the replaced file (not known: none)
    std::string target;
    std::string name;
    std::string path() const { return (std::filesystem::path(folderOf(target)) / name).string(); }
};

// Reads entries from `text` (after the header) until its end or the first incomplete or damaged one: a
// save killed while it wrote a line never acted on that line.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    bool number(unsigned long long& value)
    {
        value = 0;
        std::size_t digits = 0;
        while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9' && digits < 20) {
            value = value * 10 + static_cast<unsigned>(m_text[m_at++] - '0');
            ++digits;
        }
        return digits > 0 && space();
    }
    bool text(std::string& value)
    {
        unsigned long long length = 0;
        if (!number(length) || length > PATH_MAX || length > m_text.size() - m_at)
            return false;
        value.assign(m_text.substr(m_at, length));
        m_at += length;
        return space();
    }
    bool identity(FileIdentity& value)
    {
        return number(value.inode) && number(value.size) && number(value.seconds) && number(value.nanoseconds);
    }
    bool space() { return m_at < m_text.size() && m_text[m_at++] == ' '; }
    bool lineEnd() { return m_at < m_text.size() && m_text[m_at++] == '\n'; }
    bool kind(char& value)
    {
        if (m_at + 1 >= m_text.size() || m_text[m_at + 1] != (m_text[m_at] == 'C' || m_text[m_at] == 'U' ? '\n' : ' '))
            return false;
        value = m_text[m_at];
        m_at += 2;
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

struct Parsed {
    std::vector<Entry> entries;
    bool committed = false;
    bool undone = false;
};

Parsed parse(std::string_view text)
{
    Parsed parsed;
    Reader in(text.substr(kHeader.size()));
    char kind = 0;
    while (in.kind(kind)) {
        if (kind == 'C') {
            parsed.committed = true;
            continue;
        }
        if (kind == 'U') {
            parsed.undone = true;
            continue;
        }
        Entry entry;
        entry.kind = kind;
        if ((kind != 'P' && kind != 'A' && kind != 'F') || !in.identity(entry.made) ||
            (kind == 'F' && !in.identity(entry.old)) || !in.text(entry.target) || !in.text(entry.name) || !in.lineEnd())
            break;
        // A temporary is only ever a name beside its file, never a path elsewhere.
        if (entry.name.empty() || entry.name.find('/') != std::string::npos || entry.name == "." || entry.name == "..")
            break;
        parsed.entries.push_back(std::move(entry));
    }
    return parsed;
}

// The identity of a regular file of the user's at `path` (not known when there is none).
FileIdentity ownIdentity(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return {};
    return IdentityOf(info);
}

void completeOrUndo(const Parsed& record)
{
    const bool forward = record.committed && !record.undone;
    for (const Entry& file : record.entries) {
        if (file.kind != 'F')
            continue;
        const FileIdentity now = ownIdentity(file.target);
        if (forward) {
            if (!(now == file.made) && ownIdentity(file.path()) == file.made)
                ::rename(file.path().c_str(), file.target.c_str());
            continue;
        }
        if (!file.old.known()) {
            if (now == file.made)
                ::unlink(file.target.c_str());
            continue;
        }
        if (now == file.old)
            continue;
        // The old version: under the temporary's name after an exchange, else kept aside (a second link,
        // or a copy).
        if (ownIdentity(file.path()) == file.old) {
            ::rename(file.path().c_str(), file.target.c_str());
            continue;
        }
        for (const Entry& kept : record.entries) {
            const FileIdentity aside = ownIdentity(kept.path());
            if (kept.kind == 'A' && kept.target == file.target && aside.known() &&
                (!kept.made.known() || aside == kept.made)) {
                ::rename(kept.path().c_str(), file.target.c_str());
                break;
            }
        }
    }
    // What is left under a name of the save's own goes, when it is still the file the save made there.
    for (const Entry& left : record.entries) {
        const FileIdentity now = ownIdentity(left.path());
        if (now.known() && (!left.made.known() || now == left.made || (left.kind == 'F' && now == left.old)))
            ::unlink(left.path().c_str());
    }
}

} // namespace

FileIdentity IdentityOf(const struct stat& info)
{
    return {static_cast<unsigned long long>(info.st_ino), static_cast<unsigned long long>(info.st_size),
            static_cast<unsigned long long>(info.st_mtim.tv_sec), static_cast<unsigned long long>(info.st_mtim.tv_nsec)};
}

std::string SaveRecordPathOf(const std::string& target, int choice)
{
    const std::filesystem::path path(target);
    std::string name = "." + path.filename().string();
    const std::string added = ".saving" + (choice > 0 ? std::to_string(choice) : std::string());
    if (name.size() + added.size() > NAME_MAX)
        name.resize(NAME_MAX - added.size());
    name += added;
    return (std::filesystem::path(folderOf(target)) / name).string();
}

SaveRecord::~SaveRecord()
{
    end();
}

bool SaveRecord::append(const std::string& lines)
{
    return writeAll(m_fd, lines) && ::fdatasync(m_fd) == 0;
}

bool SaveRecord::begin(const std::string& last, const std::vector<Temporary>& temporaries)
{
    // A file of the user's under the record's name stays as it is: the record takes the next name.
    for (int choice = 0; choice < kSaveRecordChoices && m_fd < 0; ++choice) {
        m_path = SaveRecordPathOf(absolute(last), choice);
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0 && errno != EEXIST)
            return false;
    }
    if (m_fd < 0)
        return false;
    std::string lines(kHeader);
    for (const Temporary& each : temporaries) {
        lines += "P ";
        identity(lines, each.identity);
        field(lines, absolute(each.target));
        field(lines, each.name);
        lines += '\n';
    }
    if (!append(lines)) {
        const int error = errno;
        end();
        errno = error;
        return false;
    }
    // The record's own name is on the disk before any name it covers.
    flushFolder(folderOf(m_path));
    return true;
}

bool SaveRecord::aside(const std::string& target, const std::string& name, const FileIdentity& kept)
{
    std::string line = "A ";
    identity(line, kept);
    field(line, absolute(target));
    field(line, name);
    line += '\n';
    return append(line);
}

bool SaveRecord::commit(const std::vector<Commit>& files)
{
    std::string lines;
    for (const Commit& each : files) {
        lines += "F ";
        identity(lines, each.made);
        identity(lines, each.old);
        field(lines, absolute(each.target));
        field(lines, each.name);
        lines += '\n';
    }
    lines += "C\n";
    return append(lines);
}

void SaveRecord::undo()
{
    append("U\n");
}

void SaveRecord::end()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    ::unlink(m_path.c_str());
    flushFolder(folderOf(m_path));
}

namespace {

// Completes or undoes the save whose record is at `path`, when it is one; false when no file has that name.
bool finishRecord(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        info.st_size < static_cast<off_t>(kHeader.size()) || info.st_size > kLargestRecord ||
        !HoldsSaveLockOf(path))
        return true;
    std::string text;
    if (ReadWholeFile(path, text) != ReadResult::Ok || text.compare(0, kHeader.size(), kHeader) != 0)
        return true;
    const Parsed record = parse(text);
    std::vector<std::string> targets;
    for (const Entry& entry : record.entries)
        targets.push_back(entry.target);
    // The folders of the record's other files are locked too while it is finished.
    SaveLocks others;
    others.lockFoldersOf(targets);
    for (const std::string& file : targets) {
        if (!HoldsSaveLockOf(file))
            return true; // finished by a later open or save that can lock them all
    }
    completeOrUndo(record);
    std::string last;
    for (const std::string& file : targets) {
        if (const std::string folder = folderOf(file); folder != last) {
            flushFolder(folder);
            last = folder;
        }
    }
    ::unlink(path.c_str());
    flushFolder(folderOf(path));
    return true;
}

} // namespace

void FinishInterruptedSave(const std::string& target)
{
    const std::string full = absolute(target);
    // A record takes a later name only while the earlier ones are taken.
    for (int choice = 0; choice < kSaveRecordChoices && finishRecord(SaveRecordPathOf(full, choice)); ++choice) {
    }
}

void FinishInterruptedSaveOf(const std::string& path)
{
    const std::string target = absolute(SaveTargetOf(path));
    // Every record in the file's folder: a save of one of the project's files alone keeps it beside that file.
    std::vector<std::string> records;
    if (DIR* folder = ::opendir(folderOf(target).c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            const std::string_view name(entry->d_name);
            if (name.size() > 8 && name[0] == '.' && name.find(".saving") != std::string_view::npos)
                records.push_back((std::filesystem::path(folderOf(target)) / std::string(name)).string());
        }
        ::closedir(folder);
    }
    if (records.empty())
        return;
    SaveLocks lock;
    if (!lock.lockFolderOf(target))
        return;
    for (const std::string& record : records)
        finishRecord(record);
}

} // namespace engine
