// MeshTempData's tables against a plain reading of their contracts, bit for bit: every vertex of
// the mesh, every selected face, with the boundary found by comparing every pair of selected
// faces. The meshes are small and irregular: shared and repeated vertices, regions that touch
// at a vertex, faces of no area, spikes, vertices no face uses, and extrusions' caps whose
// boundary the mesh keeps.
#include "host/mesh/mesh_temp_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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
        // Four triangles apart, gathered four at a time: the last one alone uses the greatest
        // vertices.
        {"four triangles apart",
         {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 1), Point3(2, 0, 0), Point3(3, 0, 1),
          Point3(2, 1, 0), Point3(4, 0, 0), Point3(5, 1, 0), Point3(4, 1, 2), Point3(6, 0, 0),
          Point3(7, 0, 3), Point3(6, 2, 0)},
         {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}}},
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

// A floor's boards: level caps of two faces (a, b, c) and (a, c, d) on four corners of their
// own, as the tables take them four corners at once, with boards that leave that form on
// either side of each of its conditions: turned over, a corner out of the plane by the least
// step (so little that the normals still read (0, 0, 1)), a coordinate that is no number, a
// collapsed or vanishing edge, a corner too sharp for its miter, a corner shared with the board
// before, a lone triangle, the corners in another order. Narrow boards bring the limit near its
// margins; it must give what the search over every face gives.
struct BoardFloor {
    std::mt19937 rng;
    Mesh mesh;
    std::vector<Face> faces;

    explicit BoardFloor(unsigned seed) : rng(seed) {}

    float Uniform(float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(rng);
    }

    DWORD Add(const Point3& p) {
        mesh.verts.push_back(p);
        return static_cast<DWORD>(mesh.verts.size() - 1);
    }
    void Quad(DWORD a, DWORD b, DWORD c, DWORD d) {
        Face f{};
        f.setVerts(a, b, c);
        faces.push_back(f);
        f.setVerts(a, c, d);
        faces.push_back(f);
    }

    // One board of the given kind with its lower left corner at (x, y).
    void Board(int kind, float x, float y, float z) {
        const float length = Uniform(0.5f, 40.0f), width = Uniform(0.6f, 12.0f);
        Point3 a(x, y, z), b(x + length, y, z), c(x + length, y + width, z), d(x, y + width, z);
        switch (kind) {
            case 1: {  // turned over
                const DWORD i = Add(a), j = Add(b), k = Add(c), l = Add(d);
                Quad(i, l, k, j);
                return;
            }
            case 2:  // a corner out of the plane by the least step there is
                c.z = std::nextafter(c.z, 1.0f);
                break;
            case 3: {  // a coordinate that is no number
                const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::infinity(), 3e38f};
                b.y = bad[rng() % 3];
                break;
            }
            case 4:  // an edge collapsed, or too short for its square
                b = rng() % 2 ? a : Point3(a.x + 1e-23f, a.y, z);
                break;
            case 5:  // a corner of about 3 degrees
                d.x = x - width * 20.0f;
                break;
            case 6:  // sharing the previous board's last corner
                if (!mesh.verts.empty()) {
                    const DWORD shared = static_cast<DWORD>(mesh.verts.size() - 1);
                    Quad(shared, Add(b), Add(c), Add(d));
                    return;
                }
                break;
            case 7: {  // a lone triangle
                Face f{};
                f.setVerts(Add(a), Add(b), Add(c));
                faces.push_back(f);
                return;
            }
            case 8: {  // the corners stored in another order
                const DWORD l = Add(d), k = Add(c), j = Add(b), i = Add(a);
                Quad(i, j, k, l);
                return;
            }
            case 9:     // a pentagon (an end cut at a corner), fanned from its first corner
            case 10: {  // the same with its last two faces swapped
                const DWORD i = Add(a), j = Add(b), k = Add(Point3(b.x, c.y - 0.3f, z)),
                            l = Add(Point3(c.x - 0.3f, c.y, z)), n = Add(d);
                const DWORD fans[3][3] = {{i, j, k}, {i, k, l}, {i, l, n}};
                for (int t : {0, kind == 9 ? 1 : 2, kind == 9 ? 2 : 1}) {
                    Face f{};
                    f.setVerts(fans[t][0], fans[t][1], fans[t][2]);
                    faces.push_back(f);
                }
                return;
            }
            default:
                break;
        }
        const DWORD i = Add(a), j = Add(b), k = Add(c), l = Add(d);
        Quad(i, j, k, l);
    }

    // Rows of boards, each of the kind pick gives; every face selected.
    template <class Pick>
    Mesh Make(int boards, float z, Pick&& pick) {
        float x = Uniform(-50.0f, 50.0f), y = Uniform(-50.0f, 50.0f);
        for (int i = 0; i < boards; ++i) {
            Board(pick(i), x, y, z);
            y += 13.0f;
            if (i % 5 == 4) {
                x += 100.0f;
                y -= 65.0f;
            }
        }
        mesh.faces = faces;
        BitArray all(static_cast<int>(faces.size()));
        all.SetAll();
        mesh.FaceSel() = all;
        return mesh;
    }
};

