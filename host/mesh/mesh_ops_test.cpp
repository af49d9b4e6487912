// The mesh edits the floor modifier's finishing relies on: extrusion of a face set, outline and
// extrusion directions, bevel and weld.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "host/mesh/mesh_delta.h"
#include "host/mesh/mesh_temp_data.h"
#include "testing/fp_trap.h"

namespace {

Mesh MakeMesh(const std::vector<Point3>& verts, const std::vector<std::vector<DWORD>>& faces) {
    Mesh m;
    m.setNumVerts(static_cast<int>(verts.size()));
    m.verts = verts;
    m.setNumFaces(static_cast<int>(faces.size()));
    for (std::size_t f = 0; f < faces.size(); ++f) {
        m.faces[f].setVerts(faces[f][0], faces[f][1], faces[f][2]);
    }
    return m;
}

// A w by h rectangle at (x0, y0), two triangles facing +Z.
Mesh Board(float w, float h, float x0 = 0.0f, float y0 = 0.0f) {
    return MakeMesh({Point3(x0, y0, 0), Point3(x0 + w, y0, 0), Point3(x0 + w, y0 + h, 0),
                     Point3(x0, y0 + h, 0)},
                    {{0, 1, 2}, {0, 2, 3}});
}

BitArray AllBits(int n) {
    BitArray b(n);
    b.SetAll();
    return b;
}

// Uses of every directed edge.
std::map<std::pair<DWORD, DWORD>, int> DirectedEdges(const Mesh& m) {
    std::map<std::pair<DWORD, DWORD>, int> uses;
    for (const Face& f : m.faces) {
        for (int i = 0; i < 3; ++i) ++uses[{f.v[i], f.v[(i + 1) % 3]}];
    }
    return uses;
}

// The directed edges that have no twin running the other way: the mesh's open boundary, when
// every edge is used once in each direction elsewhere.
std::vector<std::pair<DWORD, DWORD>> OpenEdges(const Mesh& m) {
    const auto uses = DirectedEdges(m);
    std::vector<std::pair<DWORD, DWORD>> open;
    for (const auto& [edge, count] : uses) {
        EXPECT_EQ(count, 1) << "edge " << edge.first << "-" << edge.second << " used twice";
        if (!uses.count({edge.second, edge.first})) open.push_back(edge);
    }
    return open;
}

// Extrudes the faces of the set in one edit, and lifts the new caps by height.
void ExtrudeAndLift(Mesh& m, const BitArray& faces, float height) {
    m.FaceSel() = faces;
    m.FaceSel().SetSize(m.getNumFaces(), 1);
    MeshDelta extrude(m);
    extrude.ExtrudeFaces(m, m.FaceSel());
    extrude.Apply(m);
    if (height == 0.0f) return;
    BitArray capVerts(m.getNumVerts());
    for (int f = 0; f < m.getNumFaces(); ++f) {
        if (!m.FaceSel()[f]) continue;
        for (DWORD v : m.faces[static_cast<std::size_t>(f)].v) capVerts.Set(static_cast<int>(v));
    }
    Tab<Point3> up;
    up.SetCount(m.getNumVerts());
    for (int v = 0; v < up.Count(); ++v) up[v] = Point3::ZAxis;
    MeshDelta lift(m);
    lift.Bevel(m, capVerts, 0.0f, nullptr, height, &up);
    lift.Apply(m);
}

TEST(ExtrudeFaces, BoardBecomesClosedButForItsUnderside) {
    ScopedFpTrap trap;
    Mesh m = Board(4, 1, 10, 20);
    m.faces[0].setMatID(7);
    m.faces[1].setMatID(7);
    m.faces[0].setSmGroup(2);
    m.faces[1].setSmGroup(2);
    const Mesh flat = m;
    ExtrudeAndLift(m, AllBits(2), 3.0f);

    ASSERT_EQ(m.getNumVerts(), 8);
    ASSERT_EQ(m.getNumFaces(), 2 + 4 * 2);
    // The caps keep their indices, stay selected and sit on the new vertices.
    for (int f = 0; f < 2; ++f) {
        EXPECT_TRUE(m.FaceSel()[f]);
        for (int k = 0; k < 3; ++k) {
            const DWORD v = m.faces[static_cast<std::size_t>(f)].v[k];
            EXPECT_GE(v, 4u);
            const Point3 expected =
                flat.getVert(static_cast<int>(flat.faces[static_cast<std::size_t>(f)].v[k])) +
                Point3(0, 0, 3);
            EXPECT_EQ(m.getVert(static_cast<int>(v)), expected);
        }
    }
    // The old vertices stay where they were.
    for (int v = 0; v < 4; ++v) EXPECT_EQ(m.getVert(v), flat.getVert(v));
    const Point3 centre(12, 20.5f, 1.5f);
    for (int f = 2; f < m.getNumFaces(); ++f) {
        SCOPED_TRACE(f);
        EXPECT_FALSE(m.FaceSel()[f]);
        EXPECT_EQ(m.getFaceMtlIndex(f), 7);
        EXPECT_EQ(m.faces[static_cast<std::size_t>(f)].getSmGroup(), 2u);
        // Side faces stand vertical and face away from the board.
        const Point3 n = m.FaceNormal(f, true);
        EXPECT_EQ(n.z, 0.0f);
        EXPECT_GT(n % (m.FaceCenter(f) - centre), 0.0f);
    }
    // Every edge is used once each way except the bottom outline, used by the sides only.
    const auto open = OpenEdges(m);
    ASSERT_EQ(open.size(), 4u);
    for (const auto& [a, b] : open) {
        EXPECT_LT(a, 4u);
        EXPECT_LT(b, 4u);
    }
}

TEST(ExtrudeFaces, SidesOnlyAlongTheBoundaryOfTheSet) {
    // A 2 by 1 strip of two squares (four triangles) sharing the edge 1-4.
    const std::vector<Point3> verts = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(2, 0, 0),
                                       Point3(0, 1, 0), Point3(1, 1, 0), Point3(2, 1, 0)};
    const std::vector<std::vector<DWORD>> faces = {{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}};
    struct Case {
        const char* name;
        std::vector<int> selected;
        int sideQuads;
        int newVerts;
    };
    const Case cases[] = {
        {"both squares: the shared edge is inside", {0, 1, 2, 3}, 6, 6},
        {"left square only: its shared edge gets a side too", {0, 1}, 4, 4},
        {"one triangle", {2}, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m = MakeMesh(verts, faces);
        BitArray sel(4);
        for (int f : c.selected) sel.Set(f);
        ExtrudeAndLift(m, sel, 1.0f);
        EXPECT_EQ(m.getNumVerts(), 6 + c.newVerts);
        EXPECT_EQ(m.getNumFaces(), 4 + 2 * c.sideQuads);
        // Faces outside the set keep their old vertices, flat on the ground.
        for (int f = 0; f < 4; ++f) {
            const bool inSet = sel[f];
            EXPECT_EQ(m.FaceSel()[f], inSet);
            for (int k = 0; k < 3; ++k) {
                const DWORD v = m.faces[static_cast<std::size_t>(f)].v[k];
                EXPECT_EQ(v == faces[static_cast<std::size_t>(f)][static_cast<std::size_t>(k)],
                          !inSet);
                EXPECT_EQ(m.getVert(static_cast<int>(v)).z, inSet ? 1.0f : 0.0f);
            }
        }
        // Orientation stays consistent: no directed edge is used twice.
        OpenEdges(m);
    }
}

TEST(ExtrudeFaces, ZeroHeightStillAddsSidesAndKeepsMapChannelsWhole) {
    Mesh m = Board(2, 1);
    m.MakeMapPlanar(1);
    m.setMapSupport(3);
    m.setNumMapVerts(3, 4);
    for (int f = 0; f < 2; ++f) {
        const Face& face = m.faces[static_cast<std::size_t>(f)];
        m.mapFaces(3)[f].setTVerts(3 - face.v[0], 3 - face.v[1], 3 - face.v[2]);
    }
    Mesh before = m;
    ExtrudeAndLift(m, AllBits(2), 0.0f);
    ASSERT_EQ(m.getNumFaces(), 10);
    for (int c : {1, 3}) {
        SCOPED_TRACE(c);
        ASSERT_EQ(static_cast<int>(m.Map(c).tf.size()), m.getNumFaces());
        // The caps keep their map faces.
        for (int f = 0; f < 2; ++f) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(m.mapFaces(c)[f].t[k], before.mapFaces(c)[f].t[k]);
            }
        }
        // A side corner carries the map vertex of the cap corner it stands on or under: every
        // vertex of a side maps where its cap's vertex at that position maps.
        for (int f = 2; f < m.getNumFaces(); ++f) {
            for (int k = 0; k < 3; ++k) {
                const DWORD t = m.mapFaces(c)[f].t[k];
                ASSERT_LT(t, static_cast<DWORD>(m.getNumMapVerts(c)));
                const Point3& p =
                    m.getVert(static_cast<int>(m.faces[static_cast<std::size_t>(f)].v[k]));
                const int corner = static_cast<int>(
                    std::find(before.verts.begin(), before.verts.end(), p) - before.verts.begin());
                ASSERT_LT(corner, 4);
                if (c == 1) {
                    EXPECT_EQ(t, static_cast<DWORD>(corner));
                } else {
                    EXPECT_EQ(t, static_cast<DWORD>(3 - corner));
                }
            }
        }
    }
    // Zero-height sides: every side lies in the board's plane, over its outline.
    for (int f = 2; f < m.getNumFaces(); ++f) EXPECT_EQ(m.FaceNormal(f).Length(), 0.0f);
}

