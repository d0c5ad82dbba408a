#include "engine/util/save_record.h"

#include "engine/util/descriptor.h"
#include "engine/util/file_io.h"
#include "engine/util/program_title.h"
#include "engine/util/save_lock.h"
#include "platform/core/message_service.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

using platform::FileProof;

constexpr std::string_view kHeader = "korvane save record 2\n";
// Records written before records were sealed and named files by their place in the folder: read, and
// acted on only where their inode identities prove every file.
constexpr std::string_view kFirstHeader = "korvane save record 1\n";
// A record is a few lines per file; one far larger than the largest save is no record of ours.
constexpr off_t kLargestRecord = 64 * 1024 * 1024;

std::string folderOf(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

std::string fileNameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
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
    return error ? path : full.lexically_normal().string();
}

// A name a record may give a file: one in its own folder, never a path leading elsewhere.
bool plainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

void number(std::string& out, unsigned long long value)
{
    out += std::to_string(value);
    out += ' ';
}

// One field: its length, a space and its bytes, so that a name may hold any character.
void field(std::string& out, std::string_view text)
{
    number(out, text.size());
    out += text;
    out += ' ';
}

// What a record's proof field holds for a file whose content could not be read: nothing proves it.
constexpr std::string_view kUnproven = "?";

// A file's proof as a record holds it: size, whether its last change counts, that change, and its
// SHA-256 ("" for no file, kUnproven for a file that could not be read).
void proof(std::string& out, const FileProof& file)
{
    const bool content = file.kind == FileProof::Kind::Content;
    number(out, content ? file.size : 0);
    number(out, content && file.timed ? 1 : 0);
    number(out, content ? file.seconds : 0);
    number(out, content ? file.nanoseconds : 0);
    field(out, content                                 ? std::string_view(file.sha256)
               : file.kind == FileProof::Kind::Absent ? std::string_view()
                                                      : kUnproven);
}

// One entry of a record as read back.
struct Entry {
    char kind = 0;  // 'P' a temporary about to be named, 'A' an old version kept aside, 'F' a file of the commit
    FileProof made; // the temporary (P), the kept file (A), the new file (F)
    FileProof old;  // F: the replaced file (kind Absent: none)
    std::string target;
    std::string name;
};

struct Parsed {
    std::vector<Entry> entries;
    bool committed = false;
    bool undone = false;
    bool sealed = false;  // a seal proves the record is one a save wrote
    std::string outside;  // the first name it gives that leads out of its folder
};

// Reads the fields of a record's lines from `at`; every read is bounded by the text.
class Reader {
public:
    Reader(std::string_view text, std::size_t at) : m_text(text), m_at(at) {}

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
    bool proof(FileProof& value)
    {
        unsigned long long timed = 0;
        std::string hash;
        if (!number(value.size) || !number(timed) || !number(value.seconds) || !number(value.nanoseconds) ||
            !text(hash) || timed > 1 || (!hash.empty() && hash.size() != 64 && hash != kUnproven))
            return false;
        value.timed = timed == 1;
        value.kind = hash.empty() ? FileProof::Kind::Absent
                     : hash == kUnproven ? FileProof::Kind::None
                                         : FileProof::Kind::Content;
        value.sha256 = value.kind == FileProof::Kind::Content ? std::move(hash) : std::string();
        return true;
    }
    // An identity of the first records: inode, size and last change; an inode of 0 was not known.
    bool identity(FileProof& value)
    {
        if (!number(value.inode) || !number(value.size) || !number(value.seconds) || !number(value.nanoseconds))
            return false;
        value.kind = value.inode != 0 ? FileProof::Kind::Identity : FileProof::Kind::None;
        value.timed = true;
        return true;
    }
    // A seal's 64 hex digits and its line end.
    bool seal(std::string& value)
    {
        if (m_text.size() - m_at < 65 || m_text[m_at + 64] != '\n')
            return false;
        value.assign(m_text.substr(m_at, 64));
        m_at += 65;
        return true;
    }
    bool space() { return m_at < m_text.size() && m_text[m_at++] == ' '; }
    bool lineEnd() { return m_at < m_text.size() && m_text[m_at++] == '\n'; }
    bool kind(char& value)
    {
        if (m_at + 1 >= m_text.size())
            return false;
        const char next = m_text[m_at];
        if (m_text[m_at + 1] != (next == 'C' || next == 'U' ? '\n' : ' '))
            return false;
        value = next;
        m_at += 2;
        return true;
    }
    std::size_t at() const { return m_at; }

private:
    std::string_view m_text;
    std::size_t m_at;
};

