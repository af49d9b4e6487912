// Arrays of points worked four floats at a time: each lane does the same single-precision
// operations, in the same order, as the code that works point by point, so the results are the
// same bits. A point's components take the same operations with the same factors here, so the
// arrays are walked as flat runs of floats (through their bytes).
#pragma once

#include <cstddef>
#include <cstring>

#include "host/geom/point3.h"

namespace point_lanes {

static_assert(sizeof(Point3) == 3 * sizeof(float), "points are packed floats");

typedef float Lanes __attribute__((vector_size(16)));

template <class T>
T Read(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void Write(unsigned char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Applies lane(float or Lanes values at k...) to 3 * n floats, four at a time and then one by one;
// lane reads and writes through the byte offset it is given.
template <class Lane>
void ForFloats(std::size_t n, Lane&& lane) {
    const std::size_t bytes = 3 * n * sizeof(float);
    std::size_t k = 0;
    for (; k + sizeof(Lanes) <= bytes; k += sizeof(Lanes)) lane(k, Lanes{});
    for (; k < bytes; k += sizeof(float)) lane(k, float{});
}

// to[i] += by[i] for n points.
inline void AddPoints(Point3* to, const Point3* by, std::size_t n) {
    unsigned char* out = reinterpret_cast<unsigned char*>(to);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(by);
    ForFloats(n, [&](std::size_t k, auto type) {
        using T = decltype(type);
        Write<T>(out + k, Read<T>(out + k) + Read<T>(in + k));
    });
}

// out[i] = origin + a[i] * fa + b[i] * fb for n points, added in that order (as
// `Point3 p = Origin; p += a[i] * fa; p += b[i] * fb;`).
inline void ScaledSum(Point3* to, const Point3* a, float fa, const Point3* b, float fb,
                      std::size_t n) {
    unsigned char* out = reinterpret_cast<unsigned char*>(to);
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    ForFloats(n, [&](std::size_t k, auto type) {
        using T = decltype(type);
        T sum = T{} + Read<T>(x + k) * fa;
        sum = sum + Read<T>(y + k) * fb;
        Write<T>(out + k, sum);
    });
}

}  // namespace point_lanes
