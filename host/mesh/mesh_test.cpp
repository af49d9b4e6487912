#include "host/mesh/mesh.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "testing/fp_trap.h"

namespace {

// Two triangles over the rectangle (-1, 2)..(3, 4) at z = 1, counter-clockwise seen from +Z.
Mesh MakeRectangle() {
    Mesh m;
    m.setNumVerts(4);
    m.setVert(0, Point3(-1.0f, 2.0f, 1.0f));
    m.setVert(1, Point3(3.0f, 2.0f, 1.0f));
    m.setVert(2, Point3(3.0f, 4.0f, 1.0f));
    m.setVert(3, Point3(-1.0f, 4.0f, 1.0f));
    m.setNumFaces(2);
    m.faces[0].setVerts(0, 1, 2);
    m.faces[1].setVerts(0, 2, 3);
    return m;
}

TEST(Mesh, NewMeshHasTwoUnsupportedChannels) {
    Mesh m;
    EXPECT_EQ(m.getNumVerts(), 0);
    EXPECT_EQ(m.getNumFaces(), 0);
    EXPECT_EQ(m.getNumMaps(), 2);
    for (int c : {0, 1, 2, -1}) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(m.mapSupport(c));
        EXPECT_EQ(m.mapVerts(c), nullptr);
        EXPECT_EQ(m.mapFaces(c), nullptr);
        EXPECT_EQ(m.getNumMapVerts(c), 0);
    }
}

TEST(Mesh, SelectionsFollowTheCounts) {
    Mesh m = MakeRectangle();
    EXPECT_EQ(m.vertSel.GetSize(), 4);
    EXPECT_EQ(m.FaceSel().GetSize(), 2);
    EXPECT_EQ(m.EdgeSel().GetSize(), 6);
    m.FaceSel().Set(1);
    m.VertSel().Set(3);

    m.setNumFaces(5, true);
    m.setNumVerts(7, true);
    EXPECT_EQ(m.FaceSel().GetSize(), 5);
    EXPECT_EQ(m.EdgeSel().GetSize(), 15);
    EXPECT_EQ(m.VertSel().GetSize(), 7);
    EXPECT_TRUE(m.FaceSel()[1]);
    EXPECT_TRUE(m.VertSel()[3]);
    EXPECT_EQ(m.FaceSel().NumberSet(), 1);
    EXPECT_EQ(m.faces[1].getVert(2), 3u);
    EXPECT_EQ(m.getVert(2), Point3(3.0f, 4.0f, 1.0f));

    // Without keep the kept part is cleared too.
    m.setNumFaces(5, false);
    m.setNumVerts(7, false);
    EXPECT_TRUE(m.FaceSel().IsEmpty());
    EXPECT_TRUE(m.VertSel().IsEmpty());
    EXPECT_EQ(m.faces[1].getVert(2), 0u);
    EXPECT_EQ(m.getVert(2), Point3::Origin);
}

TEST(Mesh, FaceNormalFollowsTheWinding) {
    Mesh m;
    m.setNumVerts(3);
    m.setVert(0, Point3(0.0f, 0.0f, 0.0f));
    m.setVert(1, Point3(2.0f, 0.0f, 0.0f));
    m.setVert(2, Point3(0.0f, 3.0f, 0.0f));
    m.setNumFaces(2);
    m.faces[0].setVerts(0, 1, 2);
    m.faces[1].setVerts(0, 2, 1);
    // (v1 - v0) x (v2 - v1) = (2, 0, 0) x (-2, 3, 0).
    EXPECT_EQ(m.FaceNormal(0), Point3(0.0f, 0.0f, 6.0f));
    EXPECT_EQ(m.FaceNormal(0, true), Point3::ZAxis);
    EXPECT_EQ(m.FaceNormal(1, true), -Point3::ZAxis);
    EXPECT_EQ(m.FaceCenter(0), Point3(2.0f / 3.0f, 1.0f, 0.0f));
}

