/*
 * Formats numbers and strings through boost::format, trims, repeats and joins text, finds UTF-8
 * characters that show nothing, and splits paths into folder and extension. Each function stands
 * alone, except that both path helpers trim the path first with TrimmedText, and IsTraceSupported
 * passes on what IsTraceAvailable answers.
 */
#include "plugin/kernel/text_utils.h"

#include "plugin/kernel/trace.h"

#include <boost/format.hpp>

#include <cctype>
#include <filesystem>

namespace kernel {

std::string DecimalText(int32_t value) { return (boost::format("%d") % value).str(); }
std::string UnsignedText(uint32_t value) { return (boost::format("%u") % value).str(); }
// boost::format takes the l length modifier and ignores it, so this gives the same digits as
// UnsignedText.
std::string UnsignedLongText(uint32_t value) { return (boost::format("%lu") % value).str(); }

std::size_t InvisibleCharacterLength(const std::string& text, std::size_t at, uint32_t& codePoint)
{
    // Past the end, a byte reads as 0. A character cut off by the end of the text then fails the
    // continuation test and gives 0, so nothing is read out of range.
    const auto byte = [&text](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const auto continuation = [&byte](std::size_t i) { return (byte(i) & 0xC0u) == 0x80u; };
    const unsigned lead = byte(at);
    std::size_t length = 0;
    // Lead bytes C0 and C1 can only start overlong two-byte forms, so they are left out. Four-byte
    // characters are not decoded at all and give 0.
    if (lead >= 0xC2 && lead <= 0xDF && continuation(at + 1)) {
        codePoint = ((lead & 0x1Fu) << 6) | (byte(at + 1) & 0x3Fu);
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF && continuation(at + 1) && continuation(at + 2)) {
        codePoint = ((lead & 0x0Fu) << 12) | ((byte(at + 1) & 0x3Fu) << 6) | (byte(at + 2) & 0x3Fu);
        // Example: E0 80 80 decodes to 0, which is below 0x800, so the length stays 0.
        length = codePoint >= 0x800 ? 3 : 0; // an overlong form is no character
    }
    if (length == 0)
        return 0;
    const uint32_t c = codePoint;
    const bool invisible = (c >= 0x80 && c <= 0x9F) || c == 0xAD || c == 0x61C || c == 0x180E ||
                           (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
                           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
    // Example: E2 80 8B decodes to 0x200B, a zero-width space, so the result is 3.
    return invisible ? length : 0;
}

std::string HexText(uint32_t value, int digits, bool prefixed, bool upper)
{
    std::string format = "%";
    // Zero padding comes only with the prefix. Without it, a digit count pads with spaces.
    if (prefixed)
        format += "0";
    if (digits > 0)
        format += std::to_string(digits);
    format += upper ? "X" : "x";
    std::string text = (boost::format(format) % value).str();
    // Example: 0x12345 with 4 digits and a prefix formats with "%04X" to "12345", is cut to
    // "2345", and returns "0x2345".
    if (digits > 0 && text.size() > static_cast<std::size_t>(digits))
        text = text.substr(text.size() - static_cast<std::size_t>(digits));
    return prefixed ? "0x" + text : text;
}

std::string TrimmedText(const std::string& text, bool left, bool right)
{
    std::size_t begin = 0, end = text.size();
    if (left)
        while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
            ++begin;
    if (right)
        while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
            --end;
    // A text that is all spaces leaves begin equal to end and gives "".
    return text.substr(begin, end - begin);
}

std::string RepeatText(const std::string& text, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

std::string ConcatCStringLeft(const char* left, const std::string& text) { return std::string(left ? left : "") + text; }
std::string MoreText(uint32_t more) { return ":... " + std::to_string(more) + " more"; }

std::string SeparatorIf(int flag) { return flag ? " " : ""; }
std::string SeparatorIfNotEmpty(const std::string& text) { return text.empty() ? "" : " "; }

std::string SeparatorIfMissing(const std::string& text, const std::string& separator)
{
    // An empty separator always matches the end of the text, so "" is returned.
    if (text.size() >= separator.size() && text.compare(text.size() - separator.size(), separator.size(), separator) == 0)
        return "";
    return separator;
}

bool FindFileExists(const std::string& path)
{
    // With the error_code overload, a path that cannot be checked gives false instead of throwing.
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

std::string GetPathDirectory(const std::string& path)
{
    const std::string trimmed = TrimmedText(path, true, true);
    const std::size_t slash = trimmed.find_last_of("/\\");
    // Example: "a/b\c.txt" gives "a/b", and "/x" gives "".
    return slash == std::string::npos ? "" : trimmed.substr(0, slash);
}

std::string GetPathExtension(const std::string& path)
{
    const std::string trimmed = TrimmedText(path, true, true);
    const std::size_t slash = trimmed.find_last_of("/\\");
    const std::size_t dot = trimmed.find_last_of('.');
    // A dot that only appears in a folder name, as in "v1.2/file", gives "". "file." also gives
    // "".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    return trimmed.substr(dot + 1);
}

std::string DefaultSRecordExtension() { return "a79"; }
int IsTraceSupported() { return IsTraceAvailable(); }

} // namespace kernel
