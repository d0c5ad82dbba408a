/*
 * Shows and builds the messages of the file readers and writers. Load refusals are shown with the
 * program title as caption and an error icon. The range, modulus and mask texts are built to
 * follow "Unable to load ...: ". QuietReadProblem runs a reader under captured messages and turns
 * its first message into a problem text. ReadBackDifference parses two texts of one writer and
 * names the first section, key or value in which they differ.
 */
#include "engine/files/file_message.h"

#include <algorithm>

#include "engine/sectioned/sectioned_file.h"
#include "engine/util/program_title.h"
#include "platform/core/message_service.h"

namespace engine {

void ShowFileMessage(const std::string& text)
{
    // An empty text is a failure already said.
    if (!text.empty())
        platform::messageBox(text, ProgramTitle(), platform::MbOk);
}

// Example: kind "kernel", path "a.cpu" and problem "x" give "Unable to load kernel file a.cpu: x".
void ShowLoadProblem(std::string_view kind, std::string_view path, std::string_view problem)
{
    std::string text = "Unable to load ";
    text.append(kind).append(" file ").append(path).append(": ").append(problem);
    platform::messageBox(text, ProgramTitle(), platform::MbOk | platform::MbIconError);
}

bool CheckParsedFile(const SectionedFile& file, std::string_view kind, std::string_view path)
{
    // Read problems are checked first. The case collision check runs only when there is none, so
    // each message names a single problem.
    std::string problem = file.FindReadProblem();
    // A file read by letter case (the kernel file) refuses a name repeated in another letter case, as the
    // files read without regard to case refuse a repeat.
    if (problem.empty() && file.IsCaseSensitive())
        problem = file.FindNameCollision();
    if (problem.empty())
        return true;
    ShowLoadProblem(kind, path, problem);
    return false;
}

std::string QuietReadProblem(const std::function<bool()>& read)
{
    // For this scope, every box the reader shows is captured instead of reaching the user; the
    // capture ends when the function returns.
    platform::ScopedScriptedMessages quiet;
    if (read())
        return {};
    const std::vector<std::string> texts = quiet->texts();
    // Only the first captured message is reported. A reader that failed without a message gets the
    // fixed text instead.
    return texts.empty() ? std::string("it was refused") : texts.front();
}

std::string FilledValueProblem(bool keyFound, bool sectionFound, std::string_view value, std::string_view key,
                               std::string_view section, std::string_view range, bool fromModel)
{
    // Example: value "300", key "Value", section "Tick Rate", range "0 to 255", with both key and
    // section found, gives "the value 300 of "Value" in section "Tick Rate" is outside the range 0
    // to 255 the model gives".
    std::string text = "the value " + std::string(value) + " of \"" + std::string(key) + "\" in section \"" +
                       std::string(section) + "\" ";
    // A missing section is noted in place of a missing key, so the text carries at most one of the
    // two notes.
    if (!sectionFound)
        text += "(the section is missing) ";
    else if (!keyFound)
        text += "(the key is missing) ";
    return text + "is outside the range " + std::string(range) + (fromModel ? " the model gives" : "");
}

std::string ModulusProblem(std::int64_t value, std::string_view key, std::string_view section, std::int64_t modulus)
{
    return "the value " + std::to_string(value) + " of \"" + std::string(key) + "\" in section \"" +
           std::string(section) + "\" is not a multiple of " + std::to_string(modulus) + ", the model's stack modulus";
}

std::string FilledMaskProblem(bool keyFound, std::string_view value, std::string_view key, std::string_view section,
                              std::int32_t mask)
{
    return "the value " + std::string(value) + " of \"" + std::string(key) + "\" in section \"" + std::string(section) +
           "\" " + (keyFound ? "" : "(the key is missing) ") + "is not a non-zero part of the mask " +
           std::to_string(mask) + " the model gives";
}

// Examples: bounds 1 and 10 give "1 to 10"; bounds 1 and 0 give "1 to any"; equal bounds such as 5
// and 5 give "5 to 5".
std::string ModelRangeText(std::int64_t minimum, std::int64_t maximum)
{
    return std::to_string(minimum) + " to " + (maximum < minimum ? std::string("any") : std::to_string(maximum));
}

namespace {

std::string quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

} // namespace

std::string ReadBackDifference(std::string_view written, std::string_view rewritten)
{
    // Both texts parsed as the readers parse them, so values are compared and shown as the records hold them.
    SectionedFile meant;
    SectionedFile read;
    // Both texts are parsed with the same flag, so any difference found comes from their bytes and
    // not from how they were read.
    meant.ParseSectionedText(written, true);
    read.ParseSectionedText(rewritten, true);
    // Loops to the larger count so an extra section on either side is reported. The two index
    // checks come before either section is dereferenced.
    const std::size_t sections = std::max(meant.GetSectionCount(), read.GetSectionCount());
    for (std::size_t s = 0; s < sections; ++s) {
        if (s >= read.GetSectionCount())
            return "the section " + quoted(meant.GetSection(s)->GetName()) + " does not read back";
        if (s >= meant.GetSectionCount())
            return "the section " + quoted(read.GetSection(s)->GetName()) + " is read back but not written";
        const SectionedFileSection& a = *meant.GetSection(s);
        const SectionedFileSection& b = *read.GetSection(s);
        // Sections are matched by position, not by name: a section inserted early is reported as a
        // renamed section, not as an extra one.
        if (a.GetName() != b.GetName())
            return "the section " + quoted(a.GetName()) + " reads back as the section " + quoted(b.GetName());
        const std::string where = " in section " + quoted(a.GetName());
        const std::size_t entries = std::max(a.GetEntryCount(), b.GetEntryCount());
        // Entries are matched by position in the same way, up to the larger count of the two
        // sections.
        for (std::size_t e = 0; e < entries; ++e) {
            if (e >= b.GetEntryCount())
                return "the key " + quoted(a.GetEntry(e)->GetName()) + where + " does not read back";
            if (e >= a.GetEntryCount())
                return "the key " + quoted(b.GetEntry(e)->GetName()) + where + " is read back but not written";
            const SectionedFileEntry& x = *a.GetEntry(e);
            const SectionedFileEntry& y = *b.GetEntry(e);
            if (x.GetName() != y.GetName())
                return "the key " + quoted(x.GetName()) + where + " reads back as the key " + quoted(y.GetName());
            // Values are compared byte for byte, so a change of letter case or spacing also counts
            // as a difference.
            if (x.GetValue() != y.GetValue())
                return "the value " + quoted(x.GetValue()) + " of " + quoted(x.GetName()) + where + " reads back as " +
                       quoted(y.GetValue());
        }
    }
    // Every section and entry matched in order, name and value.
    return {};
}

} // namespace engine
