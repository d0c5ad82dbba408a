/*
 * Computes SHA-256 digests incrementally. add copies bytes into a 64-byte buffer and hands each
 * full buffer to block, which folds it into the eight-word state, while m_length counts every byte
 * added. hex pads a copy of the hasher, so the original can keep taking bytes, and prints the
 * final state. Sha256Hex does both steps for a one-shot digest.
 */
#include "platform/core/sha256.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Right rotation. `by` must be between 1 and 31, because a shift by 32 would be undefined; the
// callers use 2 to 25.
constexpr std::uint32_t rotate(std::uint32_t value, int by)
{
    return (value >> by) | (value << (32 - by));
}

} // namespace

Sha256::Sha256()
    : m_state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19}
{
}

void Sha256::block(const unsigned char* data)
{
    std::uint32_t w[64];
    // Reads the 64 bytes as 16 big-endian words.
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t(data[4 * i]) << 24 | std::uint32_t(data[4 * i + 1]) << 16 |
               std::uint32_t(data[4 * i + 2]) << 8 | std::uint32_t(data[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = rotate(w[i - 15], 7) ^ rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = rotate(w[i - 2], 17) ^ rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    std::uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
    // The 64 rounds use kRound[i] and w[i] in the same order.
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t t1 = h + (rotate(e, 6) ^ rotate(e, 11) ^ rotate(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        const std::uint32_t t2 = (rotate(a, 2) ^ rotate(a, 13) ^ rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // These sums wrap modulo 2^32 by design of unsigned arithmetic.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
    m_state[5] += f;
    m_state[6] += g;
    m_state[7] += h;
}

void Sha256::add(std::string_view bytes)
{
    m_length += bytes.size();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t left = bytes.size();
    while (left > 0) {
        // Takes only what fits. For example, with 60 bytes buffered and 10 added, 4 bytes fill the
        // block, block runs, and 6 bytes stay buffered.
        const std::size_t taken = std::min(left, m_buffer.size() - m_buffered);
        std::memcpy(m_buffer.data() + m_buffered, data, taken);
        m_buffered += taken;
        data += taken;
        left -= taken;
        if (m_buffered == m_buffer.size()) {
            block(m_buffer.data());
            m_buffered = 0;
        }
    }
}

std::string Sha256::hex() const
{
    // Pads a copy so that hex can stay const and the running state is left untouched.
    Sha256 last(*this);
    const std::uint64_t bits = m_length * 8;
    const unsigned char one = 0x80;
    last.add(std::string_view(reinterpret_cast<const char*>(&one), 1));
    const char zero = 0;
    // Stops at 56 so that the 8 length bytes end the block exactly at 64. If the 0x80 byte lands
    // past 56, the zeros wrap through one more full block. For "abc", the buffer holds 4 bytes
    // after the 0x80, then gets 52 zeros and a bit length of 24.
    while (last.m_buffered != 56)
        last.add(std::string_view(&zero, 1));
    unsigned char length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    last.add(std::string_view(reinterpret_cast<const char*>(length), 8));
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    // Writes each word as 8 hex digits, high nibble first.
    for (const std::uint32_t word : last.m_state) {
        for (int shift = 28; shift >= 0; shift -= 4)
            out.push_back(kDigits[(word >> shift) & 0xF]);
    }
    return out;
}

std::string Sha256Hex(std::string_view bytes)
{
    Sha256 hash;
    hash.add(bytes);
    return hash.hex();
}

} // namespace platform
