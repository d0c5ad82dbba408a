#pragma once
// The bytes of target memory read since the target last ran. The debugger reads one byte per call, and
// every window of a refresh reads the same kernel structures, so each byte read is kept until the target
// runs or is written; then it is read again. A read the target refused is never kept: the byte is asked
// for again at its next read. The cache serves the reads of target_access; it knows nothing of the port.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace kernel {

class ReadCache {
public:
    static constexpr uint32_t kPageBytes = 256;
    // Every byte read is kept, however many: what is kept is what the windows of one stop read, which is
    // bounded by what they show and what the target holds, never by a count of its own.

    // Reads the bytes at `address` not yet known through `read` (called for runs of unknown bytes,
    // then byte by byte where a run failed, so the bytes of it that can be read are kept) and fills
    // `buffer`. False when any byte could not be read; the buffer is then all zero.
    using PortRead = std::function<bool(uint32_t address, uint32_t count, uint8_t* buffer)>;
    bool read(uint32_t address, uint32_t count, uint8_t* buffer, const PortRead& portRead);

    // Takes the bytes written to the target (a write that failed forgets them).
    void written(uint32_t address, uint32_t count, const uint8_t* bytes, bool ok);

    // Forgets everything: the target ran, or another target is attached.
    void clear();

    // Bumped by every clear: holders of values derived from target bytes compare it.
    uint64_t generation() const { return m_generation; }

private:
    enum State : uint8_t { Unknown = 0, Known = 1 };
    struct Page {
        uint8_t data[kPageBytes] = {};
        uint64_t known[kPageBytes / 64] = {}; // one bit a byte
        bool isKnown(uint32_t offset) const { return (known[offset / 64] >> (offset % 64) & 1u) != 0; }
        void setKnown(uint32_t offset, bool on)
        {
            const uint64_t bit = uint64_t{1} << (offset % 64);
            known[offset / 64] = on ? known[offset / 64] | bit : known[offset / 64] & ~bit;
        }
    };
    Page& page(uint32_t address);
    State state(uint32_t address);
    void store(uint32_t address, uint32_t count, const uint8_t* bytes);

    std::unordered_map<uint32_t, std::unique_ptr<Page>> m_pages;
    // The page last looked up (reads go through a page byte by byte).
    static constexpr uint32_t kNoPage = 0xFFFFFFFFu; // above every page number
    uint32_t m_lastNumber = kNoPage;
    Page* m_lastPage = nullptr;
    uint64_t m_generation = 0;
};

} // namespace kernel
