// Board mapping: the last geometric step of an evaluation. Every board gets its own planar
// texture coordinates in UVChannel, with U along the board and V across it in the board's own
// frame and (0.5, 0.5) at its centre, random flips and offsets, and the upper vertices of a
// tilted board are raised along its tilt direction and lifted back so that none falls below 0.
//
// The boards are known only through the finished mesh, whose faces carry their board index
// (truncated to 16 bits) as material id, and through the board vectors the generator filled.
// Draws: two per board that still has faces, in increasing board index (U flip, then V flip).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/runtime/runtime_rand.h"
#include "plankset/board_mapping.h"
#include "plankset/plankset_mod.h"
#include "plankset/plankset_params.h"

namespace plankset {

namespace {

// The map channels the host holds: 0 (its vertex-colour channel) to 99.
constexpr int kFirstUVChannel = 0;
constexpr int kLastUVChannel = MAX_MESHMAPS - 1;
// Only vertices above the boards' undersides are tilted; the margin keeps vertices that sit on
// z = 0 up to rounding on the floor.
constexpr float kTiltMinHeight = 0.001f;
// Material ids have 16 bits, so no more groups than this can be told apart.
constexpr std::size_t kMaxMaterialIds = 65536;

// The rotation about Z by angle.
Matrix3 TurnAboutZ(float angle) {
    Matrix3 m;
    m.SetAngleAxis(Point3::ZAxis, angle);
    return m;
}

// What every board shares.
struct MappingFrame {
    float uScale;
    float vScale;
    const Matrix3* direction;      // null when Direction is 0
    const Matrix3* directionBack;  // its inverse
    UVVert* mapVerts;              // null when the host gives no map-vertex array
    bool fourVertices;             // whether vertices may be taken four at a time
    bool sections;                 // whether a board's runs in the three sections go together
};

// One board's values, read once for a run of its vertices.
struct BoardRun {
    Point3 centre;
    bool flipsU;
    bool flipsV;
    float uOffset;
    float vOffset;
    float tiltMin;
    float tiltExtent;
    float tiltAmount;
    const Matrix3* tilt;
    const Matrix3* tiltBack;
    const Matrix3* unrotate;
};

// Positions and maps vertex j of a board: the steps that take part are template arguments, so
// that the loop holds only their work. lowest becomes the lowest height met.
template <bool kDirection, bool kRotation, bool kTilt, bool kOffsetU, bool kOffsetV>
inline void MapOne(Point3* verts, std::size_t j, const BoardRun& board, const MappingFrame& frame,
                   float& lowest) {
    const Point3 c = board.centre;
    // In the board's local frame: the direction undone, measured from its centre.
    Point3 p = verts[j];
    if constexpr (kDirection) p = frame.directionBack->VectorTransform(p);
    p = p - c;
    Point3 q = p;
    if constexpr (kRotation) q = board.unrotate->VectorTransform(p);

    float u = q.x / frame.uScale + 0.5f;
    float v = q.y / frame.vScale + 0.5f;
    if (board.flipsU) u = 1.0f - u;
    if (board.flipsV) v = 1.0f - v;
    if constexpr (kOffsetU) u = u + board.uOffset;
    if constexpr (kOffsetV) v = v + board.vOffset;
    // A scale of 0 (a nominal length or width of 0 below Standard's random sizes) or one
    // so small that the quotient overflows gives no coordinate: the board's centre line.
    if (!std::isfinite(u)) u = 0.5f;
    if (!std::isfinite(v)) v = 0.5f;
    // A turn about Z keeps heights; only a turn with no number (from a rotation far
    // beyond its range) takes the height's number away as well.
    if (frame.mapVerts) frame.mapVerts[j] = UVVert(u, v, std::isfinite(q.z) ? q.z : p.z);

    // The raise grows along the tilt direction; the board's own rotation is not undone
    // for it, as its span was measured on the corners before the board was turned.
    if constexpr (kTilt) {
        if (p.z > kTiltMinHeight) {
            p = board.tilt->VectorTransform(p);
            // A board with no extent along its tilt direction has no area to tilt; the
            // division would give no number.
            if (board.tiltExtent != 0.0f) {
                p.z = (p.x - board.tiltMin) / board.tiltExtent * board.tiltAmount + p.z;
            }
            p = board.tiltBack->VectorTransform(p);
        }
    }

    p = p + c;
    if constexpr (kDirection) p = frame.direction->VectorTransform(p);
    verts[j] = p;
    if (lowest > p.z) lowest = p.z;
}

// Four vertices in the lanes of vectors, one coordinate per vector. Every lane performs the
// scalar steps' single-precision operations in their order, so a vertex comes out with the
// bits MapOne gives it.
using F4 = float __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));

struct Four {
    F4 x, y, z;
};

F4 Splat(float f) { return F4{f, f, f, f}; }
// Constants as whole vectors, each loaded at once.
constexpr F4 kZeros = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr F4 kHalves = {0.5f, 0.5f, 0.5f, 0.5f};
constexpr F4 kOnes = {1.0f, 1.0f, 1.0f, 1.0f};

#if defined(__SSE2__)
bool AllLanes(I4 mask) { return _mm_movemask_ps(reinterpret_cast<__m128>(mask)) == 0xF; }
bool NoLane(I4 mask) { return _mm_movemask_ps(reinterpret_cast<__m128>(mask)) == 0; }
bool FirstThreeLanes(I4 mask) { return (_mm_movemask_ps(reinterpret_cast<__m128>(mask)) & 7) == 7; }
#else
bool AllLanes(I4 mask) { return (mask[0] & mask[1] & mask[2] & mask[3]) != 0; }
bool NoLane(I4 mask) { return (mask[0] | mask[1] | mask[2] | mask[3]) == 0; }
bool FirstThreeLanes(I4 mask) { return (mask[0] & mask[1] & mask[2]) != 0; }
#endif

// Lanes whose value is infinite or no number; integer work, so that no floating-point
// exception is raised.
I4 NotFiniteLanes(F4 v) { return (reinterpret_cast<I4>(v) & 0x7f800000) == 0x7f800000; }

// The 48 bytes of four packed points ([x0 y0 z0 x1] [y1 z1 x2 y2] [z2 x3 y3 z3]) as three
// vectors of one coordinate each, and back. Every shuffle takes its first two lanes from one
// vector and its last two from another (one SSE instruction each).
struct Packed {
    F4 a, b, c;
};

