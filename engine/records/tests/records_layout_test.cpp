/*
 * Pins the memory layout of the record structs and the behaviour of the fixed text fields. A
 * compile-time check requires every record to be standard-layout and trivially copyable. Runtime
 * tests then check three things: field order through rising offsets, exact offsets in the
 * pointer-free head of some records, and whole sizes on 64-bit builds. The text field tests check
 * zero-filling, cutting to size - 1 bytes, reading that stops at the field's end, and that setText
 * cuts a long text at the same place platform::WholeCharacters does.
 */
#include "engine/records/records.h"
#include "engine/records/text_field.h"
#include "platform/core/whole_characters.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

using namespace engine;

namespace {

// A fold over the pack: true only when each listed type is both standard-layout and trivially
// copyable, checked type by type.
template <typename... R>
constexpr bool allPlain = ((std::is_standard_layout_v<R> && std::is_trivially_copyable_v<R>) && ...);

// offsetof is only conditionally supported on types that are not standard-layout, so this
// compile-time check guards every offset test below.
static_assert(allPlain<ConfigRecord, ModelEntry, ScriptEntry, KernelRecord, ExtendedContextRow, TaskAttributeRow,
                       ModelOptionRow, KernelServiceRow, KernelClassAttribute, KernelClassRecord, MemoryFootprint,
                       ProjectRecord, CpuRecord, ApplicationRecord, ApplicationOption, ApplicationClassEntry,
                       ObjectRecord, LevelData, ThreadData, ExceptionData, CounterData, AlarmData, PipeData,
                       TaskData, SemaphoreData, QueueData, MailboxData, PartitionData, MutexData,
                       CodeGeneratorParams>);

// Offsets of the listed fields must rise strictly: the records keep the documented order.
bool rising(const std::vector<std::size_t>& offsets)
{
    // Starts at 1 so each offset is compared with the one before it; a list of zero or one offset
    // counts as rising, and equal offsets fail.
    for (std::size_t i = 1; i < offsets.size(); ++i)
        if (offsets[i] <= offsets[i - 1])
            return false;
    return true;
}

// Shorthand only, to keep the long offset lists below readable.
#define AT(R, f) offsetof(R, f)

TEST(RecordLayout, FieldsStandInDocumentedOrder)
{
    // Each list names a subset of the record's fields in the order they must keep; swapping any
    // two listed fields makes the sequence fall and the check fail, while unlisted fields may sit
    // anywhere between them.
    EXPECT_TRUE(rising({AT(KernelRecord, modelIndex), AT(KernelRecord, kernelPath), AT(KernelRecord, modelVersion),
                        AT(KernelRecord, codeGeneratorLibrary), AT(KernelRecord, mode),
                        AT(KernelRecord, taskStackModulus2), AT(KernelRecord, sizeUnitName),
                        AT(KernelRecord, featureMask), AT(KernelRecord, asmHeaderExtension),
                        AT(KernelRecord, defaultServiceLocal), AT(KernelRecord, defaultServiceOutgoing),
                        AT(KernelRecord, defaultServiceIncoming), AT(KernelRecord, extendedContextCount),
                        AT(KernelRecord, extendedContexts), AT(KernelRecord, contextIncludeFile),
                        AT(KernelRecord, scriptCount), AT(KernelRecord, scripts), AT(KernelRecord, defaultFramework),
                        AT(KernelRecord, taskAttributes), AT(KernelRecord, enableAlignment),
                        AT(KernelRecord, options), AT(KernelRecord, classes), AT(KernelRecord, attributeBitNames),
                        AT(KernelRecord, edited), AT(KernelRecord, writable), AT(KernelRecord, framework)}));
    EXPECT_TRUE(rising({AT(ApplicationRecord, treeItem), AT(ApplicationRecord, regenerate),
                        AT(ApplicationRecord, path), AT(ApplicationRecord, options),
                        AT(ApplicationRecord, classEntries), AT(ApplicationRecord, reportPath),
                        AT(ApplicationRecord, userTrace), AT(ApplicationRecord, footprint),
                        AT(ApplicationRecord, systemRamAvailable), AT(ApplicationRecord, kernelStackLabel),
                        AT(ApplicationRecord, instances), AT(ApplicationRecord, asmHeaderExtension),
                        AT(ApplicationRecord, externConst), AT(ApplicationRecord, nodeName),
                        AT(ApplicationRecord, userTexts), AT(ApplicationRecord, generateDosFiles),
                        AT(ApplicationRecord, extendedContext), AT(ApplicationRecord, suffix),
                        AT(ApplicationRecord, file)}));
    EXPECT_TRUE(rising({AT(ApplicationClassEntry, classType), AT(ApplicationClassEntry, treeItem),
                        AT(ApplicationClassEntry, name), AT(ApplicationClassEntry, numberOfDynamics),
                        AT(ApplicationClassEntry, chained), AT(ApplicationClassEntry, objects),
                        AT(ApplicationClassEntry, maxKeyLength), AT(ApplicationClassEntry, footprint)}));
    EXPECT_TRUE(rising({AT(ObjectRecord, treeItem), AT(ObjectRecord, name), AT(ObjectRecord, traceActor),
                        AT(ObjectRecord, data), AT(ObjectRecord, childCount), AT(ObjectRecord, children),
                        AT(ObjectRecord, enabled)}));
    EXPECT_TRUE(rising({AT(CpuRecord, treeItem), AT(CpuRecord, description), AT(CpuRecord, kernel),
                        AT(CpuRecord, applications), AT(CpuRecord, kernelFile), AT(CpuRecord, modelFile)}));
    // The pair's order differs by record: PipeData keeps alignment before manual, while QueueData
    // and PartitionData keep manual before alignment.
    EXPECT_TRUE(rising({AT(PipeData, alignment), AT(PipeData, manual)}));
    EXPECT_TRUE(rising({AT(QueueData, manual), AT(QueueData, alignment)}));
    EXPECT_TRUE(rising({AT(PartitionData, manual), AT(PartitionData, alignment)}));
}

// These offsets are exact rather than just ordered: scriptCount at 4924 and scripts at 4928 puts
// the two fields back to back, four bytes apart.
TEST(RecordLayout, WordOffsetsOfThePointerFreeHead)
{
    // Everything before the first pointer is 32-bit words and texts, so these offsets hold on every ABI.
    EXPECT_EQ(offsetof(KernelRecord, scripts), 4928u);
    EXPECT_EQ(offsetof(KernelRecord, scriptCount), 4924u);
    EXPECT_EQ(offsetof(ApplicationRecord, optionCount), 552u);
    EXPECT_EQ(offsetof(ObjectRecord, isMp), 268u);
    EXPECT_EQ(offsetof(ApplicationClassEntry, numberOfDynamics), 168u);
}

TEST(RecordLayout, SizesOnThisAbi)
{
    // Whole sizes depend on pointer width, so they are pinned only where a pointer is 8 bytes;
    // elsewhere the test is skipped rather than failed.
    if (sizeof(void*) != 8)
        GTEST_SKIP() << "sizes pinned for 64-bit pointers";
    EXPECT_EQ(sizeof(KernelRecord), 11184u);
    EXPECT_EQ(sizeof(CpuRecord), 11488u);
    EXPECT_EQ(sizeof(ApplicationRecord), 3296u);
    EXPECT_EQ(sizeof(ApplicationClassEntry), 232u);
    EXPECT_EQ(sizeof(ObjectRecord), 320u);
    EXPECT_EQ(sizeof(ProjectRecord), 552u);
    EXPECT_EQ(sizeof(ConfigRecord), 560u);
    EXPECT_EQ(sizeof(KernelClassRecord), 1120u);
    EXPECT_EQ(sizeof(KernelClassAttribute), 328u);
    EXPECT_EQ(sizeof(CodeGeneratorParams), 24u);
}

TEST(RecordLayout, DataBlockSizeTable)
{
    // Indexed by class type 0 to 15; each entry is compared with objectDataSize, and a mismatch
    // reports its type.
    const int32_t expected[] = {0, 4, 128, 136, 0, 12, 264, 404, 304, 8, 404, 4, 404, 8, 0, 0};
    for (int32_t type = 0; type <= 15; ++type)
        EXPECT_EQ(objectDataSize(type), expected[type]) << "class type " << type;
    // A type of -1 and the two named class types must also give a data size of 0.
    EXPECT_EQ(objectDataSize(-1), 0);
    EXPECT_EQ(objectDataSize(ClassEventSource), 0);
    EXPECT_EQ(objectDataSize(ClassSpecialService), 0);
}

TEST(TextField, CutsZeroFillsAndReadsBounded)
{
    char field[8];
    // Filling with 'x' first shows that setText zeroes every byte after the text, not only one
    // terminator: after "abc", bytes 3 to 7 must all be 0.
    std::memset(field, 'x', sizeof field);
    EXPECT_TRUE(setText(field, "abc"));
    EXPECT_EQ(textOf(field), "abc");
    for (std::size_t i = 3; i < sizeof field; ++i)
        EXPECT_EQ(field[i], 0);

    // Eight characters in an 8-byte field keep only seven, leaving room for the terminator, and
    // setText returns false because the text was cut; textFits agrees that 8 bytes do not fit and
    // 7 do.
    EXPECT_FALSE(setText(field, "abcdefgh"));
    EXPECT_EQ(textOf(field), "abcdefg");
    EXPECT_FALSE(textFits(field, "abcdefgh"));
    EXPECT_TRUE(textFits(field, "abcdefg"));

    // With no zero byte anywhere, textOf must stop at the field's end and give all 8 bytes.
    std::memset(field, 'y', sizeof field);  // no terminator at all
    EXPECT_EQ(textOf(field).size(), sizeof field);

    char other[8];
    setText(field, "same");
    setText(other, "same");
    EXPECT_TRUE(sameText(field, other));
    // Because setText zero-fills, two fields given the same text are equal byte for byte, not only
    // as texts.
    EXPECT_EQ(std::memcmp(field, other, sizeof field), 0);
    setText(other, "");
    EXPECT_FALSE(sameText(field, other));
    EXPECT_EQ(textString(other), "");
}

// A text longer than its field is cut between two characters of the locale's encoding, never inside one; a
// byte that begins no character is a character of its own and is kept as it is.
TEST(TextField, ALongerTextIsCutAtACharacterBoundary)
{
    // Each row pairs a text with what an 8-byte field keeps of it, so 7 bytes of text at most.
    const struct {
        const char* text;
        const char* kept; // in a field of 8 bytes (7 and the terminator)
    } rows[] = {
        {"aaaaa\xc3\xa9", "aaaaa\xc3\xa9"},           // 2 bytes ending at the limit
        {"aaaaaa\xc3\xa9", "aaaaaa"},                  // 2 bytes across it
        {"aaaaa\xe2\x82\xac", "aaaaa"},               // 3 bytes across it
        {"aaaa\xe2\x82\xac", "aaaa\xe2\x82\xac"},     // 3 bytes up to it
        {"aaaa\xf0\x9f\x98\x80", "aaaa"},            // 4 bytes across it
        {"aaa\xf0\x9f\x98\x80", "aaa\xf0\x9f\x98\x80"}, // 4 bytes up to it
        {"aaaaaa\xe9\xe9", "aaaaaa\xe9"},             // bytes that begin no character
        {"aaaaa\xe2\x82", "aaaaa\xe2\x82"},          // a character cut short by the text's own end fits whole
        {"aaaaa\xe2\x82\x41", "aaaaa\xe2\x82"},     // ... as do bytes that begin none
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        char field[8];
        const std::string_view text(row.text);
        // setText must return true exactly when nothing was cut, that is when the kept text is the
        // whole text.
        EXPECT_EQ(setText(field, text), text == row.kept);
        EXPECT_EQ(textOf(field), row.kept);
        // Ties setText's cut to WholeCharacters with a limit of 7, the field size minus one.
        EXPECT_EQ(platform::WholeCharacters(text, 7), row.kept);
    }
}

}  // namespace
