// Face extrusion and bevel of MeshDelta: the selected faces become caps on copies of their
// vertices, joined to the faces' old boundary by side quads; the bevel then moves vertices
// along per-vertex directions.
#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "host/geom/lanes.h"
#include "host/mesh/mesh_delta.h"
#include "host/mesh/mesh_topology.h"

namespace {

constexpr DWORD kNoVertex = std::numeric_limits<DWORD>::max();

// Four vertex indices in one 16-byte value.
typedef DWORD FourIndices __attribute__((vector_size(16)));

// Where a vertex of the caps gets its copy: one shift for a span of vertices that the caps
// fill, else a table indexed by vertex.
struct ShiftedCopies {
    DWORD shift;
    DWORD operator()(DWORD v) const { return v + shift; }
};
struct TableCopies {
    const DWORD* copyOf;
    DWORD operator()(DWORD v) const { return copyOf[v]; }
};

// One side face: its corners, then its smoothing group and flags as one 8-byte value.
inline void WriteSide(Face& side, DWORD a, DWORD b, DWORD c, std::uint64_t smGroupAndFlags) {
    side.setVerts(a, b, c);
    std::memcpy(&side.smGroup, &smGroupAndFlags, sizeof smGroupAndFlags);
}

// A side's smoothing group and flags as one 8-byte value: the cap's smoothing group and
// material id, and the visible edges of the quad's first triangle (A, B) or second (B, C).
static_assert(offsetof(Face, flags) == offsetof(Face, smGroup) + sizeof(DWORD) &&
              std::endian::native == std::endian::little);
inline std::uint64_t SideAttributes(DWORD smGroup, DWORD capFlags, DWORD edges) {
    return std::uint64_t{smGroup} | std::uint64_t{(capFlags & FACE_MATID_MASK) | edges} << 32;
}

// The eight sides of a quad board on vertices a..a+3 whose copies are c..c+3, c = a + shift,
// as ten 16-byte values (side faces of 20 bytes, the first cap's four then the second's): each
// is a shuffle of a cap's last four fields [a+1 or a+2, a+2 or a+3, smoothing group, flags],
// the flags cut to the material id, plus a constant that holds the shift and the sides'
// visible edges.
class QuadSides {
  public:
    explicit QuadSides(DWORD shift) {
        constexpr DWORD up = EDGE_A | EDGE_B, down = EDGE_B | EDGE_C;
        const DWORD d = shift;
        // The first cap's fields start at a+1: a is one less, c one less plus the shift.
        add[0] = FourIndices{0u - 1u, 0, d, 0};
        add[1] = FourIndices{up, 0u - 1u, d, d - 1u};
        add[2] = FourIndices{0, down, 0, 1};
        add[3] = FourIndices{d + 1u, 0, up, 0};
        add[4] = FourIndices{d + 1u, d, 0, down};
        // The second cap's start at a+2.
        add[5] = FourIndices{0, 1, d + 1u, 0};
        add[6] = FourIndices{up, 0, d + 1u, d};
        add[7] = FourIndices{0, down, 1, 0u - 2u};
        add[8] = FourIndices{d - 2u, 0, up, 1};
        add[9] = FourIndices{d - 2u, d + 1u, 0, down};
        move = FourIndices{d, d, d, 0};
    }

    // Writes the sides of caps first and second to out (eight faces) and, with kMoveCaps,
    // moves the caps onto the copies.
    template <bool kMoveCaps>
    void Write(Face* out, Face& first, Face& second) const {
        const FourIndices keep = {~0u, ~0u, ~0u, FACE_MATID_MASK};
        FourIndices p, q, capP, capQ;
        std::memcpy(&p, &first.v[1], sizeof p);
        std::memcpy(&q, &second.v[1], sizeof q);
        std::memcpy(&capP, &first.v[0], sizeof capP);
        std::memcpy(&capQ, &second.v[0], sizeof capQ);
        p &= keep;
        q &= keep;
        // Each value stored as it is made (a local array of them would be kept as well).
        unsigned char* const to = reinterpret_cast<unsigned char*>(out);
        const auto put = [to](int i, FourIndices v) { std::memcpy(to + 16 * i, &v, sizeof v); };
        static_assert(10 * sizeof(FourIndices) == 8 * sizeof(Face));
        put(0, __builtin_shufflevector(p, p, 0, 0, 0, 2) + add[0]);
        put(1, __builtin_shufflevector(p, p, 3, 0, 0, 0) + add[1]);
        put(2, __builtin_shufflevector(p, p, 2, 3, 0, 0) + add[2]);
        put(3, __builtin_shufflevector(p, p, 0, 2, 3, 0) + add[3]);
        put(4, __builtin_shufflevector(p, p, 0, 0, 2, 3) + add[4]);
        put(5, __builtin_shufflevector(q, q, 0, 0, 0, 2) + add[5]);
        put(6, __builtin_shufflevector(q, q, 3, 0, 0, 0) + add[6]);
        put(7, __builtin_shufflevector(q, q, 2, 3, 0, 0) + add[7]);
        put(8, __builtin_shufflevector(q, q, 0, 2, 3, 0) + add[8]);
        put(9, __builtin_shufflevector(q, q, 0, 0, 2, 3) + add[9]);
        if (kMoveCaps) {
            // Corners and smoothing group: the group is written back as it was.
            capP += move;
            capQ += move;
            std::memcpy(&first.v[0], &capP, sizeof capP);
            std::memcpy(&second.v[0], &capQ, sizeof capQ);
        }
    }

