/*
 * A fake target memory that installs itself as the target port while it lives and serves reads and
 * writes from regions keyed by their start address. Tests lay out memory with map and poke, check
 * it with peek, and steer failures through flags that read consults. Map and poke drop the
 * engine's read cache, so bytes read before are read again. Read and write count calls and bytes,
 * and every write is logged for assertions.
 */
#include "plugin/kernel/tests/fake_target.h"

#include "plugin/kernel/target_access.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace kernel::test {

// The port installed before is kept and put back on destruction, so nested fakes must end in
// reverse order of creation.
FakeTarget::FakeTarget() : m_previous(SetTargetPort(this)) {}
FakeTarget::~FakeTarget() { SetTargetPort(m_previous); }

void FakeTarget::map(uint32_t address, uint32_t size, uint8_t fill)
{
    DropTargetReadCache();
    m_regions[address] = std::vector<uint8_t>(size, fill);
}

uint8_t* FakeTarget::locate(uint32_t address)
{
    return const_cast<uint8_t*>(static_cast<const FakeTarget*>(this)->locate(address));
}

const uint8_t* FakeTarget::locate(uint32_t address) const
{
    // Only the last region starting at or below the address can hold it; e.g. regions 0x1000 (0x10
    // bytes) and 0x2000: 0x1008 backs up to 0x1000 at offset 8, while 0x1010 gives offset 0x10,
    // past the end, so nullptr.
    auto it = m_regions.upper_bound(address);
    if (it == m_regions.begin())
        return nullptr;
    --it;
    const uint64_t offset = static_cast<uint64_t>(address) - it->first;
    if (offset >= it->second.size())
        return nullptr;
    return it->second.data() + offset;
}

void FakeTarget::poke(uint32_t address, const std::vector<uint8_t>& bytes)
{
    // The fake's memory changes under the engine, as a target's does while it runs: what the engine read
    // before is read again.
    DropTargetReadCache();
    std::size_t i = 0;
    while (i < bytes.size()) {
        const uint32_t at = address + static_cast<uint32_t>(i);
        // An unmapped byte gets a fresh 0x1000-byte page aligned down: 4 bytes at 0x60FFE map
        // 0x60000 and then 0x61000, copying 2 bytes into each.
        if (!locate(at))
            map(at & ~0xFFFu, 0x1000);
        auto region = std::prev(m_regions.upper_bound(at));
        const std::size_t offset = at - region->first;
        const std::size_t n = std::min(bytes.size() - i, region->second.size() - offset);
        std::memcpy(region->second.data() + offset, bytes.data() + i, n);
        i += n;
    }
}

void FakeTarget::poke8(uint32_t address, uint8_t value) { poke(address, {value}); }

void FakeTarget::poke16(uint32_t address, uint16_t value, bool littleEndian)
{
    std::vector<uint8_t> b(2);
    StoreValue(b.data(), 2, value, littleEndian);
    poke(address, b);
}

void FakeTarget::poke32(uint32_t address, uint32_t value, bool littleEndian)
{
    std::vector<uint8_t> b(4);
    StoreValue(b.data(), 4, value, littleEndian);
    poke(address, b);
}

std::vector<uint8_t> FakeTarget::peek(uint32_t address, uint32_t count) const
{
    std::vector<uint8_t> out(count, 0);
    for (uint32_t i = 0; i < count; ++i)
        if (const uint8_t* p = locate(address + i))
            out[i] = *p;
    return out;
}

uint32_t FakeTarget::peek32(uint32_t address, bool littleEndian) const
{
    const auto b = peek(address, 4);
    return AssembleValue(b.data(), 4, littleEndian);
}

bool FakeTarget::read(uint32_t address, uint32_t count, uint8_t* buffer)
{
    ++readCalls;
    bytesRead += count;
    // A read of [address, address + count) fails if it meets the refused span; the sums are 64-bit
    // so they cannot wrap.
    const bool overlapsRefused = m_refusedCount != 0 && uint64_t{address} + count > m_refusedFrom &&
                                 address < uint64_t{m_refusedFrom} + m_refusedCount;
    if (m_refuseReads || overlapsRefused) {
        std::memset(buffer, 0, count);
        return false;
    }
    bool ok = true;
    for (uint32_t i = 0; i < count;) {
        const uint32_t at = address + i;
        // Taken before locate so that one decrement reaches the region locate found.
        auto region = m_regions.upper_bound(at);
        const uint8_t* p = locate(at);
        if (!p) {
            // An unmapped byte takes the fill, and fails the read only when m_failUnmapped is set;
            // a failed read is zeroed whole below.
            buffer[i++] = m_unmappedFill;
            ok = ok && !m_failUnmapped;
            continue;
        }
        // The rest of this region in one copy.
        --region;
        const uint64_t left = region->second.size() - (uint64_t{at} - region->first);
        const auto n = static_cast<uint32_t>(std::min<uint64_t>(left, count - i));
        std::memcpy(buffer + i, p, n);
        i += n;
    }
    if (!ok)
        std::memset(buffer, 0, count);
    return ok;
}

bool FakeTarget::write(uint32_t address, uint32_t count, const uint8_t* buffer)
{
    // Logged before storing; mapped bytes are still written when others are unmapped, and the call
    // then returns false.
    writes.push_back({address, std::vector<uint8_t>(buffer, buffer + count)});
    bool ok = true;
    for (uint32_t i = 0; i < count; ++i) {
        if (uint8_t* p = locate(address + i))
            *p = buffer[i];
        else
            ok = false;
    }
    return ok;
}

std::optional<uint32_t> FakeTarget::symbolAddress(const std::string& name)
{
    auto it = m_symbols.find(name);
    if (it == m_symbols.end())
        return std::nullopt;
    return it->second;
}

} // namespace kernel::test