TEST(ExtrudeFaces, EmptySetOrEmptyMeshChangesNothing) {
    Mesh m = Board(1, 1);
    MeshDelta d(m);
    d.ExtrudeFaces(m, BitArray(2));
    d.Apply(m);
    EXPECT_EQ(m.getNumVerts(), 4);
    EXPECT_EQ(m.getNumFaces(), 2);

    Mesh empty;
    MeshDelta e(empty);
    e.ExtrudeFaces(empty, AllBits(3));
    e.Apply(empty);
    EXPECT_EQ(empty.getNumVerts(), 0);
    EXPECT_EQ(empty.getNumFaces(), 0);
}

// A polygon given by its corners in counter-clockwise order, fanned from an added centre vertex
// so that the centre lies inside the region.
Mesh FanPolygon(const std::vector<Point3>& corners) {
    std::vector<Point3> verts = corners;
    Point3 centre = Point3::Origin;
    for (const Point3& p : corners) centre += p;
    verts.push_back(centre / static_cast<float>(corners.size()));
    const auto c = static_cast<DWORD>(corners.size());
    std::vector<std::vector<DWORD>> faces;
    for (DWORD i = 0; i < c; ++i) faces.push_back({c, i, (i + 1) % c});
    return MakeMesh(verts, faces);
}

