#pragma once
// SHA-256 of bytes, to tell a file by its content where its inode cannot (a copy, a move, a remount).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class Sha256 {
public:
    Sha256();
    void add(std::string_view bytes);
    // The digest of everything added so far, as 64 lower-case hex digits; more may be added after.
    std::string hex() const;

private:
    void block(const unsigned char* data);

    std::array<std::uint32_t, 8> m_state;
    std::array<unsigned char, 64> m_buffer{};
    std::size_t m_buffered = 0;
    std::uint64_t m_length = 0;
};

std::string Sha256Hex(std::string_view bytes);

} // namespace platform
