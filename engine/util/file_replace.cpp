// Replacing files through temporaries, alone or several as one commit, and the words for a failure.

#include "engine/util/file_io.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/util/descriptor.h"
#include "engine/util/save_record.h"
#include "platform/core/proven_file.h"
#include "platform/core/process_signals.h"

namespace engine {
namespace {

using platform::FileProof;

thread_local ReplaceOutcome t_lastReplace;

std::atomic<void (*)()> g_saveStepHook{nullptr};

void saveStep()
{
    if (void (*hook)() = g_saveStepHook.load())
        hook();
}

// The commit open on this thread, which holds the renames of the files written while it is open.
thread_local FileCommit* t_commit = nullptr;

std::string folderOf(const std::string& target)
{
    const std::string folder = std::filesystem::path(target).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

void flushFolderOf(const std::string& target)
{
    // A rename is durable only once the folder is flushed. The file is already replaced, so a folder that
    // cannot be flushed (some file systems refuse it) does not make the save a failure.
    Descriptor directory(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.fd >= 0)
        ::fsync(directory.fd);
}

// A name beside `target` for a file of the save's own: the target's name, "temp." and six random letters
// and digits, the target's name cut where the whole would be longer than the system's longest file name.
// Whether a file has it is found by creating it exclusively.
std::string newNameBeside(const std::string& target)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static constexpr std::size_t kAdded = 11; // "temp." and six letters
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    const std::size_t slash = target.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string name = target;
    if (target.size() - nameStart + kAdded > NAME_MAX)
        name.resize(nameStart + (NAME_MAX - kAdded));
    name += "temp.";
    for (int i = 0; i < 6; ++i)
        name.push_back(kLetters[pick(random)]);
    return name;
}

// Tries a new name again when one is taken. With 56 billion names, a hundred taken in a row means the
// folder answers "exists" to every name (the save then fails on it).
constexpr int kNameTries = 100;

// A name beside `target` that no file has now, for a file of the save's own; false (errno set) when none
// was found. The save holds the folder's lock, so no other save takes it before the save creates it.
bool chooseName(const std::string& target, std::string& name)
{
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        name = newNameBeside(target);
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0) {
            if (errno == ENOENT)
                return true;
            break;
        }
        errno = EEXIST;
    }
    name.clear();
    return false;
}

std::string fileNameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// SIGINT, SIGTERM and SIGHUP are held back while a file of a save's own has a name, so that an interrupt
// ends the program only once the save has put its files in place or taken its names away: in the whole
// program, whichever thread the signal reaches (platform::holdInterrupts), and on this thread also where
// the program has no handler of its own. Holds nest; the last release lets a held signal through.
thread_local int t_signalHolds = 0;
thread_local std::optional<platform::ScopedInterruptHold> t_signalHold;

void holdSignals()
{
    if (t_signalHolds++ == 0)
        t_signalHold.emplace();
}

void releaseSignals()
{
    if (t_signalHolds > 0 && --t_signalHolds == 0)
        t_signalHold.reset();
}

// Gives the unnamed temporary `fd` the name `name` (which no file had) and closes it; false (errno set, and
// the name not the save's) when it could not be given. The caller holds the signals.
bool linkTemporary(int& fd, const std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    int linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    if (linked != 0 && errno == ENOENT)
        linked = ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
    if (linked != 0)
        return false;
    saveStep();
    const FileProof made = FileProof::ofDescriptor(fd);
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0) {
        const int error = errno;
        platform::RemoveProvenFile(name, made);
        errno = error;
        return false;
    }
    return true;
}

// Writes `bytes` to the temporary `fd`, gives it the permissions `mode` (when `keepMode`: the new file keeps
// the permissions the user gave the old one) and flushes it; false with errno set.
bool fillTemporary(int fd, std::string_view bytes, bool keepMode, mode_t mode)
{
    return writeAll(fd, bytes) && (!keepMode || ::fchmod(fd, mode & 07777) == 0) && ::fsync(fd) == 0;
}

