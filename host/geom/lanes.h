// Four single-precision lanes (GCC vector extensions) for the stand-in's loops over packed
// points. Each lane performs the same IEEE operations a scalar loop would, in the same order
// (+ - * / and sqrt are correctly rounded in every lane), so results stay bit for bit those of
// the one-point-at-a-time form; no fused multiply-add is formed (-ffp-contract=off). Loads and
// stores go through memcpy: points in a vector need not be 16-byte aligned. SSE2 where the build
// has it (every x86-64), plain lane-by-lane code elsewhere. Internal to the host.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/geom/point3.h"

namespace lanes {

static_assert(sizeof(Point3) == 3 * sizeof(float), "points are packed floats");

// Four floats, and a comparison's result over them (-1 where it holds).
using F4 = float __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));

inline F4 Load(const void* from) {
    F4 v;
    std::memcpy(&v, from, sizeof v);
    return v;
}
inline void Store(void* to, F4 v) { std::memcpy(to, &v, sizeof v); }
inline F4 Splat(float f) { return F4{f, f, f, f}; }

inline F4 Sqrt(F4 v) {
#if defined(__SSE2__)
    return _mm_sqrt_ps(v);
#else
    return F4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

// A point in the first three lanes, 0 in the fourth.
inline F4 LoadPoint(const Point3& p) {
#if defined(__SSE2__)
    // x and y as one 8-byte load, z as a 4-byte one: no read past the point (the copy through a
    // double asks no alignment of the point).
    double xy;
    std::memcpy(&xy, &p.x, sizeof xy);
    return _mm_movelh_ps(_mm_castpd_ps(_mm_set_sd(xy)), _mm_load_ss(&p.z));
#else
    return F4{p.x, p.y, p.z, 0.0f};
#endif
}
inline void StorePoint(Point3& p, F4 v) {
#if defined(__SSE2__)
    const double xy = _mm_cvtsd_f64(_mm_castps_pd(v));
    std::memcpy(&p.x, &xy, sizeof xy);
    _mm_store_ss(&p.z, _mm_movehl_ps(v, v));
#else
    p = Point3(v[0], v[1], v[2]);
#endif
}

// Four points, one after another in memory, as their x, y and z in four lanes; and back.
inline void LoadFour(const Point3* p, F4& x, F4& y, F4& z) {
#if defined(__SSE2__)
    const float* f = &p[0].x;
    const __m128 a = _mm_loadu_ps(f);      // x0 y0 z0 x1
    const __m128 b = _mm_loadu_ps(f + 4);  // y1 z1 x2 y2
    const __m128 c = _mm_loadu_ps(f + 8);  // z2 x3 y3 z3
    x = _mm_shuffle_ps(a, _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 0, 2, 0)), _MM_SHUFFLE(3, 1, 3, 0));
    const __m128 y012 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 0, 2, 1));  // y0 z0 y1 y2
    y = _mm_shuffle_ps(y012, _mm_shuffle_ps(y012, c, _MM_SHUFFLE(2, 2, 3, 2)),
                       _MM_SHUFFLE(3, 1, 2, 0));
    z = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)), c, _MM_SHUFFLE(3, 0, 2, 0));
#else
    x = F4{p[0].x, p[1].x, p[2].x, p[3].x};
    y = F4{p[0].y, p[1].y, p[2].y, p[3].y};
    z = F4{p[0].z, p[1].z, p[2].z, p[3].z};
