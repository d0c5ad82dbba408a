#pragma once
// The record a save keeps in each folder it replaces files in while it has files of its own on the disk.
// It names every temporary, by its name in the folder and its content, before the temporary gets its name,
// and, once every temporary is written and named, the file each one replaces with the content and last
// change of the new and the old file: that line is the commit. Every write to it ends with a seal over all
// it holds, so the record proves itself, and a line a killed save was writing is never acted on. The record
// names nothing outside its own folder, so a copy or a move of the folder carries it and it never reaches
// another folder. It is removed once the save has ended.
//
// A program that finds a record a save left (the program was killed, or the power lost) acts on it only
// with proof: when every file it names stands exactly as the save left it (each target the old file or
// already the new one, each temporary the content it wrote), it completes the save when the record holds
// the commit, or undoes it when it does not (or the save had begun to put back what it replaced), and
// removes the temporaries. Otherwise it changes nothing, tells the user which files it left, why and
// where, and the files open as they stand.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/proven_file.h"
#include "platform/core/sha256.h"

namespace engine {

// A path the record of a save whose last file in a folder is `target` may have: ".<name>.saving" in the
// target's folder, or, where a file of the user's has that name, ".<name>.saving<n>" for `choice` n from
// 1 to kSaveRecordChoices - 1.
inline constexpr int kSaveRecordChoices = 10;
std::string SaveRecordPathOf(const std::string& target, int choice = 0);

// The content proof of `bytes` (size and SHA-256), as a record names a file by it.
platform::FileProof ContentProofOf(std::string_view bytes);

class SaveRecord {
public:
    SaveRecord() = default;
    ~SaveRecord();
    SaveRecord(const SaveRecord&) = delete;
    SaveRecord& operator=(const SaveRecord&) = delete;

    // A temporary the save is about to name beside `target` (in the record's folder), and its content.
    struct Temporary {
        std::string target;
        std::string name;
        platform::FileProof content;
    };
    // Creates the record beside `last` naming `temporaries`, flushed with its folder before any is named;
    // false (errno set) when it cannot be made, or every name a record may have is taken.
    bool begin(const std::string& last, const std::vector<Temporary>& temporaries);
    // A copy of the old version of `target`, with the content `old`, about to be made under `name`, to be
    // put back should the commit fail (where the file system cannot exchange two names).
    bool aside(const std::string& target, const std::string& name, const platform::FileProof& old);
    // The commit: each file with its named temporary, the new file's content and last change and the old
    // one's (kind Absent: no old file). Flushed before the first rename; false (errno set) when it could
    // not be written.
    struct Commit {
        std::string target;
        std::string name;
        platform::FileProof made;
        platform::FileProof old;
    };
    bool commit(const std::vector<Commit>& files);
    // Says the save puts back what it replaced (a rename failed midway): from here a program that finds
    // the record undoes the save.
    void undo();
    // Removes the record (the save has ended, whichever way).
    void end();
    bool open() const { return m_fd >= 0; }
    const std::string& path() const { return m_path; }

private:
    bool append(const std::string& lines);

    std::string m_path;
    int m_fd = -1;
    platform::FileProof m_self;
    platform::Sha256 m_sealed;
};

// The records of one save, one in each folder it replaces files in, so that each names only files of its
// own folder. They are written together: every record names its temporaries before the first is named,
// and holds the commit before the first rename.
class SaveRecords {
public:
    // Begins a record in the folder of each temporary, beside `beside` in its folder, beside the last
    // temporary's file elsewhere; false (errno set) when one could not be made (none is kept then).
    bool begin(const std::string& beside, const std::vector<SaveRecord::Temporary>& temporaries);
    bool aside(const std::string& target, const std::string& name, const platform::FileProof& old);
    bool commit(const std::vector<SaveRecord::Commit>& files);
    void undo();
    void end();
    bool open() const { return !m_records.empty(); }
    // The file beside which begin found every name a record may have taken ("" when it did not).
    const std::string& takenBeside() const { return m_takenBeside; }

private:
    std::string m_takenBeside;
    SaveRecord* of(const std::string& target);

    std::vector<std::pair<std::string, std::unique_ptr<SaveRecord>>> m_records; // by folder
};

// Completes or undoes each save whose record lies in the folder of `target`, when this thread holds the
// save lock of that folder and every file the record names proves it; otherwise leaves it and says so.
void FinishInterruptedSave(const std::string& target);
// The same for a program about to read `path` (followed to the file a save replaces); it takes the
// folder's save lock when there is one, so a save going on is waited for.
void FinishInterruptedSaveOf(const std::string& path);

} // namespace engine
