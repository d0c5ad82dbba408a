/*
 * Keeps target bytes in 256-byte pages held in a map, each with a bit per byte saying whether it
 * is known. A read sends every run of unknown bytes to the port callback, retries a failed run
 * byte by byte, and fills the caller's buffer only when all its bytes are then known. A write
 * either stores its bytes or clears their known bits, and `clear` drops every page and bumps the
 * generation. `page` and `state` share a memo of the last page looked up, which `clear` resets.
 */
#include "plugin/kernel/read_cache.h"

#include <cstring>
#include <vector>

namespace kernel {

ReadCache::Page& ReadCache::page(uint32_t address)
{
    const uint32_t number = address / kPageBytes;
    // Memo hit. `kNoPage` is never matched, because the largest page number is 0xFFFFFFFF / 256 =
    // 0xFFFFFF.
    if (number == m_lastNumber)
        return *m_lastPage;
    std::unique_ptr<Page>& p = m_pages[number];
    if (!p)
        p = std::make_unique<Page>();
    m_lastNumber = number;
    m_lastPage = p.get();
    return *p;
}

// Unlike `page`, a missing page is reported as Unknown and is not created, so probing never
// allocates.
ReadCache::State ReadCache::state(uint32_t address)
{
    const uint32_t number = address / kPageBytes;
    if (number == m_lastNumber)
        return m_lastPage->isKnown(address % kPageBytes) ? Known : Unknown;
    const auto it = m_pages.find(number);
    if (it == m_pages.end())
        return Unknown;
    m_lastNumber = number;
    m_lastPage = it->second.get();
    return m_lastPage->isKnown(address % kPageBytes) ? Known : Unknown;
}

void ReadCache::store(uint32_t address, uint32_t count, const uint8_t* bytes)
{
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = address + i;
        Page& p = page(at);
        p.data[at % kPageBytes] = bytes[i];
        p.setKnown(at % kPageBytes, true);
    }
}

bool ReadCache::read(uint32_t address, uint32_t count, uint8_t* buffer, const PortRead& portRead)
{
    std::memset(buffer, 0, count);
    std::vector<uint8_t> run;
    uint8_t small[64];
    // Runs of unknown bytes (never past the top of the address space) go to the port.
    for (uint64_t i = 0; i < count;) {
        const uint32_t at = static_cast<uint32_t>(address + i);
        if (state(at) != Unknown) {
            ++i;
            continue;
        }
        // The run is extended only while bytes stay unknown and the address stays at or below
        // 0xFFFFFFFF, so a single port call never wraps past the top.
        uint64_t end = i + 1;
        while (end < count && static_cast<uint64_t>(address) + end <= 0xFFFFFFFFu &&
               state(static_cast<uint32_t>(address + end)) == Unknown)
            ++end;
        const auto length = static_cast<uint32_t>(end - i);
        uint8_t* bytes = small;
        // Runs of up to 64 bytes use the stack buffer, and longer ones use the vector.
        if (length > sizeof small) {
            run.assign(length, 0);
            bytes = run.data();
        }
        if (portRead(at, length, bytes)) {
            store(at, length, bytes);
        } else {
            // The bytes of the run that can be read are kept; a failure is not (the target may give the
            // byte at its next read).
            for (uint32_t k = 0; length > 1 && k < length; ++k) {
                uint8_t byte = 0;
                if (portRead(at + k, 1, &byte))
                    store(at + k, 1, &byte);
            }
        }
        i = end;
    }
    bool ok = true;
    // Stops at the first byte still unknown. For a known byte, `state` has just set `m_lastPage`
    // to that byte's page, either by a memo hit or by a map lookup.
    for (uint32_t i = 0; i < count && ok; ++i) {
        const uint32_t at = address + i;
        ok = state(at) == Known;
        if (ok)
            buffer[i] = m_lastPage->data[at % kPageBytes]; // state() looked the page up
    }
    // A partly filled buffer is wiped, so a failed read never hands back a mix of real bytes and
    // zeros.
    if (!ok)
        std::memset(buffer, 0, count);
    return ok;
}

void ReadCache::written(uint32_t address, uint32_t count, const uint8_t* bytes, bool ok)
{
    if (ok) {
        store(address, count, bytes);
        return;
    }
    // After a failed write only existing pages lose their known bits; no page is created for them.
    for (uint32_t i = 0; i < count; ++i) {
        const auto it = m_pages.find((address + i) / kPageBytes);
        if (it != m_pages.end())
            it->second->setKnown((address + i) % kPageBytes, false);
    }
}

void ReadCache::clear()
{
    m_pages.clear();
    m_lastNumber = kNoPage;
    m_lastPage = nullptr;
    // Holders of derived values see a changed generation and recompute.
    ++m_generation;
}

} // namespace kernel
