/*
 * Reads and writes whole files, with a per-thread overlay that lets reads see given contents
 * instead of the disk. A ReadOverlay installs its map as the current thread's overlay and restores
 * the previous one when destroyed, so overlays nest and must end in reverse order.
 * CheckReadableFile and ReadWholeFile look a path up in the overlay first, by its normalized
 * absolute form. Only then do they touch the file system, refusing files that are not regular and
 * files over kMaxReadSize. ReadFailureReason turns a ReadResult into text, checking the path again
 * to say why.
 */
#include "engine/util/file_io.h"

#include "engine/util/descriptor.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

// Per thread, so an overlay set on one thread is never seen by reads on another; nullptr means
// reads go to the disk.
thread_local const std::map<std::string, std::string>* t_overlay = nullptr;

const std::string* overlaid(const std::string& path)
{
    if (t_overlay == nullptr)
        return nullptr;
    // Lookups use the same keyOf form: relative to the same working directory, "a/../b.x" and
    // "b.x" give the same key.
    const auto found = t_overlay->find(ReadOverlay::keyOf(path));
    return found != t_overlay->end() ? &found->second : nullptr;
}

} // namespace

ReadOverlay::ReadOverlay(std::map<std::string, std::string> files)
    : m_files(std::move(files))
    , m_previous(t_overlay)
{
    // The pointer refers to m_files, which this object owns, so it stays valid for exactly this
    // object's lifetime.
    t_overlay = &m_files;
}

ReadOverlay::~ReadOverlay()
{
    t_overlay = m_previous;
}

std::string ReadOverlay::keyOf(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // When no absolute path can be formed, the path as given is normalized instead;
    // lexically_normal resolves "." and ".." without touching the disk, so links are not followed.
    return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

ReadResult CheckReadableFile(const std::string& path)
{
    if (overlaid(path) != nullptr)
        return ReadResult::Ok;
    // Opening a device or a named pipe may have effects of its own, so what the path is comes first.
    struct stat named {};
    // A path that cannot be stat'ed falls through to open, which then reports the failure as
    // OpenFailed.
    if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode))
        return ReadResult::NotRegular;
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    return file.fd < 0 ? ReadResult::OpenFailed : ReadResult::Ok;
}

ReadResult ReadWholeFile(const std::string& path, std::string& bytes)
{
    if (const std::string* standing = overlaid(path)) {
        bytes = *standing;
        return ReadResult::Ok;
    }
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode))
        return ReadResult::NotRegular;
    // Without O_NONBLOCK, opening a named pipe put at the name since would wait for a writer.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.fd < 0)
        return ReadResult::OpenFailed;
    struct stat info {};
    // Checked again on the open descriptor because the name may have been replaced between stat
    // and open.
    if (::fstat(file.fd, &info) != 0)
        return ReadResult::ReadFailed;
    if (!S_ISREG(info.st_mode))
        return ReadResult::NotRegular;
    // The size limit is checked before any allocation and reported as NoMemory, as a failed
    // allocation is.
    if (static_cast<unsigned long long>(info.st_size) > kMaxReadSize)
        return ReadResult::NoMemory;
    std::string buffer;
    try {
        buffer.resize(static_cast<std::size_t>(info.st_size));
    } catch (const std::bad_alloc&) {
        return ReadResult::NoMemory;
    }
    std::size_t done = 0;
    // read may return fewer bytes than asked, so the loop continues; a zero return before the
    // expected size counts as ReadFailed.
    while (done < buffer.size()) {
        ssize_t n = ::read(file.fd, buffer.data() + done, buffer.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return ReadResult::ReadFailed;
        done += static_cast<std::size_t>(n);
    }
    // The caller's string changes only on success; on every failure return it keeps its earlier
    // contents.
    bytes.swap(buffer);
    return ReadResult::Ok;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes)
{
    Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.fd < 0)
        return false;
    bool ok = writeAll(file.fd, bytes);
    // The descriptor is taken out of the Descriptor so close runs here exactly once and its result
    // counts: a failed close makes the write report false.
    int fd = file.fd;
    file.fd = -1;
    return (::close(fd) == 0) && ok;
}

std::string SaveTargetOf(const std::string& path)
{
    namespace fs = std::filesystem;
    fs::path current = path;
    // The system itself gives up after 40 links; a longer chain (or a loop) is not followed.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error)) || error)
            return current.string();
        const fs::path next = fs::read_symlink(current, error);
        if (error)
            return path;
        // A relative link target is resolved against the link's own folder: /d/a pointing to b
        // gives /d/b.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    // On a read error or after 40 hops, the path as given is returned rather than a point partway
    // along the chain.
    return path;
}

std::string ReadFailureReason(ReadResult result, const std::string& path)
{
    switch (result) {
    case ReadResult::Ok:
        return {};
    case ReadResult::OpenFailed:
        return "it cannot be opened";
    case ReadResult::ReadFailed:
        return "it cannot be read";
    case ReadResult::NotRegular: {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0)
            return "it is not a regular file";
        if (S_ISDIR(info.st_mode))
            return "it is a folder";
        if (S_ISFIFO(info.st_mode))
            return "it is a named pipe";
        if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
            return "it is a device";
        return "it is not a regular file";
    }
    case ReadResult::NoMemory:
        break;
    }
    // NoMemory covers both the size limit and a failed allocation; a fresh stat tells the two
    // apart.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && static_cast<unsigned long long>(info.st_size) > kMaxReadSize)
        return "it is larger than " + std::to_string(kMaxReadSize) + " bytes";
    return "there is not enough memory to read it";
}

} // namespace engine