TEST(Mesh, BuildNormalsAndInvalidate) {
    ScopedFpTrap trap;
    Mesh m = MakeRectangle();
    // A third face with all three corners on a line has no area.
    m.setNumFaces(3, true);
    m.faces[2].setVerts(0, 1, 1);
    EXPECT_FALSE(m.normalsBuilt());
    m.buildNormals();
    ASSERT_TRUE(m.normalsBuilt());
    EXPECT_EQ(m.getFaceNormal(0), Point3::ZAxis);
    EXPECT_EQ(m.getFaceNormal(1), Point3::ZAxis);
    EXPECT_EQ(m.getFaceNormal(2), Point3::Origin);
    m.InvalidateGeomCache();
    EXPECT_FALSE(m.normalsBuilt());
    m.buildNormals();
    m.setNumVerts(4, true);
    EXPECT_FALSE(m.normalsBuilt());
}

TEST(Mesh, BoundingBoxWithAndWithoutTransform) {
    const Mesh m = MakeRectangle();
    const Box3 plain = m.getBoundingBox();
    EXPECT_EQ(plain.Min(), Point3(-1.0f, 2.0f, 1.0f));
    EXPECT_EQ(plain.Max(), Point3(3.0f, 4.0f, 1.0f));
    // A quarter turn about Z maps (x, y) to (-y, x).
    const Matrix3 turn = RotateZMatrix(1.5707964f);
    const Box3 turned = m.getBoundingBox(&turn);
    EXPECT_NEAR(turned.Min().x, -4.0f, 1e-5f);
    EXPECT_NEAR(turned.Max().x, -2.0f, 1e-5f);
    EXPECT_NEAR(turned.Min().y, -1.0f, 1e-5f);
    EXPECT_NEAR(turned.Max().y, 3.0f, 1e-5f);
    EXPECT_TRUE(Mesh().getBoundingBox().IsEmpty());
}