std::vector<Point3> Turned(std::vector<Point3> points, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    for (Point3& p : points) p = Point3(c * p.x - s * p.y, s * p.x + c * p.y, p.z);
    return points;
}

TEST(OutlineDir, MovesEveryBoundaryEdgeParallelByTheOutline) {
    ScopedFpTrap trap;
    std::vector<Point3> hexagon;
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * 1.0471976f;
        hexagon.emplace_back(3.0f * std::cos(a), 3.0f * std::sin(a), 0.0f);
    }
    const std::vector<Point3> rectangle = {Point3(0, 0, 0), Point3(70, 0, 0), Point3(70, 10, 0),
                                           Point3(0, 10, 0)};
    struct Case {
        const char* name;
        Mesh mesh;
        bool fan;  // the last vertex is the fan's centre, inside the region
    };
    std::vector<Case> cases = {
        {"two-triangle board", Board(70, 10), false},
        {"rectangle fan", FanPolygon(rectangle), true},
        {"turned by 30 degrees", FanPolygon(Turned(rectangle, 0.5235988f)), true},
        {"hexagon", FanPolygon(hexagon), true},
        {"chevron end cut at 45 degrees",
         FanPolygon({Point3(0, 0, 0), Point3(10, 0, 0), Point3(20, 10, 0), Point3(10, 10, 0)}),
         true},
        // An L: the corner at (5, 5) is reflex. Triangles (no fan: the centre is outside).
        {"L shape",
         MakeMesh({Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 5, 0), Point3(5, 5, 0),
                   Point3(5, 10, 0), Point3(0, 10, 0)},
                  {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}}),
         false},
        // The same faces wound clockwise (facing down): the directions still point outwards.
        {"board facing down", MakeMesh(Board(70, 10).verts, {{0, 2, 1}, {0, 3, 2}}), false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh& m = c.mesh;
        m.FaceSel() = AllBits(m.getNumFaces());
        MeshTempData temp(&m);
        Tab<Point3>* dir = temp.OutlineDir(1);
        ASSERT_EQ(dir->Count(), m.getNumVerts());
        const float d = 0.5f;
        const auto open = OpenEdges(m);
        for (const auto& [a, b] : open) {
            const Point3 pa = m.getVert(static_cast<int>(a)), pb = m.getVert(static_cast<int>(b));
            const Point3 normal = m.FaceNormal(0, true);
            const Point3 out = ((pb - pa) ^ normal).Normalize();
            // Both ends move out by d across the edge and stay in the plane.
            EXPECT_NEAR(((*dir)[static_cast<int>(a)] * d) % out, d, 1e-5f);
            EXPECT_NEAR(((*dir)[static_cast<int>(b)] * d) % out, d, 1e-5f);
            EXPECT_EQ((*dir)[static_cast<int>(a)].z, 0.0f);
        }
        if (c.fan) {
            EXPECT_EQ((*dir)[m.getNumVerts() - 1], Point3::Origin);
        }
    }
}

