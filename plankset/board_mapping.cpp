// Board mapping: the last geometric step of an evaluation. Every board gets its own planar
// texture coordinates in UVChannel, with U along the board and V across it in the board's own
// frame and (0.5, 0.5) at its centre, random flips and offsets, and the upper vertices of a
// tilted board are raised along its tilt direction and lifted back so that none falls below 0.
//
// The boards are known only through the finished mesh, whose faces carry their board index
// (truncated to 16 bits) as material id, and through the board vectors the generator filled.
// Draws: two per board that still has faces, in increasing board index (U flip, then V flip).
#include <algorithm>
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
    constexpr std::uint32_t kNoGroup = 0xffffffffu;
    std::vector<std::uint32_t> owner(static_cast<std::size_t>(numVerts), kNoGroup);
    std::vector<std::pair<DWORD, std::uint32_t>> alsoHeld;
    // The per-group state is kept small (a byte of flags and the lowest height), so that a
    // floor of few boards pays for few groups; the frames of a group are made when its
    // vertices are met.
    enum : unsigned char { kUsed = 1, kFlippedU = 2, kFlippedV = 4 };
    std::vector<unsigned char> state(numGroups, 0);
    const DWORD vertCount = static_cast<DWORD>(numVerts);
    bool shared = false;
    // Map face i takes the corners of face i: written in the same pass.
    TVFace* mapFaces = mesh.mapFaces(channel);
    for (std::size_t i = 0; i < mesh.faces.size(); ++i) {
        const Face& f = mesh.faces[i];
        if (mapFaces) mapFaces[i].setTVerts(f.v[0], f.v[1], f.v[2]);
        const std::uint32_t m = f.getMatID();
        if (m >= numGroups) continue;
        const DWORD a = f.v[0], b = f.v[1], c = f.v[2];
        if (a < vertCount && b < vertCount && c < vertCount) {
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

    UVVert* mapVerts = mesh.mapVerts(channel);
    const Matrix3 directionBack = directionRotation ? Inverse(*directionRotation) : Matrix3();

    // Position and map every vertex by its owner, noting each group's lowest height. A board's
    // vertices are adjacent, so the vertices are taken in runs of one owner, whose board values
    // are read once per run.
    bool anyBelow = false;
    for (std::size_t j = 0, n = static_cast<std::size_t>(numVerts); j < n;) {
        const std::uint32_t m = owner[j];
        if (m == kNoGroup) {
            ++j;
            continue;
        }
        const unsigned char g = state[m];
        makeFrames(m);
        const Point3 c = centres[m];
        const bool flipsU = flipU && (g & kFlippedU);
        const bool flipsV = flipV && (g & kFlippedV);
        const float uOffset = offsetUOn ? uOffsets[m] : 0.0f;
        const float vOffset = offsetVOn ? vOffsets[m] : 0.0f;
        const float tiltMin = tiltOn ? tiltMins[m] : 0.0f;
        const float tiltExtent = tiltOn ? tiltExtents[m] : 0.0f;
        const float tiltAmount = tiltOn ? tiltAmounts[m] : 0.0f;
        float low = lowest[m];
        for (; j < n && owner[j] == m; ++j) {
            // In the board's local frame: the direction undone, measured from its centre.
            Point3 p = mesh.verts[j];
            if (directionRotation) p = directionBack.VectorTransform(p);
            p = p - c;
            const Point3 q = rotationOn ? unrotate.VectorTransform(p) : p;

            float u = q.x / uScale + 0.5f;
            float v = q.y / vScale + 0.5f;
            if (flipsU) u = 1.0f - u;
            if (flipsV) v = 1.0f - v;
            if (offsetUOn) u = u + uOffset;
            if (offsetVOn) v = v + vOffset;
            if (mapVerts) mapVerts[j] = UVVert(u, v, q.z);

            // The raise grows along the tilt direction; the board's own rotation is not undone
            // for it, as its span was measured on the corners before the board was turned.
            if (tiltOn && p.z > kTiltMinHeight) {
                p = tilt.VectorTransform(p);
                // A board with no extent along its tilt direction has no area to tilt; the
                // division would give no number.
                if (tiltExtent != 0.0f) p.z = (p.x - tiltMin) / tiltExtent * tiltAmount + p.z;
                p = tiltBack.VectorTransform(p);
            }

            p = p + c;
            if (directionRotation) p = directionRotation->VectorTransform(p);
            mesh.verts[j] = p;
            if (low > p.z) {
                low = p.z;
                anyBelow = true;
            }
        }
        lowest[m] = low;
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
