// The random draws of the pattern generators and the board they shape, computed once more for
// the tests: the same formulas written out independently of the modifier's own primitives,
// drawing from a private copy of the sequence. Each helper says how many values it draws; a
// reference layout calls them in the order the generators draw. Single precision throughout,
// in the generators' order of operations, so that the results can be compared bit for bit.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "host/geom/point3.h"
#include "plankset/testing/lcg.h"
#include "plankset/testing/pattern_params.h"

namespace plankset::testing {

// Rotation and tilt up to this are off.
constexpr float kRefOffThreshold = 0.00001f;

// The two-branch skew curve (its ends tested in double). No draw.
inline float RefSkewCurve(float x, float r) {
    if (static_cast<double>(x) < 0.00001) return 0.0f;
    if (static_cast<double>(x) > 0.99999) return 1.0f;
    float t = 1.0f - x;
    return t > r ? x * r / t : (r - 1.0f) * t / x + 1.0f;
}

// One draw: a value from a to b, shaped by the skew curve with c.
inline float RefSkewedDraw(Lcg& g, float a, float b, float c) {
    return (b - a) * RefSkewCurve(g.Uniform(), c) + a;
}

// The largest angle by which an a-by-b board can turn about its centre and still reach no more
// than (a + c) / 2 along a; pi when any angle fits. No draw.
inline float RefRotationFit(float a, float b, float c) {
    float e = std::sqrt(a * a * 0.25f + b * b * 0.25f);
    float h = (a + c) * 0.5f;
    return h > e ? 3.1415927f : 1.5707964f - std::atan(a / b) - std::acos(h / e);
}

inline float RefLesser(float a, float b) { return a < b ? a : b; }

// Bounds of a board's random displacement along (x) and across (y) it.
struct RefJitterBounds {
    float xMax = 0, xMin = 0, xSkew = 0;
    float yMax = 0, yMin = 0, ySkew = 0;
};

// A displacement never reaches beyond half its allowance (overlap plus gap). No draw.
inline RefJitterBounds RefJitterBoundsFor(const CommonPatternParams& p, float allowanceX,
                                          float allowanceY) {
    const float s = p.scale;
    RefJitterBounds b;
    b.xMax = RefLesser(allowanceX * 0.5f, p.offX * s);
    b.xMin = RefLesser(allowanceX * 0.5f, p.offXR * s);
    b.yMax = RefLesser(allowanceY * 0.5f, (p.offLock ? p.offX : p.offY) * s);
    b.yMin = RefLesser(allowanceY * 0.5f, (p.offLock ? p.offXR : p.offYR) * s);
    b.xSkew = 1.0f - p.offXS;
    b.ySkew = 1.0f - (p.offLock ? p.offXS : p.offYS);
    return b;
}

struct RefJitter {
    float x = 0, y = 0;
};

// Four draws: the x magnitude, the y magnitude, the x sign, the y sign.
inline RefJitter RefDrawJitter(Lcg& g, const RefJitterBounds& b) {
    RefJitter j;
    j.x = RefSkewedDraw(g, b.xMax, b.xMin, b.xSkew);
    j.y = RefSkewedDraw(g, b.yMax, b.yMin, b.ySkew);
    if (g.Next() & 1) j.x = -j.x;
    if (g.Next() & 1) j.y = -j.y;
    return j;
}

// One draw: a texture offset within the room that a board of size leaves in one of maxSize,
// centred on 0.
inline float RefDrawTextureOffset(Lcg& g, float maxSize, float size) {
    const float room = (maxSize - size) * 0.5f / maxSize;
    return g.Uniform() * (room - -room) + -room;
}

// The random turn of a length-by-width board displaced by jitter, limited so that it stays
// within its allowances: one draw when rotation is off (returns 0), two when it is on (the
// fraction of the limit, then the sign).
inline float RefDrawBoardTurn(Lcg& g, const CommonPatternParams& p, float length, float width,
                              float allowanceX, float allowanceY, const RefJitter& jitter) {
    if (!(p.maxRotation > kRefOffThreshold)) {
        g.Next();
        return 0.0f;
    }
    float f = RefSkewedDraw(g, p.maxRotation, p.rotationR, 1.0f - p.rotationSpread);
    float across = RefRotationFit(width, length, allowanceY - 2.0f * std::fabs(jitter.y)) * f;
    float along = RefRotationFit(length, width, allowanceX - 2.0f * std::fabs(jitter.x)) * f;
    float v = along > across ? across : along;
    return (g.Next() & 1) ? v : -v;
}

struct RefTilt {
    bool tilted = false;
    float direction = 0, amount = 0;
    float min = 0, extent = 0;  // the span of the corners seen in the tilt direction
};

// Two draws, whether tilt is on or off: the direction, then the amount. The span is measured
// on the corners before any random turn.
template <std::size_t N>
RefTilt RefDrawTilt(Lcg& g, const CommonPatternParams& p, const Point3 (&corners)[N],
                    const Point3& centre) {
    RefTilt t;
    const float s = p.scale;
    if (!(p.tilt * s > kRefOffThreshold)) {
        g.Skip(2);
        return t;
    }
    t.tilted = true;
    t.direction = g.Uniform() * 6.2831855f;
    const float cs = std::cos(t.direction), sn = std::sin(t.direction);
    // The generators start the span at the largest float and the smallest normal one.
    float lo = 3.4028235e38f, hi = 1.1754944e-38f;
    for (const Point3& q : corners) {
        float xr = (q.x - centre.x) * cs - (q.y - centre.y) * sn;
        lo = std::fmin(lo, xr);
        hi = std::fmax(hi, xr);
    }
    t.amount = RefSkewedDraw(g, p.tilt * s, p.tiltR * s, 1.0f - p.tiltS);
    t.min = lo;
    t.extent = hi - lo;
    return t;
}

// The centre of a quad board: the mean of its corners, summed in order. No draw.
inline Point3 RefQuadCentre(const Point3 (&q)[4]) {
    return Point3((((q[0].x + q[1].x) + q[2].x) + q[3].x) * 0.25f,
                  (((q[0].y + q[1].y) + q[2].y) + q[3].y) * 0.25f, 0);
}

// Turns the corners counter-clockwise about centre; a turn of 0 leaves them as they are. No
// draw.
template <std::size_t N>
void RefTurnCorners(Point3 (&corners)[N], const Point3& centre, float angle) {
    if (angle == 0.0f) return;
    const float cs = std::cos(angle), sn = std::sin(angle);
    for (Point3& q : corners) {
        float rx = q.x - centre.x, ry = q.y - centre.y;
        q = Point3(centre.x + rx * cs - ry * sn, centre.y + rx * sn + ry * cs, 0);
    }
}

// A board as the reference lays it: N corners (four, six for a hexagon tile).
template <std::size_t N>
struct RefBoard {
    static constexpr std::size_t kCorners = N;
    Point3 corners[N]{};  // after the random turn
    Point3 centre{};
    float rotation = 0;    // the base angle of the board plus the random turn
    float randomTurn = 0;  // the random turn alone
    RefTilt tilt;
};

// Completes a board whose corners and centre are laid, in the generators' order: its random
// turn (one or two draws, see RefDrawBoardTurn), its rotation (baseAngle plus the turn), its
// tilt (two draws, measured before the turn), and last the turn of its corners.
template <std::size_t N>
void RefDrawTurnAndTilt(Lcg& g, const CommonPatternParams& p, RefBoard<N>& board, float baseAngle,
                        float length, float width, float allowanceX, float allowanceY,
                        const RefJitter& jitter) {
    board.randomTurn = RefDrawBoardTurn(g, p, length, width, allowanceX, allowanceY, jitter);
    board.rotation = baseAngle + board.randomTurn;
    board.tilt = RefDrawTilt(g, p, board.corners, board.centre);
    RefTurnCorners(board.corners, board.centre, board.randomTurn);
}

// What a reference layout lays, and the sequence as the layout leaves it.
template <typename Board>
struct RefLayout {
    std::vector<Board> boards;
    int rows = 0;
    Lcg after{0};
};

}  // namespace plankset::testing