TEST(Mesh, CopyIsIndependent) {
    Mesh a = MakeRectangle();
    a.setMapSupport(1);
    Mesh b = a;
    b.setVert(0, Point3(9.0f, 9.0f, 9.0f));
    b.mapVerts(1)[0] = UVVert(0.5f, 0.5f, 0.0f);
    b.FaceSel().Set(0);
    EXPECT_EQ(a.getVert(0), Point3(-1.0f, 2.0f, 1.0f));
    EXPECT_EQ(a.mapVerts(1)[0], UVVert(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(a.FaceSel().IsEmpty());
}

TEST(Mesh, FreeAllGivesANewMesh) {
    Mesh m = MakeRectangle();
    m.setMapSupport(7);
    m.buildNormals();
    m.FreeAll();
    EXPECT_EQ(m.getNumVerts(), 0);
    EXPECT_EQ(m.getNumFaces(), 0);
    EXPECT_EQ(m.getNumMaps(), 2);
    EXPECT_FALSE(m.mapSupport(7));
    EXPECT_FALSE(m.normalsBuilt());
    EXPECT_EQ(m.FaceSel().GetSize(), 0);
    EXPECT_EQ(m.EdgeSel().GetSize(), 0);
    EXPECT_EQ(m.VertSel().GetSize(), 0);
}

TEST(Mesh, MapSupportCreatesAndFreesChannels) {
    Mesh m = MakeRectangle();
    m.setMapSupport(5);
    EXPECT_EQ(m.getNumMaps(), 6);
    ASSERT_TRUE(m.mapSupport(5));
    EXPECT_FALSE(m.mapSupport(4));
    // One map vertex at the origin, and every face on it.
    EXPECT_EQ(m.getNumMapVerts(5), 1);
    EXPECT_EQ(m.mapVerts(5)[0], UVVert(0.0f, 0.0f, 0.0f));
    ASSERT_EQ(m.Map(5).tf.size(), 2u);
    for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(m.mapFaces(5)[f].getTVert(k), 0u);
    }

    // Switching on an active channel keeps its data.
    m.setNumMapVerts(5, 3, true);
    m.mapVerts(5)[2] = UVVert(1.0f, 1.0f, 0.0f);
    m.setMapSupport(5, true);
    EXPECT_EQ(m.getNumMapVerts(5), 3);

    // The channel's map faces follow the face count.
    m.setNumFaces(4, true);
    EXPECT_EQ(m.Map(5).tf.size(), 4u);

    m.setMapSupport(5, false);
    EXPECT_FALSE(m.mapSupport(5));
    EXPECT_EQ(m.mapVerts(5), nullptr);
    EXPECT_EQ(m.mapFaces(5), nullptr);
    EXPECT_TRUE(m.Map(5).tv.empty());

    // Channels outside 0..99 never exist, and setters on absent channels do nothing.
    m.setMapSupport(MAX_MESHMAPS);
    EXPECT_FALSE(m.mapSupport(MAX_MESHMAPS));
    m.setNumMapVerts(3, 10);
    m.setNumMapFaces(3, 10);
    EXPECT_EQ(m.getNumMapVerts(3), 0);
}

TEST(Mesh, SetNumMapVertsAndFaces) {
    Mesh m = MakeRectangle();
    m.setMapSupport(1);
    m.setNumMapVerts(1, 4);
    m.setNumMapFaces(1, 2);
    m.mapVerts(1)[3] = UVVert(0.25f, 0.75f, 0.0f);
    m.mapFaces(1)[1].setTVerts(1, 2, 3);
    m.setNumMapVerts(1, 6, true);
    m.setNumMapFaces(1, 3, true);
    EXPECT_EQ(m.mapVerts(1)[3], UVVert(0.25f, 0.75f, 0.0f));
    EXPECT_EQ(m.mapFaces(1)[1].getTVert(2), 3u);
    EXPECT_EQ(m.mapFaces(1)[2].getTVert(0), 0u);
    m.setNumMapVerts(1, 6, false);
    m.setNumMapFaces(1, 3, false, 0);
    EXPECT_EQ(m.mapVerts(1)[3], UVVert(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m.mapFaces(1)[1].getTVert(2), 0u);
}

TEST(Mesh, DeleteIsoVertsRenumbersFaces) {
    Mesh m;
    m.setNumVerts(7);
    for (int i = 0; i < 7; ++i) m.setVert(i, Point3(static_cast<float>(i), 0.0f, 0.0f));
    m.setNumFaces(2);
    // Vertices 0, 3 and 6 are isolated.
    m.faces[0].setVerts(1, 2, 4);
    m.faces[1].setVerts(4, 5, 2);
    m.VertSel().Set(0);
    m.VertSel().Set(4);
    m.VertSel().Set(5);
    m.DeleteIsoVerts();

    ASSERT_EQ(m.getNumVerts(), 4);
    const float kept[] = {1.0f, 2.0f, 4.0f, 5.0f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.getVert(i).x, kept[i]);
    EXPECT_EQ(m.faces[0].getVert(0), 0u);
    EXPECT_EQ(m.faces[0].getVert(1), 1u);
    EXPECT_EQ(m.faces[0].getVert(2), 2u);
    EXPECT_EQ(m.faces[1].getVert(0), 2u);
    EXPECT_EQ(m.faces[1].getVert(1), 3u);
    EXPECT_EQ(m.faces[1].getVert(2), 1u);
    // The selection moves with the vertices; the deleted vertex 0 takes its bit along.
    ASSERT_EQ(m.VertSel().GetSize(), 4);
    EXPECT_FALSE(m.VertSel()[0]);
    EXPECT_FALSE(m.VertSel()[1]);
    EXPECT_TRUE(m.VertSel()[2]);
    EXPECT_TRUE(m.VertSel()[3]);

    // Nothing isolated: nothing changes.
    const Mesh before = m;
    m.DeleteIsoVerts();
    EXPECT_EQ(m.verts, before.verts);

    // No faces: every vertex goes.
    Mesh loose;
    loose.setNumVerts(3);
    loose.DeleteIsoVerts();
    EXPECT_EQ(loose.getNumVerts(), 0);
    EXPECT_EQ(loose.VertSel().GetSize(), 0);
}

// Every corner of every face counts as a use, whatever the face count: one to nine faces of
// a fan, each corner in turn the only use of a vertex of its own.
TEST(Mesh, DeleteIsoVertsSeesEveryCornerOfEveryFace) {
    for (int faceCount = 1; faceCount <= 9; ++faceCount) {
        for (int face = 0; face < faceCount; ++face) {
            for (int corner = 0; corner < 3; ++corner) {
                // Faces (0, 1, 2) over vertices 0..2; the corner looked at gets vertex 3 alone.
                Mesh m;
                m.setNumVerts(4);
                for (int i = 0; i < 4; ++i) m.setVert(i, Point3(static_cast<float>(i), 1.0f, 0.0f));
                m.setNumFaces(faceCount);
                for (Face& f : m.faces) f.setVerts(0, 1, 2);
                m.faces[static_cast<std::size_t>(face)].v[corner] = 3;
                m.DeleteIsoVerts();
                const std::string at = std::to_string(faceCount) + " faces, face " +
                                       std::to_string(face) + " corner " + std::to_string(corner);
                // Only with one face does the replaced vertex lose its last use.
                const int kept = faceCount == 1 ? 3 : 4;
                ASSERT_EQ(m.getNumVerts(), kept) << at;
                EXPECT_EQ(m.getVert(m.faces[static_cast<std::size_t>(face)].v[corner]).x, 3.0f)
                    << at;
            }
        }
    }
}

TEST(Mesh, MakeMapPlanarSpansTheBox) {
    ScopedFpTrap trap;
    Mesh m = MakeRectangle();
    m.setNumVerts(5, true);
    m.setVert(4, Point3(0.0f, 3.5f, 7.0f));
    // Whatever the channel held before is replaced, not added to.
    m.setMapSupport(1, true);
    m.setNumMapVerts(1, 9, false);
    m.setNumMapFaces(1, 4, false);
    m.mapFaces(1)[0].setTVerts(8, 8, 8);
    m.MakeMapPlanar(1);
    ASSERT_TRUE(m.mapSupport(1));
    ASSERT_EQ(m.getNumMapVerts(1), 5);
    const UVVert expected[] = {UVVert(0.0f, 0.0f, 0.0f), UVVert(1.0f, 0.0f, 0.0f),
                               UVVert(1.0f, 1.0f, 0.0f), UVVert(0.0f, 1.0f, 0.0f),
                               UVVert(0.25f, 0.75f, 0.0f)};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m.mapVerts(1)[i], expected[i]) << i;
    ASSERT_EQ(m.Map(1).tf.size(), 2u);
    for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(m.mapFaces(1)[f].getTVert(k), m.faces[f].v[k]);
    }
}

