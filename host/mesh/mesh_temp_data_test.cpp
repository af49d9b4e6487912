// MeshTempData's tables against a plain reading of their contracts, bit for bit: every vertex of
// the mesh, every selected face, with the boundary found by comparing every pair of selected
// faces. The meshes are small and irregular: shared and repeated vertices, regions that touch
// at a vertex, faces of no area, spikes, vertices no face uses, and extrusions' caps whose
// boundary the mesh keeps.
#include "host/mesh/mesh_temp_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "host/mesh/bitarray.h"
#include "host/mesh/mesh_delta.h"
#include "host/mesh/mesh_topology.h"
#include "host/mesh/outline_limit.h"

namespace {

// The same bits, so that -0 and +0 differ and no tolerance hides a changed rounding.
bool SameBits(const Point3& a, const Point3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSameTable(const std::vector<Point3>& expected, const Tab<Point3>& actual) {
    ASSERT_EQ(static_cast<int>(expected.size()), actual.Count());
    for (int v = 0; v < actual.Count(); ++v) {
        const Point3& e = expected[static_cast<std::size_t>(v)];
        const Point3& a = actual.data()[v];
        EXPECT_TRUE(SameBits(e, a))
            << "vertex " << v << ": expected (" << e.x << ", " << e.y << ", " << e.z << "), got ("
            << a.x << ", " << a.y << ", " << a.z << ")";
    }
}

std::vector<int> Selected(const Mesh& m) {
    std::vector<int> faces;
    for (int f = 0; f < m.getNumFaces() && f < m.faceSel.GetSize(); ++f) {
        if (m.faceSel[f]) faces.push_back(f);
    }
    return faces;
}

bool Uses(const Face& face, DWORD v) { return face.v[0] == v || face.v[1] == v || face.v[2] == v; }

// Whether edge a-b of selected face f is on the boundary: distinct ends that no other selected
// face uses both of.
bool OnBoundary(const Mesh& m, const std::vector<int>& selected, int f, DWORD a, DWORD b) {
    if (a == b) return false;
    for (int g : selected) {
        const Face& face = m.faces[static_cast<std::size_t>(g)];
        if (g != f && Uses(face, a) && Uses(face, b)) return false;
    }
    return true;
}

std::vector<Point3> ReferenceFaceExtDir(const Mesh& m) {
    std::vector<Point3> dir(m.verts.size(), Point3::Origin);
    for (int f : Selected(m)) {
        const Point3 n = m.FaceNormal(f, true);
        for (DWORD v : m.faces[static_cast<std::size_t>(f)].v) dir[v] += n;
    }
    for (Point3& d : dir) {
        if (d != Point3::Origin) d = d.Normalize();
    }
    return dir;
}

std::vector<Point3> ReferenceOutlineDir(const Mesh& m) {
    const std::vector<int> selected = Selected(m);
    std::vector<Point3> dir(m.verts.size(), Point3::Origin);
    std::vector<int> ins(m.verts.size(), 0), outs(m.verts.size(), 0);
    for (int f : selected) {
        const Face& face = m.faces[static_cast<std::size_t>(f)];
        const Point3 n = m.FaceNormal(f, true);
        if (n == Point3::Origin) continue;
        for (int i = 0; i < 3; ++i) {
            const DWORD a = face.v[i], b = face.v[(i + 1) % 3];
            if (!OnBoundary(m, selected, f, a, b)) continue;
            const Point3 outward = ((m.verts[b] - m.verts[a]) ^ n).Normalize();
            if (outward == Point3::Origin) continue;
            dir[a] += outward;
            dir[b] += outward;
            ++outs[a];
            ++ins[b];
        }
    }
    const float minSumSquared =
        4.0f / (MeshTempData::kMaxMiterLength * MeshTempData::kMaxMiterLength);
    for (std::size_t v = 0; v < dir.size(); ++v) {
        if (ins[v] == 0 && outs[v] == 0) continue;
        const Point3 sum = dir[v];
        if (ins[v] != 1 || outs[v] != 1) {
            dir[v] = sum.Normalize();
            continue;
        }
        const float sumSquared = sum % sum;
        if (sumSquared > minSumSquared) {
            dir[v] = sum * (2.0f / sumSquared);
            continue;
        }
        Point3 bisector = sum.Normalize();
        // A spike's tip points along the first boundary edge, in face order, that runs into it.
        for (int f : selected) {
            if (bisector != Point3::Origin) break;
            const Face& face = m.faces[static_cast<std::size_t>(f)];
            for (int i = 0; i < 3; ++i) {
                const DWORD a = face.v[i];
                if (face.v[(i + 1) % 3] != v || a == v) continue;
                if (!OnBoundary(m, selected, f, a, static_cast<DWORD>(v))) continue;
                bisector = (m.verts[v] - m.verts[a]).Normalize();
                break;
            }
        }
        dir[v] = bisector * MeshTempData::kMaxMiterLength;
    }
    return dir;
}

// Both tables of the mesh's selection against the reference, then the limit through the
// tables' gathering against the limit that gathers for itself.
void ExpectTablesMatchReference(Mesh& m, float inset) {
    const std::vector<Point3> faceExt = ReferenceFaceExtDir(m);
    const std::vector<Point3> outline = ReferenceOutlineDir(m);
    MeshTempData temp(&m);
    {
        SCOPED_TRACE("FaceExtDir");
        ExpectSameTable(faceExt, *temp.FaceExtDir(1));
    }
    Tab<Point3>& dirs = *temp.OutlineDir(1);
    {
        SCOPED_TRACE("OutlineDir");
        ExpectSameTable(outline, dirs);
    }
    // Asking again gives the same table, not a new one.
    EXPECT_EQ(temp.OutlineDir(1), &dirs);

    Tab<Point3> alone = dirs;
    LimitOutlineDirs(m, inset, alone);
    LimitOutlineDirs(temp, inset, dirs);
    SCOPED_TRACE("limit");
    ExpectSameTable(std::vector<Point3>(alone.data(), alone.data() + alone.Count()), dirs);
}

// A random mesh: triangles over a small pool of vertices (so that faces share edges and
// vertices in every way, or repeat a vertex), a few vertices that no face uses, a random
// selection.
Mesh RandomMesh(std::mt19937& rng, bool flat) {
    std::uniform_real_distribution<float> coord(-4.0f, 4.0f);
    std::uniform_int_distribution<int> poolSize(3, 14);
    Mesh m;
    const int numVerts = poolSize(rng);
    m.setNumVerts(numVerts);
    for (Point3& p : m.verts) {
        // Coordinates on a coarse grid now and then, so that edges line up and corners fold.
        if (rng() % 3 == 0) {
            p = Point3(static_cast<float>(rng() % 5), static_cast<float>(rng() % 5), 0.0f);
        } else {
            p = Point3(coord(rng), coord(rng), flat ? 0.0f : coord(rng));
        }
    }
    std::uniform_int_distribution<int> faceCount(1, 12);
    std::uniform_int_distribution<DWORD> vertex(0, static_cast<DWORD>(numVerts - 1));
    m.setNumFaces(faceCount(rng));
    for (Face& face : m.faces) face.setVerts(vertex(rng), vertex(rng), vertex(rng));
    BitArray sel(m.getNumFaces());
    for (int f = 0; f < m.getNumFaces(); ++f) {
        if (rng() % 4 != 0) sel.Set(f);
    }
    m.FaceSel() = sel;
    return m;
}

TEST(MeshTempData, TablesMatchThePlainReadingOnRandomMeshes) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        Mesh m = RandomMesh(rng, round % 2 == 0);
        ExpectTablesMatchReference(m, -0.05f * static_cast<float>(1 + round % 7));
        if (::testing::Test::HasFailure()) return;
    }
}