Packed LoadPacked(const Point3* at) {
    Packed v;
    const auto* bytes = reinterpret_cast<const unsigned char*>(at);
    std::memcpy(&v.a, bytes, 16);
    std::memcpy(&v.b, bytes + 16, 16);
    std::memcpy(&v.c, bytes + 32, 16);
    return v;
}

void StorePacked(Point3* at, const Packed& v) {
    auto* bytes = reinterpret_cast<unsigned char*>(at);
    std::memcpy(bytes, &v.a, 16);
    std::memcpy(bytes + 16, &v.b, 16);
    std::memcpy(bytes + 32, &v.c, 16);
}

Four Unpack(const Packed& v) {
    const F4 a = v.a, b = v.b, c = v.c;
    const F4 x = __builtin_shufflevector(a, __builtin_shufflevector(b, c, 2, 2, 5, 5), 0, 3, 4, 6);
    const F4 y = __builtin_shufflevector(__builtin_shufflevector(a, b, 1, 1, 4, 4),
                                         __builtin_shufflevector(b, c, 3, 3, 6, 6), 0, 2, 4, 6);
    const F4 z = __builtin_shufflevector(__builtin_shufflevector(a, b, 2, 2, 5, 5), c, 0, 2, 4, 7);
    return Four{x, y, z};
}

Four LoadFour(const Point3* at) { return Unpack(LoadPacked(at)); }

void StoreFour(Point3* at, const Four& p) {
    const F4 a = __builtin_shufflevector(__builtin_shufflevector(p.x, p.y, 0, 0, 4, 4),
                                         __builtin_shufflevector(p.z, p.x, 0, 0, 5, 5), 0, 2, 4, 6);
    const F4 b = __builtin_shufflevector(__builtin_shufflevector(p.y, p.z, 1, 1, 5, 5),
                                         __builtin_shufflevector(p.x, p.y, 2, 2, 6, 6), 0, 2, 4, 6);
    const F4 c = __builtin_shufflevector(__builtin_shufflevector(p.z, p.x, 2, 2, 7, 7),
                                         __builtin_shufflevector(p.y, p.z, 3, 3, 7, 7), 0, 2, 4, 6);
    StorePacked(at, Packed{a, b, c});
}

// A Matrix3's 3x3 part, each entry in every lane.
struct TurnLanes {
    F4 m[3][3];

    TurnLanes() = default;
    explicit TurnLanes(const Matrix3& mat) {
        for (int r = 0; r < 3; ++r) {
            m[r][0] = Splat(mat[r].x);
            m[r][1] = Splat(mat[r].y);
            m[r][2] = Splat(mat[r].z);
        }
    }
    // Matrix3::VectorTransform's sums, lane by lane.
    Four operator()(const Four& p) const {
        return Four{(p.x * m[0][0] + p.y * m[1][0]) + p.z * m[2][0],
                    (p.x * m[0][1] + p.y * m[1][1]) + p.z * m[2][1],
                    (p.x * m[0][2] + p.y * m[1][2]) + p.z * m[2][2]};
    }
};

// What every board shares, in every lane; made once per call.
template <bool kDirection>
struct FrameLanes {
    F4 uScale, vScale;
    TurnLanes direction, directionBack;

    explicit FrameLanes(const MappingFrame& frame)
        : uScale(Splat(frame.uScale)), vScale(Splat(frame.vScale)) {
        if constexpr (kDirection) {
            direction = TurnLanes(*frame.direction);
            directionBack = TurnLanes(*frame.directionBack);
        }
    }
};

// A board's values and frames in every lane (those of the steps that take part), made once per
// run of its vertices.
template <bool kRotation, bool kTilt, bool kOffsetU, bool kOffsetV>
struct BoardLanes {
    F4 cx, cy, cz;
    Packed centre;  // the centre's coordinates in the lanes of packed points
    F4 uOffset, vOffset;
    F4 tiltMin, tiltExtent, tiltAmount;
    TurnLanes unrotate, tilt, tiltBack;

    // c holds the board's centre in its first three lanes (the fourth is not read).
    BoardLanes(const BoardRun& board, F4 c) : cx(), cy(), cz(), centre() {
        // The centre once in a vector, spread to the lanes by shuffles.
        cx = __builtin_shufflevector(c, c, 0, 0, 0, 0);
        cy = __builtin_shufflevector(c, c, 1, 1, 1, 1);
        cz = __builtin_shufflevector(c, c, 2, 2, 2, 2);
        centre = Packed{__builtin_shufflevector(c, c, 0, 1, 2, 0),
                        __builtin_shufflevector(c, c, 1, 2, 0, 1),
                        __builtin_shufflevector(c, c, 2, 0, 1, 2)};
        if constexpr (kOffsetU) uOffset = Splat(board.uOffset);
        if constexpr (kOffsetV) vOffset = Splat(board.vOffset);
        if constexpr (kRotation) unrotate = TurnLanes(*board.unrotate);
        if constexpr (kTilt) {
            tiltMin = Splat(board.tiltMin);
            tiltExtent = Splat(board.tiltExtent);
            tiltAmount = Splat(board.tiltAmount);
            tilt = TurnLanes(*board.tilt);
            tiltBack = TurnLanes(*board.tiltBack);
        }
    }
};