// A temporary without a name in the folder of `target`: its descriptor, or -1 with errno set (EOPNOTSUPP,
// EISDIR or EINVAL where the file system makes no such files).
int openUnnamed(const std::string& target)
{
    return ::open(folderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

bool noUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Writes a whole temporary under the name `temporary` (which no file had), created exclusively, and closes
// it. The caller holds the signals. On failure nothing of it is left, `temporary` is "" and `step` and
// `error` say why.
bool writeNamedTemporary(std::string_view bytes, bool keepMode, mode_t mode, std::string& temporary,
                         ReplaceFailure& step, int& error)
{
    Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file.fd < 0) {
        error = errno;
        step = ReplaceFailure::CreateTemporary;
        temporary.clear();
        return false;
    }
    const bool filled = fillTemporary(file.fd, bytes, keepMode, mode);
    const FileProof made = FileProof::ofDescriptor(file.fd);
    if (!filled || !file.close()) {
        error = errno;
        step = ReplaceFailure::WriteTemporary;
        platform::RemoveProvenFile(temporary, made);
        temporary.clear();
        return false;
    }
    saveStep();
    return true;
}

// Writes and flushes a temporary of `target` without a name, open on `fd`; false (`step` and `error` say
// why) when it could not be made or written, `error` EOPNOTSUPP when the file system makes no such files.
bool writeUnnamedTemporary(const std::string& target, std::string_view bytes, bool keepMode, mode_t mode, int& fd,
                           ReplaceFailure& step, int& error)
{
    fd = openUnnamed(target);
    if (fd < 0) {
        error = noUnnamedFiles(errno) ? EOPNOTSUPP : errno;
        step = ReplaceFailure::CreateTemporary;
        return false;
    }
    if (!fillTemporary(fd, bytes, keepMode, mode)) {
        error = errno;
        step = ReplaceFailure::WriteTemporary;
        ::close(fd);
        fd = -1;
        return false;
    }
    saveStep();
    return true;
}

// Keeps the file at `target` (whose content is `old`) under a new name of the save's own, to be put back
// should a later rename of the same commit fail, where the file system cannot exchange two names: a second
// link to it where it has them, else a flushed copy. The record names it first. The caller holds the
// signals. `keptProof` proves the kept file.
bool keepAside(const std::string& target, const FileProof& old, SaveRecords& record, std::string& kept,
               FileProof& keptProof, int& error)
{
    struct stat info {};
    FileProof content = old;
    content.timed = false; // a copy has a last change of its own
    if (!chooseName(target, kept) || ::lstat(target.c_str(), &info) != 0 ||
        !record.aside(target, fileNameOf(kept), content)) {
        error = errno != 0 ? errno : EIO;
        kept.clear();
        return false;
    }
    if (::link(target.c_str(), kept.c_str()) == 0) {
        keptProof = FileProof::of(info);
        return true;
    }
    if (errno == EEXIST) {
        error = errno;
        kept.clear();
        return false;
    }
    // No second link here (a file system without them, or too many): a copy, made as a temporary.
    std::string bytes;
    if (ReadWholeFile(target, bytes) != ReadResult::Ok) {
        error = errno != 0 ? errno : EIO;
        kept.clear();
        return false;
    }
    ReplaceFailure step = ReplaceFailure::None;
    if (!writeNamedTemporary(bytes, true, info.st_mode, kept, step, error))
        return false;
    keptProof = FileProof::ofPath(kept);
    return true;
}

// The proofs of the file at `target` a save is about to replace: the very file as the save found it, and
// its content and last change (kind None when it cannot be read).
void proveOld(const std::string& target, FileProof& identity, FileProof& content)
{
    Descriptor file(::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        identity = FileProof::ofPath(target);
        content = {};
        return;
    }
    identity = FileProof::of(info);
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t got = ::read(file.fd, bytes.data() + at, bytes.size() - at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        at += static_cast<std::size_t>(got);
    }
    content = at == bytes.size() ? ContentProofOf(bytes) : FileProof{};
    if (content.kind == FileProof::Kind::Content) {
        content.timed = true;
        content.seconds = identity.seconds;
        content.nanoseconds = identity.nanoseconds;
    }
}

bool replaceFileContents(const std::string& path, std::string_view bytes, ReplaceOutcome& outcome)
{
    ReplaceFailure& step = outcome.step;
    int& error = outcome.systemError;
    const std::string target = SaveTargetOf(path);
    // A file the user may not write is never replaced, though the rename alone would allow it.
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        error = errno;
        step = ReplaceFailure::ReadOnly;
        return false;
    }
    // Only a regular file is replaced: a folder, pipe or device in its place is refused before anything
    // is written, so a save of several files never finds it at the rename.
    if (exists && !S_ISREG(old.st_mode)) {
        error = S_ISDIR(old.st_mode) ? EISDIR : 0;
        step = ReplaceFailure::NotRegular;
        return false;
    }
    if (!t_commit->lockFolderOf(target)) {
        step = ReplaceFailure::Locked;
        outcome.saidBefore = t_commit->heldSaidBefore();
        return false;
    }
    // The temporary has no name until the commit step gives it one. Where the folder's file system
    // makes no unnamed files, or the program has no descriptor left to hold one open, the bytes are
    // kept and written when the commit names its temporaries.
    FileCommit::Held next{target, {}, -1, {}, exists, old.st_mode, false, ContentProofOf(bytes), {},
                          exists ? FileProof::of(old) : FileProof::absent()};
    const bool written = writeUnnamedTemporary(target, bytes, exists, old.st_mode, next.fd, step, error) ||
                         (step == ReplaceFailure::CreateTemporary &&
                          (error == EOPNOTSUPP || error == EMFILE || error == ENFILE));
    if (written && next.fd < 0) {
        next.bytes.assign(bytes);
        next.inMemory = true;
        step = ReplaceFailure::None;
        error = 0;
    }
    // A file of the commit written twice keeps its place in the order, with its newest temporary.
    if (FileCommit::Held* held = t_commit->find(target)) {
        t_commit->forget(*held);
        if (written)
            *held = std::move(next);
        else
            t_commit->drop(target);
    } else if (written) {
        t_commit->hold(std::move(next));
    }
    return written;
}

} // namespace

