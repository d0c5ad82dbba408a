#pragma once
// The test command runs every benchmark once with KORVANE_BENCH_QUICK=1 set, to find a benchmark that no
// longer builds or whose own checks fail; a benchmark then works on a small input of the same shape.

#include <cstdlib>
#include <cstring>

namespace bench {

inline bool Quick()
{
    const char* quick = std::getenv("KORVANE_BENCH_QUICK");
    return quick != nullptr && std::strcmp(quick, "1") == 0;
}

// `full`, or `small` in a quick run.
template <typename T>
T Sized(T full, T small)
{
    return Quick() ? small : full;
}

} // namespace bench