// MapOne for vertices j to j + 3, lowering lowest as MapOne would. Declines (false, nothing
// written) when the tilt takes some of the four but not all: those take the one-at-a-time form,
// so that no lane does work that the scalar steps would not. Otherwise every lane does exactly
// the scalar steps' operations, so a position without a number raises what it would raise
// there.
template <bool kDirection, bool kRotation, bool kTilt, bool kOffsetU, bool kOffsetV>
__attribute__((always_inline)) inline bool MapFour(
    Point3* verts, std::size_t j, const BoardRun& board,
    const BoardLanes<kRotation, kTilt, kOffsetU, kOffsetV>& lanes,
    const FrameLanes<kDirection>& frameLanes, const MappingFrame& frame, float& lowest) {
    // In the board's local frame: the direction undone, measured from its centre.
    Four p;
    Packed moved{};
    if constexpr (!kDirection && !kTilt) {
        // Without the direction and the tilt a position only goes to the local frame and back,
        // which the packed lanes do as they are (each lane the same subtraction and addition).
        const Packed at = LoadPacked(verts + j);
        const Packed local{at.a - lanes.centre.a, at.b - lanes.centre.b, at.c - lanes.centre.c};
        moved =
            Packed{local.a + lanes.centre.a, local.b + lanes.centre.b, local.c + lanes.centre.c};
        p = Unpack(local);
    } else {
        p = LoadFour(verts + j);
        if constexpr (kDirection) p = frameLanes.directionBack(p);
        p = Four{p.x - lanes.cx, p.y - lanes.cy, p.z - lanes.cz};
    }
    I4 raised{};
    if constexpr (kTilt) {
        raised = p.z > Splat(kTiltMinHeight);
        if (!AllLanes(raised) && !NoLane(raised)) return false;
    }
    Four q = p;
    if constexpr (kRotation) q = lanes.unrotate(p);

    F4 u = q.x / frameLanes.uScale + kHalves;
    F4 v = q.y / frameLanes.vScale + kHalves;
    if (board.flipsU) u = kOnes - u;
    if (board.flipsV) v = kOnes - v;
    if constexpr (kOffsetU) u = u + lanes.uOffset;
    if constexpr (kOffsetV) v = v + lanes.vOffset;
    u = NotFiniteLanes(u) ? kHalves : u;
    v = NotFiniteLanes(v) ? kHalves : v;
    if (frame.mapVerts) {
        // Without the board's rotation q.z is p.z.
        F4 w = p.z;
        if constexpr (kRotation) w = NotFiniteLanes(q.z) ? p.z : q.z;
        StoreFour(frame.mapVerts + j, Four{u, v, w});
    }

    F4 z;
    if constexpr (!kDirection && !kTilt) {
        StorePacked(verts + j, moved);
        z = p.z + lanes.cz;
    } else {
        if constexpr (kTilt) {
            if (AllLanes(raised)) {
                p = lanes.tilt(p);
                if (board.tiltExtent != 0.0f) {
                    p.z = (p.x - lanes.tiltMin) / lanes.tiltExtent * lanes.tiltAmount + p.z;
                }
                p = lanes.tiltBack(p);
            }
        }
        p = Four{p.x + lanes.cx, p.y + lanes.cy, p.z + lanes.cz};
        if constexpr (kDirection) p = frameLanes.direction(p);
        StoreFour(verts + j, p);
        z = p.z;
    }
    // The lowest height as MapOne's comparisons find it: a lane's height replaces lowest only
    // when below it (no number never does), so each lane against lowest and then the lanes
    // among themselves give the same value (equal values other than zeros have equal bits, and
    // a zero here is lowest's own +0). lowest starts at 0 and only falls, so four heights none
    // of which is below 0 leave it as it is (the common case: boards resting on the floor).
    if (NoLane(z < kZeros)) return true;
    const F4 low = Splat(lowest);
    const F4 m1 = z < low ? z : low;
    const F4 m2 = __builtin_shufflevector(m1, m1, 2, 3, 2, 3);
    const F4 m3 = m2 < m1 ? m2 : m1;
    const F4 m4 = __builtin_shufflevector(m3, m3, 1, 1, 1, 1);
    lowest = m4[0] < m3[0] ? m4[0] : m3[0];
    return true;
}

// Whether owner[j] to owner[j + 3] are all m.
bool FourOwnedBy(const std::uint32_t* owner, std::uint32_t m) {
    I4 o;
    std::memcpy(&o, owner, sizeof o);
    const std::int32_t mm = static_cast<std::int32_t>(m);
    return AllLanes(o == I4{mm, mm, mm, mm});
}

constexpr std::uint32_t kNoGroup = 0xffffffffu;
// A group's flags.
enum : unsigned char { kUsed = 1, kFlippedU = 2, kFlippedV = 4 };

// The pass over the faces: map face i takes the corners of face i; owner[v] becomes the lowest
// group below numGroups whose faces hold vertex v, and such a group is marked used. Returns
// whether some vertex is held by more than one group. A function of its own, so that the loop
// keeps its values in registers.
__attribute__((noinline)) bool FindOwners(const Face* faces, std::size_t numFaces, TVFace* mapFaces,
                                          DWORD vertCount, std::size_t numGroups,
                                          std::uint32_t* owner, unsigned char* state) {
    bool shared = false;
    for (std::size_t i = 0; i < numFaces; ++i) {
        const Face& f = faces[i];
        if (mapFaces) mapFaces[i].setTVerts(f.v[0], f.v[1], f.v[2]);
        const std::uint32_t m = f.getMatID();
        if (m >= numGroups) continue;
        const DWORD a = f.v[0], b = f.v[1], c = f.v[2];
        if (std::max(std::max(a, b), c) < vertCount) {
            // The three corners at once (a repeated corner reads its old owner twice, which
            // notes the same).
            std::uint32_t& oa = owner[a];
            std::uint32_t& ob = owner[b];
            std::uint32_t& oc = owner[c];
            if ((oa != m && oa != kNoGroup) || (ob != m && ob != kNoGroup) ||
                (oc != m && oc != kNoGroup)) {
                shared = true;
            }
            oa = std::min(oa, m);
            ob = std::min(ob, m);
            oc = std::min(oc, m);
            state[m] = kUsed;
            continue;
        }
        bool any = false;
        for (DWORD v : f.v) {
            if (v >= vertCount) continue;  // a dangling index
            any = true;
            std::uint32_t& o = owner[v];
            if (o != m && o != kNoGroup) shared = true;
            o = std::min(o, m);
        }
        if (any) state[m] = kUsed;
    }
    return shared;
}

