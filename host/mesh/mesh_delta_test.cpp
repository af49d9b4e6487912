/*
 * Tests of MeshDelta through its public calls. Each test builds a small mesh, records edits on a
 * MeshDelta made from it (created vertices, quads, polygon fans, default map faces), applies them,
 * and checks the mesh afterwards: counts, corners, edge visibility, material ids, smoothing
 * groups, selections, map faces and the normal cache. MeshWithVerts and kQuad are the shared
 * inputs. TotalArea checks that a triangulation covers the expected area.
 */
#include "host/mesh/mesh_delta.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/base/tab.h"

namespace {

// Area of the triangles, which stays the same whatever the triangulation of a polygon.
float TotalArea(const Mesh& m) {
    float area = 0.0f;
    // FaceNormal without normalizing is (v1 - v0) x (v2 - v1), whose length is twice the
    // triangle's area. For (0,0), (2,0), (2,1) it is (0, 0, 2), which gives area 1.
    for (int f = 0; f < m.getNumFaces(); ++f) area += m.FaceNormal(f).Length() * 0.5f;
    return area;
}

Mesh MeshWithVerts(int n) {
    Mesh m;
    m.setNumVerts(n);
    // Vertex i sits at (i, 0, 0), so later checks can tell old vertices by position, for example
    // vertex 1 at (1, 0, 0).
    for (int i = 0; i < n; ++i) m.setVert(i, Point3(static_cast<float>(i), 0.0f, 0.0f));
    return m;
}

// A 2 by 1 rectangle whose corners run counterclockwise seen from +z, so its triangles face +z.
const Point3 kQuad[4] = {Point3(0.0f, 0.0f, 0.0f), Point3(2.0f, 0.0f, 0.0f),
                         Point3(2.0f, 1.0f, 0.0f), Point3(0.0f, 1.0f, 0.0f)};

TEST(MeshDelta, VCreateNumbersAfterTheMeshVertices) {
    // Numbering must start at the mesh's vertex count both for an empty mesh and for one with five
    // vertices.
    for (int meshVerts : {0, 5}) {
        SCOPED_TRACE(meshVerts);
        const Mesh m = MeshWithVerts(meshVerts);
        MeshDelta d(m);
        EXPECT_EQ(d.VCreate(kQuad, 4), static_cast<DWORD>(meshVerts));
        EXPECT_EQ(d.VCreate(kQuad, 2), static_cast<DWORD>(meshVerts + 4));
        // With the default num of 1 this creates one vertex at kQuad[3], which becomes vClone[6].
        EXPECT_EQ(d.VCreate(kQuad + 3), static_cast<DWORD>(meshVerts + 6));
        EXPECT_EQ(d.outVNum(), meshVerts + 7);
        EXPECT_EQ(d.vClone.Count(), 7);
        // The second call copied kQuad[0] and kQuad[1] into vClone[4] and vClone[5].
        EXPECT_EQ(d.vClone[5], kQuad[1]);
        EXPECT_EQ(d.vClone[6], kQuad[3]);
    }
}

TEST(MeshDelta, CreatedPositionsAreWritableUntilApply) {
    Mesh m;
    MeshDelta d(m);
    const DWORD v = d.VCreate(kQuad, 4);
    // On an empty mesh the returned index addresses the created-vertex table directly.
    d.vClone[static_cast<int>(v) + 2] = Point3(5.0f, 6.0f, 7.0f);
    d.Apply(m);
    ASSERT_EQ(m.getNumVerts(), 4);
    EXPECT_EQ(m.getVert(0), kQuad[0]);
    EXPECT_EQ(m.getVert(2), Point3(5.0f, 6.0f, 7.0f));
}

TEST(MeshDelta, CreatedVertexTableThrowsOutOfRange) {
    MeshDelta d;
    // A new edit's table is empty, so even index 0 is out of range; after four vertices only 0 to
    // 3 are valid.
    EXPECT_THROW(d.vClone[0], TabOutOfRangeException);
    d.VCreate(kQuad, 4);
    EXPECT_NO_THROW(d.vClone[3]);
    EXPECT_THROW(d.vClone[4], TabOutOfRangeException);
    EXPECT_THROW(d.vClone[-1], TabOutOfRangeException);
    const MeshDelta& cd = d;
    // The const access is bounds-checked too.
    EXPECT_THROW(cd.vClone[4], TabOutOfRangeException);
}

TEST(MeshDelta, FCreateQuadMakesTwoTrianglesWithHiddenDiagonal) {
    Mesh m;
    MeshDelta d(m);
    const DWORD v = d.VCreate(kQuad, 4);
    const DWORD idx[4] = {v, v + 1, v + 2, v + 3};
    // 0xFFFF is the largest 16-bit material id; it must survive being shifted into the high bits
    // of flags.
    d.FCreateQuad(idx, 0, 0xFFFF);
    d.FCreateQuad(idx, 8, 3);
    // Two quads give four triangles, counted before Apply.
    EXPECT_EQ(d.outFNum(), 4);
    d.Apply(m);

    ASSERT_EQ(m.getNumFaces(), 4);
    const DWORD expected[2][3] = {{0, 1, 2}, {0, 2, 3}};
    // Edge i joins v[i] and v[i + 1]; the shared diagonal 0-2 is edge C of the first triangle
    // and edge A of the second.
    const bool vis[2][3] = {{true, true, false}, {false, true, true}};
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        for (int k = 0; k < 3; ++k) {
            // Even faces are the first triangle of their quad, odd faces the second.
            EXPECT_EQ(m.faces[f].getVert(k), expected[f % 2][k]);
            EXPECT_EQ(m.faces[f].getEdgeVis(k), vis[f % 2][k]);
        }
        EXPECT_EQ(m.getFaceMtlIndex(f), f < 2 ? 0xFFFF : 3);
        EXPECT_EQ(m.faces[f].getSmGroup(), f < 2 ? 0u : 8u);
        // Both triangles face the quad's own way.
        EXPECT_EQ(m.FaceNormal(f, true), Point3::ZAxis);
    }
    // Two quads over the same 2 by 1 rectangle.
    EXPECT_FLOAT_EQ(TotalArea(m), 4.0f);
}

