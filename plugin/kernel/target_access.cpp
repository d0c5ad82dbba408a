/*
 * Routes every typed read and write of target memory through one mutex-guarded port and its read
 * cache or, for reads only, through a selected memory image. Value reads assemble 1 to 4 bytes
 * with AssembleValue in the stored byte order and come back as a refusal when the bytes are not
 * given. Writes always go to the port and report their bytes and outcome to the cache. The byte
 * order and unit width are plain globals set before reading, while the port and cache are touched
 * only under g_portMutex. Installing a port or calling DropTargetReadCache clears the cache, which
 * is what TargetReadGeneration callers watch.
 */
#include "plugin/kernel/target_access.h"

#include "plugin/kernel/memory_image.h"
#include "plugin/kernel/read_cache.h"
#include "plugin/kernel/target_port.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace kernel {
namespace {

// The port is installed and removed by the plug-in object on the debugger's threads and used by the
// readers on the GUI thread: every use holds the lock, so removing the port waits for a read in
// progress and no read reaches a port that is gone.
std::mutex g_portMutex;
TargetPort* g_port = nullptr;
uint32_t g_littleEndian = 0;
// Bytes per address unit; 3 until set, and ResetTargetAccess puts it back to 3.
int32_t g_unitWidth = 3;
// Counts every portRead that returns false, including reads made with no port installed;
// ProbeTargetRead never adds to it.
uint64_t g_readFailures = 0;
ReadCache g_cache; // guarded by g_portMutex

// The caller must hold g_portMutex and have checked that g_port is not null, because the lambda
// dereferences g_port for any bytes the cache does not already hold.
bool cachedRead(uint32_t address, uint32_t count, uint8_t* buffer)
{
    return g_cache.read(address, count, buffer,
                        [](uint32_t at, uint32_t n, uint8_t* out) { return g_port->read(at, n, out); });
}

bool portRead(uint32_t address, uint32_t count, uint8_t* buffer)
{
    if (count == 0)
        return true;
    // Zeroing first means a failed read, or one made with no port, hands back zeros rather than
    // whatever the caller's buffer held.
    std::memset(buffer, 0, count);
    bool ok = false;
    std::unique_lock lock(g_portMutex);
    // With no port installed ok stays false, so the read returns false and is counted as a
    // failure.
    if (g_port)
        ok = cachedRead(address, count, buffer); // a failure leaves the buffer zero, never stale
    lock.unlock();
    if (!ok)
        ++g_readFailures;
    return ok;
}

bool portWrite(uint32_t address, uint32_t count, const uint8_t* buffer)
{
    if (count == 0)
        return true;
    std::lock_guard lock(g_portMutex);
    if (!g_port)
        return false;
    const bool ok = g_port->write(address, count, buffer);
    // The cache hears of every write together with its outcome, so the bytes it keeps follow what
    // was sent to the target.
    g_cache.written(address, count, buffer, ok);
    return ok;
}

// Reads `count` bytes from the selected source.
bool readSelected(uint32_t address, uint32_t count, uint8_t* buffer)
{
    const int slot = GetSelectedMemoryImage();
    // kTargetSource selects the port; any other slot reads from that memory image, bypassing the
    // port cache and the failure count.
    if (slot == kTargetSource)
        return portRead(address, count, buffer);
    return ReadImageBytes(slot, address, count, buffer);
}

Word readSelectedValue(uint32_t address, int count)
{
    // count must be 1 to 4 to fit this buffer; for example little-endian bytes 34 12 with count 2
    // assemble to 0x1234.
    uint8_t bytes[4] = {};
    if (!readSelected(address, static_cast<uint32_t>(count), bytes))
        return Word::refusal();
    return Word::of(AssembleValue(bytes, count, g_littleEndian != 0));
}

// The same as readSelectedValue, but always from the port whatever image is selected; all the
// typed writes pair with this path.
Word readTargetValue(uint32_t address, int count)
{
    uint8_t bytes[4] = {};
    if (!portRead(address, static_cast<uint32_t>(count), bytes))
        return Word::refusal();
    return Word::of(AssembleValue(bytes, count, g_littleEndian != 0));
}

bool writeTargetValue(uint32_t address, int count, uint32_t value)
{
    uint8_t bytes[4] = {};
    // For example 0x123456 with count 3 on a big-endian target stores 12 34 56, and only those
    // three bytes are written.
    StoreValue(bytes, count, value, g_littleEndian != 0);
    return portWrite(address, static_cast<uint32_t>(count), bytes);
}

} // namespace

TargetPort* SetTargetPort(TargetPort* port)
{
    std::lock_guard lock(g_portMutex);
    TargetPort* previous = g_port;
    g_port = port;
    // Cleared on every install or removal, so bytes read through one port never answer reads made
    // through the next.
    g_cache.clear();
    return previous;
}

TargetPort* GetTargetPort()
{
    std::lock_guard lock(g_portMutex);
    return g_port;
}

void SetLittleEndian(uint32_t littleEndian) { g_littleEndian = littleEndian; }
uint32_t GetLittleEndian() { return g_littleEndian; }
void SetAddressUnitWidth(int32_t width) { g_unitWidth = width; }
int32_t GetAddressUnitWidth() { return g_unitWidth; }
// For example 24 bits gives a width of 3, and 12 bits gives 1.
void SetAddressUnitBits(int32_t bits) { g_unitWidth = bits / 8; }

int BindTargetAccess() { return 1; }

bool IsTargetAddressValid(uint32_t address)
{
    std::lock_guard lock(g_portMutex);
    if (!g_port)
        return true;
    uint8_t probe = 0;
    // Goes through the cache, so an address once found unreadable stays invalid until the cache is
    // dropped.
    return cachedRead(address, 1, &probe);
}

