// The small operations every pattern generator builds its boards from: the random draws and
// the skew curve that shapes them, the rotation limit of a board within its allowance, the
// creation of quad and hexagon boards, the per-board tilt set-up and the rotation of a board
// about its centre.
//
// Every random value comes from the runtime generator that the evaluation seeds once. Each
// operation says how many values it draws; an operation draws the same number on every path
// (a value that is not needed is drawn and discarded) so that the sequence of one floor stays
// aligned whatever the options, except RandomBoardRotation (one draw when off, two when on).
// All arithmetic is single precision unless a step says otherwise; the order of operations is
// part of the result.
#pragma once

#include <vector>

#include "host/geom/point3.h"
#include "host/mesh/mesh.h"
#include "host/mesh/mesh_delta.h"
#include "host/runtime/runtime_rand.h"

namespace plankset {

// The generator's largest output, as the divisor of a uniform value.
constexpr float kRandMax = 32767.0f;
// Skew-curve cut-offs, compared in double: below and above them the curve is flat.
constexpr double kSkewLow = 0.00001;
constexpr double kSkewHigh = 0.99999;

// The draws and the skew curve are inline: a board takes about ten of them.

// One draw: output / 32767 in single precision, in [0, 1].
inline float Rand01() { return static_cast<float>(runtime::rand()) / kRandMax; }
// One draw: true when the output is odd.
inline bool RandomCoin() { return (runtime::rand() & 1) != 0; }
// One draw: Rand01() * (b - a) + a.
inline float RandomInRange(float a, float b) { return Rand01() * (b - a) + a; }
// The two-branch skew curve: 0 below 0.00001, 1 above 0.99999 (tested in double), else
// x * r / (1 - x) when r < 1 - x, and (r - 1) * (1 - x) / x + 1 otherwise. No draw.
inline float SkewCurve(float x, float r) {
    if (static_cast<double>(x) < kSkewLow) return 0.0f;
    if (static_cast<double>(x) > kSkewHigh) return 1.0f;
    float t = 1.0f - x;
    if (t > r) return x * r / t;
    return (r - 1.0f) * t / x + 1.0f;
}
// No draw: (b - a) * SkewCurve(u, c) + a for the uniform value u of output k (0..32767). Only
// output 0 is below 0.00001 and only output 32767 above 0.99999, so the flat ends are told
// from k.
inline float SkewedFromOutput(int k, float a, float b, float c) {
    float e;
    if (k == 0) {
        e = 0.0f;
    } else if (k == runtime::RAND_MAX_VALUE) {
        e = 1.0f;
    } else {
        const float x = static_cast<float>(k) / kRandMax;
        const float t = 1.0f - x;
        e = t > c ? x * c / t : (c - 1.0f) * t / x + 1.0f;
    }
    return (b - a) * e + a;
}
// One draw u: (b - a) * SkewCurve(u, c) + a.
inline float RandomSkewed(float a, float b, float c) {
    return SkewedFromOutput(runtime::rand(), a, b, c);
}
// No draw: the largest value RandomSkewed(a, b, c) can return, over every output of the
// generator (-infinity when none is a number).
float LargestSkewed(float a, float b, float c);
// No draw: the mean of RandomSkewed(a, b, c) over every output of the generator, each value
// computed as a draw computes it and summed in double (NaN when one is not a number).
double MeanSkewed(float a, float b, float c);
// The largest angle by which an a-by-b board (a along the axis considered) can turn about its
// centre and still reach no more than (a + c) / 2 along that axis; pi when any angle fits.
float MaxRotationForFit(float a, float b, float c);
// One draw when maxRotation is not above 0.00001 (returns 0), two draws otherwise: the skewed
// rotation fraction and the sign coin. Returns the signed angle in radians.
inline float RandomBoardRotation(float maxRotation, float minRotation, float spread, float length,
                                 float width, float allowanceY, float allowanceX, float jitterY,
                                 float jitterX);

// Bounds of the random displacement of a board along (X) and across (Y) it.
struct JitterBounds {
    float xMax = 0.0f, xMin = 0.0f, xSkew = 0.0f;
    float yMax = 0.0f, yMin = 0.0f, ySkew = 0.0f;
};
// The parameters the jitter bounds come from (all read at time 0; s is Scale).
struct JitterParams {
    float s = 1.0f;
    float offsetX = 0.0f, offsetXR = 0.0f, offsetXS = 0.0f;
    float offsetY = 0.0f, offsetYR = 0.0f, offsetYS = 0.0f;
    bool offsetLock = true;
};
// No draw. A jitter never exceeds half of its allowance.
JitterBounds MakeJitterBounds(const JitterParams& p, float allowanceX, float allowanceY);

struct Jitter {
    float x = 0.0f;
    float y = 0.0f;
};
// Four draws: the X magnitude, the Y magnitude, the X sign coin, the Y sign coin.
inline Jitter DrawBoardJitter(const JitterBounds& bounds) {
    Jitter j;
    j.x = RandomSkewed(bounds.xMax, bounds.xMin, bounds.xSkew);
    j.y = RandomSkewed(bounds.yMax, bounds.yMin, bounds.ySkew);
    if (RandomCoin()) j.x = -j.x;
    if (RandomCoin()) j.y = -j.y;
    return j;
}

// Creates a quad board on the edit: vertices p0..p3 and its two triangles with material id
// board (truncated to 16 bits). Returns the index of p0. No draw.
// Inline: one call per board, whose corners are then written straight into the array passed on.
inline DWORD AddQuadBoard(MeshDelta& edit, const Point3& p0, const Point3& p1, const Point3& p2,
                          const Point3& p3, int board) {
    const Point3 corners[4] = {p0, p1, p2, p3};
    const DWORD v = edit.VCreate(corners, 4, nullptr, nullptr);
    const DWORD quad[4] = {v, v + 1, v + 2, v + 3};
    edit.FCreateQuad(quad, 0, static_cast<MtlID>(board), -1);
    return v;
}
// Adds a hexagon board p[0..5] to the mesh at once. Returns the index of p[0]. No draw.
DWORD AddHexagonBoard(Mesh& mesh, const Point3 p[6], int board);

// Two draws on both paths (the direction first). When tiltMax is above 0.00001, stores the
// board's tilt direction, amount and the span of its four corners (from the edit's
// created-vertex table, measured from centre in the frame turned by the direction).
inline void SetupBoardTilt(MeshDelta& edit, const Point3& centre, DWORD first, int board,
                           float tiltMax, float tiltMin, float tiltSkew,
                           std::vector<float>& tiltDirections, std::vector<float>& tiltAmounts,
                           std::vector<float>& tiltMins, std::vector<float>& tiltExtents);
// The same for a hexagon board whose six vertices are already in the mesh.
void SetupBoardTiltOnMesh(Mesh& mesh, const Point3& centre, DWORD first, int board, float tiltMax,
                          float tiltMin, float tiltSkew, std::vector<float>& tiltDirections,
                          std::vector<float>& tiltAmounts, std::vector<float>& tiltMins,
                          std::vector<float>& tiltExtents);
// Turns the board's four vertices in the edit's created-vertex table about centre by angle
// (counter-clockwise seen from +Z). An angle of 0 or -0 leaves them bit for bit. No draw.
inline void RotateBoard(MeshDelta& edit, DWORD first, const Point3& centre, float angle);
// The same for the six vertices of a hexagon board in the mesh.
void RotateHexagonBoard(Mesh& mesh, DWORD first, const Point3& centre, float angle);

// Moves a layout loop's position on by one step, and tells when the loop must end because its
// steps no longer move it forward. A step of 0 or less, or one too small to change the
// position in single precision, leaves a loop where it is; one such step is harmless (a board
// of zero length, say), but a run of kMaxStalledSteps of them means that the loop would never
// end, and the layout stops there. Every other case, and the order of the draws, is unchanged.
class LayoutStep {
  public:
    static constexpr int kMaxStalledSteps = 16;

