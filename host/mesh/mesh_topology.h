// Internal to the mesh operations: the faces of a set and which of them meet at each vertex,
// for the extrusion and the outline directions that both work on the boundary of a set of
// faces.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "host/mesh/bitarray.h"
#include "host/mesh/mesh.h"

namespace mesh_topology {

// The faces whose bits are set, in index order (bits beyond the mesh's faces ignored): one
// scan of the set, so that the loops after it visit only these faces. Runs of set bits are
// written as runs of indices (a selection of every face is one run).
inline std::vector<int> SetFaces(const Mesh& m, const BitArray& faces) {
    std::vector<int> set;
    set.reserve(static_cast<std::size_t>(faces.NumberSet()));
    faces.ForEachRun(m.getNumFaces(), [&set](int first, int count) {
        const std::size_t at = set.size();
        set.resize(at + static_cast<std::size_t>(count));
        int* out = set.data() + at;
        for (int i = 0; i < count; ++i) out[i] = first + i;
    });
    return set;
}

// The faces of a set grouped by the vertices they use, built in two linear passes so that the
// faces around a vertex are one contiguous run.
class SelectedFacesByVertex {
  public:
    SelectedFacesByVertex(const Mesh& m, std::span<const int> faces)
        : start(m.verts.size() + 1, 0) {
        for (int f : faces) {
            for (DWORD v : m.faces[static_cast<std::size_t>(f)].v) ++start[v];
        }
        // start[v] becomes the end of v's run; filling each run from its end brings it back to
        // the run's beginning.
        for (std::size_t v = 1; v + 1 < start.size(); ++v) start[v] += start[v - 1];
        const int total = start.size() > 1 ? start[start.size() - 2] : 0;
        start.back() = total;
        list.resize(static_cast<std::size_t>(total));
        for (auto f = faces.rbegin(); f != faces.rend(); ++f) {
            for (DWORD v : m.faces[static_cast<std::size_t>(*f)].v) {
                list[static_cast<std::size_t>(--start[v])] = *f;
            }
        }
    }

    // The faces of the set that use v.
    std::span<const int> FacesAround(DWORD v) const {
        return {list.data() + start[v], list.data() + start[v + 1]};
    }

    // True when a face of the set other than f uses both a and b, in either order: the edge
    // a-b of f then lies inside the set rather than on its boundary.
    bool EdgeShared(const Mesh& m, int f, DWORD a, DWORD b) const {
        for (int k = start[a]; k < start[a + 1]; ++k) {
            const int g = list[static_cast<std::size_t>(k)];
            if (g == f) continue;
            const Face& face = m.faces[static_cast<std::size_t>(g)];
            if (face.v[0] == b || face.v[1] == b || face.v[2] == b) return true;
        }
        return false;
    }

