#include "plankset/board_primitives.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/geom/matrix3.h"
#include "host/geom/quat.h"
#include "host/runtime/runtime_rand.h"

namespace plankset {

namespace {
constexpr float kOffThreshold = detail::kVariationOff;
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
// Initial span of a board's corners: hi starts at the smallest positive normal float (not 0),
// lo at the largest float.
constexpr float kSpanHiStart = 1.1754944e-38f;
constexpr float kSpanLoStart = 3.4028235e38f;

float Smaller(float h, float v) { return h < v ? h : v; }
}  // namespace

float LargestSkewed(float a, float b, float c) {
    // With a skew from 0 to 1 the curve stays within [0, 1] and reaches both ends (output 0
    // gives 0, output 32767 gives 1), so one of the two ends is the largest value.
    if (c >= 0.0f && c <= 1.0f) return std::max((b - a) * 0.0f + a, (b - a) * 1.0f + a);
    // Outside that range the curve leaves [0, 1]: try every output the generator can give.
    float largest = -std::numeric_limits<float>::infinity();
    for (int output = 0; output <= static_cast<int>(kRandMax); ++output) {
        const float u = static_cast<float>(output) / kRandMax;
        const float value = (b - a) * SkewCurve(u, c) + a;
        // A value that is not a number moves no loop on; it is no candidate.
        if (value > largest) largest = value;
    }
    return largest;
}

double MeanSkewed(float a, float b, float c) {
    double sum = 0.0;
    for (int output = 0; output <= static_cast<int>(kRandMax); ++output) {
        const float u = static_cast<float>(output) / kRandMax;
        sum += static_cast<double>((b - a) * SkewCurve(u, c) + a);
    }
    return sum / (static_cast<double>(kRandMax) + 1.0);
}

float MaxRotationForFit(float a, float b, float c) {
    float q = a * a * 0.25f + b * b * 0.25f;
    float e = std::sqrt(q);
    float h = (a + c) * 0.5f;
    if (h > e) return kPi;
    return kHalfPi - std::atan(a / b) - std::acos(h / e);
}

float detail::RandomBoardRotationOn(float maxRotation, float minRotation, float spread,
                                    float length, float width, float allowanceY, float allowanceX,
                                    float jitterY, float jitterX) {
    float f = RandomSkewed(maxRotation, minRotation, 1.0f - spread);
    float l = MaxRotationForFit(width, length, allowanceY - 2.0f * std::fabs(jitterY)) * f;
    float m = MaxRotationForFit(length, width, allowanceX - 2.0f * std::fabs(jitterX)) * f;
    bool positive = RandomCoin();
    float v = m > l ? l : m;
    return positive ? v : -v;
}

JitterBounds MakeJitterBounds(const JitterParams& p, float allowanceX, float allowanceY) {
    JitterBounds b;
    b.xMax = Smaller(allowanceX * 0.5f, p.offsetX * p.s);
    b.xMin = Smaller(allowanceX * 0.5f, p.offsetXR * p.s);
    b.xSkew = 1.0f - p.offsetXS;
    // With the offset lock on, the x values serve both directions.
    float yMax = p.offsetLock ? p.offsetX : p.offsetY;
    float yMin = p.offsetLock ? p.offsetXR : p.offsetYR;
    float ySkew = p.offsetLock ? p.offsetXS : p.offsetYS;
    b.yMax = Smaller(allowanceY * 0.5f, yMax * p.s);
    b.yMin = Smaller(allowanceY * 0.5f, yMin * p.s);
    b.ySkew = 1.0f - ySkew;
    return b;
}

DWORD AddHexagonBoard(Mesh& mesh, const Point3 p[6], int board) {
    // The vertices must be in the mesh before the polygon is made over them: two edits.
    DWORD v;
    {
        MeshDelta vertices(mesh);
        v = vertices.VCreate(p, 6, nullptr, nullptr);
        vertices.Apply(mesh);
    }
    MeshDelta polygon(mesh);
    int corners[6];
    for (int k = 0; k < 6; ++k) corners[k] = static_cast<int>(v) + k;
    polygon.CreatePolygon(mesh, 6, corners, 0, static_cast<MtlID>(board));
    polygon.CreateDefaultMapFaces(1);
    polygon.FillInFaces(mesh);
    polygon.Apply(mesh);
    return v;
}

namespace {

// The tilt of one board from its corners: two draws whether or not the tilt is on.
template <typename CornerAt>
void SetupTilt(CornerAt corner, int cornerCount, const Point3& centre, int board, float tiltMax,
               float tiltMin, float tiltSkew, std::vector<float>& tiltDirections,
               std::vector<float>& tiltAmounts, std::vector<float>& tiltMins,
               std::vector<float>& tiltExtents) {
    if (!(tiltMax > kOffThreshold)) {
        runtime::rand();  // direction and amount, drawn and discarded
        runtime::rand();
        return;
    }
    float direction = RandomInRange(0.0f, kTwoPi);
    Matrix3 frame;
    frame.SetRotate(AngAxis(Point3::ZAxis, direction));
    float hi = kSpanHiStart;
    float lo = kSpanLoStart;
    for (int k = 0; k < cornerCount; ++k) {
        const Point3& p = corner(k);
        Point3 d(p.x - centre.x, p.y - centre.y, p.z - centre.z);
        float x = frame.VectorTransform(d).x;
        if (x < lo) lo = x;
        if (x > hi) hi = x;
    }
    auto i = static_cast<std::size_t>(board);
    if (tiltDirections.size() <= i) {
        tiltDirections.resize(i + 1);
        tiltAmounts.resize(i + 1);
        tiltMins.resize(i + 1);
        tiltExtents.resize(i + 1);
    }
    tiltDirections[i] = direction;
    tiltAmounts[i] = RandomSkewed(tiltMax, tiltMin, 1.0f - tiltSkew);
    tiltMins[i] = lo;
    tiltExtents[i] = hi - lo;
}

template <typename CornerAt>
void RotateCorners(CornerAt corner, int cornerCount, const Point3& centre, float angle) {
    if (angle == 0.0f) return;  // 0 and -0 leave the board bit for bit; NaN does not stop here
    Matrix3 turn;
    turn.SetAngleAxis(Point3::ZAxis, angle);
    for (int k = 0; k < cornerCount; ++k) {
        Point3& p = corner(k);
        p = Point3(p.x - centre.x, p.y - centre.y, p.z - centre.z);
        p = turn.VectorTransform(p);
        p = Point3(centre.x + p.x, centre.y + p.y, centre.z + p.z);
    }
}

}  // namespace

// The edit's created-vertex table is addressed with the vertex index VCreate returned: the
// generators make their edit on an empty mesh, where the two coincide.
void detail::SetupBoardTiltOn(MeshDelta& edit, const Point3& centre, DWORD first, int board,
                              float tiltMax, float tiltMin, float tiltSkew,
                              std::vector<float>& tiltDirections, std::vector<float>& tiltAmounts,
                              std::vector<float>& tiltMins, std::vector<float>& tiltExtents) {
    auto corner = [&](int k) -> Point3& { return edit.vClone[static_cast<int>(first) + k]; };
    SetupTilt(corner, 4, centre, board, tiltMax, tiltMin, tiltSkew, tiltDirections, tiltAmounts,
              tiltMins, tiltExtents);
}

void SetupBoardTiltOnMesh(Mesh& mesh, const Point3& centre, DWORD first, int board, float tiltMax,
                          float tiltMin, float tiltSkew, std::vector<float>& tiltDirections,
                          std::vector<float>& tiltAmounts, std::vector<float>& tiltMins,
                          std::vector<float>& tiltExtents) {
    auto corner = [&](int k) -> Point3& { return mesh.verts.at(first + static_cast<DWORD>(k)); };
    SetupTilt(corner, 6, centre, board, tiltMax, tiltMin, tiltSkew, tiltDirections, tiltAmounts,
              tiltMins, tiltExtents);
}

void detail::RotateBoardBy(MeshDelta& edit, DWORD first, const Point3& centre, float angle) {
    auto corner = [&](int k) -> Point3& { return edit.vClone[static_cast<int>(first) + k]; };
    RotateCorners(corner, 4, centre, angle);
}

void RotateHexagonBoard(Mesh& mesh, DWORD first, const Point3& centre, float angle) {
    auto corner = [&](int k) -> Point3& { return mesh.verts.at(first + static_cast<DWORD>(k)); };
    RotateCorners(corner, 6, centre, angle);
}

}  // namespace plankset