// Map face i takes the corners of face i. Each face's first 16 bytes (its corners and smoothing
// group) are copied at once, the extra 4 landing on the next map face's first corner, which is
// written next; the last map face takes 12 bytes. Returns whether every corner is below
// vertCount, found from the same 16 bytes (the smoothing group's lane is left out at the end).
bool CopyCornersInRange(const Face* faces, std::size_t numFaces, TVFace* mapFaces,
                        DWORD vertCount) {
    static_assert(sizeof(Face) == 20 && sizeof(TVFace) == 12 && offsetof(Face, v) == 0 &&
                  offsetof(TVFace, t) == 0 && sizeof(DWORD) == 4);
    if (numFaces == 0) return true;
    const auto* in = reinterpret_cast<const unsigned char*>(faces);
    auto* out = reinterpret_cast<unsigned char*>(mapFaces);
    // Unsigned comparison as signed on values with the top bit flipped (SSE2 has no other).
    constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::min();
    const std::int32_t biased = static_cast<std::int32_t>(vertCount) ^ kTop;
    const I4 count = {biased, biased, biased, biased};
    I4 below = {-1, -1, -1, -1};
    const auto copy = [&](std::size_t i) {
        I4 corners;
        std::memcpy(&corners, in + 20 * i, 16);
        below &= count > (corners ^ kTop);
        std::memcpy(out + 12 * i, &corners, 16);
    };
    std::size_t i = 0;
    for (; i + 5 <= numFaces; i += 4) {
        copy(i);
        copy(i + 1);
        copy(i + 2);
        copy(i + 3);
    }
    for (; i + 1 < numFaces; ++i) copy(i);
    const Face& last = faces[numFaces - 1];
    std::memcpy(out + 12 * (numFaces - 1), last.v, 12);
    return (below[0] & below[1] & below[2]) != 0 && last.v[0] < vertCount &&
           last.v[1] < vertCount && last.v[2] < vertCount;
}

// The pass over the faces for the common case, where no vertex is held by two groups: then the
// owner of a vertex is the one group that holds it. Owners and the used groups as FindOwners
// gives them, for faces whose corners are all below the vertex count (CopyCornersInRange's
// finding; the map faces are its copies). False, with owner and state partly written, when a
// vertex turns out to be held by two groups: FindOwners then starts over. Not inlined, so that
// the loop keeps its values in registers.
__attribute__((noinline)) bool FindOwnersApart(const Face* faces, const Face* end,
                                               std::uint32_t numGroups, std::uint32_t* owner,
                                               unsigned char* state) {
    for (const Face* f = faces; f != end; ++f) {
        const std::uint32_t m = f->getMatID();
        if (m >= numGroups) continue;
        const DWORD a = f->v[0], b = f->v[1], c = f->v[2];
        // Each corner already the group's (most corners: a board's faces share its vertices)
        // or free, and then taken; the group is used from its first corner on.
        for (const DWORD v : {a, b, c}) {
            const std::uint32_t o = owner[v];
            if (o == m) continue;
            if (o != kNoGroup) return false;
            owner[v] = m;
            state[m] = kUsed;
        }
    }
    return true;
}

// A finished board of four corners lays its faces out in blocks of two shapes, each on runs of
// four vertices: its caps on the run from a, (a, a+1, a+2) and (a, a+2, a+3); and its sides
// between the runs from a and b, for each edge k (k1 = k + 1 mod 4) the faces (a+k, a+k1, b+k1)
// and (a+k, b+k1, b+k). A block of one group below numGroups holds every vertex of its runs and
// no other, so it takes those runs as a whole: FindOwnersApart's steps for its faces come to
// that. Corners as offsets from a or b; the last lane (the smoothing group) is not compared.
constexpr I4 kCapCorners[2] = {{0, 1, 2, 0}, {0, 2, 3, 0}};
constexpr I4 kSideCorners[8] = {{0, 1, 1, 0}, {0, 1, 0, 0}, {1, 2, 2, 0}, {1, 2, 1, 0},
                                {2, 3, 3, 0}, {2, 3, 2, 0}, {3, 0, 0, 0}, {3, 0, 3, 0}};
constexpr int kCapFaces = 2;
constexpr int kSideFaces = 8;

I4 LoadCorners(const Face* f) {
    I4 c;
    std::memcpy(&c, f->v, sizeof c);
    return c;
}

// Whether run [a, a + 4) may go to group m (each of its vertices free or m's already), and
// then given to it.
bool TakeRun(std::uint32_t* owner, DWORD a, std::uint32_t m) {
    I4 o;
    std::memcpy(&o, owner + a, sizeof o);
    const std::int32_t mm = static_cast<std::int32_t>(m);
    const I4 mine = {mm, mm, mm, mm};
    constexpr I4 kFree = {-1, -1, -1, -1};
    static_assert(static_cast<std::int32_t>(kNoGroup) == -1);
    if (!AllLanes((o == mine) | (o == kFree))) return false;
    std::memcpy(owner + a, &mine, sizeof mine);
    return true;
}