  private:
    // The faces around vertex v are list[start[v]] .. list[start[v + 1] - 1].
    std::vector<int> start;
    std::vector<int> list;
};

// The boundary of a set of faces: which edges of each face of the set no other face of the
// set uses. A mesh keeps the one its last extrusion found while its faces do not change
// (Mesh::KeepSetBoundary), so that the outline directions of the caps and a second extrusion
// of them need no second walk over the faces around each vertex.
struct FaceSetBoundary {
    // The faces of the set, in index order.
    std::vector<int> faces;
    // For faces[k], bit i (0..2) set when the edge from corner i to corner (i + 1) % 3 is on
    // the boundary: no other face of the set uses both its ends, and the ends differ (a
    // collapsed edge encloses nothing).
    std::vector<unsigned char> edges;
    // The number of boundary edges (bits set in edges).
    std::size_t edgeCount = 0;
    // True when the faces' corners are every vertex from the first face's least corner to the
    // last face's greatest, each face using only vertices above those of the faces before the
    // run of faces it belongs to (a floor's boards: each board's faces on vertices of its own,
    // the boards one after the other). Then an extrusion numbers the copies of the vertices by
    // one shift, and the copies, which the caps then use, are such a span again. False when
    // not so or not known.
    bool spanFilled = false;
    // True when the faces are pairs (faces[2j], faces[2j + 1]), each a quad of two triangles
    // on four vertices in a row (IsQuadPair) that no other face of the set uses: a floor of
    // boards of one quad each. The caps of an extrusion keep this on their copies.
    bool quads = false;
    // True when every vertex the faces use is an end of a boundary edge (so that an extrusion's
    // sides use it); false when not so or not known.
    bool cornersOnBoundary = false;
};

// Bit i set when corner i of f is a vertex that g uses.
inline unsigned CornersUsedBy(const Face& f, const Face& g) {
    unsigned bits = 0;
    for (int i = 0; i < 3; ++i) {
        const DWORD v = f.v[i];
        bits |= static_cast<unsigned>((v == g.v[0]) | (v == g.v[1]) | (v == g.v[2])) << i;
    }
    return bits;
}

// The edges (bit i: corner i to corner (i + 1) % 3) both of whose corners are set.
inline unsigned EdgesOfCorners(unsigned corners) {
    return corners & ((corners >> 1) | (corners << 2)) & 7u;
}

// FaceSetBoundary::edges of faces[begin, end), a run of the set that shares no vertex with the
// rest of it, by comparing each face with the run's other faces.
inline void RunBoundaryEdges(const Mesh& m, std::span<const int> faces, std::size_t begin,
                             std::size_t end, unsigned char* edges) {
    const Face* all = m.faces.data();
    for (std::size_t k = begin; k < end; ++k) {
        const int f = faces[k];
        const Face& face = all[f];
        // Edges whose ends differ: a collapsed edge encloses nothing.
        unsigned bits = static_cast<unsigned>(face.v[0] != face.v[1]) |
                        static_cast<unsigned>(face.v[1] != face.v[2]) << 1 |
                        static_cast<unsigned>(face.v[2] != face.v[0]) << 2;
        for (std::size_t j = begin; j < end; ++j) {
            if (faces[j] == f) continue;
            bits &= ~EdgesOfCorners(CornersUsedBy(face, all[faces[j]]));
        }
        edges[k] = static_cast<unsigned char>(bits);
    }
}

// Whether faces (a, a+1, a+2) and (a, a+2, a+3) are a quad of two triangles on four vertices
// in a row, split along a - a+2: the two share that edge and have the quad's four sides as
// their boundary, edges 0 and 1 of the first and 1 and 2 of the second.
inline bool IsQuadPair(const Face& first, const Face& second) {
    const DWORD a = first.v[0];
    return (first.v[1] - a == 1u) & (first.v[2] - a == 2u) & (second.v[0] == a) &
           (second.v[1] - a == 2u) & (second.v[2] - a == 3u);
}
constexpr unsigned char kQuadFirstEdges = 3;
constexpr unsigned char kQuadSecondEdges = 6;

// How the faces of a set lie, as FaceSetBoundary's spanFilled, quads and cornersOnBoundary say.
struct SetLayout {
    bool spanFilled = false;
    bool quads = false;
    bool cornersOnBoundary = false;
};

// FaceSetBoundary::edges when the set falls into short runs of faces, in the set's order, on
// vertices above those of every run before: each face's least corner is above the greatest
// corner of the runs before its own, and a face whose least corner is above every corner
// before it starts a run. Such is a floor's set of boards (each board's few faces in a row, on
// vertices of its own), and then no face needs the faces around each vertex; a board that is
// one quad of two triangles is known at a glance. False, with edges left unfinished, when a
// face reaches down into an earlier run or a run is longer than a few faces; else also how
// the runs lie (layout).
inline bool BoundaryEdgesOfShortRuns(const Mesh& m, std::span<const int> faces,
                                     unsigned char* edges, SetLayout& layout) {
    constexpr std::size_t kLongestRun = 8;
    const std::size_t n = faces.size();
    const Face* all = m.faces.data();
    const auto leastOf = [](const Face& f) { return std::min({f.v[0], f.v[1], f.v[2]}); };
    const auto greatestOf = [](const Face& f) { return std::max({f.v[0], f.v[1], f.v[2]}); };
    bool filled = true;
    bool quads = n % 2 == 0;
    bool corners = true;
    // The runs before k use only vertices below floor (none before the first run).
    DWORD floor = 0;
    DWORD greatest = 0;  // of the last run
    std::size_t k = 0;
    while (k < n) {
        const Face& face = all[faces[k]];
        // A quad of two triangles that no later face reaches into is a run of its own.
        if (k + 1 < n) {
            const Face& second = all[faces[k + 1]];
            const DWORD a = face.v[0];
            if (IsQuadPair(face, second) && (k == 0 || a >= floor) &&
                (k + 2 == n || leastOf(all[faces[k + 2]]) > a + 3u)) {
                edges[k] = kQuadFirstEdges;
                edges[k + 1] = kQuadSecondEdges;
                filled &= k == 0 || a == floor;
                floor = a + 4u;
                greatest = a + 3u;
                k += 2;
                continue;
            }
        }
        quads = false;
        // Any other run: its faces up to the next one whose least corner is above all its own.
        const std::size_t begin = k;
        DWORD least = leastOf(face);
        greatest = greatestOf(face);
        if (k > 0 && least < floor) return false;
        for (++k; k < n; ++k) {
            const Face& next = all[faces[k]];
            const DWORD lo = leastOf(next);
            if (lo > greatest) break;
            if (lo < floor || k + 1 - begin > kLongestRun) return false;
            least = std::min(least, lo);
            greatest = std::max(greatest, greatestOf(next));
        }
        RunBoundaryEdges(m, faces, begin, k, edges);
        // The vertices the run uses and the ends of its boundary edges, as bits above its least
        // vertex: whether every corner is on the boundary, and whether the run uses every vertex
        // of its span, right after the run before (or from the first face's least corner).
        if (greatest - least >= 64u) {
            filled = false;
            corners = false;
        } else {
            std::uint64_t used = 0, ends = 0;
            for (std::size_t j = begin; j < k; ++j) {
                const Face& f = all[faces[j]];
                const std::uint64_t bit[3] = {std::uint64_t{1} << (f.v[0] - least),
                                              std::uint64_t{1} << (f.v[1] - least),
                                              std::uint64_t{1} << (f.v[2] - least)};
                used |= bit[0] | bit[1] | bit[2];
                for (int i = 0; i < 3; ++i) {
                    if (edges[j] & (1u << i)) ends |= bit[i] | bit[(i + 1) % 3];
                }
            }
            corners &= ends == used;
            const unsigned span = greatest - least + 1u;
            filled &= (begin > 0 ? least == floor : least == leastOf(face)) &&
                      used == (span == 64u ? ~std::uint64_t{0} : (std::uint64_t{1} << span) - 1u);
        }
        floor = greatest + 1u;
    }
    // The last face holds the greatest corner.
    if (n > 0 && greatestOf(all[faces[n - 1]]) != greatest) filled = false;
    layout.spanFilled = filled;
    layout.quads = quads;
    layout.cornersOnBoundary = corners;
    return true;
}

// The boundary edges of the set's faces (as FaceSetBoundary::edges) and how the set lies.
inline std::vector<unsigned char> BoundaryEdges(const Mesh& m, std::span<const int> faces,
                                                SetLayout& layout) {
    std::vector<unsigned char> edges(faces.size(), 0);
    if (BoundaryEdgesOfShortRuns(m, faces, edges.data(), layout)) return edges;
    layout = SetLayout{};
    const SelectedFacesByVertex around(m, faces);
    for (std::size_t k = 0; k < faces.size(); ++k) {
        const int f = faces[k];
        const Face& face = m.faces[static_cast<std::size_t>(f)];
        unsigned bits = 0;
        for (int i = 0; i < 3; ++i) {
            const DWORD a = face.v[i];
            const DWORD b = face.v[(i + 1) % 3];
            if (a == b || around.EdgeShared(m, f, a, b)) continue;
            bits |= 1u << i;
        }
        edges[k] = static_cast<unsigned char>(bits);
    }
    return edges;
}

// The boundary edges of the set's faces, as FaceSetBoundary::edges.
inline std::vector<unsigned char> BoundaryEdges(const Mesh& m, std::span<const int> faces) {
    SetLayout layout;
    return BoundaryEdges(m, faces, layout);
}

// The boundary of the set that m keeps when it is this set, else a new one, which m then
// keeps.
inline std::shared_ptr<const FaceSetBoundary> SetBoundary(Mesh& m, std::span<const int> faces) {
    if (const auto& kept = m.KeptSetBoundary();
        kept && std::equal(kept->faces.begin(), kept->faces.end(), faces.begin(), faces.end())) {
        return kept;
    }
    auto boundary = std::make_shared<FaceSetBoundary>();
    SetLayout layout;
    boundary->edges = BoundaryEdges(m, faces, layout);
    boundary->faces.assign(faces.begin(), faces.end());
    boundary->spanFilled = layout.spanFilled;
    boundary->quads = layout.quads;
    boundary->cornersOnBoundary = layout.cornersOnBoundary;
    if (layout.quads) {
        boundary->edgeCount = 2 * faces.size();  // four sides a quad
    } else {
        // (Three edge bits a face: a table, as a popcount is a library call on the processors
        // this builds for.)
        constexpr unsigned char kBits[8] = {0, 1, 1, 2, 1, 2, 2, 3};
        std::size_t count = 0;
        for (unsigned char bits : boundary->edges) count += kBits[bits & 7u];
        boundary->edgeCount = count;
    }
    m.KeepSetBoundary(boundary);
    return boundary;
}

}  // namespace mesh_topology