// A vertex that is not finite takes no part in the box (it maps to 0), and a box wider than the
// largest float still spreads the others over 0 to 1: no map vertex without a number.
TEST(Mesh, MakeMapPlanarOverVerticesNotFiniteOrFarApart) {
    const float inf = std::numeric_limits<float>::infinity();
    const float big = 3e38f;
    struct Case {
        const char* name;
        std::vector<Point3> verts;
        std::vector<UVVert> expected;
    };
    const std::vector<Case> cases = {
        {"one vertex infinite",
         {Point3(0, 0, 0), Point3(4, 0, 0), Point3(4, 2, 0), Point3(inf, 1, 0)},
         {UVVert(0, 0, 0), UVVert(1, 0, 0), UVVert(1, 1, 0), UVVert(0, 0, 0)}},
        {"one vertex no number",
         {Point3(0, 0, 0), Point3(4, 0, 0), Point3(4, 2, std::nanf("")), Point3(2, 2, 0)},
         {UVVert(0, 0, 0), UVVert(1, 0, 0), UVVert(0, 0, 0), UVVert(0.5f, 1, 0)}},
        {"one height beyond the last four infinite",
         {Point3(0, 0, 0), Point3(4, 0, 0), Point3(4, 2, 0), Point3(2, 2, 0), Point3(1, 1, inf)},
         {UVVert(0, 0, 0), UVVert(1, 0, 0), UVVert(1, 1, 0), UVVert(0.5f, 1, 0), UVVert(0, 0, 0)}},
        {"wider than the largest float",
         {Point3(-big, 0, 0), Point3(big, 0, 0), Point3(0, -big, 0), Point3(big, big, 0)},
         {UVVert(0, 0.5f, 0), UVVert(1, 0.5f, 0), UVVert(0.5f, 0, 0), UVVert(1, 1, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m;
        m.setNumVerts(static_cast<int>(c.verts.size()));
        for (std::size_t i = 0; i < c.verts.size(); ++i) m.verts[i] = c.verts[i];
        m.setNumFaces(1);
        m.faces[0].setVerts(0, 1, 2);
        m.MakeMapPlanar(1);
        ASSERT_EQ(m.getNumMapVerts(1), static_cast<int>(c.expected.size()));
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(m.mapVerts(1)[i], c.expected[i]) << i;
        }
    }
}

// The planar map of an ordinary mesh (every vertex finite, a box with extent both ways) is
// written four vertices at a time; it gives every map vertex bit for bit as the per-vertex form
// in the box Box3 grows, and every map face on its face's corners.
TEST(Mesh, MakeMapPlanarCommonCaseIsThePerVertexFormBitForBit) {
    ScopedFpTrap trap;
    // Magnitudes from tiny to huge, both signs and both zeros, so that a regrouped or
    // reciprocal form would round differently somewhere.
    std::vector<float> values = {0.0f,        -0.0f, 1e-30f,     -3e-20f,   0.1f,  -0.7f,
                                 1.0f / 3.0f, 2.5f,  -1234.567f, 98765.43f, 3e15f, -7e20f};
    std::uint32_t s = 12345u;
    for (int i = 0; i < 200; ++i) {
        s = s * 214013u + 2531011u;
        const float mantissa = static_cast<float>((s >> 8) & 0xFFFFu) / 65536.0f - 0.5f;
        values.push_back(std::ldexp(mantissa, static_cast<int>((s >> 24) % 60u) - 30));
    }
    std::vector<std::vector<Point3>> meshes;
    {
        const std::size_t n = values.size();
        std::vector<Point3> spread(n);
        for (std::size_t i = 0; i < n; ++i) {
            spread[i] = Point3(values[i], values[(i * 7 + 3) % n], values[(i * 5 + 1) % n]);
        }
        meshes.push_back(spread);
        // Every count from 2 to 13, so that the points beyond the last four take part.
        for (std::size_t count = 2; count <= 13; ++count) {
            meshes.emplace_back(spread.begin() + 20, spread.begin() + 20 + count);
        }
    }
    // A bound at zero whose sign depends on which zero comes first, at every place in a run
    // of nine points (in the lanes and beyond them), as minimum and as maximum, in x and y.
    const float zeros[2] = {0.0f, -0.0f};
    for (int first = 0; first < 2; ++first) {
        for (std::size_t at = 0; at < 9; ++at) {
            for (int which = 0; which < 4; ++which) {
                const float side = which < 2 ? 1.0f : -1.0f;  // the others above or below 0
                std::vector<Point3> pts(9);
                for (std::size_t i = 0; i < 9; ++i) {
                    const float a = side * static_cast<float>(i + 1);
                    pts[i] = which % 2 == 0 ? Point3(a, a * 0.5f - 3.0f, 1.0f)
                                            : Point3(a * 0.5f - 3.0f, a, 1.0f);
                }
                const std::size_t later = (at + 3) % 9;
                float& c1 = which % 2 == 0 ? pts[at].x : pts[at].y;
                float& c2 = which % 2 == 0 ? pts[later].x : pts[later].y;
                c1 = zeros[first];
                c2 = zeros[1 - first];
                // Some point at -0 in the other coordinates too.
                pts[(at + 5) % 9] = Point3(pts[(at + 5) % 9].x, pts[(at + 5) % 9].y, -0.0f);
                meshes.push_back(pts);
            }
        }
    }
    // The one lowest or highest x or y at every place of runs of nine and six points.
    for (const std::size_t count : {std::size_t{9}, std::size_t{6}}) {
        for (std::size_t at = 0; at < count; ++at) {
            for (int which = 0; which < 4; ++which) {
                std::vector<Point3> pts(count);
                for (std::size_t i = 0; i < count; ++i) {
                    const float a = 1.0f + static_cast<float>(i) / 16.0f;
                    pts[i] = Point3(a, 2.0f - a, a * 3.0f);
                }
                const float outlier = which < 2 ? -10.0f : 10.0f;
                (which % 2 == 0 ? pts[at].x : pts[at].y) = outlier;
                meshes.push_back(pts);
            }
        }
    }
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    for (std::size_t c = 0; c < meshes.size(); ++c) {
        SCOPED_TRACE(c);
        const std::vector<Point3>& pts = meshes[c];
        Mesh m;
        m.setNumVerts(static_cast<int>(pts.size()));
        m.verts = pts;
        const int numFaces = static_cast<int>(pts.size()) + 1;
        m.setNumFaces(numFaces);
        for (int f = 0; f < numFaces; ++f) {
            const DWORD n = static_cast<DWORD>(pts.size());
            m.faces[static_cast<std::size_t>(f)].setVerts(static_cast<DWORD>(f) % n,
                                                          static_cast<DWORD>(f * 3 + 1) % n,
                                                          static_cast<DWORD>(f * 5 + 2) % n);
            m.faces[static_cast<std::size_t>(f)].setSmGroup(0xFFFFFFFFu);
        }
        m.MakeMapPlanar(1);

        Box3 box;
        for (const Point3& p : m.verts) box += p;
        const planar_map::Extent extent(box);
        ASSERT_TRUE(extent.spanX && extent.spanY && extent.finite);
        ASSERT_EQ(m.getNumMapVerts(1), static_cast<int>(pts.size()));
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const UVVert expected = planar_map::Coordinate(m.verts[i], box, extent);
            const UVVert& got = m.mapVerts(1)[i];
            EXPECT_EQ(bits(got.x), bits(expected.x)) << i;
            EXPECT_EQ(bits(got.y), bits(expected.y)) << i;
            EXPECT_EQ(bits(got.z), 0u) << i;
        }
        ASSERT_EQ(m.Map(1).tf.size(), static_cast<std::size_t>(numFaces));
        for (int f = 0; f < numFaces; ++f) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(m.mapFaces(1)[f].getTVert(k), m.faces[static_cast<std::size_t>(f)].v[k]);
            }
        }
    }
}

