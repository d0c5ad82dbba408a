// The words that tell the user why a replace failed, naming the user's file.

#include "engine/util/file_io.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

namespace {

// The folder of the file a save of `path` replaces, named whole for the user.
std::string shownFolderOf(const std::string& path)
{
    const std::filesystem::path target = SaveTargetOf(path);
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::absolute(target, error);
    // When absolute fails, the path is used as given. lexically_normal folds "." and ".." in the
    // folder shown.
    return (error ? target : whole).parent_path().lexically_normal().string();
}

std::string fileNameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

} // namespace

std::string ReplaceFailureReason(const ReplaceOutcome& outcome)
{
    const int error = outcome.systemError;
    // An error of 0 means no system reason was recorded.
    const std::string system = error != 0 ? std::string(std::strerror(error)) : std::string("the system gave no reason");
    // This is checked before any error number: every record name from choice 0 to the last is
    // taken. For demo.omb the range runs from ".demo.omb.saving" to ".demo.omb.saving" followed by
    // kSaveRecordChoices-1.
    if (outcome.recordTaken) {
        const std::string target = SaveTargetOf(outcome.path);
        return "no record of its save can be kept in its folder " + shownFolderOf(outcome.path) +
               ", as every name one may have there (" + fileNameOf(SaveRecordPathOf(target)) + " to " +
               fileNameOf(SaveRecordPathOf(target, kSaveRecordChoices - 1)) + ") is taken by another file";
    }
    // These error numbers explain the failure whatever the step was; a full disk reads the same at
    // every step.
    if (error == ESTALE)
        return "it was changed by another program while it was being saved";
    if (error == ENOSPC || error == EDQUOT)
        return "the disk is full";
    if (error == EROFS)
        return "the file system is read-only";
    switch (outcome.step) {
    case ReplaceFailure::None:
        break;
    case ReplaceFailure::ReadOnly:
        return "the file is read-only";
    case ReplaceFailure::NotRegular:
        return error == EISDIR ? "it is a folder" : "it is not a regular file";
    case ReplaceFailure::Locked:
        return "the project is being saved by another program; try again once that save has ended";
    case ReplaceFailure::CreateTemporary:
        if (error == ENOENT || error == ENOTDIR)
            return "its folder " + shownFolderOf(outcome.path) + " does not exist";
        if (error == EACCES || error == EPERM)
            return "its folder " + shownFolderOf(outcome.path) + " does not allow new files (" + system + ")";
        return "no new file can be made in its folder " + shownFolderOf(outcome.path) + " (" + system + ")";
    case ReplaceFailure::WriteTemporary:
        return "its new version cannot be written (" + system + ")";
    case ReplaceFailure::Rename:
        // An empty temporary means the failed rename was the one moving the old version aside;
        // otherwise it was the new version moving onto the file.
        return outcome.temporary.empty() ? "its old version cannot be kept to be put back (" + system + ")"
                                         : "its new version cannot take its place (" + system + ")";
    }
    // ReplaceFailure::None has no reason.
    return {};
}

std::string ReplaceFailureText(const ReplaceOutcome& outcome, const std::string& path, std::string_view openFailure,
                               std::string_view writeFailure)
{
    // A caller with no words of its own for the failure still gets the file named.
    const auto filled = [&path](std::string_view pattern) {
        std::string text(pattern);
        if (text.empty())
            text = "Unable to write file %s";
        if (const std::size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, path);
        return text;
    };
    // A failure already told to the user gets no second text.
    if (outcome.saidBefore)
        return {};
    const std::string reason = ReplaceFailureReason(outcome);
    switch (outcome.step) {
    case ReplaceFailure::None:
        return {};
    case ReplaceFailure::ReadOnly:
        return "Unable to delete old version of file " + path + ": " + reason;
    case ReplaceFailure::Rename:
        if (outcome.temporary.empty())
            return "Unable to rename file " + path + ": " + reason;
        return "Unable to rename file " + outcome.temporary + " to " + path + ": " + reason;
    case ReplaceFailure::NotRegular:
    case ReplaceFailure::CreateTemporary:
        // Failures to make or open the temporary use the caller's open words; write and lock
        // failures fall through to its write words.
        return filled(openFailure) + ": " + reason;
    case ReplaceFailure::WriteTemporary:
    case ReplaceFailure::Locked:
        break;
    }
    // With empty write words, path "a.omb" and ENOSPC while writing, the result is "Unable to
    // write file a.omb: the disk is full".
    return filled(writeFailure) + ": " + reason;
}

} // namespace engine