// A record of the first kind names files by absolute paths: one whose folder is the record's own stands
// for its name there; any other leads out of the folder.
bool nameInFolder(std::string& path, const std::string& folder)
{
    const std::filesystem::path file = std::filesystem::path(path).lexically_normal();
    if (!file.is_absolute() || file.parent_path().string() != folder || !plainName(file.filename().string()))
        return false;
    path = file.filename().string();
    return true;
}

void keepFirst(std::string& outside, const std::string& name)
{
    if (outside.empty())
        outside = name.empty() ? std::string("\"\"") : name;
}

// The entries of `text` (a whole record found in `folder`, an absolute path) up to its last seal, or, in a
// record of the first kind, up to its first incomplete or damaged line: a save killed while it wrote a
// line never acted on that line.
Parsed parse(std::string_view text, const std::string& folder)
{
    const bool first = text.substr(0, kFirstHeader.size()) == kFirstHeader;
    Reader in(text, first ? kFirstHeader.size() : kHeader.size());
    platform::Sha256 hash;
    hash.add(text.substr(0, in.at()));
    Parsed parsed;
    Parsed pending; // read since the last seal
    std::size_t lineStart = in.at();
    char kind = 0;
    while (in.kind(kind)) {
        if (kind == 'S' && !first) {
            std::string seal;
            if (!in.seal(seal) || seal != hash.hex())
                break;
            for (Entry& entry : pending.entries)
                parsed.entries.push_back(std::move(entry));
            parsed.committed = parsed.committed || pending.committed;
            parsed.undone = parsed.undone || pending.undone;
            if (!pending.outside.empty())
                keepFirst(parsed.outside, pending.outside);
            parsed.sealed = true;
            pending = {};
        } else if (kind == 'C' || kind == 'U') {
            (kind == 'C' ? pending.committed : pending.undone) = true;
        } else {
            Entry entry;
            entry.kind = kind;
            const bool read = first ? in.identity(entry.made) && (kind != 'F' || in.identity(entry.old))
                                    : in.proof(entry.made) && (kind != 'F' || in.proof(entry.old));
            if ((kind != 'P' && kind != 'A' && kind != 'F') || !read || !in.text(entry.target) ||
                !in.text(entry.name) || !in.lineEnd())
                break;
            if (first && kind == 'F' && entry.old.kind == FileProof::Kind::None)
                entry.old = FileProof::absent();
            if (entry.made.kind == FileProof::Kind::Absent)
                entry.made = {};
            if (first && !nameInFolder(entry.target, folder))
                keepFirst(pending.outside, entry.target);
            if (!plainName(entry.target))
                keepFirst(pending.outside, entry.target);
            if (!plainName(entry.name))
                keepFirst(pending.outside, entry.name);
            pending.entries.push_back(std::move(entry));
        }
        hash.add(text.substr(lineStart, in.at() - lineStart));
        lineStart = in.at();
    }
    return first ? pending : parsed;
}

// What one finish of a record found: the files it left and why, for the user.
struct Finding {
    std::vector<std::string> left; // "name: why"
    bool act = true;
};

// The proof of the file `entry` made, without its last change: a temporary is told by its content alone,
// so a copy of the folder keeps the proof.
FileProof contentOnly(FileProof proof)
{
    if (proof.kind == FileProof::Kind::Content)
        proof.timed = false;
    return proof;
}

bool provenAs(const std::string& path, const FileProof& proof)
{
    return proof.kind != FileProof::Kind::None && platform::FileProven(path, proof);
}

