/*
 * Implements the sized forms behind the text field templates: setText copies at most size - 1
 * bytes of whole characters and zeroes the rest, and textOf stops at the first zero byte or at the
 * field's end.
 */
#include "engine/records/text_field.h"

#include "platform/core/whole_characters.h"

#include <cstring>

namespace engine {

bool setText(char* field, std::size_t size, std::string_view text)
{
    // A zero-size field holds nothing, so only an empty text counts as not cut.
    if (size == 0)
        return text.empty();
    const std::size_t n = platform::WholeCharacters(text, size - 1).size();
    if (n > 0)
        std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, size - n);
    return n == text.size();
}

std::string_view textOf(const char* field, std::size_t size)
{
    const void* end = std::memchr(field, 0, size);
    return std::string_view(field, end ? static_cast<const char*>(end) - field : size);
}

}  // namespace engine
