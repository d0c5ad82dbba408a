#pragma once
// Number texts of the class windows' cells.

#include "plugin/kernel/target_word.h"
#include "plugin/kernel/text_utils.h"

#include <cstdint>
#include <string>

namespace views {

inline std::string Dec(uint32_t value) { return kernel::DecimalText(static_cast<int32_t>(value)); }     // "%d"
inline std::string Unsigned(uint32_t value) { return kernel::UnsignedText(value); }                       // "%u"
inline std::string Ticks(uint32_t value) { return kernel::UnsignedLongText(value); }                      // "%lu"
inline std::string Address(uint32_t value) { return kernel::HexText(value, 8, true, true); }              // 0x%08lX

// The same of a word read from the target: "could not be read" when the target refused it.
inline std::string Dec(const kernel::Word& w) { return w.orShow([](uint32_t v) { return Dec(v); }); }
inline std::string Unsigned(const kernel::Word& w) { return w.orShow([](uint32_t v) { return Unsigned(v); }); }
inline std::string Ticks(const kernel::Word& w) { return w.orShow([](uint32_t v) { return Ticks(v); }); }
inline std::string Address(const kernel::Word& w) { return w.orShow([](uint32_t v) { return Address(v); }); }
// A number within a composite text ("Main:L1:O3"): bracketed "<could not be read>" when not read.
inline std::string DecPart(const kernel::Word& w)
{
    return w.orShow([](uint32_t v) { return Dec(v); }, std::string("<") + kernel::kNotReadText + ">");
}
// "Yes"/"No" of an attribute bit of a word read from the target.
inline std::string BitText(const kernel::Word& w, uint32_t bit, const char* on = "Yes", const char* off = "No")
{
    return w.orShow([bit, on, off](uint32_t v) { return std::string((v & bit) != 0 ? on : off); });
}

} // namespace views
