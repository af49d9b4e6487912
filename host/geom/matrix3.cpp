#include "host/geom/matrix3.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "host/geom/lanes.h"
#include "host/geom/quat.h"

Matrix3& Matrix3::IdentityMatrix() {
    m[0] = Point3::XAxis;
    m[1] = Point3::YAxis;
    m[2] = Point3::ZAxis;
    m[3] = Point3::Origin;
    return *this;
}

// Exact comparison: callers use it to skip work for a matrix that was never changed, not to
// recognise a rotation that happens to come out close to the identity.
bool Matrix3::IsIdentity() const { return *this == Matrix3(); }

// Rodrigues' formula R = cI + s[a]x + (1 - c)aa^T rotates column vectors; points here are rows,
// so each row i holds the image of axis i, the transpose of R.
void Matrix3::SetAngleAxis(const Point3& axis, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    m[0] = Point3(t * x * x + c, t * x * y + s * z, t * x * z - s * y);
    m[1] = Point3(t * x * y - s * z, t * y * y + c, t * y * z + s * x);
    m[2] = Point3(t * x * z + s * y, t * y * z - s * x, t * z * z + c);
    m[3] = Point3::Origin;
}

void Matrix3::SetRotate(const AngAxis& aa) { SetAngleAxis(aa.axis, aa.angle); }

void Matrix3::SetScale(const Point3& s) {
    m[0] = Point3(s.x, 0.0f, 0.0f);
    m[1] = Point3(0.0f, s.y, 0.0f);
    m[2] = Point3(0.0f, 0.0f, s.z);
    m[3] = Point3::Origin;
}

void Matrix3::Scale(const Point3& s, bool trans) {
    const int rows = trans ? 4 : 3;
    for (int i = 0; i < rows; ++i) {
        m[i].x *= s.x;
        m[i].y *= s.y;
        m[i].z *= s.z;
    }
}

namespace {

// Whether the 3x3 part is the identity up to the signs of its zeros and no translation
// component is -0.
bool IsUnitTurn(const Matrix3& mat) {
    const auto zero = [](float f) { return f == 0.0f; };
    const Point3 t = mat.GetTrans();
    const auto minusZero = [](float f) { return std::bit_cast<std::uint32_t>(f) == 0x80000000u; };
    return mat[0].x == 1.0f && zero(mat[0].y) && zero(mat[0].z) && zero(mat[1].x) &&
           mat[1].y == 1.0f && zero(mat[1].z) && zero(mat[2].x) && zero(mat[2].y) &&
           mat[2].z == 1.0f && !minusZero(t.x) && !minusZero(t.y) && !minusZero(t.z);
}

}  // namespace