uint32_t AssembleValue(const uint8_t* bytes, int count, bool littleEndian)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        // Big-endian takes the bytes in order, little-endian from the last one back; bytes 01 02
        // 03 with count 3 give 0x010203 or 0x030201.
        const int index = littleEndian ? count - 1 - i : i;
        value = (value << 8) | bytes[index];
    }
    return value;
}

void StoreValue(uint8_t* bytes, int count, uint32_t value, bool littleEndian)
{
    for (int i = 0; i < count; ++i) {
        // Byte i holds bits 8i to 8i+7; little-endian places it at index i, big-endian at
        // count-1-i.
        const uint8_t b = static_cast<uint8_t>(value >> (8 * i));
        bytes[littleEndian ? i : count - 1 - i] = b;
    }
}

Read<uint8_t> ReadTarget8(uint32_t address) { return readTargetValue(address, 1).as<uint8_t>(); }
Read<uint16_t> ReadTarget16(uint32_t address) { return readTargetValue(address, 2).as<uint16_t>(); }
Word ReadTarget32(uint32_t address) { return readTargetValue(address, 4); }
Word ReadTargetUnit(uint32_t address) { return readTargetValue(address, 1); }

bool ReadTargetBlock(uint32_t address, uint32_t count, uint8_t* buffer)
{
    return portRead(address, count, buffer);
}

bool ProbeTargetRead(uint32_t address)
{
    std::lock_guard lock(g_portMutex);
    uint8_t byte = 0;
    // Asks the port directly rather than cachedRead, so nothing enters g_cache and a failure
    // leaves g_readFailures unchanged.
    return !g_port || g_port->read(address, 1, &byte);
}

bool ReadTargetStringBlock(uint32_t address, uint32_t count, uint8_t* buffer)
{
    if (count != 0)
        buffer[0] = 0;
    return portRead(address, count, buffer);
}

bool WriteTarget8(uint32_t address, uint8_t value) { return writeTargetValue(address, 1, value); }
bool WriteTarget16(uint32_t address, uint16_t value) { return writeTargetValue(address, 2, value); }
bool WriteTarget32(uint32_t address, uint32_t value) { return writeTargetValue(address, 4, value); }

bool WriteTargetBlock(uint32_t address, uint32_t count, const uint8_t* buffer)
{
    return portWrite(address, count, buffer);
}

void SwapTargetBytes(uint8_t* buffer, int32_t length)
{
    if (buffer && length > 0 && g_littleEndian == 0)
        std::reverse(buffer, buffer + length);
}

uint64_t TargetReadFailures() { return g_readFailures; }

void DropTargetReadCache()
{
    std::lock_guard lock(g_portMutex);
    g_cache.clear();
}

uint64_t TargetReadGeneration()
{
    std::lock_guard lock(g_portMutex);
    return g_cache.generation();
}

Word ReadValueUnit(uint32_t address) { return readSelectedValue(address, 1); }
Read<uint8_t> ReadValue8(uint32_t address) { return readSelectedValue(address, 1).as<uint8_t>(); }
Read<uint16_t> ReadValue16(uint32_t address) { return readSelectedValue(address, 2).as<uint16_t>(); }

Word ReadValue24(uint32_t address, bool isSigned)
{
    return readSelectedValue(address, 3).map([isSigned](uint32_t value) {
        // For example 0x800001 read signed becomes 0xFF800001; unsigned it stays 0x800001.
        return isSigned && (value & 0x800000u) ? value | 0xFF000000u : value;
    });
}

Word ReadValue32(uint32_t address) { return readSelectedValue(address, 4); }

SignedWord ReadTableEntry(uint32_t address)
{
    // For example 0xFFFE becomes -2.
    return readSelectedValue(address, 2).map([](uint32_t value) { return int32_t{static_cast<int16_t>(value)}; });
}

bool ReadValueBlock(uint32_t address, uint32_t count, uint8_t* buffer)
{
    return readSelected(address, count, buffer);
}

bool ReadValueString(uint32_t address, uint32_t maximum, char* buffer)
{
    auto* bytes = reinterpret_cast<uint8_t*>(buffer);
    const int slot = GetSelectedMemoryImage();
    bool ok = true;
    // Unit by unit up to the terminator: the debugger reads one byte per call anyway, and a string
    // stops at its first byte that cannot be read instead of trying every byte after it.
    uint32_t i = 0;
    for (; i < maximum; ++i) {
        // One byte per call; a failed portRead zeroes that byte.
        ok = slot == kTargetSource ? portRead(address + i, 1, bytes + i) : ReadImageBytes(slot, address + i, 1, bytes + i);
        if (!ok || bytes[i] == 0)
            break;
    }
    // When no terminator is found, i equals maximum here, which is why the buffer needs maximum +
    // 1 bytes; after a failure the unread byte becomes the terminator.
    bytes[i] = 0;
    return ok;
}

bool ReadTargetBytes(uint32_t count, uint32_t address, uint8_t* buffer)
{
    return ReadValueBlock(address, count, buffer);
}

bool WriteValue8(uint32_t address, uint32_t value) { return writeTargetValue(address, 1, value); }
bool WriteValue16(uint32_t address, uint32_t value) { return writeTargetValue(address, 2, value); }
bool WriteValue24(uint32_t address, uint32_t value) { return writeTargetValue(address, 3, value); }
bool WriteValue32(uint32_t address, uint32_t value) { return writeTargetValue(address, 4, value); }

void ResetTargetAccess()
{
    // Only the two settings return to their initial values; the port, the cache and the failure
    // count are left as they are.
    g_littleEndian = 0;
    g_unitWidth = 3;
}

} // namespace kernel