// FindOwnersApart's steps with CopyCornersInRange's copies and range check, in one pass, for
// faces [i, end) of numFaces: a block of a finished board's faces (see kCapCorners) in one step,
// every other face on its own. Returns where it stopped (at end or just beyond, as a block may
// reach past end), or numFaces + 1 when a corner is beyond the vertices or a vertex is held by
// two groups, with the map faces, owners and states partly written. inBlocks counts the faces
// taken in blocks. A block ends before the last face, which is copied on its own (12 bytes: the
// map faces end there). Not inlined, so that the loop keeps its values in registers.
__attribute__((noinline)) std::size_t BlocksFrom(std::size_t i, std::size_t end, const Face* faces,
                                                 std::size_t numFaces, TVFace* mapFaces,
                                                 DWORD vertCount, std::uint32_t numGroups,
                                                 std::uint32_t* owner, unsigned char* state,
                                                 std::size_t& inBlocks) {
    static_assert(sizeof(Face) == 20 && sizeof(TVFace) == 12 && offsetof(Face, v) == 0 &&
                  offsetof(TVFace, t) == 0 && sizeof(DWORD) == 4);
    const std::size_t failed = numFaces + 1;
    // The first vertex of a run of four that lies within the vertices.
    const DWORD lastRun = vertCount >= 4 ? vertCount - 4 : 0;
    const bool runs = vertCount >= 4;
    std::size_t blocks = 0;
    while (i < end) {
        const Face* f = faces + i;
        const DWORD a = f->v[0];
        const std::uint32_t m = f->getMatID();
        // The second corner after the first: the start of either shape, and seldom of other
        // faces (only every other face of a board of other than four corners), so that the
        // others are told apart with one test.
        if (f->v[1] == a + 1 && runs && m < numGroups && a <= lastRun) {
            const std::int32_t sa = static_cast<std::int32_t>(a);
            const I4 from = {sa, sa, sa, sa};
            // Ids that differ from the block's first show in the high 16 bits.
            DWORD ids = 0;
            I4 same = {-1, -1, -1, -1};
            if (f->v[2] == a + 2 && i + kCapFaces < numFaces) {
                for (int k = 0; k < kCapFaces; ++k) {
                    const I4 c = LoadCorners(f + k);
                    same &= c == from + kCapCorners[k];
                    ids |= f[k].flags ^ f->flags;
                    std::memcpy(mapFaces + i + k, &c, sizeof c);
                }
                if (FirstThreeLanes(same) && ids < 0x10000u) {
                    if (!TakeRun(owner, a, m)) return failed;
                    state[m] = kUsed;
                    i += kCapFaces;
                    blocks += kCapFaces;
                    continue;
                }
            } else if (f->v[2] - 1 <= lastRun && i + kSideFaces < numFaces && f[6].v[0] == a + 3 &&
                       f[6].v[1] == a) {
                // (The last edge's face closes the outline at a: a board of other than four
                // corners is told apart there at once.)
                const DWORD b = f->v[2] - 1;
                const std::int32_t sb = static_cast<std::int32_t>(b);
                // Even faces take two corners from a and one from b, odd faces one and two.
                const I4 even = {sa, sa, sb, 0};
                const I4 odd = {sa, sb, sb, 0};
                for (int k = 0; k < kSideFaces; k += 2) {
                    const I4 c0 = LoadCorners(f + k);
                    const I4 c1 = LoadCorners(f + k + 1);
                    same &= (c0 == even + kSideCorners[k]) & (c1 == odd + kSideCorners[k + 1]);
                    ids |= (f[k].flags ^ f->flags) | (f[k + 1].flags ^ f->flags);
                    std::memcpy(mapFaces + i + k, &c0, sizeof c0);
                    std::memcpy(mapFaces + i + k + 1, &c1, sizeof c1);
                }
                if (FirstThreeLanes(same) && ids < 0x10000u) {
                    if (!TakeRun(owner, a, m) || !TakeRun(owner, b, m)) return failed;
                    state[m] = kUsed;
                    i += kSideFaces;
                    blocks += kSideFaces;
                    continue;
                }
            }
        }
        // A face on its own.
        const DWORD c0 = f->v[0], c1 = f->v[1], c2 = f->v[2];
        if (std::max(std::max(c0, c1), c2) >= vertCount) return failed;
        if (i + 1 < numFaces) {
            std::memcpy(mapFaces + i, f->v, 16);
        } else {
            std::memcpy(mapFaces + i, f->v, 12);
        }
        ++i;
        if (m >= numGroups) continue;
        for (const DWORD v : {c0, c1, c2}) {
            const std::uint32_t o = owner[v];
            if (o == m) continue;
            if (o != kNoGroup) return failed;
            owner[v] = m;
            state[m] = kUsed;
        }
    }
    inBlocks += blocks;
    return i;
}

// FindOwnersApart's result with CopyCornersInRange's copies and range check: BlocksFrom over
// every face. False, as FindOwnersApart, when a corner is beyond the vertices or a vertex is held
// by two groups: FindOwners then starts over. The first kTrialFaces faces tell whether the mesh
// is laid out in blocks: when fewer than three in four of them were, the rest go to
// CopyCornersInRange and FindOwnersApart, which serve faces one at a time at less cost (a floor
// of hexagons, say, whose fans start like caps).
constexpr std::size_t kTrialFaces = 256;

bool FindOwnersInBlocks(const Face* faces, std::size_t numFaces, TVFace* mapFaces, DWORD vertCount,
                        std::uint32_t numGroups, std::uint32_t* owner, unsigned char* state) {
    std::size_t inBlocks = 0;
    const std::size_t tried = BlocksFrom(0, std::min(numFaces, kTrialFaces), faces, numFaces,
                                         mapFaces, vertCount, numGroups, owner, state, inBlocks);
    if (tried >= numFaces) return tried == numFaces;
    if (4 * inBlocks < 3 * tried) {
        return CopyCornersInRange(faces + tried, numFaces - tried, mapFaces + tried, vertCount) &&
               FindOwnersApart(faces + tried, faces + numFaces, numGroups, owner, state);
    }
    return BlocksFrom(tried, numFaces, faces, numFaces, mapFaces, vertCount, numGroups, owner,
                      state, inBlocks) == numFaces;
}

// The board vectors and options, as MapBoards reads them.
struct Boards {
    const Point3* centres;
    const float* rotations;
    const float* tiltDirections;
    const float* tiltAmounts;
    const float* tiltMins;
    const float* tiltExtents;
    const float* uOffsets;
    const float* vOffsets;
};

// Centre m in the first three lanes of a vector (the fourth is not read): x and y as one 8-byte
// load and z as a 4-byte one, so that no read goes past the centre and no test is needed for
// the last one.
F4 CentreLanes(const Boards& boards, std::uint32_t m) {
    const Point3& p = boards.centres[m];
#if defined(__SSE2__)
    double xy;
    std::memcpy(&xy, &p.x, sizeof xy);
    return _mm_movelh_ps(_mm_castpd_ps(_mm_set_sd(xy)), _mm_load_ss(&p.z));
#else
    return F4{p.x, p.y, p.z, 0.0f};
#endif
}

// A group's values as a run of its vertices reads them, and its frames, made when the group
// differs from the last one read (about once per board; again for each run of a group whose
// boards lie apart, with the same values).
template <bool kRotation, bool kTilt, bool kOffsetU, bool kOffsetV>
struct BoardReader {
    const Boards& boards;
    const unsigned char* state;
    std::uint32_t framesOf = kNoGroup;
    Matrix3 tilt, tiltBack, unrotate;

    BoardReader(const Boards& b, const unsigned char* s) : boards(b), state(s) {}
    BoardRun operator()(std::uint32_t m) {
        if constexpr (kTilt || kRotation) {
            if (framesOf != m) {
                framesOf = m;
                if constexpr (kTilt) {
                    tilt = TurnAboutZ(boards.tiltDirections[m]);
                    tiltBack = Inverse(tilt);
                }
                if constexpr (kRotation) unrotate = TurnAboutZ(-boards.rotations[m]);
            }
        }
        const unsigned char g = state[m];
        BoardRun board;
        board.centre = boards.centres[m];
        board.flipsU = (g & kFlippedU) != 0;
        board.flipsV = (g & kFlippedV) != 0;
        board.uOffset = kOffsetU ? boards.uOffsets[m] : 0.0f;
        board.vOffset = kOffsetV ? boards.vOffsets[m] : 0.0f;
        board.tiltMin = kTilt ? boards.tiltMins[m] : 0.0f;
        board.tiltExtent = kTilt ? boards.tiltExtents[m] : 0.0f;
        board.tiltAmount = kTilt ? boards.tiltAmounts[m] : 0.0f;
        board.tilt = &tilt;
        board.tiltBack = &tiltBack;
        board.unrotate = &unrotate;
        return board;
    }
};