void Matrix3::TransformPoints(const Point3* src, Point3* dst, int count, int srcStride,
                              int dstStride) const {
    // Packed arrays (the vertices of a mesh) go straight through, four points at a time: the
    // 48 bytes of four points are three vectors ([x0 y0 z0 x1] [y1 z1 x2 y2] [z2 x3 y3 z3]), and
    // each output vector is made from the inputs' coordinates spread to the lanes that need
    // them, times the matching matrix entries. Each lane does the same single-precision products
    // and sums in the same order as PointTransform.
    if (srcStride == static_cast<int>(sizeof(Point3)) &&
        dstStride == static_cast<int>(sizeof(Point3))) {
        using lanes::F4;
        using lanes::I4;
        // The matrix entries in the order the lanes meet them: row r's entries for the output
        // components x y z x, y z x y and z x y z.
        const F4 a0 = {m[0].x, m[0].y, m[0].z, m[0].x}, b0 = {m[0].y, m[0].z, m[0].x, m[0].y},
                 c0 = {m[0].z, m[0].x, m[0].y, m[0].z};
        const F4 a1 = {m[1].x, m[1].y, m[1].z, m[1].x}, b1 = {m[1].y, m[1].z, m[1].x, m[1].y},
                 c1 = {m[1].z, m[1].x, m[1].y, m[1].z};
        const F4 a2 = {m[2].x, m[2].y, m[2].z, m[2].x}, b2 = {m[2].y, m[2].z, m[2].x, m[2].y},
                 c2 = {m[2].z, m[2].x, m[2].y, m[2].z};
        const F4 a3 = {m[3].x, m[3].y, m[3].z, m[3].x}, b3 = {m[3].y, m[3].z, m[3].x, m[3].y},
                 c3 = {m[3].z, m[3].x, m[3].y, m[3].z};
        const auto* in = reinterpret_cast<const unsigned char*>(src);
        auto* out = reinterpret_cast<unsigned char*>(dst);
        // A 3x3 part that is the identity up to the signs of its zeros, with a translation of no
        // -0 (a floor that lies in the XY plane already): a finite point comes out as p + t, bit
        // for bit. x * 1 is x and each of y * 0 and z * 0 is a zero, which leaves a nonzero x as
        // it is; a sum of zeros then plus t is t, or +0 for t = +0, as x + t is.
        const bool shiftOnly = IsUnitTurn(*this);
        int i = 0;
        for (; i + 4 <= count; i += 4, in += 48, out += 48) {
            const F4 p = lanes::Load(in);       // x0 y0 z0 x1
            const F4 q = lanes::Load(in + 16);  // y1 z1 x2 y2
            const F4 r = lanes::Load(in + 32);  // z2 x3 y3 z3
            // A lane whose exponent bits are all set holds an infinity or no number.
            const I4 exponent = {0x7f800000, 0x7f800000, 0x7f800000, 0x7f800000};
            const I4 notFinite = ((reinterpret_cast<I4>(p) & exponent) == exponent) |
                                 ((reinterpret_cast<I4>(q) & exponent) == exponent) |
                                 ((reinterpret_cast<I4>(r) & exponent) == exponent);
            if (shiftOnly && !lanes::AnyLane(notFinite)) {
                lanes::Store(out, p + a3);
                lanes::Store(out + 16, q + b3);
                lanes::Store(out + 32, r + c3);
                continue;
            }
            // Output [x0 y0 z0 x1]: points 0, 0, 0, 1.
            const F4 x0 = __builtin_shufflevector(p, p, 0, 0, 0, 3);
            const F4 y0 = __builtin_shufflevector(p, q, 1, 1, 1, 4);
            const F4 z0 = __builtin_shufflevector(p, q, 2, 2, 2, 5);
            // Output [y1 z1 x2 y2]: points 1, 1, 2, 2.
            const F4 x1 = __builtin_shufflevector(p, q, 3, 3, 6, 6);
            const F4 y1 = __builtin_shufflevector(q, q, 0, 0, 3, 3);
            const F4 z1 = __builtin_shufflevector(q, r, 1, 1, 4, 4);
            // Output [z2 x3 y3 z3]: points 2, 3, 3, 3.
            const F4 x2 = __builtin_shufflevector(q, r, 2, 5, 5, 5);
            const F4 y2 = __builtin_shufflevector(q, r, 3, 6, 6, 6);
            const F4 z2 = __builtin_shufflevector(r, r, 0, 3, 3, 3);
            lanes::Store(out, ((x0 * a0 + y0 * a1) + z0 * a2) + a3);
            lanes::Store(out + 16, ((x1 * b0 + y1 * b1) + z1 * b2) + b3);
            lanes::Store(out + 32, ((x2 * c0 + y2 * c1) + z2 * c2) + c3);
        }
        for (; i < count; ++i) dst[i] = PointTransform(src[i]);
        return;
    }
    // Byte strides allow interleaved vertex records, which need not be aligned for Point3:
    // each point is copied out and back instead of being addressed through a cast pointer.
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    auto* out = reinterpret_cast<unsigned char*>(dst);
    for (int i = 0; i < count; ++i) {
        Point3 p;
        std::memcpy(&p, in, sizeof(Point3));
        const Point3 q = PointTransform(p);
        std::memcpy(out, &q, sizeof(Point3));
        in += srcStride;
        out += dstStride;
    }
}

Matrix3 Matrix3::operator*(const Matrix3& b) const {
    // A point goes through this matrix first, so each axis row is carried on by b's 3x3 part
    // and the translation row by all of b.
    return Matrix3(b.VectorTransform(m[0]), b.VectorTransform(m[1]), b.VectorTransform(m[2]),
                   b.PointTransform(m[3]));
}

bool Matrix3::operator==(const Matrix3& b) const {
    return m[0] == b.m[0] && m[1] == b.m[1] && m[2] == b.m[2] && m[3] == b.m[3];
}

Matrix3 Inverse(const Matrix3& mat) {
    // With rows r0, r1, r2 the inverse of the 3x3 part has the columns r1 x r2, r2 x r0 and
    // r0 x r1 divided by the determinant r0 . (r1 x r2).
    const Point3& r0 = mat[0];
    const Point3& r1 = mat[1];
    const Point3& r2 = mat[2];
    const Point3 c0 = r1 ^ r2;
    const Point3 c1 = r2 ^ r0;
    const Point3 c2 = r0 ^ r1;
    const float invDet = 1.0f / (r0 % c0);
    Matrix3 inv(Point3(c0.x, c1.x, c2.x) * invDet, Point3(c0.y, c1.y, c2.y) * invDet,
                Point3(c0.z, c1.z, c2.z) * invDet, Point3::Origin);
    // p = q * L + t gives q = (p - t) * inv(L): the translation is -t carried by inv(L).
    inv.SetTrans(-inv.VectorTransform(mat.GetTrans()));
    return inv;
}

Matrix3 TransMatrix(const Point3& p) {
    Matrix3 mat;
    mat.SetTrans(p);
    return mat;
}

Matrix3 RotateXMatrix(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Matrix3(Point3(1.0f, 0.0f, 0.0f), Point3(0.0f, c, s), Point3(0.0f, -s, c),
                   Point3::Origin);
}

Matrix3 RotateYMatrix(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Matrix3(Point3(c, 0.0f, -s), Point3(0.0f, 1.0f, 0.0f), Point3(s, 0.0f, c),
                   Point3::Origin);
}

Matrix3 RotateZMatrix(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Matrix3(Point3(c, s, 0.0f), Point3(-s, c, 0.0f), Point3(0.0f, 0.0f, 1.0f),
                   Point3::Origin);
}

Matrix3 ScaleMatrix(const Point3& s) {
    Matrix3 mat;
    mat.SetScale(s);
    return mat;
}