bool ReplaceFileContents(const std::string& path, std::string_view bytes)
{
    ReplaceOutcome outcome;
    outcome.path = path;
    bool replaced = false;
    if (t_commit != nullptr) {
        replaced = replaceFileContents(path, bytes, outcome);
    } else {
        // A file on its own is replaced as a commit of one file.
        FileCommit single;
        replaced = replaceFileContents(path, bytes, outcome);
        if (replaced && !single.Commit()) {
            replaced = false;
            outcome = LastReplaceOutcome();
            outcome.path = path;
        }
    }
    if (replaced)
        outcome.temporary.clear();
    t_lastReplace = std::move(outcome);
    return replaced;
}

FileCommit::FileCommit() : m_previous(t_commit)
{
    t_commit = this;
    // A descriptor kept for the save record, which the commit opens once its temporaries may have taken
    // every descriptor the program may have.
    m_reserve = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

FileCommit::~FileCommit()
{
    for (Held& held : m_held)
        forget(held);
    if (m_signalsHeld)
        releaseSignals();
    if (m_reserve >= 0)
        ::close(m_reserve);
    if (t_commit == this)
        t_commit = m_previous;
}

void FileCommit::forget(Held& held)
{
    if (held.fd >= 0)
        ::close(held.fd);
    held.fd = -1;
    if (!held.temporary.empty())
        platform::RemoveProvenFile(held.temporary, held.made);
    held.temporary.clear();
    held.bytes.clear();
    held.inMemory = false;
}

bool FileCommit::nameHeld()
{
    if (!m_signalsHeld) {
        holdSignals();
        m_signalsHeld = true;
    }
    if (m_held.empty() || m_record.open())
        return true;
    // Every name is chosen, and the record names them all, before the first is given.
    std::vector<std::string> names(m_held.size());
    std::vector<SaveRecord::Temporary> recorded;
    recorded.reserve(m_held.size());
    for (std::size_t i = 0; i < m_held.size(); ++i) {
        const Held& held = m_held[i];
        if (held.fd < 0 && !held.inMemory)
            continue;
        if (!chooseName(held.target, names[i]))
            return false;
        recorded.push_back({held.target, fileNameOf(names[i]), held.content});
    }
    if (m_reserve >= 0) {
        ::close(m_reserve);
        m_reserve = -1;
    }
    if (!m_record.begin(m_recordBeside.empty() ? std::string() : SaveTargetOf(m_recordBeside), recorded))
        return false;
    for (std::size_t i = 0; i < m_held.size(); ++i) {
        Held& held = m_held[i];
        if (held.fd >= 0) {
            if (!linkTemporary(held.fd, names[i]))
                return false;
            held.temporary = names[i];
            held.made = FileProof::ofPath(held.temporary);
        } else if (held.inMemory) {
            ReplaceFailure step = ReplaceFailure::None;
            int error = 0;
            held.temporary = names[i];
            const bool named = writeNamedTemporary(held.bytes, held.keepMode, held.mode, held.temporary, step, error);
            held.bytes = {};
            held.inMemory = false;
            if (!named) {
                errno = error;
                return false;
            }
            held.made = FileProof::ofPath(held.temporary);
        }
    }
    return true;
}

FileCommit::Held* FileCommit::find(const std::string& target)
{
    for (Held& held : m_held) {
        if (held.target == target)
            return &held;
    }
    return nullptr;
}

void FileCommit::hold(Held held)
{
    m_held.push_back(std::move(held));
}

void FileCommit::drop(const std::string& target)
{
    for (std::size_t i = 0; i < m_held.size(); ++i) {
        if (m_held[i].target == target) {
            m_held.erase(m_held.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

bool FileCommit::lockFolderOf(const std::string& target)
{
    if (!m_locks.lockFolderOf(target))
        return false;
    // A save into this folder that was killed before it ended is completed or undone first, once.
    finishFolderOf(target);
    return true;
}

bool FileCommit::lockFoldersOf(const std::vector<std::string>& targets)
{
    std::vector<std::string> resolved;
    resolved.reserve(targets.size());
    for (const std::string& target : targets)
        resolved.push_back(SaveTargetOf(target));
    if (!m_locks.lockFoldersOf(resolved))
        return false;
    for (const std::string& target : resolved)
        finishFolderOf(target);
    return true;
}

void FileCommit::finishFolderOf(const std::string& target)
{
    const std::string folder = folderOf(target);
    if (std::find(m_finished.begin(), m_finished.end(), folder) != m_finished.end())
        return;
    m_finished.push_back(folder);
    FinishInterruptedSave(target);
}

bool FileCommit::Commit()
{
    // Nothing more is held once the commit is made: the files written after it replace at once.
    if (t_commit == this)
        t_commit = m_previous;
    // From the first name given to the last old version taken away, no interrupt ends the program.
    if (!m_signalsHeld) {
        holdSignals();
        m_signalsHeld = true;
    }
    struct Release {
        bool& held;
        ~Release()
        {
            if (held)
                releaseSignals();
            held = false;
        }
    } release{m_signalsHeld};
    std::vector<SaveRecord::Commit> files;
    const bool named = nameHeld();
    // The content of each file a commit of several replaces, for its record: read once the temporaries are
    // named and closed, so that descriptors are free again.
    std::vector<FileProof> oldContent(m_held.size());
    if (named && m_held.size() > 1) {
        for (std::size_t i = 0; i < m_held.size(); ++i) {
            FileProof seen;
            if (m_held[i].old.kind != FileProof::Kind::Absent)
                proveOld(m_held[i].target, seen, oldContent[i]);
            else
                oldContent[i] = FileProof::absent();
        }
    }
    if (named && m_held.size() > 1) {
        // The commit line names each file's new and old versions; the temporaries' names are on the disk
        // before it.
        std::string last;
        for (std::size_t i = 0; i < m_held.size(); ++i) {
            const Held& each = m_held[i];
            FileProof made = each.content;
            made.timed = true;
            made.seconds = each.made.seconds;
            made.nanoseconds = each.made.nanoseconds;
            files.push_back({each.target, fileNameOf(each.temporary), made, oldContent[i]});
            if (const std::string folder = folderOf(each.target); folder != last) {
                flushFolderOf(each.target);
                last = folder;
            }
        }
    }
    if (!named || (!files.empty() && !m_record.commit(files))) {
        ReplaceOutcome failure;
        failure.step = ReplaceFailure::WriteTemporary;
        failure.systemError = errno;
        for (Held& each : m_held) {
            if (each.temporary.empty() && failure.path.empty())
                failure.path = each.target;
            forget(each);
        }
        if (failure.path.empty() && !m_held.empty())
            failure.path = m_held.back().target;
        if (!m_record.takenBeside().empty()) {
            failure.path = m_record.takenBeside();
            failure.recordTaken = true;
        }
        m_record.end();
        m_failed = failure.path;
        t_lastReplace = std::move(failure);
        m_held.clear();
        return false;
    }
    std::vector<Held> held;
    held.swap(m_held);
    // One file alone is put in place by one rename: it holds the old version or the new one at any time.
    if (held.size() == 1) {
        const Held& only = held.front();
        if (!platform::RenameProvenFile(only.temporary, only.made, only.target, only.old)) {
            ReplaceOutcome failure;
            failure.step = ReplaceFailure::Rename;
            failure.systemError = errno;
            failure.path = only.target;
            failure.temporary = only.temporary;
            platform::RemoveProvenFile(only.temporary, only.made);
            m_record.end();
            m_failed = only.target;
            t_lastReplace = std::move(failure);
            return false;
        }
        saveStep();
        flushFolderOf(only.target);
        m_record.end();
        return true;
    }
    // Each file replaced so far, with its old version kept aside ("" when there was none) and its proof.
    struct Replaced {
        std::string target;
        FileProof made;
        std::string kept;
        FileProof keptProof;
    };
    std::vector<Replaced> replaced;
    replaced.reserve(held.size());
    const auto flushFolders = [&] {
        std::string last;
        for (const Replaced& done : replaced) {
            if (const std::string folder = folderOf(done.target); folder != last) {
                flushFolderOf(done.target);
                last = folder;
            }
        }
    };
    for (std::size_t i = 0; i < held.size(); ++i) {
        const Held& next = held[i];
        ReplaceOutcome failure;
        failure.step = ReplaceFailure::Rename;
        if (next.old.kind == FileProof::Kind::Absent) {
            // A new file: taking it away again is putting back what was there.
            if (platform::RenameProvenFile(next.temporary, next.made, next.target, next.old)) {
                replaced.push_back({next.target, next.made, {}, {}});
                saveStep();
                continue;
            }
        } else if (platform::ChangeProvenFile(platform::FileChange::Exchange, next.temporary, next.made, next.target,
                                              next.old)) {
            // The two names swap in one step: the temporary's name now holds the old version.
            replaced.push_back({next.target, next.made, next.temporary, next.old});
            saveStep();
            continue;
        } else if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
            std::string kept;
            FileProof keptProof;
            if (!keepAside(next.target, oldContent[i], m_record, kept, keptProof, failure.systemError)) {
                failure.temporary.clear();
            } else if (platform::RenameProvenFile(next.temporary, next.made, next.target, next.old)) {
                replaced.push_back({next.target, next.made, kept, keptProof});
                continue;
            } else {
                failure.systemError = errno;
                failure.temporary = next.temporary;
                platform::RemoveProvenFile(kept, keptProof);
            }
        }
        if (failure.systemError == 0) {
            failure.systemError = errno;
            failure.temporary = next.temporary;
        }
        // The files already replaced get their old versions back (a new file is removed), newest first. The
        // record says so first, so that a program killed meanwhile is undone too.
        m_record.undo();
        for (auto done = replaced.rbegin(); done != replaced.rend(); ++done) {
            if (done->kept.empty())
                platform::RemoveProvenFile(done->target, done->made);
            else
                platform::RenameProvenFile(done->kept, done->keptProof, done->target, done->made);
        }
        flushFolders();
        for (std::size_t j = i; j < held.size(); ++j)
            platform::RemoveProvenFile(held[j].temporary, held[j].made);
        m_record.end();
        failure.path = next.target;
        t_lastReplace = std::move(failure);
        m_failed = next.target;
        return false;
    }
    flushFolders();
    for (const Replaced& done : replaced) {
        if (!done.kept.empty()) {
            platform::RemoveProvenFile(done.kept, done.keptProof);
            saveStep();
        }
    }
    m_record.end();
    return true;
}

void SetSaveStepHook(void (*hook)())
{
    g_saveStepHook.store(hook);
}

const ReplaceOutcome& LastReplaceOutcome()
{
    return t_lastReplace;
}

void ForgetLastReplaceOutcome()
{
    t_lastReplace = ReplaceOutcome{};
}

} // namespace engine