// Without keep, every entry of the channel is zero afterwards, whether the count stays, shrinks
// or grows, and whatever the entries held.
TEST(Mesh, SetNumMapWithoutKeepClearsEveryEntry) {
    for (const int count : {5, 3, 9, 0}) {
        SCOPED_TRACE(count);
        Mesh m = MakeRectangle();
        m.setMapSupport(2);
        m.setNumMapVerts(2, 5);
        m.setNumMapFaces(2, 5);
        for (int i = 0; i < 5; ++i) {
            m.mapVerts(2)[i] = UVVert(-0.0f, 7.0f, std::nanf(""));
            m.mapFaces(2)[i].setTVerts(1, 2, 3);
        }
        m.setNumMapVerts(2, count, false);
        m.setNumMapFaces(2, count, false);
        ASSERT_EQ(m.getNumMapVerts(2), count);
        ASSERT_EQ(m.Map(2).tf.size(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const UVVert& tv = m.mapVerts(2)[i];
            EXPECT_EQ(std::bit_cast<std::uint32_t>(tv.x), 0u) << i;  // +0, not -0
            EXPECT_EQ(tv.y, 0.0f) << i;
            EXPECT_EQ(tv.z, 0.0f) << i;
            for (int k = 0; k < 3; ++k) EXPECT_EQ(m.mapFaces(2)[i].getTVert(k), 0u) << i;
        }
    }
}

TEST(Mesh, MakeMapPlanarOnFlatExtents) {
    ScopedFpTrap trap;
    // All x equal: u is 0, not 0/0.
    Mesh line;
    line.setNumVerts(3);
    line.setVert(0, Point3(2.0f, 0.0f, 0.0f));
    line.setVert(1, Point3(2.0f, 1.0f, 0.0f));
    line.setVert(2, Point3(2.0f, 4.0f, 0.0f));
    line.setNumFaces(1);
    line.faces[0].setVerts(0, 1, 2);
    line.MakeMapPlanar(2);
    EXPECT_EQ(line.mapVerts(2)[0], UVVert(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(line.mapVerts(2)[1], UVVert(0.0f, 0.25f, 0.0f));
    EXPECT_EQ(line.mapVerts(2)[2], UVVert(0.0f, 1.0f, 0.0f));

    Mesh empty;
    empty.MakeMapPlanar(1);
    EXPECT_TRUE(empty.mapSupport(1));
    EXPECT_EQ(empty.getNumMapVerts(1), 0);
}

}  // namespace
