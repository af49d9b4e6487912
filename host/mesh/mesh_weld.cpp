// The weld of MeshDelta: vertices of a set nearer to each other than a threshold become one.
// Candidates are found through a hashed grid of cells twice as wide as the threshold: the
// ball of radius threshold around a vertex then reaches at most one neighbouring cell along
// each axis, the one on the side the vertex lies near, so a vertex looks into at most 8 cells
// and mostly into its own alone.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include "host/mesh/mesh_delta.h"

namespace {

// Cell coordinates are clamped to this magnitude, so that a threshold tiny against the
// coordinates cannot overflow the integer conversion. Vertices beyond it share the outermost
// cells, which only costs distance tests: nothing is welded that is not near.
constexpr float kMaxCell = 1.0e15f;

struct CellKey {
    std::int64_t x, y, z;
    bool operator==(const CellKey&) const = default;
};

// The cell of a coordinate along one axis, and the neighbouring cell the threshold ball
// reaches into (the same cell when it reaches into none).
struct AxisCells {
    std::int64_t own, near;
};

// Cells are centred on the multiples of their size, so that the flat meshes a weld usually
// meets (z = 0) lie in the middle of their cells rather than on a side.
AxisCells CellsOf(float coordinate, float cellSize, float threshold) {
    const float c = std::floor(coordinate / cellSize + 0.5f);
    const float clamped = std::clamp(c, -kMaxCell, kMaxCell);
    AxisCells cells{static_cast<std::int64_t>(clamped), static_cast<std::int64_t>(clamped)};
    // Beyond the clamp the cell's sides are not where c says: look no further.
    if (c != clamped) return cells;
    const float low = (c - 0.5f) * cellSize;
    if (coordinate - low < threshold) {
        cells.near = cells.own - 1;
    } else if (low + cellSize - coordinate < threshold) {
        cells.near = cells.own + 1;
    }
    return cells;
}

// The coordinates combined, then mixed (the finaliser of splitmix64) so that cells whose
// coordinates share low bits, as boards laid on a regular grid do, still spread over the table.
std::size_t Hash(const CellKey& k) {
    std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull ^
                      static_cast<std::uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full ^
                      static_cast<std::uint64_t>(k.z) * 0x165667B19E3779F9ull;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::size_t>(h ^ (h >> 31));
}

// The vertices of each occupied cell, as linked lists through next[]; open addressing with a
// table at least twice the number of vertices.
class CellGrid {
  public:
    explicit CellGrid(std::size_t vertices) {
        std::size_t size = 16;
        while (size < 2 * vertices) size *= 2;
        mask = size - 1;
        keys.resize(size);
        heads.assign(size, -1);
    }
    // The list head of the cell, created empty when absent.
    int& Head(const CellKey& key) {
        std::size_t slot = Hash(key) & mask;
        while (heads[slot] != -1 && !(keys[slot] == key)) slot = (slot + 1) & mask;
        keys[slot] = key;
        return heads[slot];
    }
    int Find(const CellKey& key) const {
        for (std::size_t slot = Hash(key) & mask; heads[slot] != -1; slot = (slot + 1) & mask) {
            if (keys[slot] == key) return heads[slot];
        }
        return -1;
    }

  private:
    std::size_t mask = 0;
    std::vector<CellKey> keys;
    std::vector<int> heads;
};

int Root(std::vector<int>& parent, int v) {
    while (parent[static_cast<std::size_t>(v)] != v) {
        // Halve the path on the way up.
        int& p = parent[static_cast<std::size_t>(v)];
        p = parent[static_cast<std::size_t>(p)];
        v = p;
    }
    return v;
}

}  // namespace