// The common case of MapVertices: from j on, four vertices of one board at a time (a finished
// floor lays each board out in runs of four), the board's values read once for them. Returns
// where it stopped: at n, or at four vertices that are not one board's (or not four) or that
// MapFour declines. Not inlined, so that its loop keeps its values in registers.
template <bool kDirection, bool kRotation, bool kTilt, bool kOffsetU, bool kOffsetV>
__attribute__((noinline)) std::size_t MapQuads(Point3* verts, std::size_t j, std::size_t n,
                                               const std::uint32_t* owner,
                                               const unsigned char* state, const Boards& boardsIn,
                                               const MappingFrame& frameIn, float* lowest,
                                               bool& anyBelow) {
    // Copies of the caller's: the stores to the vertices could otherwise reach them, and each
    // pointer would be read again for every four vertices.
    const Boards boards = boardsIn;
    const MappingFrame frame = frameIn;
    const FrameLanes<kDirection> frameLanes(frame);
    BoardReader<kRotation, kTilt, kOffsetU, kOffsetV> read(boards, state);
    for (; j + 4 <= n; j += 4) {
        const std::uint32_t m = owner[j];
        if (m == kNoGroup || !FourOwnedBy(owner + j, m)) break;
        const BoardRun board = read(m);
        const BoardLanes<kRotation, kTilt, kOffsetU, kOffsetV> lanes(board, CentreLanes(boards, m));
        float low = 0.0f;
        if (!MapFour<kDirection, kRotation, kTilt, kOffsetU, kOffsetV>(verts, j, board, lanes,
                                                                       frameLanes, frame, low)) {
            break;
        }
        // Lowered only below 0; a group's lowest height is the least of its runs'.
        if (low < 0.0f && low < lowest[m]) {
            lowest[m] = low;
            anyBelow = true;
        }
    }
    return j;
}

// A finished floor holds its vertices in three sections of the same length (the outline's,
// the extrusion's copies, the bevel's copies), each laid out board by board in the same order.
// From the start, vertex j and its copies at j + s and j + 2s are taken together while all three
// have the same owner, so that the board's values are read and spread to the lanes once for the
// three: four at a time where each of the three runs holds four, else one at a time. Returns
// where it stopped; below that, [0, j), [s, s + j) and [2s, 2s + j) are done. Every vertex is
// positioned on its own and a group's lowest height is a minimum, so the order does not change
// the result.
// MapOne for count vertices from j on, step apart; returns the lowest height as lowered from
// low. Kept out of MapSections' loop, which needs it rarely.
template <bool kDirection, bool kRotation, bool kTilt, bool kOffsetU, bool kOffsetV>
__attribute__((noinline)) float MapApart(Point3* verts, std::size_t j, std::size_t count,
                                         std::size_t step,
                                         BoardReader<kRotation, kTilt, kOffsetU, kOffsetV>& read,
                                         std::uint32_t m, const MappingFrame& frame, float low) {
    const BoardRun board = read(m);
    for (std::size_t i = 0; i < count; ++i, j += step) {
        MapOne<kDirection, kRotation, kTilt, kOffsetU, kOffsetV>(verts, j, board, frame, low);
    }
    return low;
}

template <bool kDirection, bool kRotation, bool kTilt, bool kOffsetU, bool kOffsetV>
__attribute__((noinline)) std::size_t MapSections(
    Point3* verts, std::size_t s, const std::uint32_t* owner, const unsigned char* state,
    const Boards& boardsIn, const MappingFrame& frameIn, float* lowest, bool& anyBelow) {
    // Copies of the caller's, as in MapQuads.
    const Boards boards = boardsIn;
    const MappingFrame frame = frameIn;
    const FrameLanes<kDirection> frameLanes(frame);
    BoardReader<kRotation, kTilt, kOffsetU, kOffsetV> read(boards, state);
    const std::size_t s2 = s + s;
    std::size_t j = 0;
    while (j < s) {
        const std::uint32_t m = owner[j];
        if (m == kNoGroup || owner[j + s] != m || owner[j + s2] != m) break;
        const BoardRun board = read(m);
        float low = 0.0f;
        if (j + 4 <= s && FourOwnedBy(owner + j, m) && FourOwnedBy(owner + j + s, m) &&
            FourOwnedBy(owner + j + s2, m)) {
            const BoardLanes<kRotation, kTilt, kOffsetU, kOffsetV> lanes(board,
                                                                         CentreLanes(boards, m));
            // Four vertices that MapFour declines take MapOne one at a time.
            const auto four = [&](std::size_t k) __attribute__((always_inline)) {
                if (!MapFour<kDirection, kRotation, kTilt, kOffsetU, kOffsetV>(
                        verts, k, board, lanes, frameLanes, frame, low)) {
                    low = MapApart<kDirection, kRotation, kTilt, kOffsetU, kOffsetV>(
                        verts, k, 4, 1, read, m, frame, low);
                }
            };
            four(j);
            four(j + s);
            four(j + s2);
            j += 4;
        } else {
            low = MapApart<kDirection, kRotation, kTilt, kOffsetU, kOffsetV>(verts, j, 3, s, read,
                                                                             m, frame, low);
            ++j;
        }
        // Lowered only below 0, as in MapQuads.
        if (low < 0.0f && low < lowest[m]) {
            lowest[m] = low;
            anyBelow = true;
        }
    }
    return j;
}