    // position += step; false when the loop must end.
    bool Advance(float& position, float step) {
        float next = position + step;
        stalled = next > position ? 0 : stalled + 1;
        position = next;
        return stalled < kMaxStalledSteps;
    }

  private:
    int stalled = 0;
};

// The common paths of the per-board operations are inline (a rotation or tilt that is off
// costs its draws and nothing more); the rest stays out of line.
namespace detail {
// A rotation or tilt at or below this is "off".
constexpr float kVariationOff = 0.00001f;
float RandomBoardRotationOn(float maxRotation, float minRotation, float spread, float length,
                            float width, float allowanceY, float allowanceX, float jitterY,
                            float jitterX);
void SetupBoardTiltOn(MeshDelta& edit, const Point3& centre, DWORD first, int board, float tiltMax,
                      float tiltMin, float tiltSkew, std::vector<float>& tiltDirections,
                      std::vector<float>& tiltAmounts, std::vector<float>& tiltMins,
                      std::vector<float>& tiltExtents);
void RotateBoardBy(MeshDelta& edit, DWORD first, const Point3& centre, float angle);
}  // namespace detail

inline float RandomBoardRotation(float maxRotation, float minRotation, float spread, float length,
                                 float width, float allowanceY, float allowanceX, float jitterY,
                                 float jitterX) {
    if (!(maxRotation > detail::kVariationOff)) {
        runtime::rand();  // keeps the draw count of a board whatever the option
        return 0.0f;
    }
    return detail::RandomBoardRotationOn(maxRotation, minRotation, spread, length, width,
                                         allowanceY, allowanceX, jitterY, jitterX);
}

inline void SetupBoardTilt(MeshDelta& edit, const Point3& centre, DWORD first, int board,
                           float tiltMax, float tiltMin, float tiltSkew,
                           std::vector<float>& tiltDirections, std::vector<float>& tiltAmounts,
                           std::vector<float>& tiltMins, std::vector<float>& tiltExtents) {
    if (!(tiltMax > detail::kVariationOff)) {
        runtime::rand();  // direction and amount, drawn and discarded
        runtime::rand();
        return;
    }
    detail::SetupBoardTiltOn(edit, centre, first, board, tiltMax, tiltMin, tiltSkew, tiltDirections,
                             tiltAmounts, tiltMins, tiltExtents);
}

inline void RotateBoard(MeshDelta& edit, DWORD first, const Point3& centre, float angle) {
    if (angle == 0.0f) return;  // 0 and -0 leave the board bit for bit; NaN does not stop here
    detail::RotateBoardBy(edit, first, centre, angle);
}

}  // namespace plankset