bool absentAt(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// The one finish of the record `record` of the folder `folder`: checks that every file it names stands as
// the save left it, and only then completes or undoes the save and removes the save's own files.
class Finish {
public:
    Finish(const std::string& folder, const Parsed& record) : m_folder(folder), m_record(record) {}

    Finding run()
    {
        const bool forward = m_record.committed && !m_record.undone;
        // Each target: the old file, or already the new one.
        for (const Entry& file : m_record.entries) {
            if (file.kind != 'F')
                continue;
            const bool isNew = provenAs(at(file.target), file.made);
            const bool isOld = file.old.kind == FileProof::Kind::Absent ? absentAt(at(file.target))
                                                                       : provenAs(at(file.target), file.old);
            if (!isNew && !isOld) {
                leave(file.target, absentAt(at(file.target))
                                       ? "it is gone; the save that did not end had replaced it"
                                       : "it was changed after the save that did not end (it is neither the version "
                                         "before that save nor the one the save wrote), so it is kept as it is now");
                continue;
            }
            if (forward && !isNew && !provenAs(at(file.name), contentOnly(file.made)))
                leave(file.target, "the new version the save wrote for it (" + file.name + ") is not there as the save "
                                   "wrote it, so the save cannot be completed");
            if (!forward && isNew && !isOld && file.old.kind != FileProof::Kind::Absent && !oldKept(file))
                leave(file.target, "the version from before the save is not there as the save kept it, so the save "
                                   "cannot be undone");
        }
        // Each file of the save's own: gone, or the very content the save wrote or kept there.
        for (const Entry& own : m_record.entries) {
            if (!m_seen.insert(own.name).second || absentAt(at(own.name)))
                continue;
            if (!ownProof(own.name))
                leave(own.name, "it is not the file the save made under this name");
        }
        if (!m_finding.left.empty()) {
            m_finding.act = false;
            describeOwn();
            return m_finding;
        }
        forward ? complete() : undo();
        // What is left under a name of the save's own goes.
        for (const std::string& name : m_seen) {
            if (const FileProof* proof = ownProof(name); proof != nullptr && !absentAt(at(name)))
                platform::RemoveProvenFile(at(name), *proof);
        }
        return m_finding;
    }

private:
    std::string at(const std::string& name) const { return m_folder + "/" + name; }

    void leave(const std::string& name, const std::string& why)
    {
        m_finding.left.push_back(name + ": " + why);
    }

    // A proof that the file under the save's own name `name` is the save's: the content written there, or
    // the old version of a file a commit put there (by an exchange of names or kept aside). Null when none.
    const FileProof* ownProof(const std::string& name) const
    {
        for (const Entry& entry : m_record.entries) {
            if (entry.name != name)
                continue;
            if (entry.kind != 'A' && provenAs(at(name), contentOnly(entry.made)))
                return &entry.made;
            const FileProof& kept = entry.kind == 'A' ? entry.made : entry.old;
            if ((entry.kind == 'A' || entry.kind == 'F') && kept.kind != FileProof::Kind::Absent &&
                provenAs(at(name), contentOnly(kept)))
                return &kept;
        }
        return nullptr;
    }

    // Where the old version of `file` is kept (its temporary's name after an exchange, or a copy aside):
    // the name and its proof, or null.
    const Entry* keptOld(const Entry& file, const FileProof*& proof) const
    {
        if (provenAs(at(file.name), file.old)) {
            proof = &file.old;
            return &file;
        }
        for (const Entry& kept : m_record.entries) {
            if (kept.kind == 'A' && kept.target == file.target && provenAs(at(kept.name), contentOnly(kept.made))) {
                proof = &kept.made;
                return &kept;
            }
        }
        return nullptr;
    }
    bool oldKept(const Entry& file) const
    {
        const FileProof* proof = nullptr;
        return keptOld(file, proof) != nullptr;
    }

    void complete()
    {
        for (const Entry& file : m_record.entries) {
            if (file.kind == 'F' && !provenAs(at(file.target), file.made))
                change(platform::RenameProvenFile(at(file.name), contentOnly(file.made), at(file.target), file.old),
                       file.target);
        }
    }

    void undo()
    {
        for (auto file = m_record.entries.rbegin(); file != m_record.entries.rend(); ++file) {
            if (file->kind != 'F' || !provenAs(at(file->target), file->made))
                continue;
            if (file->old.kind == FileProof::Kind::Absent) {
                change(platform::RemoveProvenFile(at(file->target), file->made), file->target);
                continue;
            }
            if (provenAs(at(file->target), file->old))
                continue;
            const FileProof* proof = nullptr;
            if (const Entry* kept = keptOld(*file, proof))
                change(platform::RenameProvenFile(at(kept->name), contentOnly(*proof), at(file->target), file->made),
                       file->target);
        }
    }

    void change(bool made, const std::string& name)
    {
        if (!made)
            leave(name, "it could not be put back or in place (" + std::string(std::strerror(errno)) + ")");
    }

    // Says, for every file of the save's own that is left, what it holds.
    void describeOwn()
    {
        for (const Entry& own : m_record.entries) {
            if (own.kind == 'F' || absentAt(at(own.name)) || !m_described.insert(own.name).second)
                continue;
            if (provenAs(at(own.name), contentOnly(own.made)))
                leave(own.name, own.kind == 'A' ? "the version of " + own.target + " from before the save"
                                                : "the new version of " + own.target + " the save wrote");
            else
                for (const Entry& file : m_record.entries) {
                    if (file.kind == 'F' && file.name == own.name && provenAs(at(own.name), contentOnly(file.old))) {
                        leave(own.name, "the version of " + own.target + " from before the save");
                        break;
                    }
                }
        }
    }

    std::string m_folder;
    const Parsed& m_record;
    Finding m_finding;
    std::set<std::string> m_seen;
    std::set<std::string> m_described;
};

// Tells the user, once a session for each record, what a record left and why.
void tell(const std::string& record, const struct stat& info, const std::string& text)
{
    static std::mutex mutex;
    static std::set<std::string> told;
    const std::string key = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
                            std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_nsec) + ":" + record;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!told.insert(key).second)
            return;
    }
    platform::messageBox(text, ProgramTitle(), platform::MbOk | platform::MbIconWarning);
}