bool MeshDelta::WeldByThreshold(Mesh& m, const BitArray& verts, float threshold) {
    // Nothing is nearer than 0; a NaN threshold welds nothing either.
    if (!(threshold > 0.0f)) return false;
    const float cellSize = 2.0f * threshold;
    // A threshold so large that the cells overflow: one cell for all.
    if (!std::isfinite(cellSize)) return false;
    const int numVerts = std::min(m.getNumVerts(), verts.GetSize());
    std::vector<int> candidates;
    for (int v = 0; v < numVerts; ++v) {
        const Point3& p = m.verts[static_cast<std::size_t>(v)];
        // A vertex with a coordinate that is not finite is near nothing.
        if (verts[v] && IsFinite(p)) {
            candidates.push_back(v);
        }
    }

    std::vector<int> next(static_cast<std::size_t>(numVerts), -1);
    CellGrid grid(candidates.size());
    for (int v : candidates) {
        const Point3& p = m.verts[static_cast<std::size_t>(v)];
        const CellKey key{CellsOf(p.x, cellSize, threshold).own,
                          CellsOf(p.y, cellSize, threshold).own,
                          CellsOf(p.z, cellSize, threshold).own};
        int& head = grid.Head(key);
        next[static_cast<std::size_t>(v)] = head;
        head = v;
    }

    // Join every pair nearer than the threshold; the lowest vertex of a group is its root.
    std::vector<int> parent(static_cast<std::size_t>(numVerts));
    std::iota(parent.begin(), parent.end(), 0);
    const float limit = threshold * threshold;
    bool welded = false;
    for (int v : candidates) {
        const Point3& p = m.verts[static_cast<std::size_t>(v)];
        const AxisCells cx = CellsOf(p.x, cellSize, threshold);
        const AxisCells cy = CellsOf(p.y, cellSize, threshold);
        const AxisCells cz = CellsOf(p.z, cellSize, threshold);
        for (int ix = 0; ix < (cx.near != cx.own ? 2 : 1); ++ix) {
            for (int iy = 0; iy < (cy.near != cy.own ? 2 : 1); ++iy) {
                for (int iz = 0; iz < (cz.near != cz.own ? 2 : 1); ++iz) {
                    const CellKey key{ix ? cx.near : cx.own, iy ? cy.near : cy.own,
                                      iz ? cz.near : cz.own};
                    for (int w = grid.Find(key); w != -1; w = next[static_cast<std::size_t>(w)]) {
                        // Each pair once, from its lower vertex.
                        if (w <= v) continue;
                        if ((m.verts[static_cast<std::size_t>(w)] - p).LengthSquared() >= limit) {
                            continue;
                        }
                        const int a = Root(parent, v);
                        const int b = Root(parent, w);
                        if (a == b) continue;
                        parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
                        welded = true;
                    }
                }
            }
        }
    }
    if (!welded) return false;

    // Each group becomes its root, at the mean of the group's positions.
    std::vector<Point3> sum(static_cast<std::size_t>(numVerts));
    std::vector<int> members(static_cast<std::size_t>(numVerts), 0);
    vRemap.resize(static_cast<std::size_t>(m.getNumVerts()));
    std::iota(vRemap.begin(), vRemap.end(), DWORD{0});
    vDelete.SetSize(inVNum);
    for (int v : candidates) {
        const int root = Root(parent, v);
        sum[static_cast<std::size_t>(root)] += m.verts[static_cast<std::size_t>(v)];
        ++members[static_cast<std::size_t>(root)];
        vRemap[static_cast<std::size_t>(v)] = static_cast<DWORD>(root);
        if (root != v) vDelete.Set(v);
    }
    for (int v : candidates) {
        const int count = members[static_cast<std::size_t>(v)];
        if (count > 1) {
            vSet.emplace_back(v, sum[static_cast<std::size_t>(v)] / static_cast<float>(count));
        }
    }

    // Faces that lose a side to the weld enclose nothing any more.
    fDelete.SetSize(inFNum);
    for (int f = 0; f < m.getNumFaces(); ++f) {
        const Face& face = m.faces[static_cast<std::size_t>(f)];
        const DWORD a = vRemap[face.v[0]], b = vRemap[face.v[1]], c = vRemap[face.v[2]];
        if (a == b || b == c || c == a) fDelete.Set(f);
    }
    return true;
}