TEST(OutlineDir, RightAngledCornersAreExact) {
    Mesh m = Board(7, 3, 1, 2);
    m.FaceSel() = AllBits(2);
    MeshTempData temp(&m);
    Tab<Point3>& dir = *temp.OutlineDir(1);
    EXPECT_EQ(dir[0], Point3(-1, -1, 0));
    EXPECT_EQ(dir[1], Point3(1, -1, 0));
    EXPECT_EQ(dir[2], Point3(1, 1, 0));
    EXPECT_EQ(dir[3], Point3(-1, 1, 0));
}

TEST(OutlineDir, SharpCornerIsLimitedAndRegionOnlyCounts) {
    ScopedFpTrap trap;
    // A sliver with a corner of about 2 degrees at vertex 0, next to an unselected face, and a
    // vertex no face uses.
    Mesh m = MakeMesh(
        {Point3(0, 0, 0), Point3(30, 0, 0), Point3(30, 1, 0), Point3(30, -5, 0), Point3(99, 99, 0)},
        {{0, 1, 2}, {0, 3, 1}});
    BitArray sel(2);
    sel.Set(0);
    m.FaceSel() = sel;
    MeshTempData temp(&m);
    Tab<Point3>& dir = *temp.OutlineDir(1);
    EXPECT_NEAR(dir[0].Length(), MeshTempData::kMaxMiterLength, 1e-4f);
    // It points out of the sliver's tip, along its bisector.
    EXPECT_LT(dir[0].x, 0.0f);
    EXPECT_EQ(dir[3], Point3::Origin);
    EXPECT_EQ(dir[4], Point3::Origin);
}

// The outline directions of the mesh's face selection, from a copy that keeps no boundary, so
// that they are found afresh.
std::vector<Point3> FreshOutlineDirs(const Mesh& m) {
    Mesh copy = m;
    copy.InvalidateTopologyCache();
    EXPECT_EQ(copy.KeptSetBoundary(), nullptr);
    MeshTempData temp(&copy);
    const Tab<Point3>& dir = *temp.OutlineDir(1);
    return std::vector<Point3>(dir.data(), dir.data() + dir.Count());
}

