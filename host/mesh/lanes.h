// Internal to the mesh operations: a few floats or doubles worked on at once, with GCC's vector
// types. Each lane takes the same IEEE operations, in the same order, as the scalar code it
// stands for (+ - * / and sqrt are correctly rounded in every lane, and contraction into fused
// multiply-adds is off), so the results are the same bits. SSE2 where the build has it (every
// x86-64), plain lane-by-lane code elsewhere.
#pragma once

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/geom/point3.h"

namespace lanes {

// Four floats, and a comparison's result over them (-1 where it holds).
typedef float V4 __attribute__((vector_size(16)));
typedef int V4i __attribute__((vector_size(16)));

inline V4 Sqrt(V4 v) {
#if defined(__SSE2__)
    return _mm_sqrt_ps(v);
#else
    return V4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

// A point in the first three lanes, 0 in the fourth.
inline V4 Load(const Point3& p) {
#if defined(__SSE2__)
    // x and y as one 8-byte load, z as a 4-byte one: no read past the point (the copy through a
    // double asks no alignment of the point).
    double xy;
    std::memcpy(&xy, &p.x, sizeof xy);
    return _mm_movelh_ps(_mm_castpd_ps(_mm_set_sd(xy)), _mm_load_ss(&p.z));
#else
    return V4{p.x, p.y, p.z, 0.0f};
#endif
}
inline void Store(Point3& p, V4 v) {
#if defined(__SSE2__)
    const double xy = _mm_cvtsd_f64(_mm_castps_pd(v));
    std::memcpy(&p.x, &xy, sizeof xy);
    _mm_store_ss(&p.z, _mm_movehl_ps(v, v));
#else
    p = Point3(v[0], v[1], v[2]);
#endif
}

// Four points, one after another in memory, as their x, y and z in four lanes; and back.
inline void LoadFour(const Point3* p, V4& x, V4& y, V4& z) {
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
    x = V4{p[0].x, p[1].x, p[2].x, p[3].x};
    y = V4{p[0].y, p[1].y, p[2].y, p[3].y};
    z = V4{p[0].z, p[1].z, p[2].z, p[3].z};
#endif
}
inline void StoreFour(Point3* p, V4 x, V4 y, V4 z) {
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

// Whether every lane of a comparison holds.
inline bool AllLanes(V4i mask) {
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
inline D2 LowToDouble(V4 v) {
#if defined(__SSE2__)
    return _mm_cvtps_pd(v);
#else
    return D2{static_cast<double>(v[0]), static_cast<double>(v[1])};
#endif
}

// Each lane's magnitude.
inline V4 Abs(V4 v) { return (V4)((V4i)v & 0x7fffffff); }

}  // namespace lanes