TEST(MeshDelta, FCreateQuadCopiesAttributesFromOrig) {
    Mesh m = MeshWithVerts(4);
    m.setNumFaces(1);
    m.faces[0].setVerts(0, 1, 2);
    m.faces[0].setMatID(42);
    m.faces[0].setSmGroup(5);
    MeshDelta d(m);
    const DWORD idx[4] = {0, 1, 2, 3};
    // With orig 0, faces 1 and 2 take material 42 and smoothing group 5 at Apply instead of 7 and
    // 1. With -1, faces 3 and 4 keep the given values.
    d.FCreateQuad(idx, 1, 7, 0);
    d.FCreateQuad(idx, 1, 7, -1);
    d.Apply(m);
    ASSERT_EQ(m.getNumFaces(), 5);
    EXPECT_EQ(m.getFaceMtlIndex(1), 42);
    EXPECT_EQ(m.getFaceMtlIndex(2), 42);
    EXPECT_EQ(m.faces[2].getSmGroup(), 5u);
    EXPECT_EQ(m.getFaceMtlIndex(3), 7);
    EXPECT_EQ(m.faces[4].getSmGroup(), 1u);
}

// The hexagon board's two edits: vertices first, then the polygon on the mesh.
TEST(MeshDelta, CreatePolygonFansAHexagon) {
    Mesh m = MeshWithVerts(2);  // two vertices already there
    Point3 corners[6]{};
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * 1.0471976f;
        corners[i] = Point3(std::cos(a), std::sin(a), 0.0f);
    }
    MeshDelta first(m);
    const DWORD v = first.VCreate(corners, 6);
    first.Apply(m);
    // The mesh already had two vertices, so the first created vertex is 2.
    ASSERT_EQ(v, 2u);

    MeshDelta second(m);
    const int idx[6] = {2, 3, 4, 5, 6, 7};
    // Six corners fan from vertex 2 into four triangles: (2,3,4), (2,4,5), (2,5,6), (2,6,7).
    second.CreatePolygon(m, 6, idx, 0, 9);
    second.CreateDefaultMapFaces(1);
    // FillInFaces has an empty body here; the call only follows the usual order of calls.
    second.FillInFaces(m);
    second.Apply(m);

    ASSERT_EQ(m.getNumFaces(), 4);
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(m.faces[f].getVert(0), 2u);
        EXPECT_EQ(m.faces[f].getVert(1), static_cast<DWORD>(3 + f));
        EXPECT_EQ(m.faces[f].getVert(2), static_cast<DWORD>(4 + f));
        EXPECT_EQ(m.getFaceMtlIndex(f), 9);
        // Edge B is always a side of the hexagon; A only in the first, C only in the last.
        EXPECT_EQ(m.faces[f].getEdgeVis(0), f == 0);
        EXPECT_TRUE(m.faces[f].getEdgeVis(1));
        EXPECT_EQ(m.faces[f].getEdgeVis(2), f == 3);
        // Counterclockwise corners give normals along +z.
        EXPECT_NEAR(m.FaceNormal(f, true).z, 1.0f, 1e-6f);
    }
    // A regular hexagon of circumradius 1.
    EXPECT_NEAR(TotalArea(m), 1.5f * std::sqrt(3.0f), 1e-5f);
}