std::vector<Point3> OutlineDirs(Mesh& m) {
    MeshTempData temp(&m);
    const Tab<Point3>& dir = *temp.OutlineDir(1);
    return std::vector<Point3>(dir.data(), dir.data() + dir.Count());
}

// Two boards that share an edge (one region with a reflex corner) and one apart: an extrusion
// keeps the caps' boundary for their outline and for the next extrusion of the same caps, and
// what it keeps gives what a fresh walk over the faces gives.
TEST(ExtrudeFaces, KeptBoundaryGivesTheFreshResult) {
    Mesh m = MakeMesh(
        {Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 2, 0), Point3(0, 2, 0), Point3(0, 4, 0),
         Point3(4, 4, 0), Point3(20, 0, 0), Point3(25, 0, 0), Point3(25, 3, 0)},
        {{0, 1, 2}, {0, 2, 3}, {3, 2, 5}, {3, 5, 4}, {6, 7, 8}});
    const BitArray all = AllBits(m.getNumFaces());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        BitArray faces = all;
        faces.SetSize(m.getNumFaces(), 1);
        m.FaceSel() = faces;
        MeshDelta extrusion(m);
        extrusion.ExtrudeFaces(m, faces, nullptr);
        extrusion.Apply(m);
        ASSERT_NE(m.KeptSetBoundary(), nullptr);
        EXPECT_EQ(OutlineDirs(m), FreshOutlineDirs(m));
        // Moving vertices keeps the faces, and so the boundary.
        MeshDelta lift(m);
        BitArray verts(m.getNumVerts());
        verts.SetAll();
        Tab<Point3> up;
        up.SetCount(m.getNumVerts());
        for (int v = 0; v < up.Count(); ++v) up[v] = Point3::ZAxis;
        lift.Bevel(m, verts, 0.0f, nullptr, 1.0f, &up);
        lift.Apply(m);
        EXPECT_NE(m.KeptSetBoundary(), nullptr);
    }
    // 5 caps; each round adds two sides along each of the 9 boundary edges (6 around the
    // region, 3 around the lone board).
    EXPECT_EQ(m.getNumFaces(), 5 + 2 * 2 * 9);
    EXPECT_EQ(OpenEdges(m).size(), 9u);
}

// A boundary kept for one set is not used for another set, nor after the faces change.
TEST(ExtrudeFaces, KeptBoundaryIsForItsSetAndFacesOnly) {
    Mesh m = MakeMesh({Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 2, 0), Point3(0, 2, 0)},
                      {{0, 1, 2}, {0, 2, 3}});
    MeshDelta extrusion(m);
    extrusion.ExtrudeFaces(m, AllBits(2), nullptr);
    extrusion.Apply(m);
    ASSERT_NE(m.KeptSetBoundary(), nullptr);

    // One cap alone: its shared diagonal is now on the boundary.
    BitArray one(m.getNumFaces());
    one.Set(0);
    m.FaceSel() = one;
    EXPECT_EQ(OutlineDirs(m), FreshOutlineDirs(m));
    MeshDelta single(m);
    single.ExtrudeFaces(m, one, nullptr);
    const int before = m.getNumFaces();
    single.Apply(m);
    EXPECT_EQ(m.getNumFaces(), before + 2 * 3);

    // Faces changed directly, then the caches dropped as the caller must.
    m.InvalidateTopologyCache();
    EXPECT_EQ(m.KeptSetBoundary(), nullptr);
}

TEST(FaceExtDir, MeanNormalOfTheSelectedFaces) {
    Mesh m = MakeMesh({Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0),
                       Point3(1, 0, 1), Point3(5, 5, 5)},
                      {{0, 1, 2}, {0, 2, 3}, {0, 1, 4}});
    m.FaceSel() = AllBits(3);
    MeshTempData temp(&m);
    Tab<Point3>& dir = *temp.FaceExtDir(1);
    ASSERT_EQ(dir.Count(), 6);
    EXPECT_EQ(dir[2], Point3::ZAxis);
    EXPECT_EQ(dir[3], Point3::ZAxis);
    EXPECT_EQ(dir[4], Point3(0, -1, 0));
    // Vertex 0 and 1: +Z and -Y meet.
    EXPECT_NEAR(dir[1].y, -std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(dir[1].z, std::sqrt(0.5f), 1e-6f);
    EXPECT_EQ(dir[5], Point3::Origin);
}

