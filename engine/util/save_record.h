#pragma once
// The record a save keeps beside the last file it replaces while it has files of its own on the disk. It
// names every temporary before the temporary gets its name, and, once every temporary is written and named,
// the file each one replaces with the identities of the new and the old file: that line is
// the commit. The record is removed once the save has ended. A program that finds a record a save left (the
// program was killed, or the power lost) completes that save when it holds the commit, or undoes it when it
// does not (or the save had begun to put back what it replaced), and removes the temporaries it names, so
// every file of that save holds the old version or the new one. Nothing the record does not name is removed,
// and a named file only when it is still the very file the save made (same identity, owned by the user).

#include <string>
#include <vector>

#include <sys/stat.h>

namespace engine {

// Which file a name holds: its inode, size and last change of its bytes (to the nanosecond), so that a file
// made later under a freed inode number is not taken for it. An inode of 0: not known.
struct FileIdentity {
    unsigned long long inode = 0;
    unsigned long long size = 0;
    unsigned long long seconds = 0;
    unsigned long long nanoseconds = 0;
    bool known() const { return inode != 0; }
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const struct stat& info);

// A path the record of a save whose last file is `target` may have: ".<name>.saving" in the target's folder,
// or, where a file of the user's has that name, ".<name>.saving<n>" for `choice` n from 1 to
// kSaveRecordChoices - 1.
inline constexpr int kSaveRecordChoices = 10;
std::string SaveRecordPathOf(const std::string& target, int choice = 0);

class SaveRecord {
public:
    SaveRecord() = default;
    ~SaveRecord();
    SaveRecord(const SaveRecord&) = delete;
    SaveRecord& operator=(const SaveRecord&) = delete;

    // A temporary the save is about to name: its folder-relative name beside `target`, and its identity
    // (not known when it is created under that name).
    struct Temporary {
        std::string target;
        std::string name;
        FileIdentity identity;
    };
    // Creates the record beside `last` naming `temporaries`, flushed with its folder before any is named;
    // false (errno set) when it cannot be made, or a file already has its name.
    bool begin(const std::string& last, const std::vector<Temporary>& temporaries);
    // A copy of the old version of `target` about to be made under `name`, to be put back should the commit
    // fail (where the file system cannot exchange two names); false when it could not be recorded.
    bool aside(const std::string& target, const std::string& name, const FileIdentity& identity);
    // The commit: each file with its named temporary, the new file's identity and the old one's (not
    // known: no old file). Flushed before the first rename; false (errno set) when it could not be written.
    struct Commit {
        std::string target;
        std::string name;
        FileIdentity made;
        FileIdentity old;
    };
    bool commit(const std::vector<Commit>& files);
    // Says the save puts back what it replaced (a rename failed midway): from here a program that finds
    // the record undoes the save.
    void undo();
    // Removes the record (the save has ended, whichever way).
    void end();
    bool open() const { return m_fd >= 0; }

private:
    bool append(const std::string& lines);

    std::string m_path;
    int m_fd = -1;
};

// Completes or undoes the save whose record lies beside `target`, if there is one, when this thread holds
// the save lock of its folder (and takes those of the other folders it names); otherwise leaves it.
void FinishInterruptedSave(const std::string& target);
// The same for every record in the folder of `path` (followed to the file a save replaces), for a program
// about to read it; it takes the folder's save lock when there is one, so a save going on is waited for.
void FinishInterruptedSaveOf(const std::string& path);

} // namespace engine
