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
#include <cstdint>
#include <utility>
#include <vector>

#include "host/runtime/runtime_rand.h"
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

// Positions and maps vertices j, j + 1, ... while their owner is owner[j], lowering low to the
// lowest height met; returns the index after the run. The steps that take part are template
// arguments, so that a run's loop holds only their work.
template <bool kDirection, bool kRotation, bool kTilt, bool kOffsetU, bool kOffsetV>
std::size_t MapRun(Point3* verts, const std::uint32_t* owner, std::size_t j, std::size_t n,
                   const BoardRun& board, const MappingFrame& frame, float& low) {
    const std::uint32_t m = owner[j];
    const Point3 c = board.centre;
    const bool flipsU = board.flipsU;
    const bool flipsV = board.flipsV;
    const float uScale = frame.uScale;
    const float vScale = frame.vScale;
    UVVert* const mapVerts = frame.mapVerts;
    float lowest = low;
    for (; j < n && owner[j] == m; ++j) {
        // In the board's local frame: the direction undone, measured from its centre.
        Point3 p = verts[j];
        if constexpr (kDirection) p = frame.directionBack->VectorTransform(p);
        p = p - c;
        Point3 q = p;
        if constexpr (kRotation) q = board.unrotate->VectorTransform(p);

        float u = q.x / uScale + 0.5f;
        float v = q.y / vScale + 0.5f;
        if (flipsU) u = 1.0f - u;
        if (flipsV) v = 1.0f - v;
        if constexpr (kOffsetU) u = u + board.uOffset;
        if constexpr (kOffsetV) v = v + board.vOffset;
        // A scale of 0 (a nominal length or width of 0 below Standard's random sizes) or one
        // so small that the quotient overflows gives no coordinate: the board's centre line.
        if (!std::isfinite(u)) u = 0.5f;
        if (!std::isfinite(v)) v = 0.5f;
        // A turn about Z keeps heights; only a turn with no number (from a rotation far
        // beyond its range) takes the height's number away as well.
        if (mapVerts) mapVerts[j] = UVVert(u, v, std::isfinite(q.z) ? q.z : p.z);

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
    low = lowest;
    return j;
}

constexpr std::uint32_t kNoGroup = 0xffffffffu;
// A group's flags.
enum : unsigned char { kUsed = 1, kFlippedU = 2, kFlippedV = 4 };

// The pass over the faces: map face i takes the corners of face i; owner[v] becomes the lowest
// group below numGroups whose faces hold vertex v, and such a group is marked used. Returns
// whether some vertex is held by more than one group. A function of its own, so that the loop
// keeps its values in registers.
bool FindOwners(const Face* faces, std::size_t numFaces, TVFace* mapFaces, DWORD vertCount,
                std::size_t numGroups, std::uint32_t* owner, unsigned char* state) {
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

using RunFn = std::size_t (*)(Point3*, const std::uint32_t*, std::size_t, std::size_t,
                              const BoardRun&, const MappingFrame&, float&);

constexpr std::size_t RunIndex(bool direction, bool rotation, bool tilt, bool offsetU,
                               bool offsetV) {
    return (direction ? 1u : 0u) | (rotation ? 2u : 0u) | (tilt ? 4u : 0u) | (offsetU ? 8u : 0u) |
           (offsetV ? 16u : 0u);
}

template <std::size_t... I>
constexpr std::array<RunFn, sizeof...(I)> MakeRunTable(std::index_sequence<I...>) {
    return {&MapRun<(I & 1u) != 0, (I & 2u) != 0, (I & 4u) != 0, (I & 8u) != 0, (I & 16u) != 0>...};
}

constexpr std::array<RunFn, 32> kRunTable = MakeRunTable(std::make_index_sequence<32>{});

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
    // Map face i takes the corners of face i: written in the same pass.
    TVFace* mapFaces = mesh.mapFaces(channel);
    // Plain pointers: the byte stores to the states could otherwise alias the vectors' own.
    const Face* const faces = mesh.faces.data();
    std::uint32_t* const owner = ownerOf.data();
    unsigned char* const state = stateOf.data();
    const bool shared =
        FindOwners(faces, mesh.faces.size(), mapFaces, vertCount, numGroups, owner, state);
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
    // after it do not depend on those options.
    for (std::size_t m = 0; m < numGroups; ++m) {
        unsigned char& g = state[m];
        if (!(g & kUsed)) continue;
        if (runtime::rand() & 1) g |= kFlippedU;
        if (runtime::rand() & 1) g |= kFlippedV;
    }
    std::vector<float> lowest(numGroups, 0.0f);

    // The frames of the group whose vertices are being visited: a board's vertices lie
    // together, so they are made about once per board (again for each run of a group whose
    // boards lie apart, with the same values).
    std::uint32_t framesOf = kNoGroup;
    Matrix3 tilt, tiltBack, unrotate;
    auto makeFrames = [&](std::uint32_t m) {
        if (framesOf == m) return;
        framesOf = m;
        if (tiltOn) {
            tilt = TurnAboutZ(tiltDirections[m]);
            tiltBack = Inverse(tilt);
        }
        if (rotationOn) unrotate = TurnAboutZ(-rotations[m]);
    };

    const Matrix3 directionBack = directionRotation ? Inverse(*directionRotation) : Matrix3();
    const MappingFrame frame{uScale, vScale, directionRotation, &directionBack,
                             mesh.mapVerts(channel)};
    // The steps that take part are the same for every board: the loop over a run is chosen once.
    const RunFn mapRun =
        kRunTable[RunIndex(directionRotation != nullptr, rotationOn, tiltOn, offsetUOn, offsetVOn)];

    // Position and map every vertex by its owner, noting each group's lowest height. A board's
    // vertices are adjacent, so the vertices are taken in runs of one owner, whose board values
    // are read once per run.
    bool anyBelow = false;
    Point3* verts = mesh.verts.data();
    for (std::size_t j = 0, n = static_cast<std::size_t>(numVerts); j < n;) {
        const std::uint32_t m = owner[j];
        if (m == kNoGroup) {
            ++j;
            continue;
        }
        const unsigned char g = state[m];
        makeFrames(m);
        BoardRun board;
        board.centre = centres[m];
        board.flipsU = flipU && (g & kFlippedU);
        board.flipsV = flipV && (g & kFlippedV);
        board.uOffset = offsetUOn ? uOffsets[m] : 0.0f;
        board.vOffset = offsetVOn ? vOffsets[m] : 0.0f;
        board.tiltMin = tiltOn ? tiltMins[m] : 0.0f;
        board.tiltExtent = tiltOn ? tiltExtents[m] : 0.0f;
        board.tiltAmount = tiltOn ? tiltAmounts[m] : 0.0f;
        board.tilt = &tilt;
        board.tiltBack = &tiltBack;
        board.unrotate = &unrotate;
        float low = lowest[m];
        j = mapRun(verts, owner, j, n, board, frame, low);
        if (low < lowest[m]) {
            lowest[m] = low;
            anyBelow = true;
        }
    }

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

}  // namespace plankset
