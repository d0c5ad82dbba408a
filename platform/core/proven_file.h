#pragma once
// The one door through which the programs remove a file, rename one over a name, or remove a folder of
// their own. Each change needs proof that the program made the file it takes away: the very file it
// made and still knows (its identity as the program saw it), the content it recorded when it made it,
// or a folder of its own made for the purpose and marked inside. A rename over a name also needs proof
// of what stands there: nothing, or the very file the program means to replace. The proof is checked
// against the disk right before the change; a file that does not match stays as it is.

#include <string>

#include <sys/stat.h>

namespace platform {

struct FileProof {
    enum class Kind {
        None,      // nothing proves anything: the change is refused
        Absent,    // no file has the name (for the name a file is renamed to)
        Identity,  // the very file the program made or means to replace: inode, size and last change
        Content,   // the bytes the program recorded (size and SHA-256), and its last change when timed
        OwnFolder, // a folder the program made for the purpose, holding `mark` with `markText`
    };
    Kind kind = Kind::None;
    unsigned long long device = 0; // Identity: 0 for any device
    unsigned long long inode = 0;
    unsigned long long size = 0;
    bool timed = false;            // Identity always; Content when the last change is part of the proof
    unsigned long long seconds = 0;
    unsigned long long nanoseconds = 0;
    std::string sha256;            // Content: 64 lower-case hex digits
    std::string mark;              // OwnFolder: the mark's name inside the folder
    std::string markText;          // OwnFolder: the whole text the mark holds

    static FileProof absent();
    static FileProof of(const struct stat& info);
    // The file open on `fd` (None when it cannot be looked at).
    static FileProof ofDescriptor(int fd);
    // The file at `path` as it is now, when it is a regular file (None otherwise): for a file the program
    // has just made itself.
    static FileProof ofPath(const std::string& path);
    static FileProof content(unsigned long long size, std::string sha256);
    static FileProof ownFolder(std::string mark, std::string markText);
};

// Makes `folder` a folder of the program's own for the purpose `proof` (kind OwnFolder) names: creates
// it (mode 0700) unless `made` says the caller just made it (mkdtemp), and writes the mark inside. A folder
// already there is the program's when it holds the mark; an empty one of this user's is taken and marked.
// False (errno set) when it is not, or cannot be made so.
bool MakeOwnFolder(const std::string& folder, const FileProof& proof, bool made = false);

// Whether `path` is what `proof` says (a regular file, never followed through a link, for every kind
// but Absent and OwnFolder).
bool FileProven(const std::string& path, const FileProof& proof);

enum class FileChange {
    Remove,       // removes the file at `path`
    Rename,       // renames the file at `path` to `to`, over what `over` proves stands there
    Exchange,     // swaps the files at `path` and `to` in one step (ENOSYS/EINVAL where the system cannot)
    RemoveFolder, // removes the marked folder `path`: its mark, then the folder once nothing else is in it
};

// Makes `change` when `proof` holds for `path` (and `over` for `to`); true when made. False with errno
// set otherwise: ESTALE when a proof does not hold (nothing was changed), the system's error when the
// change itself failed.
bool ChangeProvenFile(FileChange change, const std::string& path, const FileProof& proof,
                      const std::string& to = {}, const FileProof& over = {});

inline bool RemoveProvenFile(const std::string& path, const FileProof& proof)
{
    return ChangeProvenFile(FileChange::Remove, path, proof);
}
inline bool RenameProvenFile(const std::string& from, const FileProof& proof, const std::string& to,
                             const FileProof& over)
{
    return ChangeProvenFile(FileChange::Rename, from, proof, to, over);
}

} // namespace platform
