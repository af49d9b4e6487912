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
#include <vector>

#include "host/runtime/runtime_rand.h"
#include "plankset/plankset_mod.h"
#include "plankset/plankset_params.h"

namespace plankset {

namespace {

// The map channels the modifier writes: 0 is the host's vertex-colour channel and 99 its last.
constexpr int kFirstUVChannel = 1;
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
    // A channel the host cannot hold is clamped rather than refused, so the floor is always
    // mapped somewhere.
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

    // Group the faces by material id, keeping face order within a group (counting sort).
    // A face whose id is N or more belongs to no board: it has no centre, flips or tilt, so it
    // is left out, and its vertices, unless a board's face shares them, keep their positions
    // and the map vertex (0, 0, 0).
    const std::size_t numGroups = std::min(N, kMaxMaterialIds);
    std::vector<int> groupStart(numGroups + 1, 0);
    for (const Face& f : mesh.faces) {
        const std::size_t m = f.getMatID();
        if (m < numGroups) ++groupStart[m + 1];
    }
    for (std::size_t m = 0; m < numGroups; ++m) groupStart[m + 1] += groupStart[m];
    std::vector<int> groupFaces(static_cast<std::size_t>(groupStart[numGroups]));
    {
        std::vector<int> fill(groupStart.begin(), groupStart.end() - 1);
        for (int i = 0; i < numFaces; ++i) {
            const std::size_t m = mesh.faces[static_cast<std::size_t>(i)].getMatID();
            if (m < numGroups) groupFaces[static_cast<std::size_t>(fill[m]++)] = i;
        }
    }

    UVVert* mapVerts = mesh.mapVerts(channel);
    const Matrix3 directionBack = directionRotation ? Inverse(*directionRotation) : Matrix3();

    // A vertex shared by two boards is positioned and mapped by the lower id only.
    std::vector<std::uint8_t> mapped(static_cast<std::size_t>(numVerts), 0);
    // The board whose vertex set last took each vertex: dedups a board's vertices in one pass.
    std::vector<int> lastBoard(static_cast<std::size_t>(numVerts), -1);
    std::vector<DWORD> boardVerts;

    for (std::size_t m = 0; m < numGroups; ++m) {
        const int faceBegin = groupStart[m];
        const int faceEnd = groupStart[m + 1];
        if (faceBegin == faceEnd) continue;  // every face of the board was clipped away

        // The board's vertex set. Every vertex is processed on its own and the lowest height
        // is a minimum, so the order within the set does not change the result.
        boardVerts.clear();
        for (int k = faceBegin; k < faceEnd; ++k) {
            const Face& f =
                mesh.faces[static_cast<std::size_t>(groupFaces[static_cast<std::size_t>(k)])];
            for (DWORD v : f.v) {
                if (v >= static_cast<DWORD>(numVerts)) continue;  // a dangling index
                if (lastBoard[v] == static_cast<int>(m)) continue;
                lastBoard[v] = static_cast<int>(m);
                boardVerts.push_back(v);
            }
        }
        if (boardVerts.empty()) continue;

        const Point3 c = centres[m];
        Matrix3 tilt;
        Matrix3 tiltBack;
        if (tiltOn) {
            tilt = TurnAboutZ(tiltDirections[m]);
            tiltBack = Inverse(tilt);
        }
        const Matrix3 unrotate = rotationOn ? TurnAboutZ(-rotations[m]) : Matrix3();

        // Drawn for every board that has faces, whatever FlipU and FlipV say, so the flips of
        // the boards after it do not depend on those options.
        const bool flippedU = (runtime::rand() & 1) != 0;
        const bool flippedV = (runtime::rand() & 1) != 0;

        float lowest = 0.0f;
        for (DWORD j : boardVerts) {
            if (mapped[j]) continue;
            mapped[j] = 1;

            // In the board's local frame: the direction undone, measured from its centre.
            Point3 p = mesh.verts[j];
            if (directionRotation) p = directionBack.VectorTransform(p);
            p = p - c;
            const Point3 q = rotationOn ? unrotate.VectorTransform(p) : p;

            float u = q.x / uScale + 0.5f;
            float v = q.y / vScale + 0.5f;
            if (flipU && flippedU) u = 1.0f - u;
            if (flipV && flippedV) v = 1.0f - v;
            if (offsetUOn) u = u + uOffsets[m];
            if (offsetVOn) v = v + vOffsets[m];
            if (mapVerts) mapVerts[j] = UVVert(u, v, q.z);

            // The raise grows along the tilt direction; the board's own rotation is not undone
            // for it, as its span was measured on the corners before the board was turned.
            if (tiltOn && p.z > kTiltMinHeight) {
                p = tilt.VectorTransform(p);
                const float extent = tiltExtents[m];
                // A board with no extent along its tilt direction has no area to tilt; the
                // division would give no number.
                if (extent != 0.0f) p.z = (p.x - tiltMins[m]) / extent * tiltAmounts[m] + p.z;
                p = tiltBack.VectorTransform(p);
            }

            p = p + c;
            if (directionRotation) p = directionRotation->VectorTransform(p);
            mesh.verts[j] = p;
            if (lowest > p.z) lowest = p.z;
        }

        // Lift: the board's upper vertices move up until its lowest processed vertex is at 0.
        // The undersides (exactly 0) stay on the floor.
        if (lowest < 0.0f) {
            for (DWORD j : boardVerts) {
                float& z = mesh.verts[j].z;
                if (z != 0.0f) z = z - lowest;
            }
        }
    }

    if (TVFace* mapFaces = mesh.mapFaces(channel)) {
        for (int i = 0; i < numFaces; ++i) {
            const Face& f = mesh.faces[static_cast<std::size_t>(i)];
            mapFaces[i].setTVerts(f.v[0], f.v[1], f.v[2]);
        }
    }
}

}  // namespace plankset