TEST(Bevel, MovesTheSetAlongBothDirections) {
    Mesh m = Board(2, 2);
    Tab<Point3> out, up;
    out.SetCount(4);
    up.SetCount(3);  // shorter than the mesh: vertex 3 gets no height
    for (int v = 0; v < 4; ++v) out[v] = Point3(1, 2, 0);
    for (int v = 0; v < 3; ++v) up[v] = Point3(0, 0, 1);
    BitArray set(4);
    set.Set(1);
    set.Set(3);
    MeshDelta d(m);
    d.Bevel(m, set, -0.5f, &out, 2.0f, &up);
    d.Apply(m);
    EXPECT_EQ(m.getVert(0), Point3(0, 0, 0));
    EXPECT_EQ(m.getVert(1), Point3(1.5f, -1, 2));
    EXPECT_EQ(m.getVert(2), Point3(2, 2, 0));
    EXPECT_EQ(m.getVert(3), Point3(-0.5f, 1, 0));

    MeshDelta none(m);
    none.Bevel(m, AllBits(4), 1.0f, nullptr, 1.0f, nullptr);
    none.Apply(m);
    EXPECT_EQ(m.getVert(1), Point3(1.5f, -1, 2));
}

TEST(WeldByThreshold, MergesNearerThanTheThreshold) {
    struct Case {
        const char* name;
        Point3 second{};
        bool welded;
    };
    const Case cases[] = {
        {"0.04 apart", Point3(1.04f, 0, 0), true},
        {"0.06 apart", Point3(1.06f, 0, 0), false},
        {"diagonal 0.0346 apart", Point3(1.02f, 0.02f, 0.02f), true},
        {"across the cell at 0", Point3(0, 0, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Point3 first = c.second.x == 0.0f ? Point3(-0.02f, 0, 0) : Point3(1, 0, 0);
        // Two triangles meeting at first / second.
        Mesh m = MakeMesh({Point3(-5, -5, 0), Point3(-5, 5, 0), first, c.second, Point3(5, -5, 0),
                           Point3(5, 5, 0)},
                          {{0, 2, 1}, {3, 4, 5}});
        MeshDelta d(m);
        EXPECT_EQ(d.WeldByThreshold(m, AllBits(6), 0.05f), c.welded);
        d.Apply(m);
        EXPECT_EQ(m.getNumVerts(), c.welded ? 5 : 6);
        EXPECT_EQ(m.getNumFaces(), 2);
        if (c.welded) {
            EXPECT_EQ(m.faces[1].v[0], 2u);
            EXPECT_EQ(m.getVert(2), (first + c.second) / 2.0f);
            EXPECT_EQ(m.getVert(4), Point3(5, 5, 0));  // the rest move down one
        }
    }
}

TEST(WeldByThreshold, CollapsedFacesGoWithTheirMapFacesAndSelections) {
    // A sliver face 2 (0.01 wide) between two board ends, and a vertex outside the set.
    Mesh m = MakeMesh({Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(1.01f, 0, 0),
                       Point3(2, 0, 0), Point3(1.01f, 1, 0), Point3(1.005f, 1, 0)},
                      {{0, 1, 2}, {3, 4, 5}, {1, 3, 5}, {1, 5, 6}});
    m.MakeMapPlanar(1);
    m.FaceSel().Set(1);
    m.EdgeSel().Set(3 * 3 + 2);
    BitArray set = AllBits(7);
    set.Clear(6);
    MeshDelta d(m);
    EXPECT_TRUE(d.WeldByThreshold(m, set, 0.05f));
    d.Apply(m);
    // 1 and 3, 2 and 5 merge: face 2 collapses; face 3 keeps 6, which was not in the set.
    ASSERT_EQ(m.getNumVerts(), 5);
    ASSERT_EQ(m.getNumFaces(), 3);
    EXPECT_EQ(m.faces[1].v[0], 1u);
    EXPECT_EQ(m.faces[1].v[2], 2u);
    EXPECT_EQ(m.faces[2].v[2], 4u);
    EXPECT_EQ(m.getVert(4), Point3(1.005f, 1, 0));
    EXPECT_EQ(static_cast<int>(m.Map(1).tf.size()), 3);
    // Face 3 became face 2 and took its map face and edge bits along.
    EXPECT_EQ(m.mapFaces(1)[2].t[2], 6u);
    EXPECT_TRUE(m.EdgeSel()[3 * 2 + 2]);
    EXPECT_EQ(m.EdgeSel().NumberSet(), 1);
    EXPECT_TRUE(m.FaceSel()[1]);
    EXPECT_EQ(m.FaceSel().GetSize(), 3);
}

TEST(WeldByThreshold, NothingToWeld) {
    Mesh m = Board(1, 1);
    for (float threshold : {0.0f, -1.0f, std::nanf(""), 0.5f}) {
        MeshDelta d(m);
        EXPECT_FALSE(d.WeldByThreshold(m, AllBits(4), threshold));
        d.Apply(m);
        EXPECT_EQ(m.getNumVerts(), 4);
    }
    Mesh empty;
    MeshDelta e(empty);
    EXPECT_FALSE(e.WeldByThreshold(empty, BitArray(), 1.0f));
}

// Random points against every pair: the grid finds the same groups.
TEST(WeldByThreshold, GridAgreesWithAllPairs) {
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    constexpr int kVerts = 600;
    constexpr float kThreshold = 0.3f;
    std::vector<Point3> verts;
    for (int i = 0; i < kVerts; ++i) {
        verts.emplace_back(next() * 10.0f - 5.0f, next() * 10.0f - 5.0f, next() * 0.5f);
    }
    // Reference groups by flooding every pair nearer than the threshold.
    std::vector<int> group(kVerts, -1);
    for (int i = 0; i < kVerts; ++i) {
        if (group[static_cast<std::size_t>(i)] != -1) continue;
        group[static_cast<std::size_t>(i)] = i;
        std::vector<int> stack = {i};
        while (!stack.empty()) {
            const int a = stack.back();
            stack.pop_back();
            for (int b = 0; b < kVerts; ++b) {
                if (group[static_cast<std::size_t>(b)] != -1) continue;
                if ((verts[static_cast<std::size_t>(a)] - verts[static_cast<std::size_t>(b)])
                        .LengthSquared() < kThreshold * kThreshold) {
                    group[static_cast<std::size_t>(b)] = i;
                    stack.push_back(b);
                }
            }
        }
    }
    // One face per vertex keeps track of where each vertex went: (v, v, v) stays degenerate,
    // so use a face (v, far, far2) with two far-away vertices outside the set.
    std::vector<Point3> all = verts;
    all.emplace_back(1000, 0, 0);
    all.emplace_back(0, 1000, 0);
    std::vector<std::vector<DWORD>> faces;
    for (DWORD v = 0; v < kVerts; ++v) faces.push_back({v, kVerts, kVerts + 1});
    Mesh m = MakeMesh(all, faces);
    MeshDelta d(m);
    d.WeldByThreshold(m, AllBits(kVerts), kThreshold);
    d.Apply(m);
    ASSERT_EQ(m.getNumFaces(), kVerts);
    int groups = 0;
    for (int i = 0; i < kVerts; ++i) groups += group[static_cast<std::size_t>(i)] == i;
    EXPECT_EQ(m.getNumVerts(), groups + 2);
    for (int a = 0; a < kVerts; ++a) {
        for (int b = a + 1; b < kVerts; ++b) {
            const bool together = m.faces[static_cast<std::size_t>(a)].v[0] ==
                                  m.faces[static_cast<std::size_t>(b)].v[0];
            ASSERT_EQ(together,
                      group[static_cast<std::size_t>(a)] == group[static_cast<std::size_t>(b)])
                << a << " " << b;
        }
    }
}

}  // namespace
