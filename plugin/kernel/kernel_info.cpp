/*
 * Reads kernel-wide values into caller-owned structures, using the layout and caches kept by the
 * workspace loader. System properties and the data-file header come from cached words and the
 * data-file image. The 27 kernel workspace words are read from the target and written back into
 * the shared cache and its read bitset. The stack spare is found by scanning the kernel stack for
 * fill units. Each function leaves zeroed or empty output when no layout is loaded.
 */
#include "plugin/kernel/kernel_info.h"

#include "plugin/kernel/layout.h"
#include "plugin/kernel/memory_image.h"
#include "plugin/kernel/stack_scan.h"
#include "plugin/kernel/target_access.h"

namespace kernel {

// Word 4 of the result is cached workspace word 1, not system-properties word 4. The other five
// words come straight from the cached system properties.
void GetSystemProperties(KernelProperties& out)
{
    out.fill(0);
    if (!HasSystemProperties())
        return;
    const auto& sp = GetSystemPropertiesWords();
    out = {sp[0], sp[1], sp[2], sp[3], KernelWorkspaceValues()[1], sp[5]};
}

// The header must have at least 10 entries. Each value is read from the data file's image at the
// load base plus the entry's offset, with the entry's own size.
void ReadDataFileHeader(DataFileHeader& out)
{
    out = DataFileHeader{};
    const KwsDescriptor* d = GetKwsDescriptor();
    if (!d || d->header.count() < 10)
        return;
    ReadSourceScope image(kKernelDataSlot);
    uint32_t values[10];
    for (int e = 0; e < 10; ++e)
        values[e] = ReadTargetField(GetDataFileBase() + static_cast<uint32_t>(FieldOffset(d->header, e)),
                                    FieldSize(d->header, e), false)
                        .valueOr(0); // the data file's image: a unit no record covers holds 0
    // Entries 0, 2 to 5 and 9 are narrowed to 16 bits, while 1 and 6 to 8 keep all 32.
    out.portCode = static_cast<uint16_t>(values[0]);
    out.kernelVersion = values[1];
    out.entry2 = static_cast<uint16_t>(values[2]);
    out.entry3 = static_cast<uint16_t>(values[3]);
    out.entry4 = static_cast<uint16_t>(values[4]);
    out.entry5 = static_cast<uint16_t>(values[5]);
    out.entry6 = values[6];
    out.entry7 = values[7];
    out.entry8 = values[8];
    out.entry9 = static_cast<uint16_t>(values[9]);
}

// Returns true when no KWS is known, because there is nothing to read. Returns false when any
// word's read was refused. Word 0 reads field 0, word 1 reads field 1, and each word w ≥ 2 reads
// field w + 1, so field 2 is never read here. For example, word 22 reads field 23, the same field
// the loader stores as word 22.
bool ReadKernelInfo(KernelInfo& out, std::bitset<27>* read)
{
    out.fill(0);
    if (read != nullptr)
        read->reset();
    const KwsDescriptor* d = GetKwsDescriptor();
    if (!d || d->kwsAddress == 0)
        return true;
    ReadSourceScope target(kTargetSource);
    const KernelInfo held = KernelWorkspaceValues();
    std::bitset<27>& known = KernelWorkspaceWordsRead();
    bool whole = true;
    for (int word = 0; word < 27; ++word) {
        const auto w = static_cast<std::size_t>(word);
        const int field = word == 0 ? 0 : word == 1 ? 1 : word + 1;
        const Word value = ReadField(d->kws, field, d->kwsAddress);
        // These pointer words pass through PortAddress, so they are doubled on port 8.
        const bool pointer = (word >= 9 && word <= 19) || word == 22 || word == 23 || word == 25 || word == 26;
        if (value.refused()) {
            whole = false;
            out[w] = held[w]; // a refused read never replaces the value held
            continue;
        }
        out[w] = value.map([pointer](uint32_t v) { return pointer ? PortAddress(v) : v; }).valueOr(0);
        // Bits are only ever set here, never cleared. The bitset handed back therefore also counts
        // words read by the loader or by earlier calls.
        known.set(w);
    }
    // The cache is written only after the loop, so words whose reads were refused keep their
    // earlier cached values.
    KernelWorkspaceValues() = out;
    if (read != nullptr)
        *read = known;
    return whole;
}

// The stack size is system-properties word 5 and the stack end is workspace word 1. With growth
// flag 0, the scan starts at end − size. Otherwise it starts at the last unit, end + size − unit.
// For example, size 0x400, unit 4, end 0x2000 and flag 0 give n = 256 units from 0x1C00. On port
// 4, one unit is dropped first, giving 255 units from 0x1C04. The result is the fill-unit count
// times the unit size, together with the scan's end.
KernelStackSpare GetKernelStackSpare()
{
    const KwsDescriptor* d = GetKwsDescriptor();
    if (!d || !HasSystemProperties())
        return {};
    const uint32_t size = GetSystemPropertiesWords()[5];
    const int32_t unit = GetUnitSize(StackUnit);
    if (unit <= 0)
        return {};
    const uint32_t u = static_cast<uint32_t>(unit);
    uint32_t n = size / u;
    const uint32_t end = KernelWorkspaceValues()[1];
    const bool up = GetStackGrowthFlag() == 0;
    uint32_t address = up ? end - size : end + size - u;
    if (GetPortCode() == 4 && n > 0) {
        --n;
        address = up ? address + u : address - u;
    }
    ReadSourceScope target(kTargetSource);
    const FillScan scan = CountFillUnits(address, n, unit, !up, d->stackFillPattern);
    return {u * scan.units, scan.end};
}

// Returns false when no KWS address is loaded. Otherwise it probes the KWS address on the target.
bool TargetReadsRefused()
{
    const KwsDescriptor* d = GetKwsDescriptor();
    if (!d || d->kwsAddress == 0)
        return false;
    // Asked of the target itself: the byte may be known from before the target began to refuse.
    return !ProbeTargetRead(d->kwsAddress);
}

} // namespace kernel
