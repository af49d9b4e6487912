// Point3: the host's three-component single-precision vector (positions, directions, texture
// coordinates). Every operation works in float; nothing widens to double.
#pragma once

#include <cmath>
#include <type_traits>

// A plain trivial type, so that arrays of points are copied, grown and moved as blocks of
// memory: `Point3()` and `Point3{}` (and vector growth) give the origin, while a point
// declared without an initialiser (`Point3 p;`) holds no value until it is assigned.
class Point3 {
  public:
    float x, y, z;

    Point3() = default;
    constexpr Point3(float X, float Y, float Z) : x(X), y(Y), z(Z) {}

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    Point3 operator-() const { return Point3(-x, -y, -z); }
    Point3 operator+(const Point3& p) const { return Point3(x + p.x, y + p.y, z + p.z); }
    Point3 operator-(const Point3& p) const { return Point3(x - p.x, y - p.y, z - p.z); }
    Point3 operator*(float f) const { return Point3(x * f, y * f, z * f); }
    Point3 operator/(float f) const { return Point3(x / f, y / f, z / f); }
    Point3& operator+=(const Point3& p) {
        x += p.x;
        y += p.y;
        z += p.z;
        return *this;
    }
    Point3& operator-=(const Point3& p) {
        x -= p.x;
        y -= p.y;
        z -= p.z;
        return *this;
    }
    Point3& operator*=(float f) {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }
    // Dot product: x*x' + y*y' + z*z', summed left to right.
    float operator%(const Point3& p) const { return x * p.x + y * p.y + z * p.z; }
    // Cross product.
    Point3 operator^(const Point3& p) const {
        return Point3(y * p.z - z * p.y, z * p.x - x * p.z, x * p.y - y * p.x);
    }
    bool operator==(const Point3& p) const { return x == p.x && y == p.y && z == p.z; }
    bool operator!=(const Point3& p) const { return !(*this == p); }

    float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSquared()); }
    // The vector scaled to unit length; the zero vector stays zero.
    Point3 Normalize() const {
        float len = Length();
        return len == 0.0f ? Point3(0.0f, 0.0f, 0.0f) : Point3(x / len, y / len, z / len);
    }
    Point3& Set(float X, float Y, float Z) {
        x = X;
        y = Y;
        z = Z;
        return *this;
    }

    static const Point3 Origin;
    static const Point3 XAxis;
    static const Point3 YAxis;
    static const Point3 ZAxis;
};

inline constexpr Point3 Point3::Origin{0.0f, 0.0f, 0.0f};
inline constexpr Point3 Point3::XAxis{1.0f, 0.0f, 0.0f};
inline constexpr Point3 Point3::YAxis{0.0f, 1.0f, 0.0f};
inline constexpr Point3 Point3::ZAxis{0.0f, 0.0f, 1.0f};

static_assert(std::is_trivial_v<Point3>, "points are copied and grown as blocks of memory");

inline Point3 operator*(float f, const Point3& p) { return p * f; }
inline Point3 Normalize(const Point3& p) { return p.Normalize(); }
inline Point3 CrossProd(const Point3& a, const Point3& b) { return a ^ b; }
inline float DotProd(const Point3& a, const Point3& b) { return a % b; }
inline float Length(const Point3& p) { return p.Length(); }
// Whether all three coordinates are numbers of finite size.
inline bool IsFinite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
