// Kernels whose class tables are garbage, as a target stopped before its kernel set up its objects
// leaves them.
#include "standins/debugger/simtarget/kernel_objects.h"

#include <algorithm>
#include <random>

namespace simtarget {
namespace {

// The end of a layout: the greatest offset plus size over the fields that have both, so 0 for an
// empty table. For example, offsets {0, 4, 12} with sizes {4, 8, 2} give max(4, 12, 14) = 14. The
// sum is taken in 64 bits so that a large offset plus size cannot wrap.
int64_t layoutEnd(const LayoutTable& t)
{
    int64_t end = 0;
    for (std::size_t f = 0; f < t.offsets.size() && f < t.sizes.size(); ++f)
        end = std::max<int64_t>(end, int64_t{t.offsets[f]} + t.sizes[f]);
    return end;
}

} // namespace

// The whole area is filled in memory first, then each class entry that the KWS class table (field
// 11) points to is rewritten. Every entry's records and names then point into that area, while the
// objects the kernel built stay where they were.
uint32_t ClaimGarbage(TargetBuilder& b, uint32_t seed, bool nameless, GarbageFill fill, uint32_t claimed)
{
    constexpr uint32_t kArea = 2u << 20;
    constexpr uint32_t kNamelessRecord = 0x60;
    const uint32_t area = b.allocate(kArea, 16);
    std::mt19937 random(seed);
    std::vector<uint8_t> record(kNamelessRecord);
    // The record to repeat is copied from semaphore 1 when any semaphores were built. Without
    // semaphores it stays all zeros, so Repeated then fills the area just as Zeros does.
    const uint32_t first = b.objectCount(ObjectKind::Semaphore) ? b.objectAddress(ObjectKind::Semaphore, 1) : 0;
    for (uint32_t i = 0; i < kNamelessRecord; ++i)
        record[i] = first ? static_cast<uint8_t>(b.memory().get(first + i, 1)) : 0;
    std::vector<uint8_t> bytes(kArea);
    for (uint32_t i = 0; i < kArea; ++i) {
        switch (fill) {
        case GarbageFill::Random: bytes[i] = static_cast<uint8_t>(random()); break;
        case GarbageFill::Zeros: bytes[i] = 0; break;
        case GarbageFill::Repeated: bytes[i] = record[i % kNamelessRecord]; break;
        case GarbageFill::SelfLinked: {
            // `own` is the start of the 0x60-byte record that byte i falls in, and `shift` picks
            // which byte of that address to store. For example, i = 0x65 gives own = area + 0x60;
            // little-endian i % 4 = 1 gives shift 8, the second-lowest byte.
            const uint32_t own = area + i / kNamelessRecord * kNamelessRecord;
            const uint32_t shift = b.spec().littleEndian ? 8 * (i % 4) : 8 * (3 - i % 4);
            bytes[i] = static_cast<uint8_t>(own >> shift);
            break;
        }
        }
    }
    b.memory().putBytes(area, bytes);
    const uint32_t table = b.kwsAddress() + static_cast<uint32_t>(b.layout(Structure::Kws).offsets[11]);
    const LayoutTable& e = b.layout(Structure::ClassEntry);
    for (int k = 0; k < kObjectKindCount; ++k) {
        const auto kind = static_cast<ObjectKind>(k);
        const int number = b.classNumber(kind);
        // A class whose number is negative, or whose table slot is 0, has no entry to rewrite and
        // is skipped.
        const uint32_t entry = number >= 0 ? b.memory().get(table + static_cast<uint32_t>(number) * 4, 4) : 0;
        if (entry == 0)
            continue;
        // Nameless classes use the 0x60-byte record. Otherwise even-numbered kinds take 16-byte
        // records and odd-numbered kinds take their layout's full length.
        const auto stride =
            static_cast<uint32_t>(nameless ? 0x60 : k % 2 == 0 ? 16 : layoutEnd(b.objectLayout(kind)));
        b.setStructField(e, entry, 2, claimed);
        b.setStructField(e, entry, 3, claimed);
        b.setStructField(e, entry, 4, stride);
        // 0x1020 apart: a whole number of nameless records.
        b.setStructField(e, entry, 5, area + static_cast<uint32_t>(k) * 0x1020);
        // Names lie in the area's upper half, 0x1000 apart per kind. Nameless entries get a null
        // name pointer and 0 in field 7.
        b.setStructField(e, entry, 6, nameless ? 0 : area + kArea / 2 + static_cast<uint32_t>(k) * 0x1000);
        b.setStructField(e, entry, 7, nameless ? 0 : 15);
    }
    return area;
}

} // namespace simtarget