// The tables as the reference reads them, and the limit (through the tables' gathering) as the
// search over every face finds it, for the floor as it is and extruded once and twice.
void ExpectFloorMatches(Mesh m, float inset) {
    BitArray caps = m.FaceSel();
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(testing::Message() << "extrusions " << pass);
        caps.SetSize(m.getNumFaces(), 1);
        m.FaceSel() = caps;
        ExpectTablesMatchReference(m, inset);
        MeshTempData temp(&m);
        Tab<Point3> screened = *temp.OutlineDir(1);
        Tab<Point3> everywhere = screened;
        LimitOutlineDirs(temp, inset, screened);
        LimitOutlineDirsOverEveryFace(m, inset, everywhere);
        ExpectSameTable(
            std::vector<Point3>(everywhere.data(), everywhere.data() + everywhere.Count()),
            screened);
        if (::testing::Test::HasFailure()) return;
        MeshDelta extrusion(m);
        extrusion.ExtrudeFaces(m, caps, nullptr);
        extrusion.Apply(m);
    }
}

TEST(MeshTempData, BoardFloorsMatchThePlainReading) {
    struct Case {
        const char* name;
        float z;
        int kind;  // of the fourth board; the others plain
    };
    const std::vector<Case> cases = {
        {"plain boards", 0.0f, 0},
        {"plain boards high up", 1000.0f, 0},
        {"a board turned over", 0.0f, 1},
        {"a corner a least step out of the plane", 0.0f, 2},
        {"a corner a least step out of the plane high up", 1000.0f, 2},
        {"a coordinate that is no number", 0.0f, 3},
        {"an edge collapsed or vanishing", 0.0f, 4},
        {"a corner too sharp for its miter", 0.0f, 5},
        {"a corner shared with the board before", 0.0f, 6},
        {"a lone triangle", 0.0f, 7},
        {"corners in another order", 0.0f, 8},
        {"a pentagon", 0.0f, 9},
        {"a pentagon, its faces out of order", 0.0f, 10},
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(testing::Message() << c.name << ", round " << round);
            BoardFloor floor(seed++);
            ExpectFloorMatches(floor.Make(9, c.z, [&](int i) { return i == 3 ? c.kind : 0; }),
                               -0.3f);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// Floors whose boards are of every kind at random, with insets around half the narrowest
// widths, where the limit shortens some moves and keeps others by little.
TEST(MeshTempData, RandomBoardFloorsMatchThePlainReading) {
    for (unsigned seed = 100; seed < 400; ++seed) {
        SCOPED_TRACE(seed);
        BoardFloor floor(seed);
        const float z = seed % 3 == 0 ? 0.0f : floor.Uniform(-500.0f, 500.0f);
        // Mostly plain boards, now and then one of another kind.
        Mesh m = floor.Make(12, z, [&](int) {
            return floor.rng() % 3 == 0 ? static_cast<int>(floor.rng() % 11) : 0;
        });
        ExpectFloorMatches(m, -floor.Uniform(0.05f, 0.45f));
        if (::testing::Test::HasFailure()) return;
    }
}

// Single boards whose four corners meet the conditions of the quad form but for one, beside a
// plain board: the numbers at the edges of their ranges.
TEST(MeshTempData, RareBoardsMatchThePlainReading) {
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        const char* name;
        std::vector<Point3> corners;  // a, b, c, d
    };
    const std::vector<Case> cases = {
        // Two edges at a corner, a straight one, whose normals' x round to -0: the sum is +0.
        {"straight corner between tiny slopes",
         {Point3(0, 0, 0), Point3(10, -tiny, 0), Point3(0, 10, 0), Point3(-10, tiny, 0)}},
        // An edge whose square underflows: it has no direction and does not count.
        {"edge too short for its square",
         {Point3(-1e5f, 0, 0), Point3(0, 0, 0), Point3(1e-23f, 1e-23f, 0), Point3(-1e5f, 1, 0)}},
        // An edge whose square overflows: its normal divides by no finite length.
        {"edge too long for its square",
         {Point3(0, 0, 0), Point3(2e19f, 0, 0), Point3(2e19f, 0.5f, 0), Point3(0, 0.5f, 0)}},
        // Corners off the plane by the least step there is: the normals still read (0, 0, 1).
        {"corner out of the plane by a denormal",
         {Point3(0, 0, 0), Point3(30, 0, 0), Point3(30, 7, tiny), Point3(0, 7, 0)}},
        {"corner a step out of the plane high up",
         {Point3(0, 0, 1000), Point3(30, 0, 1000), Point3(30, 7, std::nextafter(1000.0f, 2000.0f)),
          Point3(0, 7, 1000)}},
        // A corner of about 3 degrees, and a quad so thin that every miter is too long.
        {"sharp corner", {Point3(0, 0, 0), Point3(30, 0, 0), Point3(30, 1, 0), Point3(-20, 1, 0)}},
        {"quad folded to a spike",
         {Point3(0, 0, 0), Point3(30, 0, 0), Point3(30, 1e-6f, 0), Point3(0, 1e-6f, 0)}},
        {"signed zeros",
         {Point3(-0.0f, 0, -0.0f), Point3(30, -0.0f, 0), Point3(30, 7, -0.0f), Point3(0.0f, 7, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m;
        m.verts = c.corners;
        for (const Point3& p :
             {Point3(100, 0, 0), Point3(130, 0, 0), Point3(130, 7, 0), Point3(100, 7, 0)}) {
            m.verts.push_back(p);
        }
        for (DWORD first : {DWORD{0}, DWORD{4}}) {
            Face f{};
            f.setVerts(first, first + 1, first + 2);
            m.faces.push_back(f);
            f.setVerts(first, first + 2, first + 3);
            m.faces.push_back(f);
        }
        BitArray all(4);
        all.SetAll();
        m.FaceSel() = all;
        ExpectFloorMatches(m, -0.3f);
    }
}

}  // namespace
