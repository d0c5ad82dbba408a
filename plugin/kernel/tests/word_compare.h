#pragma once
// Test comparisons of a word read from the target with the number a test expects: equal only when the
// word was read and holds that number (a refusal equals no number), and printed as the test reads it.

#include "plugin/kernel/registers.h"
#include "plugin/kernel/target_word.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <type_traits>

namespace kernel {

template <typename T, typename V>
    requires std::is_integral_v<V>
bool operator==(const Read<T>& read, V value)
{
    return read.read() && static_cast<int64_t>(read.valueOr(T{})) == static_cast<int64_t>(static_cast<T>(value));
}

// The value of a word the test expects read (a refusal fails the test).
template <typename T>
T Value(const Read<T>& read)
{
    EXPECT_TRUE(read.read()) << "a word the test expects read was refused";
    return read.valueOr(T{});
}

// A record of words all read, from the numbers a test expects (words past the list are read as 0).
template <typename Record>
Record Words(std::initializer_list<uint32_t> values)
{
    Record record;
    std::size_t i = 0;
    for (auto& word : record)
        word = Word::of(i < values.size() ? values.begin()[i++] : 0u);
    return record;
}

// A backtrace frame whose registers were all read.
inline BacktraceFrame Frame(uint32_t frame, uint32_t a, uint32_t b, uint32_t c)
{
    return {frame, Word::of(a), Word::of(b), Word::of(c)};
}
inline bool operator==(const BacktraceFrame& x, const BacktraceFrame& y)
{
    return x.frame == y.frame && x.a == y.a && x.b == y.b && x.c == y.c;
}

template <typename T>
void PrintTo(const Read<T>& read, std::ostream* out)
{
    if (read.refused())
        *out << "(refused)";
    else
        *out << +read.valueOr(T{});
}

inline void PrintTo(const BacktraceFrame& f, std::ostream* out)
{
    *out << "{" << f.frame << ", ";
    PrintTo(f.a, out);
    *out << ", ";
    PrintTo(f.b, out);
    *out << ", ";
    PrintTo(f.c, out);
    *out << "}";
}

} // namespace kernel