// Positions and maps the vertices from begin to end by their owners, noting each group's lowest
// height in lowest and setting anyBelow when some group's lowest height fell below 0. A board's
// vertices lie in runs, so the board's values are read once per run, and its vertices are taken
// four at a time while the run holds four.
template <bool kDirection, bool kRotation, bool kTilt, bool kOffsetU, bool kOffsetV>
void MapRange(Point3* verts, std::size_t begin, std::size_t n, const std::uint32_t* owner,
              const unsigned char* state, const Boards& boards, const MappingFrame& frame,
              float* lowest, bool& anyBelow) {
    const FrameLanes<kDirection> frameLanes(frame);
    BoardReader<kRotation, kTilt, kOffsetU, kOffsetV> readBoard(boards, state);
    for (std::size_t j = begin; j < n;) {
        if (frame.fourVertices) {
            j = MapQuads<kDirection, kRotation, kTilt, kOffsetU, kOffsetV>(
                verts, j, n, owner, state, boards, frame, lowest, anyBelow);
            if (j == n) break;
        }
        // A run of one board's vertices, of any length.
        const std::uint32_t m = owner[j];
        if (m == kNoGroup) {
            ++j;
            continue;
        }
        const BoardRun board = readBoard(m);
        float low = lowest[m];
        if (frame.fourVertices && j + 4 <= n && FourOwnedBy(owner + j, m)) {
            const BoardLanes<kRotation, kTilt, kOffsetU, kOffsetV> lanes(board,
                                                                         CentreLanes(boards, m));
            do {
                if (MapFour<kDirection, kRotation, kTilt, kOffsetU, kOffsetV>(
                        verts, j, board, lanes, frameLanes, frame, low)) {
                    j += 4;
                } else {
                    MapOne<kDirection, kRotation, kTilt, kOffsetU, kOffsetV>(verts, j, board, frame,
                                                                             low);
                    ++j;
                }
            } while (j + 4 <= n && FourOwnedBy(owner + j, m));
        }
        for (; j < n && owner[j] == m; ++j) {
            MapOne<kDirection, kRotation, kTilt, kOffsetU, kOffsetV>(verts, j, board, frame, low);
        }
        if (low < lowest[m]) {
            lowest[m] = low;
            anyBelow = true;
        }
    }
}

// Positions and maps every vertex by its owner, noting each group's lowest height in lowest;
// returns whether some group's lowest height fell below 0. The three sections' runs of a board
// are taken together as far as they go, the rest run by run. The steps that take part are
// template arguments, so that the loops hold only their work; the pass is chosen once per call.
template <bool kDirection, bool kRotation, bool kTilt, bool kOffsetU, bool kOffsetV>
bool MapVertices(Point3* verts, std::size_t n, const std::uint32_t* owner,
                 const unsigned char* state, const Boards& boards, const MappingFrame& frame,
                 float* lowest) {
    bool anyBelow = false;
    const std::size_t s = n / 3;
    std::size_t done = 0;
    // With the direction, the three runs' frames in the lanes outnumber the registers and the
    // loop costs more than the board's values it saves: those go run by run.
    if constexpr (!kDirection) {
        if (frame.fourVertices && frame.sections && s != 0) {
            done = MapSections<kDirection, kRotation, kTilt, kOffsetU, kOffsetV>(
                verts, s, owner, state, boards, frame, lowest, anyBelow);
        }
    }
    if (done == 0) {
        MapRange<kDirection, kRotation, kTilt, kOffsetU, kOffsetV>(verts, 0, n, owner, state,
                                                                   boards, frame, lowest, anyBelow);
        return anyBelow;
    }
    for (std::size_t begin = 0; begin < 3 * s; begin += s) {
        const std::size_t end = begin + s < 3 * s ? begin + s : n;
        if (begin + done < end) {
            MapRange<kDirection, kRotation, kTilt, kOffsetU, kOffsetV>(
                verts, begin + done, end, owner, state, boards, frame, lowest, anyBelow);
        }
    }
    return anyBelow;
}

using VerticesFn = bool (*)(Point3*, std::size_t, const std::uint32_t*, const unsigned char*,
                            const Boards&, const MappingFrame&, float*);

constexpr std::size_t PassIndex(bool direction, bool rotation, bool tilt, bool offsetU,
                                bool offsetV) {
    return (direction ? 1u : 0u) | (rotation ? 2u : 0u) | (tilt ? 4u : 0u) | (offsetU ? 8u : 0u) |
           (offsetV ? 16u : 0u);
}

template <std::size_t... I>
constexpr std::array<VerticesFn, sizeof...(I)> MakePassTable(std::index_sequence<I...>) {
    return {&MapVertices<(I & 1u) != 0, (I & 2u) != 0, (I & 4u) != 0, (I & 8u) != 0,
                         (I & 16u) != 0>...};
}

constexpr std::array<VerticesFn, 32> kPassTable = MakePassTable(std::make_index_sequence<32>{});

}  // namespace