std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n" + line;
    return text;
}

} // namespace

platform::FileProof ContentProofOf(std::string_view bytes)
{
    return FileProof::content(bytes.size(), platform::Sha256Hex(bytes));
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
    // Each write ends with a seal over the whole record so far: what a killed save was writing is
    // never taken for what it wrote.
    m_sealed.add(lines);
    std::string sealed = lines + "S " + m_sealed.hex() + "\n";
    m_sealed.add(std::string_view(sealed).substr(lines.size()));
    return writeAll(m_fd, sealed) && ::fdatasync(m_fd) == 0;
}

bool SaveRecord::begin(const std::string& last, const std::vector<Temporary>& temporaries)
{
    // A file of the user's under the record's name stays as it is: the record takes the next name.
    for (int choice = 0; choice < kSaveRecordChoices && m_fd < 0; ++choice) {
        m_path = SaveRecordPathOf(last, choice);
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0 && errno != EEXIST)
            return false;
    }
    if (m_fd < 0) {
        errno = EEXIST;
        return false;
    }
    m_self = FileProof::ofDescriptor(m_fd);
    m_sealed = platform::Sha256();
    std::string lines(kHeader);
    for (const Temporary& each : temporaries) {
        lines += "P ";
        proof(lines, each.content);
        field(lines, fileNameOf(each.target));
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

bool SaveRecord::aside(const std::string& target, const std::string& name, const FileProof& old)
{
    std::string line = "A ";
    proof(line, old);
    field(line, fileNameOf(target));
    field(line, name);
    line += '\n';
    return append(line);
}

bool SaveRecord::commit(const std::vector<Commit>& files)
{
    std::string lines;
    for (const Commit& each : files) {
        lines += "F ";
        proof(lines, each.made);
        proof(lines, each.old);
        field(lines, fileNameOf(each.target));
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
    // The record's last change is its last write: the proof is taken once no more is written.
    m_self = FileProof::ofDescriptor(m_fd);
    ::close(m_fd);
    m_fd = -1;
    platform::RemoveProvenFile(m_path, m_self);
    flushFolder(folderOf(m_path));
}

std::string folderKey(const std::string& target)
{
    return folderOf(absolute(target));
}

SaveRecord* SaveRecords::of(const std::string& target)
{
    const std::string folder = folderKey(target);
    for (auto& [key, record] : m_records) {
        if (key == folder)
            return record.get();
    }
    return nullptr;
}

bool SaveRecords::begin(const std::string& beside, const std::vector<SaveRecord::Temporary>& temporaries)
{
    std::vector<std::pair<std::string, std::vector<SaveRecord::Temporary>>> folders;
    for (const SaveRecord::Temporary& each : temporaries) {
        const std::string folder = folderKey(each.target);
        auto group = std::find_if(folders.begin(), folders.end(), [&](const auto& f) { return f.first == folder; });
        if (group == folders.end())
            group = folders.insert(folders.end(), {folder, {}});
        group->second.push_back(each);
    }
    const std::string besideFolder = beside.empty() ? std::string() : folderKey(beside);
    for (auto& [folder, files] : folders) {
        auto record = std::make_unique<SaveRecord>();
        const std::string& last = folder == besideFolder ? beside : files.back().target;
        if (!record->begin(last, files)) {
            const int error = errno;
            if (error == EEXIST)
                m_takenBeside = last;
            end();
            errno = error;
            return false;
        }
        m_records.emplace_back(folder, std::move(record));
    }
    return true;
}

bool SaveRecords::aside(const std::string& target, const std::string& name, const platform::FileProof& old)
{
    SaveRecord* record = of(target);
    return record != nullptr && record->aside(target, name, old);
}

bool SaveRecords::commit(const std::vector<SaveRecord::Commit>& files)
{
    for (auto& [folder, record] : m_records) {
        std::vector<SaveRecord::Commit> own;
        for (const SaveRecord::Commit& each : files) {
            if (folderKey(each.target) == folder)
                own.push_back(each);
        }
        if (!record->commit(own))
            return false;
    }
    return true;
}

void SaveRecords::undo()
{
    for (auto& entry : m_records)
        entry.second->undo();
}

void SaveRecords::end()
{
    for (auto& entry : m_records)
        entry.second->end();
    m_records.clear();
}

namespace {

// Finishes the save whose record is at `path` in the folder `folder` (absolute), when it is a record and
// this thread holds the folder's save lock; says what it left when it cannot.
void finishRecord(const std::string& folder, const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !HoldsSaveLockOf(path))
        return;
    const std::string name = fileNameOf(path);
    std::string text;
    const bool isRecord = info.st_size >= static_cast<off_t>(kHeader.size()) && info.st_size <= kLargestRecord &&
                          ReadWholeFile(path, text) == ReadResult::Ok &&
                          (text.compare(0, kHeader.size(), kHeader) == 0 ||
                           text.compare(0, kFirstHeader.size(), kFirstHeader) == 0);
    // A file that does not even begin as a record is a file of the user's with a name like one.
    if (!isRecord)
        return;
    const Parsed record = parse(text, folder);
    const std::string where = "The save record " + name + " in " + folder;
    if (!record.outside.empty()) {
        tell(path, info, where + " names a file outside its folder (" + record.outside +
                             "). It was left as it is, and nothing it names was changed.");
        return;
    }
    const bool first = text.compare(0, kFirstHeader.size(), kFirstHeader) == 0;
    if ((!first && !record.sealed) || (first && record.entries.empty())) {
        tell(path, info, "The file " + name + " in " + folder +
                             " is named like a save's record, but it cannot be proven to be one a save wrote. It "
                             "was left as it is.");
        return;
    }
    if (info.st_uid != ::geteuid()) {
        tell(path, info, where + " belongs to another user. It was left as it is, and nothing it names was changed.");
        return;
    }
    const Finding finding = Finish(folder, record).run();
    if (!finding.act) {
        tell(path, info, where + " tells of a save that did not end. Its files do not stand as that save left them, "
                                 "so nothing was changed and the files are opened as they are now; these are left "
                                 "for you to keep or remove:" + joinLines(finding.left));
        return;
    }
    flushFolder(folder);
    if (!finding.left.empty())
        tell(path, info, where + " tells of a save that did not end; finishing it left:" + joinLines(finding.left));
    // A record of the first kind is removed only when a file it names proved it.
    platform::RemoveProvenFile(path, ContentProofOf(text));
    flushFolder(folder);
}

// Finishes every record in `folder` (absolute); `lock`: takes the folder's save lock first.
void finishRecordsIn(const std::string& folder, bool lock)
{
    std::vector<std::string> records;
    if (DIR* entries = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(entries)) {
            const std::string_view name(entry->d_name);
            if (name.size() > 8 && name[0] == '.' && name.find(".saving") != std::string_view::npos)
                records.push_back(folder + "/" + std::string(name));
        }
        ::closedir(entries);
    }
    if (records.empty())
        return;
    std::sort(records.begin(), records.end());
    SaveLocks locks;
    if (lock && !locks.lockFolderOf(records.front()))
        return;
    for (const std::string& record : records)
        finishRecord(folder, record);
}

} // namespace

void FinishInterruptedSave(const std::string& target)
{
    finishRecordsIn(folderOf(absolute(target)), false);
}

void FinishInterruptedSaveOf(const std::string& path)
{
    finishRecordsIn(folderOf(absolute(SaveTargetOf(path))), true);
}

} // namespace engine