  private:
    FourIndices add[10];
    FourIndices move;
};

// The sides of the caps, appended to m's faces in the order of the caps and their edges, and,
// with kMoveCaps, the caps moved onto the copies of their corners.
template <bool kMoveCaps, class Copies>
void AppendSidesOf(Mesh& m, const mesh_topology::FaceSetBoundary& caps, Copies copyOf) {
    // The sides are written whole into a small buffer on the stack and appended in blocks, so
    // that the face array grows without first being cleared.
    constexpr std::size_t kBlock = 96;
    Face block[kBlock + 8];
    Face* const blockFull = block + kBlock;
    Face* out = block;
    Face* faces = m.faces.data();
    const int* capFaces = caps.faces.data();
    const std::size_t numCaps = caps.faces.size();
    const unsigned char* boundary = caps.edges.data();
    DWORD shift = 0;
    if constexpr (std::is_same_v<Copies, ShiftedCopies>) shift = copyOf.shift;
    [[maybe_unused]] const QuadSides quadSides(shift);
    // A board that is one quad of two triangles on four vertices in a row: the copies of its
    // vertices are in a row too (numbered in vertex order), and its eight sides are written at
    // once, as the edge by edge writing below would write them. (All that is read is read
    // before anything is written.)
    const auto writeQuad = [&](Face& first, Face& second) {
        if constexpr (std::is_same_v<Copies, ShiftedCopies>) {
            quadSides.template Write<kMoveCaps>(out, first, second);
        } else {
            const DWORD a = first.v[0];
            const DWORD c = copyOf(a);
            const DWORD smA = first.smGroup, flagsA = first.flags;
            const DWORD smB = second.smGroup, flagsB = second.flags;
            const std::uint64_t upA = SideAttributes(smA, flagsA, EDGE_A | EDGE_B);
            const std::uint64_t downA = SideAttributes(smA, flagsA, EDGE_B | EDGE_C);
            const std::uint64_t upB = SideAttributes(smB, flagsB, EDGE_A | EDGE_B);
            const std::uint64_t downB = SideAttributes(smB, flagsB, EDGE_B | EDGE_C);
            WriteSide(out[0], a, a + 1, c + 1, upA);
            WriteSide(out[1], a, c + 1, c, downA);
            WriteSide(out[2], a + 1, a + 2, c + 2, upA);
            WriteSide(out[3], a + 1, c + 2, c + 1, downA);
            WriteSide(out[4], a + 2, a + 3, c + 3, upB);
            WriteSide(out[5], a + 2, c + 3, c + 2, downB);
            WriteSide(out[6], a + 3, a, c, upB);
            WriteSide(out[7], a + 3, c, c + 3, downB);
            if (kMoveCaps) {
                first.setVerts(c, c + 1, c + 2);
                second.setVerts(c, c + 2, c + 3);
            }
        }
        out += 8;
    };
    const auto flushIfFull = [&] {
        if (out < blockFull) return;
        m.faces.insert(m.faces.end(), block, out);
        out = block;
        // (Apply reserves room for every side, but the caps are not read through a pointer
        // that an insert could have moved.)
        faces = m.faces.data();
    };
    if (caps.quads) {
        // Every cap is half of such a board, the two halves one after the other.
        for (std::size_t k = 0; k < numCaps; k += 2) {
            writeQuad(faces[capFaces[k]], faces[capFaces[k + 1]]);
            flushIfFull();
        }
        m.faces.insert(m.faces.end(), block, out);
        return;
    }
    std::size_t k = 0;
    while (k < numCaps) {
        while (k + 1 < numCaps && boundary[k] == mesh_topology::kQuadFirstEdges &&
               boundary[k + 1] == mesh_topology::kQuadSecondEdges &&
               mesh_topology::IsQuadPair(faces[capFaces[k]], faces[capFaces[k + 1]])) {
            writeQuad(faces[capFaces[k]], faces[capFaces[k + 1]]);
            k += 2;
            flushIfFull();
        }
        if (k == numCaps) break;

        Face& cap = faces[capFaces[k]];
        const DWORD a0 = cap.v[0], a1 = cap.v[1], a2 = cap.v[2];
        const DWORD c0 = copyOf(a0), c1 = copyOf(a1), c2 = copyOf(a2);
        const unsigned edges = boundary[k];
        const std::uint64_t up = SideAttributes(cap.smGroup, cap.flags, EDGE_A | EDGE_B);
        const std::uint64_t down = SideAttributes(cap.smGroup, cap.flags, EDGE_B | EDGE_C);
        if (kMoveCaps) cap.setVerts(c0, c1, c2);
        ++k;
        // The quad (a, b, b', a') runs along the cap's edge a -> b and back over the copies, so
        // that it faces away from the cap's interior and meets the cap's edge b' -> a' the other
        // way. Its two triangles split it along a - b', as FCreateQuad does: (a, b, b') shows
        // its edges a-b and b-b', (a, b', a') its edges b'-a' and a'-a.
        const auto quad = [&](DWORD a, DWORD b, DWORD copyA, DWORD copyB) {
            WriteSide(out[0], a, b, copyB, up);
            WriteSide(out[1], a, copyB, copyA, down);
            out += 2;
        };
        if (edges & 1u) quad(a0, a1, c0, c1);
        if (edges & 2u) quad(a1, a2, c1, c2);
        if (edges & 4u) quad(a2, a0, c2, c0);
        flushIfFull();
    }
    m.faces.insert(m.faces.end(), block, out);
}

}  // namespace

