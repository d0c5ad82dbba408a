#pragma once
// Where characters begin and end in the bytes the programs keep text as (the locale's encoding, UTF-8). A
// valid sequence is one character; a byte that begins none is a character of its own, kept as it is. A text
// field that holds a limited number of bytes takes whole characters only: typing that would pass the limit
// is refused, and a longer text from elsewhere is cut between two characters, never inside one.

#include <cstddef>
#include <string_view>

namespace platform {

// Length of the valid sequence that starts at text[at]: 0 when none starts there, -1 when the bytes there
// begin a valid sequence that the end of text cuts short.
inline int SequenceLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if (at + static_cast<std::size_t>(i) >= text.size())
            return -1;
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}


// The longest start of text of at most limit bytes that ends between two characters.
inline std::string_view WholeCharacters(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t at = 0;
    while (at < limit) {
        const int sequence = static_cast<unsigned char>(text[at]) < 0x80 ? 1 : SequenceLength(text, at);
        const std::size_t length = sequence > 0 ? static_cast<std::size_t>(sequence) : 1;
        if (at + length > limit)
            break;
        at += length;
    }
    return text.substr(0, at);
}


// Whether an edit that turns a text of `before` bytes into one of `after` bytes may be taken under a limit
// of `limit` bytes (0: none). Only growth past the limit is refused, so that a longer text set from
// elsewhere can still be shortened and mended.
constexpr bool EditFits(std::size_t before, std::size_t after, std::size_t limit)
{
    return limit == 0 || after <= limit || after <= before;
}

} // namespace platform
