#include "platform/core/proven_file.h"

#include "platform/core/sha256.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// The bytes of the regular file at `path`, up to `limit` of them and never through a link; false when it
// cannot be read whole or is larger.
bool readSmall(const std::string& path, unsigned long long limit, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<unsigned long long>(info.st_size) <= limit;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t at = 0;
        while (ok && at < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + at, bytes.size() - at);
            if (got < 0 && errno == EINTR)
                continue;
            ok = got > 0;
            at += got > 0 ? static_cast<std::size_t>(got) : 0;
        }
        char more = 0;
        ok = ok && ::read(fd, &more, 1) == 0;
    }
    ::close(fd);
    return ok;
}

bool timeMatches(const struct stat& info, const FileProof& proof)
{
    return !proof.timed || (static_cast<unsigned long long>(info.st_mtim.tv_sec) == proof.seconds &&
                            static_cast<unsigned long long>(info.st_mtim.tv_nsec) == proof.nanoseconds);
}

std::string folderOf(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

// Whether the folder `folder` (never a link) is the program's own: it holds the mark with its text.
bool ownFolder(const std::string& folder, const FileProof& proof)
{
    struct stat info {};
    if (proof.mark.empty() || ::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    std::string text;
    return readSmall(folder + "/" + proof.mark, proof.markText.size(), text) && text == proof.markText;
}

// Whether `to` may be taken by a rename: nothing stands there, or the file `over` proves.
bool mayReplace(const std::string& to, const FileProof& over)
{
    if (over.kind == FileProof::Kind::Absent) {
        struct stat info {};
        return ::lstat(to.c_str(), &info) != 0 && errno == ENOENT;
    }
    return FileProven(to, over);
}

} // namespace

FileProof FileProof::absent()
{
    FileProof proof;
    proof.kind = Kind::Absent;
    return proof;
}

FileProof FileProof::of(const struct stat& info)
{
    FileProof proof;
    proof.kind = Kind::Identity;
    proof.device = static_cast<unsigned long long>(info.st_dev);
    proof.inode = static_cast<unsigned long long>(info.st_ino);
    proof.size = static_cast<unsigned long long>(info.st_size);
    proof.timed = true;
    proof.seconds = static_cast<unsigned long long>(info.st_mtim.tv_sec);
    proof.nanoseconds = static_cast<unsigned long long>(info.st_mtim.tv_nsec);
    return proof;
}

FileProof FileProof::ofDescriptor(int fd)
{
    struct stat info {};
    return fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? of(info) : FileProof{};
}

FileProof FileProof::ofPath(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? of(info) : FileProof{};
}

FileProof FileProof::content(unsigned long long size, std::string sha256)
{
    FileProof proof;
    proof.kind = Kind::Content;
    proof.size = size;
    proof.sha256 = std::move(sha256);
    return proof;
}

FileProof FileProof::ownFolder(std::string mark, std::string markText)
{
    FileProof proof;
    proof.kind = Kind::OwnFolder;
    proof.mark = std::move(mark);
    proof.markText = std::move(markText);
    return proof;
}

namespace {

// Whether every entry of `folder` is the mark or one being written.
bool onlyMarks(const std::string& folder, const std::string& mark)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().filename().string().rfind(mark, 0) != 0)
            return false;
    }
    return !error;
}

// Puts the mark in `folder` whole, in one step: written under a name of its own, then linked to the mark's
// name, which another program putting the same mark may have taken first.
void placeMark(const std::string& folder, const FileProof& proof)
{
    std::string writing = folder + "/" + proof.mark + ".XXXXXX";
    const int fd = ::mkstemp(writing.data());
    if (fd < 0)
        return;
    std::size_t at = 0;
    while (at < proof.markText.size()) {
        const ssize_t put = ::write(fd, proof.markText.data() + at, proof.markText.size() - at);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        at += static_cast<std::size_t>(put);
    }
    const FileProof made = FileProof::ofDescriptor(fd);
    if (::close(fd) == 0 && at == proof.markText.size())
        ::link(writing.c_str(), (folder + "/" + proof.mark).c_str());
    ChangeProvenFile(FileChange::Remove, writing, made);
}

} // namespace

bool MakeOwnFolder(const std::string& folder, const FileProof& proof, bool made)
{
    if (proof.kind != FileProof::Kind::OwnFolder || proof.mark.empty()) {
        errno = EINVAL;
        return false;
    }
    const bool created = made || ::mkdir(folder.c_str(), 0700) == 0;
    if (!created && errno != EEXIST)
        return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (ownFolder(folder, proof))
            return true;
        // Only a folder of this user's, never a link put at its name, and, unless this program made it
        // just now, only one that holds nothing but marks being put there.
        struct stat info {};
        if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
            (!created && !onlyMarks(folder, proof.mark)))
            break;
        placeMark(folder, proof);
    }
    errno = EEXIST;
    return false;
}

bool FileProven(const std::string& path, const FileProof& proof)
{
    struct stat info {};
    const bool exists = ::lstat(path.c_str(), &info) == 0;
    switch (proof.kind) {
    case FileProof::Kind::None:
        return false;
    case FileProof::Kind::Absent:
        return !exists && errno == ENOENT;
    case FileProof::Kind::OwnFolder:
        // A file of the folder, never one the folder names through a link.
        return exists && S_ISREG(info.st_mode) && ownFolder(folderOf(path), proof);
    case FileProof::Kind::Identity:
        return exists && S_ISREG(info.st_mode) && (proof.device == 0 || info.st_dev == proof.device) &&
               info.st_ino == proof.inode && static_cast<unsigned long long>(info.st_size) == proof.size &&
               timeMatches(info, proof);
    case FileProof::Kind::Content: {
        if (!exists || !S_ISREG(info.st_mode) || static_cast<unsigned long long>(info.st_size) != proof.size ||
            !timeMatches(info, proof) || proof.sha256.size() != 64)
            return false;
        std::string bytes;
        return readSmall(path, proof.size, bytes) && Sha256Hex(bytes) == proof.sha256;
    }
    }
    return false;
}

bool ChangeProvenFile(FileChange change, const std::string& path, const FileProof& proof, const std::string& to,
                      const FileProof& over)
{
    if (change == FileChange::RemoveFolder) {
        if (proof.kind != FileProof::Kind::OwnFolder || !ownFolder(path, proof)) {
            errno = ESTALE;
            return false;
        }
        const std::string mark = path + "/" + proof.mark;
        return ::unlink(mark.c_str()) == 0 && ::rmdir(path.c_str()) == 0;
    }
    if (proof.kind == FileProof::Kind::Absent || !FileProven(path, proof)) {
        // A file that is not there is answered as the system answers; one that is there but unproven stays.
        struct stat info {};
        errno = ::lstat(path.c_str(), &info) != 0 ? errno : ESTALE;
        return false;
    }
    if ((change != FileChange::Remove && !mayReplace(to, over)) ||
        (change == FileChange::Exchange && over.kind == FileProof::Kind::Absent)) {
        errno = ESTALE;
        return false;
    }
    switch (change) {
    case FileChange::Remove:
        return ::unlink(path.c_str()) == 0;
    case FileChange::Rename:
        if (over.kind == FileProof::Kind::Absent) {
            // Nothing may take the name meanwhile: where the system cannot refuse a name that is taken, the
            // check above stands (callers hold the folder's lock).
            if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
                return true;
            if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return false;
        }
        return ::rename(path.c_str(), to.c_str()) == 0;
    case FileChange::Exchange:
        return ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0;
    case FileChange::RemoveFolder:
        break;
    }
    return false;
}

} // namespace platform
