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
int SequenceLength(std::string_view text, std::size_t at);

// The longest start of text of at most limit bytes that ends between two characters.
std::string_view WholeCharacters(std::string_view text, std::size_t limit);

// Whether an edit that turns a text of `before` bytes into one of `after` bytes may be taken under a limit
// of `limit` bytes (0: none). Only growth past the limit is refused, so that a longer text set from
// elsewhere can still be shortened and mended.
constexpr bool EditFits(std::size_t before, std::size_t after, std::size_t limit)
{
    return limit == 0 || after <= limit || after <= before;
}

} // namespace platform