#endif
}
inline void StoreFour(Point3* p, F4 x, F4 y, F4 z) {
#if defined(__SSE2__)
    float* f = &p[0].x;
    const __m128 xy01 = _mm_shuffle_ps(x, y, _MM_SHUFFLE(1, 0, 1, 0));  // x0 x1 y0 y1
    const __m128 zx01 = _mm_shuffle_ps(z, x, _MM_SHUFFLE(1, 1, 0, 0));  // z0 z0 x1 x1
    const __m128 yz1 = _mm_shuffle_ps(y, z, _MM_SHUFFLE(1, 1, 1, 1));   // y1 y1 z1 z1
    const __m128 xy2 = _mm_shuffle_ps(x, y, _MM_SHUFFLE(2, 2, 2, 2));   // x2 x2 y2 y2
    const __m128 zx23 = _mm_shuffle_ps(z, x, _MM_SHUFFLE(3, 3, 2, 2));  // z2 z2 x3 x3
    const __m128 yz3 = _mm_shuffle_ps(y, z, _MM_SHUFFLE(3, 3, 3, 3));   // y3 y3 z3 z3
    _mm_storeu_ps(f, _mm_shuffle_ps(xy01, zx01, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_ps(f + 4, _mm_shuffle_ps(yz1, xy2, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_ps(f + 8, _mm_shuffle_ps(zx23, yz3, _MM_SHUFFLE(2, 0, 2, 0)));
#else
    for (int i = 0; i < 4; ++i) p[i] = Point3(x[i], y[i], z[i]);
#endif
}

// Four points, each in the first three lanes of a vector (as LoadPoint gives them), as their
// x, y and z in four lanes.
inline void Transpose(F4 p0, F4 p1, F4 p2, F4 p3, F4& x, F4& y, F4& z) {
    const F4 xy01 = __builtin_shufflevector(p0, p1, 0, 4, 1, 5);  // x0 x1 y0 y1
    const F4 xy23 = __builtin_shufflevector(p2, p3, 0, 4, 1, 5);  // x2 x3 y2 y3
    const F4 z01 = __builtin_shufflevector(p0, p1, 2, 6, 3, 7);   // z0 z1 0 0
    const F4 z23 = __builtin_shufflevector(p2, p3, 2, 6, 3, 7);   // z2 z3 0 0
    x = __builtin_shufflevector(xy01, xy23, 0, 1, 4, 5);
    y = __builtin_shufflevector(xy01, xy23, 2, 3, 6, 7);
    z = __builtin_shufflevector(z01, z23, 0, 1, 4, 5);
}

// Whether every lane of a comparison holds.
inline bool AllLanes(I4 mask) {
#if defined(__SSE2__)
    return _mm_movemask_ps(_mm_castsi128_ps(__m128i(mask))) == 15;
#else
    return mask[0] && mask[1] && mask[2] && mask[3];
#endif
}

// Two doubles, and a comparison's result over them.
typedef double D2 __attribute__((vector_size(16)));
typedef long long D2i __attribute__((vector_size(16)));

inline D2 Sqrt(D2 v) {
#if defined(__SSE2__)
    return _mm_sqrt_pd(v);
#else
    return D2{std::sqrt(v[0]), std::sqrt(v[1])};
#endif
}

// The first two lanes (x and y of a point) as doubles.
inline D2 LowToDouble(F4 v) {
#if defined(__SSE2__)
    return _mm_cvtps_pd(v);
#else
    return D2{static_cast<double>(v[0]), static_cast<double>(v[1])};
#endif
}

// Each lane's magnitude.
inline F4 Abs(F4 v) { return (F4)((I4)v & 0x7fffffff); }

// Arrays of points as flat runs of floats (through their bytes), four at a time: a point's
// components take the same operations with the same factors here.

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

// Applies lane(float or F4 values at k...) to 3 * n floats, four at a time and then one by one;
// lane reads and writes through the byte offset it is given.
template <class Lane>
void ForFloats(std::size_t n, Lane&& lane) {
    const std::size_t bytes = 3 * n * sizeof(float);
    std::size_t k = 0;
    for (; k + sizeof(F4) <= bytes; k += sizeof(F4)) lane(k, F4{});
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

// Whether some lane of a comparison holds.
inline bool AnyLane(I4 mask) {
#if defined(__SSE2__)
    return _mm_movemask_ps(_mm_castsi128_ps(__m128i(mask))) != 0;
#else
    return mask[0] || mask[1] || mask[2] || mask[3];
#endif
}

}  // namespace lanes
