#pragma once
// A value read from the target, or the fact that the target refused its read. It does not turn into a
// number by itself: whoever uses it says what a refused read shows (a text, a stop of a walk, a value
// that means the same as "none" where one does), so a refusal can never pass for 0.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace kernel {

// What a window shows in place of a value the target did not give.
inline constexpr const char* kNotReadText = "could not be read";

template <typename T>
class Read {
public:
    // Nothing read: a default value is a refusal, so a record not filled shows nothing.
    constexpr Read() = default;
    static constexpr Read of(T value) { return Read(value); }
    static constexpr Read refusal() { return Read(); }

    constexpr bool refused() const { return !m_read; }
    constexpr bool read() const { return m_read; }
    // The value, or `whenRefused` where the caller has a value that means the same as a refusal.
    constexpr T valueOr(T whenRefused) const { return m_read ? m_value : whenRefused; }
    constexpr std::optional<T> get() const { return m_read ? std::optional<T>(m_value) : std::nullopt; }
    // True only for a value read and equal to `value`: a refusal equals nothing.
    constexpr bool is(T value) const { return m_read && m_value == value; }

    // The value formatted by `format`, or `whenRefused`.
    template <typename F>
    std::string orShow(F&& format, const std::string& whenRefused = kNotReadText) const
    {
        return m_read ? std::string(std::forward<F>(format)(m_value)) : whenRefused;
    }
    // A value computed from this one, refused when this one is.
    template <typename F>
    constexpr auto map(F&& f) const -> Read<std::invoke_result_t<F, T>>
    {
        using U = std::invoke_result_t<F, T>;
        return m_read ? Read<U>::of(std::forward<F>(f)(m_value)) : Read<U>();
    }
    // This value taken as another type (a signed field as the unsigned word it came in, and back).
    template <typename U>
    constexpr Read<U> as() const
    {
        return m_read ? Read<U>::of(static_cast<U>(m_value)) : Read<U>();
    }

    friend constexpr bool operator==(const Read& a, const Read& b)
    {
        return a.m_read == b.m_read && (!a.m_read || a.m_value == b.m_value);
    }

private:
    constexpr explicit Read(T value) : m_value(value), m_read(true) {}
    T m_value{};
    bool m_read = false;
};

using Word = Read<uint32_t>;
using SignedWord = Read<int32_t>;

// Both read, combined by f; refused when either is.
template <typename A, typename B, typename F>
constexpr auto Both(const Read<A>& a, const Read<B>& b, F&& f) -> Read<std::invoke_result_t<F, A, B>>
{
    using U = std::invoke_result_t<F, A, B>;
    if (a.refused() || b.refused())
        return Read<U>();
    return Read<U>::of(std::forward<F>(f)(a.valueOr(A{}), b.valueOr(B{})));
}

} // namespace kernel