// Islands of faces one after another, each on vertices of its own as a floor's boards are, now
// and then one reaching back to a vertex of the island before (which joins the two), and now
// and then one too large to be taken island by island: the boundary found a run of faces at a
// time must be the one found over the faces around each vertex.
TEST(MeshTempData, TablesMatchThePlainReadingOnIslands) {
    std::mt19937 rng(4242);
    for (int round = 0; round < 1500; ++round) {
        SCOPED_TRACE(round);
        Mesh m;
        std::vector<Face> faces;
        const int islands = 1 + static_cast<int>(rng() % 6);
        for (int island = 0; island < islands; ++island) {
            Mesh part = RandomMesh(rng, round % 2 == 0);
            const DWORD first = static_cast<DWORD>(m.verts.size());
            m.verts.insert(m.verts.end(), part.verts.begin(), part.verts.end());
            // Mostly an island of a few faces, now and then every face the mesh has.
            const int count = rng() % 4 == 0
                                  ? part.getNumFaces()
                                  : std::min(part.getNumFaces(), 1 + static_cast<int>(rng() % 3));
            for (int f = 0; f < count; ++f) {
                Face face = part.faces[static_cast<std::size_t>(f)];
                for (DWORD& v : face.v) v += first;
                faces.push_back(face);
            }
            if (first > 0 && rng() % 4 == 0) faces.back().v[rng() % 3] = first - 1;
        }
        m.faces = faces;
        BitArray sel(m.getNumFaces());
        for (int f = 0; f < m.getNumFaces(); ++f) {
            if (rng() % 5 != 0) sel.Set(f);
        }
        m.FaceSel() = sel;
        const std::vector<int> selected = Selected(m);
        const std::vector<unsigned char> edges = mesh_topology::BoundaryEdges(m, selected);
        ASSERT_EQ(edges.size(), selected.size());
        for (std::size_t k = 0; k < selected.size(); ++k) {
            const Face& face = m.faces[static_cast<std::size_t>(selected[k])];
            for (int i = 0; i < 3; ++i) {
                const bool on =
                    OnBoundary(m, selected, selected[k], face.v[i], face.v[(i + 1) % 3]);
                EXPECT_EQ((edges[k] >> i) & 1u, on ? 1u : 0u)
                    << "face " << selected[k] << " edge " << i;
            }
        }
        ExpectTablesMatchReference(m, -0.05f * static_cast<float>(1 + round % 7));
        if (::testing::Test::HasFailure()) return;
    }
}