void MeshDelta::ExtrudeFaces(Mesh& m, const BitArray& faces, void* /*edgeList*/) {
    // The boundary of the set: kept by the mesh when an earlier extrusion made these faces its
    // caps, else found now.
    caps = mesh_topology::SetBoundary(m, mesh_topology::SetFaces(m, faces));
    // (SetFaces' list is a temporary: the boundary keeps its own copy of it.)
    const std::vector<int>& capFaces = caps->faces;

    // What Apply will add: two side faces per boundary edge, after the faces created so far,
    // and one copy per vertex that a face of the set uses, in vertex order, at the same
    // position.
    sidesAt = fCreate.size();
    sideFaces = 2 * static_cast<int>(caps->edgeCount);
    fRemapVerts.clear();
    copiesByShift = false;
    if (capFaces.empty()) return;
    const std::size_t numVerts = m.verts.size();
    DWORD next = static_cast<DWORD>(inVNum + vClone.Count());
    if (caps->spanFilled) {
        // The caps use every vertex from the first cap's least corner to the last cap's
        // greatest: the copies are that span, shifted.
        const Face& first = m.faces[static_cast<std::size_t>(capFaces.front())];
        const Face& last = m.faces[static_cast<std::size_t>(capFaces.back())];
        const DWORD low = std::min({first.v[0], first.v[1], first.v[2]});
        const DWORD high = std::max({last.v[0], last.v[1], last.v[2]});
        assert(low <= high && high < numVerts && "a face uses a missing vertex");
        copiesByShift = true;
        copyLow = low;
        copyHigh = high;
        copyShift = next - low;
        vClone.Append(static_cast<int>(high - low + 1), m.verts.data() + low);
        return;
    }

    // The span of the vertices the caps use bounds the walk that numbers the copies.
    fRemapVerts.assign(numVerts, kNoVertex);
    DWORD* copyOf = fRemapVerts.data();
    DWORD low = std::numeric_limits<DWORD>::max(), high = 0;
    for (std::size_t k = 0; k < capFaces.size(); ++k) {
        const Face& cap = m.faces[static_cast<std::size_t>(capFaces[k])];
        assert(cap.v[0] < numVerts && cap.v[1] < numVerts && cap.v[2] < numVerts &&
               "a face uses a missing vertex");
        copyOf[cap.v[0]] = copyOf[cap.v[1]] = copyOf[cap.v[2]] = 0;
        low = std::min({low, cap.v[0], cap.v[1], cap.v[2]});
        high = std::max({high, cap.v[0], cap.v[1], cap.v[2]});
    }

    // The copies go in runs of consecutive vertices (one run when the caps use every vertex of
    // their span), so vClone grows without first being cleared.
    vClone.Resize(vClone.Count() + static_cast<int>(high - low + 1));
    for (std::size_t v = low; v <= high;) {
        if (copyOf[v] == kNoVertex) {
            ++v;
            continue;
        }
        const std::size_t run = v;
        // Four at a time while all four are marked: a marked entry is still 0 here and an
        // unmarked one all ones, so four are marked when their 16 bytes are all zero.
        for (; v + 3 <= high; v += 4) {
            std::uint64_t four[2];
            std::memcpy(four, copyOf + v, sizeof four);
            if ((four[0] | four[1]) != 0) break;
            const FourIndices numbers = FourIndices{0, 1, 2, 3} + next;
            std::memcpy(copyOf + v, &numbers, sizeof numbers);
            next += 4;
        }
        for (; v <= high && copyOf[v] != kNoVertex; ++v) copyOf[v] = next++;
        vClone.Append(static_cast<int>(v - run), m.verts.data() + run);
    }
}

