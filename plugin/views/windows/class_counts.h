#pragma once
// The counts of a class at the start of a refresh, its record loaded first when the class is configured.

#include "plugin/views/kit/list_sheet.h"

#include "plugin/kernel/object_classes.h"
#include "plugin/kernel/target_access.h"
#include "plugin/kernel/text_utils.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace views {

inline kernel::ClassCounts ReadCounts(bool (*configured)(), int (*ensure)(), void (*get)(kernel::ClassCounts&))
{
    kernel::ClassCounts counts{};
    if (configured())
        ensure();
    get(counts);
    return counts;
}

// The last object number of a class: static + dynamic.
inline uint32_t LastObject(const kernel::ClassCounts& counts) { return counts[1] + counts[2]; }

// Whether the class's objects were read: not when the class or its record fails its checks, nor when the
// target refused the reads before any was read. Then no row of the class shows data, object 0's neither.
inline bool ObjectsRead(const kernel::ClassCounts& counts)
{
    const uint32_t stop = counts[kernel::kCountsStop];
    return stop != kernel::StopClaim && stop != kernel::StopRecord && stop != kernel::StopStride &&
           !(stop == kernel::StopRefused && LastObject(counts) == 0);
}

// For a window that shows a class's objects only where others name them (the current task, the ready
// ones): the class's counts when it is known, without walking its objects, that they were not read.
inline std::optional<kernel::ClassCounts> NotReadCounts(int cls)
{
    kernel::ClassCounts counts{};
    if (kernel::FillKnownClassCounts(counts, cls) && !ObjectsRead(counts))
        return counts;
    return std::nullopt;
}

inline constexpr const char* kNotInUse = "<not in use>";
// The last row of a list of entries that shows only its first ones.
inline constexpr const char* kMoreNotListed = "... more not listed";

// The row of a window one of whose linked lists repeats an entry (the walk stops there).
inline constexpr const char* kRepeatedListText = "... a linked list repeats an entry: read up to the repeat";
// The row of a window one of whose linked lists stops at a link the target refused.
inline constexpr const char* kRefusedLinkText = "... a linked list could not be read past an entry: read up to it";

// A cell whose value the target refused to give.
inline constexpr const char* kStackNotRead = "could not be read";

// The row of a window some of whose reads the target refused: the rows are those last read.
inline constexpr const char* kReadsRefusedText = "... the target refused some reads: shown as last read";
// The same for a window that had read nothing before: it shows no value.
inline constexpr const char* kReadsRefusedNothingText = "... the target refused the reads: nothing read yet";

// The rows of a list made in its refresh; those after them are made when shown.
inline constexpr uint32_t kRowsMadeInRefresh = 1024;

// One row for each of objects `first` to `last`, written by `make`: the first kRowsMadeInRefresh in the
// refresh, the others when they are first shown, so a listed object costs a few words until then. A row
// shown after the target ran again keeps its number only: its values are for the next refresh to read. A
// linked list that repeats while a row is made when shown is said in a row at the list's end, as in a refresh.
inline void AddObjectRows(ListSheet& sheet, uint32_t first, uint32_t last, const ListSheet::RowMaker& make)
{
    if (last < first)
        return;
    const uint32_t lastMadeNow = last - first < kRowsMadeInRefresh ? last : first + kRowsMadeInRefresh - 1;
    for (uint64_t n = first; n <= lastMadeNow; ++n)
        make(sheet, sheet.addRow(static_cast<uint32_t>(n)), static_cast<uint32_t>(n));
    if (lastMadeNow == last)
        return;
    const uint64_t generation = kernel::TargetReadGeneration();
    sheet.addMadeRows(lastMadeNow + 1, last, [generation, make](ListSheet& rowSheet, int row, uint32_t n) {
        if (kernel::TargetReadGeneration() != generation) {
            rowSheet.set(row, 0, kernel::DecimalText(static_cast<int32_t>(n)));
            return;
        }
        const kernel::RefreshWalks walks;
        make(rowSheet, row, n);
        if (walks.repeated())
            rowSheet.addNoteRow(kRepeatedListText);
    });
}

// The text of the row that ends a list cut before the last object its class claims, by why it is cut:
// "... object #N fails its checks: M more not read" at an object whose record fails its checks (M the
// objects the class claims after it; "... object #N, the last, fails its checks" when there are none),
// "... the class claims C objects, more than the target holds: none read" for a count no kernel or memory
// holds, "... the class record gives a stride of 0 or less: C objects not read" for records that lie
// nowhere, "... the class record fails its checks: C objects not read" for a record no kernel writes, and
// the row of refused reads when the target refused them.
inline std::string NotReadText(const kernel::ClassCounts& counts)
{
    const std::string claimed = std::to_string(uint64_t{LastObject(counts)} + counts[kernel::kCountsNotRead]);
    switch (counts[kernel::kCountsStop]) {
    case kernel::StopClaim:
        return "... the class claims " + claimed + " objects, more than the target holds: none read";
    case kernel::StopStride:
        return "... the class record gives a stride of 0 or less: " + claimed + " objects not read";
    case kernel::StopRecord:
        return "... the class record fails its checks: " + claimed + " objects not read";
    case kernel::StopRefused:
        return LastObject(counts) == 0 ? kReadsRefusedNothingText : kReadsRefusedText;
    default: {
        // The object that fails is the first not read; the others not read come after it.
        const std::string failing = "... object #" + std::to_string(uint64_t{LastObject(counts)} + 1);
        const uint32_t after = counts[kernel::kCountsNotRead] - std::min<uint32_t>(counts[kernel::kCountsNotRead], 1);
        if (after == 0)
            return failing + ", the last, fails its checks";
        return failing + " fails its checks: " + std::to_string(after) + " more not read";
    }
    }
}

// The row that ends a list cut before the last object its class claims, in the first column after "#".
// Like every note row it is no object: it has no popup and no write reaches the target through it.
inline void AddNotReadRow(ListSheet& sheet, const kernel::ClassCounts& counts)
{
    if (counts[kernel::kCountsNotRead] != 0)
        sheet.addNoteRow(NotReadText(counts));
}

// Every note a list window may show, at its widest: the window's first size lets each read whole.
inline std::vector<std::string> ListNoteSamples()
{
    std::vector<std::string> notes{kRepeatedListText, kRefusedLinkText, kReadsRefusedText, kReadsRefusedNothingText};
    for (uint32_t stop : {kernel::StopCheck, kernel::StopClaim, kernel::StopStride, kernel::StopRecord})
        notes.push_back(NotReadText({0, 0xFFFFFFFEu, 0, 0xFFFFFFFFu, stop}));
    return notes;
}

} // namespace views