TEST(MeshDelta, CreatePolygonSmallDegrees) {
    Mesh m = MeshWithVerts(3);
    const int idx[3] = {0, 1, 2};
    MeshDelta d(m);
    // Degree 2 is below three corners, so nothing is recorded.
    d.CreatePolygon(m, 2, idx);
    EXPECT_EQ(d.outFNum(), 0);
    d.CreatePolygon(m, 3, idx);
    d.Apply(m);
    ASSERT_EQ(m.getNumFaces(), 1);
    // In a single triangle, k == 1 and k + 2 == deg both hold, so all three edges are visible.
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(m.faces[0].getEdgeVis(k));
}

TEST(MeshDelta, ApplyAppendsAndKeepsSelectionsSized) {
    Mesh m = MeshWithVerts(3);
    m.setNumFaces(1);
    m.faces[0].setVerts(0, 1, 2);
    m.VertSel().Set(2);
    m.FaceSel().Set(0);
    m.EdgeSel().Set(1);
    // The normals are built before Apply so that the last check shows Apply drops them.
    m.buildNormals();

    MeshDelta d(m);
    const DWORD v = d.VCreate(kQuad, 4);
    const DWORD idx[4] = {v, v + 1, v + 2, v + 3};
    d.FCreateQuad(idx, 0, 1);
    d.Apply(m);

    EXPECT_EQ(m.getNumVerts(), 7);
    EXPECT_EQ(m.getNumFaces(), 3);
    EXPECT_EQ(m.getVert(1), Point3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(m.getVert(3), kQuad[0]);
    // Face 1 is the quad's first triangle; its corner 0 is created vertex 3, numbered after the
    // mesh's three.
    EXPECT_EQ(m.faces[1].getVert(0), 3u);
    EXPECT_EQ(m.VertSel().GetSize(), 7);
    EXPECT_EQ(m.FaceSel().GetSize(), 3);
    // Edge selection keeps three bits per face, so three faces need nine.
    EXPECT_EQ(m.EdgeSel().GetSize(), 9);
    // Old bits stay; new ones are clear.
    EXPECT_EQ(m.VertSel().NumberSet(), 1);
    EXPECT_TRUE(m.VertSel()[2]);
    EXPECT_EQ(m.FaceSel().NumberSet(), 1);
    EXPECT_TRUE(m.EdgeSel()[1]);
    EXPECT_EQ(m.EdgeSel().NumberSet(), 1);
    EXPECT_FALSE(m.normalsBuilt());
}

TEST(MeshDelta, ApplyGivesSupportedChannelsMapFaces) {
    Mesh m = MeshWithVerts(3);
    m.setNumFaces(1);
    m.faces[0].setVerts(0, 1, 2);
    // Channel 0 is supported but lies outside the default channels 1..num, so its new map faces
    // point at map vertex 0.
    m.setMapSupport(0);
    m.setMapSupport(1);
    // Six map vertices: indices 3, 4 and 5 fit, index 6 does not.
    m.setNumMapVerts(1, 6);
    m.mapFaces(1)[0].setTVerts(2, 1, 0);
    m.setMapSupport(2);
    m.setNumMapVerts(2, 6);
    // Channel 3 exists but is off; channel 4 is on but beyond the default-face count.
    m.setNumMaps(5, true);
    m.setMapSupport(4);

    MeshDelta d(m);
    const DWORD v = d.VCreate(kQuad, 4);  // vertices 3..6
    const DWORD idx[4] = {v, v + 1, v + 2, v + 3};
    d.FCreateQuad(idx);
    // Default map faces go to channels 1 and 2 only.
    d.CreateDefaultMapFaces(2);
    d.Apply(m);

    struct Case {
        int channel;
        DWORD first[3], second[3];
    };
    const Case cases[] = {
        // Vertex colours are not a texture channel: map vertex 0.
        {0, {0, 0, 0}, {0, 0, 0}},
        // Six map vertices: (3, 4, 5) fits, (3, 5, 6) does not and falls back to 0.
        {1, {3, 4, 5}, {0, 0, 0}},
        {2, {3, 4, 5}, {0, 0, 0}},
        {4, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        // Each channel holds the original map face plus one for each of the two created triangles.
        ASSERT_EQ(m.Map(c.channel).tf.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(m.mapFaces(c.channel)[1].getTVert(k), c.first[k]);
            EXPECT_EQ(m.mapFaces(c.channel)[2].getTVert(k), c.second[k]);
        }
    }
    // Existing map faces are kept.
    EXPECT_EQ(m.mapFaces(1)[0].getTVert(0), 2u);
    // The unsupported channel is not touched.
    EXPECT_FALSE(m.mapSupport(3));
    EXPECT_TRUE(m.Map(3).tf.empty());
}

TEST(MeshDelta, ApplyOnFreshMeshLeavesChannelsOff) {
    Mesh m;
    MeshDelta d(m);
    const DWORD v = d.VCreate(kQuad, 4);
    const DWORD idx[4] = {v, v + 1, v + 2, v + 3};
    d.FCreateQuad(idx);
    // Default map faces never switch a channel on.
    d.CreateDefaultMapFaces(1);
    d.Apply(m);
    EXPECT_EQ(m.getNumFaces(), 2);
    EXPECT_FALSE(m.mapSupport(0));
    EXPECT_FALSE(m.mapSupport(1));
    EXPECT_EQ(m.getNumMaps(), 2);
}

TEST(MeshDelta, InitToMeshStartsAnEmptyEdit) {
    Mesh m = MeshWithVerts(3);
    MeshDelta d(m);
    d.VCreate(kQuad, 4);
    const DWORD idx[4] = {0, 1, 2, 3};
    d.FCreateQuad(idx);
    d.Apply(m);

    // Restarting takes the mesh's new counts (seven vertices, two faces) and empties vClone.
    d.InitToMesh(m);
    EXPECT_EQ(d.vClone.Count(), 0);
    EXPECT_EQ(d.outVNum(), 7);
    EXPECT_EQ(d.outFNum(), 2);
    // The next created vertex is numbered after the mesh's seven.
    EXPECT_EQ(d.VCreate(kQuad), 7u);
}

TEST(MeshDelta, ManyBoardsApplyInOrder) {
    // A floor's worth of boards: every board's four vertices and two faces land in order.
    constexpr int kBoards = 100000;
    Mesh m;
    MeshDelta d(m);
    for (int b = 0; b < kBoards; ++b) {
        const Point3 offset(static_cast<float>(b), 0.0f, 0.0f);
        const Point3 p[4] = {kQuad[0] + offset, kQuad[1] + offset, kQuad[2] + offset,
                             kQuad[3] + offset};
        const DWORD v = d.VCreate(p, 4);
        // On an empty mesh, board b's first vertex is 4 * b.
        ASSERT_EQ(v, static_cast<DWORD>(4 * b));
        const DWORD idx[4] = {v, v + 1, v + 2, v + 3};
        // The cast to the 16-bit MtlID keeps b modulo 65536.
        d.FCreateQuad(idx, 0, static_cast<MtlID>(b));
    }
    d.CreateDefaultMapFaces(1);
    d.Apply(m);
    ASSERT_EQ(m.getNumVerts(), 4 * kBoards);
    ASSERT_EQ(m.getNumFaces(), 2 * kBoards);
    // Three edge bits per face for two faces per board.
    EXPECT_EQ(m.EdgeSel().GetSize(), 6 * kBoards);
    const int last = kBoards - 1;
    EXPECT_EQ(m.getVert(4 * last + 2), kQuad[2] + Point3(static_cast<float>(last), 0.0f, 0.0f));
    EXPECT_EQ(m.faces[2 * last + 1].getVert(2), static_cast<DWORD>(4 * last + 3));
    // Board 65536 wraps to material id 0 again.
    EXPECT_EQ(m.getFaceMtlIndex(2 * 65536), 0);
    // Board 65537's second triangle has id 65537 mod 65536 = 1.
    EXPECT_EQ(m.getFaceMtlIndex(2 * 65537 + 1), 1);
}

}  // namespace