void MeshDelta::AppendSides(Mesh& m, bool moveCaps) const {
    [[maybe_unused]] const std::size_t oldSize = m.faces.size();
    const ShiftedCopies shifted{copyShift};
    const TableCopies table{fRemapVerts.data()};
    if (moveCaps) {
        copiesByShift ? AppendSidesOf<true>(m, *caps, shifted)
                      : AppendSidesOf<true>(m, *caps, table);
    } else {
        copiesByShift ? AppendSidesOf<false>(m, *caps, shifted)
                      : AppendSidesOf<false>(m, *caps, table);
    }
    assert(m.faces.size() == oldSize + static_cast<std::size_t>(sideFaces));
}

void MeshDelta::MoveCaps(Mesh& m) const {
    // A corner that a renumbering moved off the vertices the caps used keeps its vertex.
    for (int f : caps->faces) {
        for (DWORD& v : m.faces[static_cast<std::size_t>(f)].v) {
            if (copiesByShift) {
                if (v >= copyLow && v <= copyHigh) v += copyShift;
            } else if (v < fRemapVerts.size() && fRemapVerts[v] != kNoVertex) {
                v = fRemapVerts[v];
            }
        }
    }
}

void MeshDelta::Bevel(Mesh& /*m*/, const BitArray& verts, float outline, Tab<Point3>* odir,
                      float height, Tab<Point3>* hdir) {
    // The offsets are computed now (the tables may be gone by Apply) and kept in the order of
    // the set's vertices, with the runs of consecutive vertices they belong to.
    FlushBevel();
    const int count = std::min(verts.GetSize(), outVNum());
    const int heights = hdir ? hdir->Count() : 0;
    const int outlines = odir ? odir->Count() : 0;
    const Point3* heightDirs = hdir ? hdir->data() : nullptr;
    const Point3* outlineDirs = odir ? odir->data() : nullptr;
    std::size_t moved = 0;
    verts.ForEachRun(count, [&](int first, int n) {
        bevelRuns.push_back({first, n});
        moved += static_cast<std::size_t>(n);
    });
    bevelOffsets.resize(moved);  // every offset is written below
    Point3* out = bevelOffsets.data();
    for (const VertexRun& r : bevelRuns) {
        const int end = r.first + r.count;
        // Where both tables reach, each vertex takes both terms (four floats at a time); past
        // either one, only the other (same sums, in the same order, as with the tests inside the
        // loop).
        const int both = std::max(r.first, std::min({end, heights, outlines}));
        const std::size_t full = static_cast<std::size_t>(both - r.first);
        if (full > 0) {
            lanes::ScaledSum(out, heightDirs + r.first, height, outlineDirs + r.first, outline,
                             full);
            out += full;
        }
        for (int v = both; v < end; ++v) {
            Point3 offset = Point3::Origin;
            if (v < heights) offset += heightDirs[v] * height;
            if (v < outlines) offset += outlineDirs[v] * outline;
            *out++ = offset;
        }
    }
}

void MeshDelta::FlushBevel() {
    std::size_t k = 0;
    for (const VertexRun& run : bevelRuns) {
        for (int i = 0; i < run.count; ++i) vMove.emplace_back(run.first + i, bevelOffsets[k++]);
    }
    bevelRuns.clear();
    bevelOffsets.clear();
}