void PlanksetMod::MapBoards(Mesh& mesh, float uScale, float vScale,
                            const std::vector<Point3>& centres, const std::vector<float>& rotations,
                            const std::vector<float>& tiltDirections,
                            const std::vector<float>& tiltAmounts,
                            const std::vector<float>& tiltMins,
                            const std::vector<float>& tiltExtents,
                            const std::vector<float>& uOffsets, const std::vector<float>& vOffsets,
                            const Matrix3* directionRotation) {
    IParamBlock2* pb = pblock;
    // Every channel the host holds is used as set; one it cannot hold is clamped rather than
    // refused, so the floor is always mapped somewhere.
    const int channel = std::clamp(pb->GetInt(UVChannel, 0, 0), kFirstUVChannel, kLastUVChannel);
    const bool flipU = pb->GetInt(FlipU, 0, 0) != 0;
    const bool flipV = pb->GetInt(FlipV, 0, 0) != 0;
    const bool randomOffsetU = pb->GetInt(RandomOffsetU, 0, 0) != 0;
    const bool randomOffsetV = pb->GetInt(RandomOffsetV, 0, 0) != 0;
    const int pattern = pb->GetInt(FloorPattern, 0, 0);

    const int numVerts = mesh.getNumVerts();
    const int numFaces = mesh.getNumFaces();

    // One map vertex per vertex and one map face per face; the old content is dropped.
    mesh.setMapSupport(channel, true);
    mesh.setNumMapVerts(channel, numVerts, false);
    mesh.setNumMapFaces(channel, numFaces, false);

    // Each step takes part for every board or for none: a short vector means the generator
    // stored nothing for that field in this evaluation. The tilt set-up stores its four values
    // together; all four are checked so that a short one is never read past.
    const std::size_t N = centres.size();
    const bool rotationOn = rotations.size() >= N;
    const bool tiltOn = tiltDirections.size() >= N && tiltAmounts.size() >= N &&
                        tiltMins.size() >= N && tiltExtents.size() >= N;
    const bool offsetPattern = pattern != BasketWeave && pattern != Hexagon;
    const bool offsetUOn = randomOffsetU && uOffsets.size() >= N && offsetPattern;
    const bool offsetVOn = randomOffsetV && vOffsets.size() >= N && offsetPattern;

    // Which groups (material ids) hold each vertex, found in one pass over the faces. A face
    // whose id is N or more belongs to no board: it has no centre, flips or tilt, so it is left
    // out, and its vertices, unless a board's face shares them, keep their positions and the
    // map vertex (0, 0, 0). A vertex is positioned and mapped by the lowest group that holds
    // it, its owner; the few vertices held by further groups are listed beside, as pairs
    // (vertex, group), since each of those groups still lifts them.
    //
    // Everything below then runs in vertex order rather than group by group: beyond 65536
    // boards the ids wrap, so a group's boards lie far apart in the mesh, while a board's own
    // vertices are adjacent. The result is the same, as every vertex is positioned on its own,
    // a group's lowest height is a minimum, and a vertex's lifts are applied in group order.
    const std::size_t numGroups = std::min(N, kMaxMaterialIds);
    std::vector<std::uint32_t> ownerOf(static_cast<std::size_t>(numVerts), kNoGroup);
    std::vector<std::pair<DWORD, std::uint32_t>> alsoHeld;
    // The per-group state is kept small (a byte of flags and the lowest height), so that a
    // floor of few boards pays for few groups; the frames of a group are made when its
    // vertices are met.
    std::vector<unsigned char> stateOf(numGroups, 0);
    const DWORD vertCount = static_cast<DWORD>(numVerts);
    // Map face i takes the corners of face i: copied as a block before the common-case pass,
    // and written again by the general pass as it goes when that one gives up.
    TVFace* mapFaces = mesh.mapFaces(channel);
    // Plain pointers: the byte stores to the states could otherwise alias the vectors' own.
    const Face* const faces = mesh.faces.data();
    std::uint32_t* const owner = ownerOf.data();
    unsigned char* const state = stateOf.data();
    const board_mapping::Forms forms = board_mapping::FormsInUse();
    bool shared = false;
    // numGroups is at most 65536.
    // A corner beyond the vertices (on any face, even one of no board) leaves it to the general
    // pass, which skips such corners one by one.
    const bool apart =
        forms.facesApart && mapFaces &&
        (forms.boardBlocks
             ? FindOwnersInBlocks(faces, mesh.faces.size(), mapFaces, vertCount,
                                  static_cast<std::uint32_t>(numGroups), owner, state)
             : CopyCornersInRange(faces, mesh.faces.size(), mapFaces, vertCount) &&
                   FindOwnersApart(faces, faces + mesh.faces.size(),
                                   static_cast<std::uint32_t>(numGroups), owner, state));
    if (!apart) {
        if (forms.facesApart) {
            std::fill(ownerOf.begin(), ownerOf.end(), kNoGroup);
            std::fill(stateOf.begin(), stateOf.end(), 0);
        }
        shared = FindOwners(faces, mesh.faces.size(), mapFaces, vertCount, numGroups, owner, state);
    }
    // Only where boards of different ids share vertices (after a weld, say): a second
    // pass lists the further groups of each such vertex.
    if (shared) {
        for (const Face& f : mesh.faces) {
            const std::uint32_t m = f.getMatID();
            if (m >= numGroups) continue;
            for (DWORD v : f.v) {
                if (v < vertCount && owner[v] != m) alsoHeld.emplace_back(v, m);
            }
        }
    }
    // By vertex, then group; a pair can be listed more than once.
    std::sort(alsoHeld.begin(), alsoHeld.end());
    alsoHeld.erase(std::unique(alsoHeld.begin(), alsoHeld.end()), alsoHeld.end());

    // Two draws per group that holds a vertex (every face of a board may have been clipped
    // away), in increasing id, whatever FlipU and FlipV say, so that the flips of the boards
    // after it do not depend on those options. A group's flag notes a flip that takes place:
    // drawn and switched on.
    for (std::size_t m = 0; m < numGroups; ++m) {
        unsigned char& g = state[m];
        if (!(g & kUsed)) continue;
        if ((runtime::rand() & 1) && flipU) g |= kFlippedU;
        if ((runtime::rand() & 1) && flipV) g |= kFlippedV;
    }
    std::vector<float> lowest(numGroups, 0.0f);

    const Matrix3 directionBack = directionRotation ? Inverse(*directionRotation) : Matrix3();
    const MappingFrame frame{uScale,
                             vScale,
                             directionRotation,
                             &directionBack,
                             mesh.mapVerts(channel),
                             forms.fourVertices,
                             forms.boardSections};
    const Boards boards{centres.data(),     rotations.data(), tiltDirections.data(),
                        tiltAmounts.data(), tiltMins.data(),  tiltExtents.data(),
                        uOffsets.data(),    vOffsets.data()};
    // The steps that take part are the same for every board: the pass is chosen once.
    const VerticesFn mapVertices = kPassTable[PassIndex(directionRotation != nullptr, rotationOn,
                                                        tiltOn, offsetUOn, offsetVOn)];
    const bool anyBelow = mapVertices(mesh.verts.data(), static_cast<std::size_t>(numVerts), owner,
                                      state, boards, frame, lowest.data());

    // Lift: each group moves the upper vertices it holds up until its lowest own vertex is at
    // 0, the owner first and then the other groups in increasing id. The undersides (exactly
    // 0) stay on the floor.
    if (anyBelow) {
        auto lift = [](float& z, float groupLowest) {
            if (groupLowest < 0.0f && z != 0.0f) z = z - groupLowest;
        };
        auto also = alsoHeld.begin();
        for (int jj = 0; jj < numVerts; ++jj) {
            const std::size_t j = static_cast<std::size_t>(jj);
            const std::uint32_t m = owner[j];
            if (m == kNoGroup) continue;
            float& z = mesh.verts[j].z;
            lift(z, lowest[m]);
            for (; also != alsoHeld.end() && also->first == j; ++also) {
                lift(z, lowest[also->second]);
            }
        }
    }
}

namespace board_mapping {

Forms& FormsInUse() {
    static Forms forms;
    return forms;
}

}  // namespace board_mapping

}  // namespace plankset