// Extruded caps: the boundary comes from what the extrusion kept, and the caps' vertices are
// copies at the end of the vertex list, far from vertex 0.
TEST(MeshTempData, TablesMatchThePlainReadingOnExtrudedCaps) {
    std::mt19937 rng(777);
    for (int round = 0; round < 500; ++round) {
        SCOPED_TRACE(round);
        Mesh m = RandomMesh(rng, true);
        BitArray faces = m.FaceSel();
        for (int pass = 0; pass < 2; ++pass) {
            faces.SetSize(m.getNumFaces(), 1);
            m.FaceSel() = faces;
            MeshDelta extrusion(m);
            extrusion.ExtrudeFaces(m, faces, nullptr);
            extrusion.Apply(m);
            ExpectTablesMatchReference(m, -0.3f);
        }
        if (::testing::Test::HasFailure()) return;
    }
}

// Fixed shapes whose rare branches random meshes may miss.
TEST(MeshTempData, TablesMatchThePlainReadingOnRareShapes) {
    struct Case {
        const char* name;
        std::vector<Point3> verts;
        std::vector<std::vector<DWORD>> faces;
    };
    const std::vector<Case> cases = {
        // A fan all round vertex 0 but for a slit along -x: its one edge in and one edge out
        // run back onto each other, so it is a spike's tip and takes its incoming edge.
        {"slit",
         {Point3(0, 0, 0), Point3(-10, 0, 0), Point3(0, 5, 0), Point3(5, 0, 0), Point3(0, -5, 0),
          Point3(-5, 0, 0)},
         {{1, 0, 2}, {2, 0, 3}, {3, 0, 4}, {4, 0, 5}}},
        // Two triangles touching only at vertex 0: two edges in and two out.
        {"bow tie",
         {Point3(0, 0, 0), Point3(2, 1, 0), Point3(2, -1, 0), Point3(-2, 1, 0), Point3(-2, -1, 0)},
         {{0, 2, 1}, {0, 3, 4}}},
        // A face of no area beside a sound one, and one with a repeated vertex.
        {"flat and repeated",
         {Point3(0, 0, 0), Point3(1, 0, 0), Point3(2, 0, 0), Point3(0, 1, 0), Point3(5, 5, 5)},
         {{0, 1, 2}, {0, 1, 3}, {3, 3, 0}}},
        // A sliver of about 2 degrees: its tip's miter is cut to the longest allowed.
        {"sharp sliver", {Point3(0, 0, 0), Point3(30, 0, 0), Point3(30, 1, 0)}, {{0, 1, 2}}},
        // A sound face with one edge so short that its outward normal's square underflows: that
        // edge has no direction and does not count at its ends.
        {"edge too short for a direction",
         {Point3(0, 0, 0), Point3(1e-25f, 0, 0), Point3(0, 1e10f, 0)},
         {{0, 1, 2}}},
        // Faces facing opposite ways on the same corners: their normals cancel at each vertex.
        {"back to back",
         {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)},
         {{0, 1, 2}, {0, 2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m;
        m.setNumVerts(static_cast<int>(c.verts.size()));
        m.verts = c.verts;
        m.setNumFaces(static_cast<int>(c.faces.size()));
        for (std::size_t f = 0; f < c.faces.size(); ++f) {
            m.faces[f].setVerts(c.faces[f][0], c.faces[f][1], c.faces[f][2]);
        }
        BitArray all(m.getNumFaces());
        all.SetAll();
        m.FaceSel() = all;
        ExpectTablesMatchReference(m, -0.5f);
    }
}

// No mesh, no faces, no selection: tables of the right size, all zero.
TEST(MeshTempData, EmptyCasesGiveZeroTables) {
    MeshTempData none;
    EXPECT_EQ(none.FaceExtDir(1)->Count(), 0);
    EXPECT_EQ(none.OutlineDir(1)->Count(), 0);

    Mesh m;
    m.setNumVerts(3);
    m.setNumFaces(1);
    m.faces[0].setVerts(0, 1, 2);
    m.verts = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)};
    MeshTempData unselected(&m);
    ExpectSameTable(std::vector<Point3>(3, Point3::Origin), *unselected.FaceExtDir(1));
    ExpectSameTable(std::vector<Point3>(3, Point3::Origin), *unselected.OutlineDir(1));
}

}  // namespace
