// Internal to the mesh operations: a few floats or doubles worked on at once, with GCC's vector
// types. Each lane takes the same IEEE operations, in the same order, as the scalar code it
// stands for (+ - * / and sqrt are correctly rounded in every lane, and contraction into fused
// multiply-adds is off), so the results are the same bits. SSE2 where the build has it (every
// x86-64), plain lane-by-lane code elsewhere.
#pragma once

#include <cmath>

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
    // x and y as one 8-byte load, z as a 4-byte one: no read past the point.
    const __m128 xy = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(&p.x)));
    return _mm_movelh_ps(xy, _mm_load_ss(&p.z));
#else
    return V4{p.x, p.y, p.z, 0.0f};
#endif
}
inline void Store(Point3& p, V4 v) {
#if defined(__SSE2__)
    _mm_store_sd(reinterpret_cast<double*>(&p.x), _mm_castps_pd(v));
    _mm_store_ss(&p.z, _mm_movehl_ps(v, v));
#else
    p = Point3(v[0], v[1], v[2]);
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
