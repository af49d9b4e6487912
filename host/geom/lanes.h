// Four single-precision lanes (GCC vector extensions) for the stand-in's loops over packed
// points. Each lane performs the same IEEE operations a scalar loop would, in the same order,
// so results stay bit for bit those of the one-point-at-a-time form; no fused multiply-add is
// formed (-ffp-contract=off). Loads and stores go through memcpy: points in a vector need not be
// 16-byte aligned.
#pragma once

#include <cstdint>
#include <cstring>

namespace lanes {

using F4 = float __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));

inline F4 Load(const void* from) {
    F4 v;
    std::memcpy(&v, from, sizeof v);
    return v;
}
inline void Store(void* to, F4 v) { std::memcpy(to, &v, sizeof v); }
inline F4 Splat(float f) { return F4{f, f, f, f}; }

// Lanes whose value is finite (neither infinite nor NaN), as all-ones masks; integer work, so
// that no floating-point exception is raised.
inline I4 FiniteMask(F4 v) {
    const I4 exponent = reinterpret_cast<I4>(v) & 0x7f800000;
    return exponent != 0x7f800000;
}

}  // namespace lanes
