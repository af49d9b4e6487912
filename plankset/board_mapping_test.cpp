// Board mapping on hand-built floors: per-board UVs, flips and offsets, the tilt and its lift,
// the turns it undoes, and the draws it takes from the runtime generator.
#include "plankset/board_mapping.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "host/runtime/runtime_rand.h"
#include "plankset/board_set.h"
#include "plankset/testing/bases.h"
#include "plankset/testing/lcg.h"
#include "plankset/testing/modifier_fixture.h"

namespace plankset {
namespace {

using testing::Lcg;

constexpr float kPi = 3.14159265f;
constexpr int kChannel = 3;

// Indices of a hand-built board's vertices. A flat board has only its outline (at z = 0) and a
// centre vertex; a raised one has its outline at z = 0, the top outline and the top centre.
struct BoardVerts {
    int bottom = 0;  // the four outline corners at z = 0
    int top = 0;     // the four top corners (== bottom on a flat board)
    int centre = 0;  // the top centre
};

// Appends a board of length l (along its own x) and width w about centre, turned by rotation
// counter-clockwise, with height h: a fan of four triangles around the top centre, and for
// h > 0 vertical sides and an open underside, as finishing leaves boards. Material id: id.
BoardVerts AddBoard(Mesh& mesh, MtlID id, Point3 centre, float l, float w, float h,
                    float rotation = 0.0f) {
    const float cs = std::cos(rotation), sn = std::sin(rotation);
    const float lx[4] = {-l / 2, l / 2, l / 2, -l / 2};
    const float ly[4] = {-w / 2, -w / 2, w / 2, w / 2};
    auto at = [&](float x, float y, float z) {
        return Point3(centre.x + x * cs - y * sn, centre.y + x * sn + y * cs, z);
    };
    BoardVerts b;
    b.bottom = mesh.getNumVerts();
    for (int k = 0; k < 4; ++k) mesh.verts.push_back(at(lx[k], ly[k], 0.0f));
    b.top = b.bottom;
    if (h > 0.0f) {
        b.top = mesh.getNumVerts();
        for (int k = 0; k < 4; ++k) mesh.verts.push_back(at(lx[k], ly[k], h));
    }
    b.centre = mesh.getNumVerts();
    mesh.verts.push_back(at(0.0f, 0.0f, h));
    auto face = [&](int a, int c, int d) {
        Face f{};
        f.setVerts(static_cast<DWORD>(a), static_cast<DWORD>(c), static_cast<DWORD>(d));
        f.setMatID(id);
        mesh.faces.push_back(f);
    };
    for (int k = 0; k < 4; ++k) face(b.centre, b.top + k, b.top + (k + 1) % 4);
    if (h > 0.0f) {
        for (int k = 0; k < 4; ++k) {
            const int k1 = (k + 1) % 4;
            face(b.bottom + k, b.bottom + k1, b.top + k1);
            face(b.bottom + k, b.top + k1, b.top + k);
        }
    }
    mesh.setNumVerts(mesh.getNumVerts(), true);
    mesh.setNumFaces(mesh.getNumFaces(), true);
    return b;
}

// The coordinate along the tilt direction d of an offset (x, y) from a board's centre: the
// offset turned counter-clockwise by d, its x.
float AlongTilt(float x, float y, float d) { return x * std::cos(d) - y * std::sin(d); }

// Tilt entries for a board as the generators measure them: the span of its corners along the
// tilt direction.
void SetTilt(BoardSet& set, std::size_t board, float direction, float amount, float l, float w,
             float rotation = 0.0f) {
    float lo = 1e30f, hi = -1e30f;
    const float cs = std::cos(rotation), sn = std::sin(rotation);
    for (float sx : {-0.5f, 0.5f}) {
        for (float sy : {-0.5f, 0.5f}) {
            const float x = sx * l * cs - sy * w * sn, y = sx * l * sn + sy * w * cs;
            lo = std::min(lo, AlongTilt(x, y, direction));
            hi = std::max(hi, AlongTilt(x, y, direction));
        }
    }
    StoreForBoard(set.tiltDirections, static_cast<int>(board), direction);
    StoreForBoard(set.tiltAmounts, static_cast<int>(board), amount);
    StoreForBoard(set.tiltMins, static_cast<int>(board), lo);
    StoreForBoard(set.tiltExtents, static_cast<int>(board), hi - lo);
}

Matrix3 TurnZ(float angle) {
    Matrix3 m;
    m.SetAngleAxis(Point3::ZAxis, angle);
    return m;
}

class BoardMappingTest : public testing::ModifierFixture {
  protected:
    void SetUp() override {
        ModifierFixture::SetUp();
        SetInt(UVChannel, kChannel);
        SetInt(FlipU, 0);
        SetInt(FlipV, 0);
        SetInt(RandomOffsetU, 0);
        SetInt(RandomOffsetV, 0);
        SetInt(FloorPattern, Standard);
    }
    void Map(Mesh& mesh, const BoardSet& set, float uScale, float vScale,
             const Matrix3* direction = nullptr) {
        mod->MapBoards(mesh, uScale, vScale, set.centres, set.rotations, set.tiltDirections,
                       set.tiltAmounts, set.tiltMins, set.tiltExtents, set.uOffsets, set.vOffsets,
                       direction);
    }
    static UVVert UV(Mesh& mesh, int v, int channel = kChannel) {
        return mesh.mapVerts(channel)[v];
    }
};

void ExpectUV(const UVVert& got, float u, float v, const char* what) {
    EXPECT_NEAR(got.x, u, 1e-5f) << what;
    EXPECT_NEAR(got.y, v, 1e-5f) << what;
}

TEST_F(BoardMappingTest, CentreAtHalfAndBoardSpansUnitSquare) {
    struct Case {
        Point3 centre{};
        float l, w, h;
    };
    const Case cases[] = {
        {Point3(0, 0, 0), 100, 10, 0},
        {Point3(250, -40, 0), 300, 20, 1.5f},
        {Point3(-1e4f, 3e3f, 0), 1000, 70, 2},
    };
    for (const Case& c : cases) {
        Mesh mesh;
        const BoardVerts b = AddBoard(mesh, 0, c.centre, c.l, c.w, c.h);
        BoardSet set;
        set.centres = {c.centre};
        Map(mesh, set, c.l, c.w);  // a board of Length·s by Width·s
        ASSERT_TRUE(mesh.mapSupport(kChannel));
        ASSERT_EQ(mesh.getNumMapVerts(kChannel), mesh.getNumVerts());
        ExpectUV(UV(mesh, b.centre), 0.5f, 0.5f, "centre");
        EXPECT_FLOAT_EQ(UV(mesh, b.centre).z, c.h);  // W is the height
        const float corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; ++k) {
            ExpectUV(UV(mesh, b.bottom + k), corner[k][0], corner[k][1], "bottom corner");
            ExpectUV(UV(mesh, b.top + k), corner[k][0], corner[k][1], "top corner");
            EXPECT_EQ(UV(mesh, b.bottom + k).z, 0.0f);
        }
        // Nothing is tilted: positions stay.
        EXPECT_EQ(mesh.getVert(b.top).z, c.h);
    }
}

TEST_F(BoardMappingTest, FlipsAreDrawnForEveryBoardWithFacesWhateverTheOptions) {
    // Board 1 lost all its faces (as clipping may leave it): it draws nothing, so board 2 takes
    // the third and fourth numbers.
    for (int flipU = 0; flipU < 2; ++flipU) {
        for (int flipV = 0; flipV < 2; ++flipV) {
            for (std::uint32_t seed = 1; seed <= 12; ++seed) {
                SetInt(FlipU, flipU);
                SetInt(FlipV, flipV);
                Mesh mesh;
                const BoardVerts b0 = AddBoard(mesh, 0, Point3(0, 0, 0), 10, 2, 1);
                const BoardVerts b2 = AddBoard(mesh, 2, Point3(0, 10, 0), 10, 2, 1);
                BoardSet set;
                set.centres = {Point3(0, 0, 0), Point3(0, 5, 0), Point3(0, 10, 0)};

                runtime::srand(seed);
                Map(mesh, set, 10, 2);
                Lcg g(seed);
                for (const BoardVerts& b : {b0, b2}) {
                    const bool u = (g.Next() & 1) != 0 && flipU;
                    const bool v = (g.Next() & 1) != 0 && flipV;
                    ExpectUV(UV(mesh, b.top), u ? 1.0f : 0.0f, v ? 1.0f : 0.0f, "corner 0");
                    ExpectUV(UV(mesh, b.top + 2), u ? 0.0f : 1.0f, v ? 0.0f : 1.0f, "corner 2");
                    ExpectUV(UV(mesh, b.centre), 0.5f, 0.5f, "centre");
                }
                EXPECT_EQ(runtime::rand(), g.Next()) << "exactly four draws, seed " << seed;
            }
        }
    }
}

TEST_F(BoardMappingTest, OffsetsOnlyForPatternsThatHaveThem) {
    struct Case {
        const char* name;
        int pattern;
        bool randomU, randomV;
        std::size_t uCount;  // entries of uOffsets (2 boards)
        bool expectU, expectV;
    };
    const Case cases[] = {
        {"Standard", Standard, true, true, 2, true, true},
        {"Herringbone", Herringbone, true, true, 2, true, true},
        {"Chevron", Chevron, true, true, 2, true, true},
        {"unknown pattern", 99, true, true, 2, true, true},
        {"BasketWeave", BasketWeave, true, true, 2, false, false},
        {"Hexagon", Hexagon, true, true, 2, false, false},
        {"U option off", Standard, false, true, 2, false, true},
        {"V option off", Standard, true, false, 2, true, false},
        // Too short for every board switches U off for board 0 too, whose entry exists.
        {"short U vector", Standard, true, true, 1, false, true},
    };
    const float uOff[2] = {0.1f, -0.2f}, vOff[2] = {0.05f, 0.15f};
    for (const Case& c : cases) {
        SetInt(FloorPattern, c.pattern);
        SetInt(RandomOffsetU, c.randomU);
        SetInt(RandomOffsetV, c.randomV);
        Mesh mesh;
        const BoardVerts b[2] = {AddBoard(mesh, 0, Point3(0, 0, 0), 10, 2, 1),
                                 AddBoard(mesh, 1, Point3(20, 0, 0), 10, 2, 1)};
        BoardSet set;
        set.centres = {Point3(0, 0, 0), Point3(20, 0, 0)};
        set.uOffsets.assign(uOff, uOff + c.uCount);
        set.vOffsets.assign(vOff, vOff + 2);
        Map(mesh, set, 10, 2);
        for (int k = 0; k < 2; ++k) {
            const float du = c.expectU ? uOff[k] : 0.0f, dv = c.expectV ? vOff[k] : 0.0f;
            ExpectUV(UV(mesh, b[k].centre), 0.5f + du, 0.5f + dv, c.name);
            ExpectUV(UV(mesh, b[k].top), du, dv, c.name);
            ExpectUV(UV(mesh, b[k].top + 2), 1.0f + du, 1.0f + dv, c.name);
        }
    }
}

TEST_F(BoardMappingTest, FlatFloorIsNeverTiltedOrLifted) {
    Mesh mesh;
    AddBoard(mesh, 0, Point3(10, 20, 0), 40, 8, 0);
    AddBoard(mesh, 1, Point3(60, 20, 0), 40, 8, 0, 0.5f);
    BoardSet set;
    set.centres = {Point3(10, 20, 0), Point3(60, 20, 0)};
    // Tilts that would push half of each board far below the floor.
    SetTilt(set, 0, 0.3f, 50.0f, 40, 8);
    SetTilt(set, 1, 2.0f, 50.0f, 40, 8);
    set.tiltMins = {10.0f, 10.0f};
    const Mesh before = mesh;
    Map(mesh, set, 40, 8);
    for (int j = 0; j < mesh.getNumVerts(); ++j) {
        EXPECT_EQ(mesh.getVert(j).z, 0.0f);
        EXPECT_NEAR(mesh.getVert(j).x, before.getVert(j).x, 1e-4f);
        EXPECT_NEAR(mesh.getVert(j).y, before.getVert(j).y, 1e-4f);
    }
}

TEST_F(BoardMappingTest, TiltRisesLinearlyAlongItsDirection) {
    const Point3 c(100, 50, 0);
    const float l = 200, w = 40, h = 2, amount = 6;
    for (float direction : {0.0f, kPi / 2, kPi, 0.7f, -2.5f}) {
        Mesh mesh;
        const BoardVerts b = AddBoard(mesh, 0, c, l, w, h);
        const Mesh before = mesh;
        BoardSet set;
        set.centres = {c};
        SetTilt(set, 0, direction, amount, l, w);
        Map(mesh, set, l, w);

        float lowestTop = 1e30f, highestTop = -1e30f;
        for (int j : {b.top, b.top + 1, b.top + 2, b.top + 3, b.centre}) {
            const Point3 p0 = before.getVert(j);
            const float along = AlongTilt(p0.x - c.x, p0.y - c.y, direction);
            const float raise = (along - set.tiltMins[0]) / set.tiltExtents[0] * amount;
            EXPECT_NEAR(mesh.getVert(j).z, h + raise, 1e-3f) << direction << " vertex " << j;
            EXPECT_NEAR(mesh.getVert(j).x, p0.x, 1e-3f);
            EXPECT_NEAR(mesh.getVert(j).y, p0.y, 1e-3f);
            lowestTop = std::min(lowestTop, mesh.getVert(j).z);
            highestTop = std::max(highestTop, mesh.getVert(j).z);
        }
        // Over the board's extent the top rises by the whole amount; its centre by half.
        EXPECT_NEAR(lowestTop, h, 1e-3f);
        EXPECT_NEAR(highestTop, h + amount, 1e-3f);
        EXPECT_NEAR(mesh.getVert(b.centre).z, h + amount / 2, 1e-3f);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(mesh.getVert(b.bottom + k).z, 0.0f);
        // W keeps the height before the tilt.
        EXPECT_FLOAT_EQ(UV(mesh, b.top).z, h);
    }
}

TEST_F(BoardMappingTest, ATurnedBoardTiltsAlongItsDirectionAsItLies) {
    // The span along the tilt direction is measured on the turned corners, so the raise runs
    // over the board as it lies: its rotation is undone for the mapping only.
    const Point3 c(-40, 25, 0);
    const float l = 120, w = 30, h = 2, amount = 5;
    for (float rotation : {0.6f, -1.1f}) {
        for (float direction : {0.0f, 0.9f, -2.2f}) {
            SCOPED_TRACE(::testing::Message() << rotation << " " << direction);
            Mesh mesh;
            const BoardVerts b = AddBoard(mesh, 0, c, l, w, h, rotation);
            const Mesh before = mesh;
            BoardSet set;
            set.centres = {c};
            set.rotations = {rotation};
            SetTilt(set, 0, direction, amount, l, w, rotation);
            Map(mesh, set, l, w);
            for (int j : {b.top, b.top + 1, b.top + 2, b.top + 3, b.centre}) {
                const Point3 p0 = before.getVert(j);
                const float along = AlongTilt(p0.x - c.x, p0.y - c.y, direction);
                const float raise = (along - set.tiltMins[0]) / set.tiltExtents[0] * amount;
                EXPECT_NEAR(mesh.getVert(j).z, h + raise, 1e-3f) << "vertex " << j;
            }
            // Nothing of the top drops below its height: no lift was needed.
            for (int k = 0; k < 4; ++k) EXPECT_EQ(mesh.getVert(b.bottom + k).z, 0.0f);
        }
    }
}

TEST_F(BoardMappingTest, LiftBringsLowestVertexBackToZeroAndUndersidesStay) {
    // The span measured before a board was turned can leave part of the raise negative.
    const Point3 c(0, 0, 0);
    const float l = 10, w = 2, h = 1, amount = 4;
    Mesh mesh;
    const BoardVerts b = AddBoard(mesh, 0, c, l, w, h);
    BoardSet set;
    set.centres = {c};
    SetTilt(set, 0, 0.0f, amount, l, w);
    set.tiltMins = {0.0f};  // raise from -2 at x = -5 to +2 at x = 5: the left end at -1
    Map(mesh, set, l, w);
    const float lift = 1.0f;
    EXPECT_NEAR(mesh.getVert(b.top + 0).z, h - 2 + lift, 1e-5f);  // the lowest: now at 0
    EXPECT_NEAR(mesh.getVert(b.top + 0).z, 0.0f, 1e-5f);
    EXPECT_NEAR(mesh.getVert(b.top + 1).z, h + 2 + lift, 1e-5f);
    EXPECT_NEAR(mesh.getVert(b.centre).z, h + lift, 1e-5f);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(mesh.getVert(b.bottom + k).z, 0.0f);
}

TEST_F(BoardMappingTest, BoardRotationIsUndoneForTheMapping) {
    for (float rotation : {0.6f, -1.2f, kPi / 2, 3.0f}) {
        Mesh mesh;
        const Point3 c(30, -20, 0);
        const BoardVerts b = AddBoard(mesh, 0, c, 100, 10, 1, rotation);
        BoardSet set;
        set.centres = {c};
        set.rotations = {rotation};
        Map(mesh, set, 100, 10);
        const float corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; ++k) {
            ExpectUV(UV(mesh, b.top + k), corner[k][0], corner[k][1], "U along the length");
        }
        ExpectUV(UV(mesh, b.centre), 0.5f, 0.5f, "centre");
    }
    // Without a rotation for every board the step is off for all of them: a turned board is
    // then mapped as it lies, and its corners leave the unit square.
    for (std::size_t count : {0u, 1u}) {
        Mesh mesh;
        const BoardVerts b0 = AddBoard(mesh, 0, Point3(0, 0, 0), 100, 10, 1, kPi / 2);
        const BoardVerts b1 = AddBoard(mesh, 1, Point3(0, 200, 0), 100, 10, 1, kPi / 2);
        BoardSet set;
        set.centres = {Point3(0, 0, 0), Point3(0, 200, 0)};
        set.rotations.assign(count, kPi / 2);
        Map(mesh, set, 100, 10);
        ExpectUV(UV(mesh, b0.top), 0.55f, -4.5f, "board 0 as it lies");
        ExpectUV(UV(mesh, b1.top), 0.55f, -4.5f, "board 1 as it lies");
    }
}

// A scale of 0 or a rotation with no number gives no coordinate by the arithmetic: the board
// maps to its centre line, at its own heights.
TEST_F(BoardMappingTest, NoMapCoordinateWithoutANumber) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float uScale, vScale, rotation;
    };
    const Case cases[] = {
        {"length scale 0", 0, 10, 0.3f},
        {"width scale 0", 100, 0, 0.3f},
        {"rotation with no number", 100, 10, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        const BoardVerts b = AddBoard(mesh, 0, Point3(30, -20, 0), 100, 10, 1.5f);
        BoardSet set;
        set.centres = {Point3(30, -20, 0)};
        set.rotations = {c.rotation};
        Map(mesh, set, c.uScale, c.vScale);
        for (int v = 0; v < mesh.getNumVerts(); ++v) {
            const UVVert uv = UV(mesh, v);
            EXPECT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y) && std::isfinite(uv.z)) << v;
        }
        EXPECT_EQ(UV(mesh, b.centre).z, 1.5f);
    }
}

TEST_F(BoardMappingTest, DirectionIsTurnedBackAndForth) {
    const float direction = 0.5f;
    const Matrix3 turn = TurnZ(direction);
    const Point3 c(40, 10, 0);
    const float l = 50, w = 5, h = 1, amount = 3;
    for (bool tilted : {false, true}) {
        // As the evaluation leaves them: the board's vertices turned by Direction, its centre not.
        Mesh flat;
        const BoardVerts b = AddBoard(flat, 0, c, l, w, h);
        Mesh mesh = flat;
        for (Point3& p : mesh.verts) p = turn.VectorTransform(p);
        const Mesh before = mesh;
        BoardSet set;
        set.centres = {c};
        if (tilted) SetTilt(set, 0, 0.0f, amount, l, w);
        Map(mesh, set, l, w, &turn);

        const float corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; ++k) ExpectUV(UV(mesh, b.top + k), corner[k][0], corner[k][1], "");
        ExpectUV(UV(mesh, b.centre), 0.5f, 0.5f, "centre");
        for (int j = 0; j < mesh.getNumVerts(); ++j) {
            EXPECT_NEAR(mesh.getVert(j).x, before.getVert(j).x, 1e-4f);
            EXPECT_NEAR(mesh.getVert(j).y, before.getVert(j).y, 1e-4f);
            // The tilt runs along the board's frame, not along the turned mesh's axes.
            const Point3 local = flat.getVert(j);
            const float raise = tilted && local.z > 0 ? (local.x - c.x + l / 2) / l * amount : 0.0f;
            EXPECT_NEAR(mesh.getVert(j).z, local.z + raise, 1e-4f) << tilted << " " << j;
        }
    }
}

TEST_F(BoardMappingTest, SharedVertexBelongsToTheLowerIdButBothLiftsMoveIt) {
    // Two boards at height 1 that share their common edge (vertices 1 and 2). Board 1's faces
    // come first, so face order would give the edge to it.
    Mesh mesh;
    mesh.verts = {Point3(0, 0, 1), Point3(10, 0, 1), Point3(10, 1, 1),
                  Point3(0, 1, 1), Point3(20, 0, 1), Point3(20, 1, 1)};
    mesh.setNumVerts(6, true);
    mesh.setNumFaces(4);
    mesh.faces[0].setVerts(1, 4, 5);
    mesh.faces[1].setVerts(1, 5, 2);
    mesh.faces[2].setVerts(0, 1, 2);
    mesh.faces[3].setVerts(0, 2, 3);
    mesh.faces[0].setMatID(1);
    mesh.faces[1].setMatID(1);
    BoardSet set;
    set.centres = {Point3(5, 0.5f, 0), Point3(15, 0.5f, 0)};
    // Board 0 flat; board 1 falls by 4 towards its right end, which takes it to -3.
    set.tiltDirections = {0, 0};
    set.tiltAmounts = {0, 4};
    set.tiltMins = {-5, 15};
    set.tiltExtents = {10, 10};
    Map(mesh, set, 10, 1);

    ExpectUV(UV(mesh, 1), 1, 0, "shared, mapped by board 0");
    ExpectUV(UV(mesh, 2), 1, 1, "shared, mapped by board 0");
    ExpectUV(UV(mesh, 4), 1, 0, "board 1");
    // Board 1 tilts only its own vertices and then lifts all of its set, the shared edge too.
    EXPECT_NEAR(mesh.getVert(4).z, 0.0f, 1e-5f);
    EXPECT_NEAR(mesh.getVert(5).z, 0.0f, 1e-5f);
    EXPECT_NEAR(mesh.getVert(1).z, 4.0f, 1e-5f);
    EXPECT_NEAR(mesh.getVert(2).z, 4.0f, 1e-5f);
    EXPECT_NEAR(mesh.getVert(0).z, 1.0f, 1e-5f);
}

TEST_F(BoardMappingTest, FaceWithADanglingCornerStillPlacesItsOtherCorners) {
    // Board 0's only face points one corner past the vertices; its two real corners are still
    // its board's, and vertex 2, used by no face, keeps its place and the map vertex 0.
    Mesh mesh;
    mesh.verts = {Point3(0, 0, 0), Point3(10, 0, 0), Point3(3, 3, 0)};
    mesh.setNumVerts(3, true);
    mesh.setNumFaces(1);
    mesh.faces[0].setVerts(0, 1, 99);
    BoardSet set;
    set.centres = {Point3(5, 0.5f, 0)};
    Map(mesh, set, 10, 1);

    ExpectUV(UV(mesh, 0), 0, 0, "real corner");
    ExpectUV(UV(mesh, 1), 1, 0, "real corner");
    ExpectUV(UV(mesh, 2), 0, 0, "no face");
    EXPECT_EQ(mesh.getVert(2), Point3(3, 3, 0));
}

TEST_F(BoardMappingTest, MaterialIdsWrapAfter65536Boards) {
    SetInt(FlipU, 1);
    // Board 65536 carries id 0, like board 0: both are mapped with entry 0, and entry 65536 is
    // never read.
    BoardSet set;
    set.centres.assign(65537, Point3(0, 0, 0));
    set.centres[0] = Point3(5, 0.5f, 0);
    set.centres[1] = Point3(5, 10.5f, 0);
    set.centres[65536] = Point3(1000, 1000, 0);
    Mesh mesh;
    const BoardVerts b0 = AddBoard(mesh, 0, Point3(5, 0.5f, 0), 10, 1, 0);
    const BoardVerts b65536 = AddBoard(mesh, 0, Point3(25, 0.5f, 0), 10, 1, 0);
    const BoardVerts b1 = AddBoard(mesh, 1, Point3(5, 10.5f, 0), 10, 1, 0);
    const std::uint32_t seed = 7;
    runtime::srand(seed);
    Map(mesh, set, 10, 1);
    Lcg g(seed);
    const bool flip0 = (g.Next() & 1) != 0;
    g.Next();
    const bool flip1 = (g.Next() & 1) != 0;
    g.Next();
    EXPECT_EQ(runtime::rand(), g.Next()) << "one group for ids 0, then board 1: four draws";
    auto u = [](bool flipped, float value) { return flipped ? 1.0f - value : value; };
    ExpectUV(UV(mesh, b0.centre), 0.5f, 0.5f, "board 0");
    ExpectUV(UV(mesh, b65536.centre), u(flip0, 2.5f), 0.5f, "board 65536 measured from entry 0");
    ExpectUV(UV(mesh, b65536.bottom), u(flip0, 2.0f), 0.0f, "board 65536 corner");
    ExpectUV(UV(mesh, b1.bottom), u(flip1, 0.0f), 0.0f, "board 1");
}

TEST_F(BoardMappingTest, ChannelsTheHostHoldsAreUsedAsSetOthersAreClamped) {
    struct Case {
        int param, used;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{-5, 0}, Case{-2147483647 - 1, 0},
                         Case{150, 99}, Case{99, 99}, Case{100, 99}, Case{7, 7}}) {
        SetInt(UVChannel, c.param);
        Mesh mesh;
        const BoardVerts b = AddBoard(mesh, 0, Point3(0, 0, 0), 10, 2, 1);
        BoardSet set;
        set.centres = {Point3(0, 0, 0)};
        Map(mesh, set, 10, 2);
        ASSERT_TRUE(mesh.mapSupport(c.used)) << c.param;
        for (int other : {0, 1, 99}) {
            if (other != c.used) {
                EXPECT_FALSE(mesh.mapSupport(other)) << c.param;
            }
        }
        ExpectUV(UV(mesh, b.centre, c.used), 0.5f, 0.5f, "clamped channel");
        ExpectUV(UV(mesh, b.top, c.used), 0.0f, 0.0f, "clamped channel");
    }
}

TEST_F(BoardMappingTest, FacesBeyondTheBoardsStayPutAndMapFacesFollowTheFaces) {
    Mesh mesh;
    const BoardVerts b = AddBoard(mesh, 0, Point3(0, 0, 0), 10, 2, 1);
    const int strayFirst = mesh.getNumVerts();
    AddBoard(mesh, 5, Point3(100, 0, 0), 10, 2, 1);  // id 5 with only one board in the set
    // Old content of the channel is dropped.
    mesh.setMapSupport(kChannel, true);
    mesh.setNumMapVerts(kChannel, 2);
    mesh.mapVerts(kChannel)[0] = UVVert(9, 9, 9);
    const Mesh before = mesh;
    BoardSet set;
    set.centres = {Point3(0, 0, 0)};
    SetTilt(set, 0, 0.0f, 0.0f, 10, 2);
    runtime::srand(3);
    Map(mesh, set, 10, 2);
    EXPECT_EQ(runtime::rand(), testing::NextOutputAfter(3, 2)) << "only board 0 draws";

    ASSERT_EQ(mesh.getNumMapVerts(kChannel), mesh.getNumVerts());
    ASSERT_EQ(static_cast<int>(mesh.Map(kChannel).tf.size()), mesh.getNumFaces());
    ExpectUV(UV(mesh, b.top), 0, 0, "board 0");
    for (int j = strayFirst; j < mesh.getNumVerts(); ++j) {
        EXPECT_EQ(mesh.getVert(j), before.getVert(j));
        EXPECT_EQ(UV(mesh, j), UVVert(0, 0, 0));
    }
    const TVFace* tf = mesh.mapFaces(kChannel);
    for (int f = 0; f < mesh.getNumFaces(); ++f) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(tf[f].t[k], mesh.faces[static_cast<std::size_t>(f)].v[k]);
        }
    }
}

class Node : public INode {
  public:
    Matrix3 GetObjectTM(TimeValue, Interval*) override { return Matrix3(); }
    ULONG GetHandle() override { return 1; }
};

// Through the whole evaluation: every board lying wholly inside the base (so uncut whether or
// not the boards are clipped) has U along its length, V across it, and (0.5, 0.5) at its
// centre.
TEST_F(BoardMappingTest, EvaluatedBoardsAreCentredInTheirUVs) {
    SetInt(UVChannel, 2);
    SetInt(FlipU, 1);
    SetInt(FlipV, 1);
    const float w = 5000, hgt = 4000, margin = 0.01f;
    const float uScale = GetF(Length) * GetF(Scale), vScale = GetF(Width) * GetF(Scale);
    struct Case {
        float direction;
        Point3 centreOffset{};  // the Center sub-object moved: the pattern's origin moves
    };
    for (const Case c : {Case{0.0f, Point3(0, 0, 0)}, Case{0.5f, Point3(0, 0, 0)},
                         Case{0.0f, Point3(137, -61, 0)}, Case{0.5f, Point3(-420, 95, 0)}}) {
        const float direction = c.direction;
        SCOPED_TRACE(c.centreOffset.x);
        Set(Direction, direction);
        mod->pblock->SetValue(ModifierCenter, 0, TransMatrix(c.centreOffset), 0);
        TriObject object;
        object.mesh = testing::Rectangle(w, hgt);
        ObjectState os(&object);
        ModContext mc;
        Node node;
        mod->ModifyObject(0, mc, &os, &node);
        Mesh& mesh = object.mesh;
        ASSERT_TRUE(mesh.mapSupport(2));
        const UVVert* tv = mesh.mapVerts(2);

        std::map<MtlID, std::vector<DWORD>> boards;
        for (const Face& f : mesh.faces) {
            for (DWORD v : f.v) boards[f.getMatID()].push_back(v);
        }
        // In the pattern's frame: turned back by Direction.
        const float cs = std::cos(direction), sn = std::sin(direction);
        auto local = [&](const Point3& p) {
            return Point3(p.x * cs + p.y * sn, -p.x * sn + p.y * cs, p.z);
        };
        int checked = 0;
        for (const auto& [id, verts] : boards) {
            bool inside = true;
            float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
            for (DWORD v : verts) {
                const Point3& p = mesh.verts[v];
                // The floor stays on the base's outline wherever the Center moves the pattern.
                const Point3& inBase = p;
                inside = inside && inBase.x > margin && inBase.x < w - margin &&
                         inBase.y > margin && inBase.y < hgt - margin;
                const Point3 q = local(p);
                x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
                y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
            }
            if (!inside) continue;
            ++checked;
            const Point3 centre((x0 + x1) / 2, (y0 + y1) / 2, 0);
            const float du = tv[verts[0]].x - 0.5f, dv = tv[verts[0]].y - 0.5f;
            const float su = (du >= 0) == (local(mesh.verts[verts[0]]).x >= centre.x) ? 1 : -1;
            const float sv = (dv >= 0) == (local(mesh.verts[verts[0]]).y >= centre.y) ? 1 : -1;
            for (DWORD v : verts) {
                const Point3 q = local(mesh.verts[v]);
                EXPECT_NEAR(tv[v].x, 0.5f + su * (q.x - centre.x) / uScale, 1e-4f) << id;
                EXPECT_NEAR(tv[v].y, 0.5f + sv * (q.y - centre.y) / vScale, 1e-4f) << id;
            }
        }
        EXPECT_GT(checked, 50) << "direction " << direction;
    }
}

// The fast forms (faces taken where no vertex is shared, vertices four at a time, a board's
// runs in the three sections together) against the general ones, bit for bit: positions, map
// vertices, map faces and the draws, over every combination of the steps that take part and a table
// of meshes: boards laid out one after another and as finishing leaves them (all undersides, then
// all tops, then all centres), ids in shuffled order with gaps, shared vertices, dangling corners,
// faces beyond the boards, positions without a number and heights on both sides of the tilt's
// threshold.
TEST_F(BoardMappingTest, FastFormsGiveTheGeneralResultBitForBit) {
    struct Floor {
        const char* name;
        Mesh mesh;
        std::size_t boards;  // entries of the board vectors
    };
    Lcg rng(2024);
    auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * rng.Uniform(); };
    // Boards of one after another, as AddBoard lays them; ids shuffled, some left out.
    auto makeBoards = [&](std::size_t count, std::size_t entries) {
        std::vector<MtlID> ids(entries);
        for (std::size_t i = 0; i < entries; ++i) ids[i] = static_cast<MtlID>(i);
        for (std::size_t i = entries; i > 1; --i) {
            std::swap(ids[i - 1], ids[static_cast<std::size_t>(rng.Next()) % i]);
        }
        Mesh mesh;
        for (std::size_t b = 0; b < count; ++b) {
            AddBoard(mesh, ids[b], Point3(uniform(-50, 50), uniform(-50, 50), 0), uniform(5, 30),
                     uniform(1, 5), rng.Next() % 4 == 0 ? 0.0f : uniform(0.5f, 3), uniform(-3, 3));
        }
        return mesh;
    };
    // The same boards as finishing leaves them: every board's four undersides, then every
    // board's four tops, then the centres; the caps before the sides.
    auto splitLayout = [](const Mesh& from, std::size_t count) {
        Mesh mesh;
        const std::size_t n = from.verts.size();
        std::vector<DWORD> to(n);
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t b = j / 9, k = j % 9;
            to[j] = static_cast<DWORD>(k < 4   ? 4 * b + k
                                       : k < 8 ? 4 * count + 4 * b + k - 4
                                               : 8 * count + b);
        }
        mesh.verts.resize(n);
        for (std::size_t j = 0; j < n; ++j) mesh.verts[to[j]] = from.verts[j];
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i < from.faces.size(); ++i) {
                if ((i % 12 < 4) != (pass == 0)) continue;
                Face f = from.faces[i];
                for (DWORD& v : f.v) v = to[v];
                mesh.faces.push_back(f);
            }
        }
        mesh.setNumVerts(static_cast<int>(n), true);
        mesh.setNumFaces(mesh.getNumFaces(), true);
        return mesh;
    };
    std::vector<Floor> floors;
    for (int round = 0; round < 3; ++round) {
        // Raised boards only, so that every board has nine vertices.
        Mesh raised;
        const std::size_t count = 7 + static_cast<std::size_t>(round) * 5;
        std::vector<MtlID> ids(count + 3);
        for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<MtlID>(i);
        for (std::size_t i = ids.size(); i > 1; --i) {
            std::swap(ids[i - 1], ids[static_cast<std::size_t>(rng.Next()) % i]);
        }
        for (std::size_t b = 0; b < count; ++b) {
            AddBoard(raised, ids[b], Point3(uniform(-50, 50), uniform(-50, 50), 0), uniform(5, 30),
                     uniform(1, 5), uniform(0.5f, 3), uniform(-3, 3));
        }
        floors.push_back({"one after another", raised, count + 3});
        floors.push_back({"as finishing leaves them", splitLayout(raised, count), count + 3});
        floors.push_back({"flat and raised", makeBoards(count, count + 1), count + 1});
    }
    {
        // Heights on both sides of the tilt's threshold within the lanes' groups of four.
        Floor f{"heights about the threshold", floors[1].mesh, floors[1].boards};
        const float heights[] = {0.0f, 0.0009f, 0.001f, 0.0011f, 0.5f};
        for (std::size_t j = 0; j < f.mesh.verts.size(); j += 3) {
            f.mesh.verts[j].z = heights[static_cast<std::size_t>(rng.Next()) % 5];
        }
        floors.push_back(f);
    }
    {
        // Positions without a number, at every place of a group of four.
        Floor f{"not finite", floors[0].mesh, floors[0].boards};
        const float inf = std::numeric_limits<float>::infinity();
        const float bad[] = {inf, -inf, std::nanf("")};
        for (std::size_t j = 0; j < f.mesh.verts.size(); j += 5) {
            float& c = j % 3 == 0 ? f.mesh.verts[j].x
                                  : (j % 3 == 1 ? f.mesh.verts[j].y : f.mesh.verts[j].z);
            c = bad[j % 3];
        }
        floors.push_back(f);
    }
    {
        // Boards that share vertices after a weld, the higher id's face first or last: the
        // common-case face pass gives up.
        for (std::size_t layout : {std::size_t{0}, std::size_t{1}}) {
            Floor f{"shared vertices", floors[layout].mesh, floors[layout].boards};
            const std::size_t n = f.mesh.faces.size();
            for (std::size_t i = 0; i < n; i += 7) {
                const std::size_t k = (i * 5 + 3) % n;
                f.mesh.faces[i].v[0] = f.mesh.faces[k].v[1];
            }
            floors.push_back(f);
        }
        // One shared vertex only, held first by the lower id: nothing but the higher id's lift
        // tells the two passes apart.
        for (std::size_t layout : {std::size_t{0}, std::size_t{1}}) {
            Floor f{"one shared vertex", floors[layout].mesh, floors[layout].boards};
            std::vector<Face>& faces = f.mesh.faces;
            std::size_t k = 1;
            while (k < faces.size() && faces[k].getMatID() <= faces[0].getMatID()) ++k;
            ASSERT_LT(k, faces.size());
            faces[k].v[0] = faces[0].v[1];
            floors.push_back(f);
        }
    }
    {
        // A dangling corner, and faces whose ids are beyond the boards.
        Floor f{"dangling and beyond", floors[0].mesh, floors[0].boards};
        f.mesh.faces[5].v[2] = 100000;
        f.mesh.faces[9].setMatID(static_cast<MtlID>(f.boards + 4));
        f.mesh.faces[10].setMatID(static_cast<MtlID>(f.boards));
        floors.push_back(f);
    }
    // Corners beyond the vertices that only the face pass's range check sees: just past the last
    // vertex on a face of no board, and the largest index on the last face (which is copied on
    // its own) or on a face in the middle of a block.
    struct Dangling {
        const char* name;
        std::size_t face;  // from the end when last
        bool last;
        bool noBoard;
        DWORD corner;
    };
    for (const Dangling& d : {Dangling{"just past, no board", 6, false, true, 0},
                              Dangling{"largest, last face", 0, true, false, 0xffffffffu},
                              Dangling{"largest, inside a block", 13, false, false, 0xffffffffu}}) {
        Floor f{d.name, floors[1].mesh, floors[1].boards};
        std::vector<Face>& faces = f.mesh.faces;
        Face& face = d.last ? faces.back() : faces[d.face];
        if (d.noBoard) face.setMatID(static_cast<MtlID>(f.boards + 1));
        face.v[2] = d.corner != 0 ? d.corner : static_cast<DWORD>(f.mesh.verts.size());
        floors.push_back(f);
    }

    // Boards as finishing leaves a floor of four-cornered boards: the undersides, the middle
    // outlines and the tops each a run of four per board, section after section; the caps (two
    // faces on the top run) of every board, then the first sides (eight faces from the
    // undersides to the middles) of every board, then the second sides (middles to tops).
    // Four vertices of no face follow the runs.
    struct Blocks {
        bool sidesDown = false;  // the second sides from the tops to the middles
        bool capsOnly = false;   // flat boards: the top runs and the caps alone
        DWORD corners = 4;       // of every board: its runs are this long, its caps a fan
        DWORD spare = 4;         // vertices of no face after the runs
    };
    auto finishedBoards = [&](std::size_t count, std::size_t entries, Blocks shape) {
        std::vector<MtlID> ids(entries);
        for (std::size_t i = 0; i < entries; ++i) ids[i] = static_cast<MtlID>(i);
        for (std::size_t i = entries; i > 1; --i) {
            std::swap(ids[i - 1], ids[static_cast<std::size_t>(rng.Next()) % i]);
        }
        Mesh mesh;
        const DWORD n = shape.corners;
        const DWORD runs = static_cast<DWORD>(n * count);
        mesh.verts.resize(3 * runs + shape.spare);
        for (std::size_t k = 0; k < shape.spare; ++k) {
            mesh.verts[3 * runs + k] = Point3(uniform(-50, 50), uniform(-50, 50), 1);
        }
        for (std::size_t b = 0; b < count; ++b) {
            const Point3 c(uniform(-50, 50), uniform(-50, 50), 0);
            const float l = uniform(5, 30), w = uniform(1, 5), h = uniform(0.5f, 3);
            for (DWORD k = 0; k < n; ++k) {
                // Corners about an ellipse (the four of a rectangle's for n = 4).
                const float angle =
                    kPi * (2.0f * static_cast<float>(k) + 1.0f) / static_cast<float>(n) - kPi;
                for (std::size_t s = 0; s < 3; ++s) {
                    mesh.verts[s * runs + n * b + k] =
                        Point3(c.x + l / 2 * std::cos(angle), c.y + w / 2 * std::sin(angle),
                               h * static_cast<float>(s) / 2.0f);
                }
            }
        }
        auto face = [&](std::size_t b, DWORD p, DWORD q, DWORD r) {
            Face f{};
            f.setVerts(p, q, r);
            f.setMatID(ids[b]);
            f.setEdgeVisFlags(1, 1, 0);
            mesh.faces.push_back(f);
        };
        for (std::size_t b = 0; b < count; ++b) {
            const DWORD a = 2 * runs + static_cast<DWORD>(n * b);
            for (DWORD k = 1; k + 1 < n; ++k) face(b, a, a + k, a + k + 1);
        }
        for (int section = 0; section < (shape.capsOnly ? 0 : 2); ++section) {
            for (std::size_t b = 0; b < count; ++b) {
                DWORD a = static_cast<DWORD>(section) * runs + static_cast<DWORD>(n * b);
                DWORD c = a + runs;
                if (section == 1 && shape.sidesDown) std::swap(a, c);
                for (DWORD k = 0; k < n; ++k) {
                    const DWORD k1 = (k + 1) % n;
                    face(b, a + k, a + k1, c + k1);
                    face(b, a + k, c + k1, c + k);
                }
            }
        }
        mesh.setNumVerts(mesh.getNumVerts(), true);
        mesh.setNumFaces(mesh.getNumFaces(), true);
        return mesh;
    };
    const std::size_t finished = floors.size();
    floors.push_back({"finished boards", finishedBoards(9, 11, {}), 11});
    floors.push_back({"finished boards, sides down", finishedBoards(6, 6, {true, false}), 6});
    floors.push_back({"finished caps", finishedBoards(8, 9, {false, true}), 9});
    // Boards of three, five and six corners: their caps and sides are not a four-cornered
    // board's blocks (though a fan's first two faces are caps of four).
    for (const DWORD corners : {3u, 5u, 6u}) {
        floors.push_back({"other corners", finishedBoards(7, 8, {false, false, corners}), 8});
    }
    // Beyond the first 256 faces, which tell whether the faces are laid out in blocks: boards
    // of four corners, and hexagons (the rest of whose faces then go one at a time).
    floors.push_back({"many finished boards", finishedBoards(16, 17, {}), 17});
    floors.push_back({"many hexagons", finishedBoards(12, 12, {false, false, 6}), 12});
    {
        // The three sections alone, without spare vertices, so that a board's runs lie a third
        // of the vertices apart and are taken together: as they are, with boards of other
        // corners (runs not of four), with heights about the tilt's threshold (groups of four
        // that the tilt splits), with a board of no id in the middle, and with two boards'
        // runs swapped but for their first vertices, in one section (whose owners then differ
        // from the other two's from the second vertex on). One or two spare vertices lie past the
        // three sections.
        const std::size_t aligned = floors.size();
        floors.push_back({"sections", finishedBoards(9, 11, {false, false, 4, 0}), 11});
        for (const DWORD corners : {3u, 5u}) {
            floors.push_back(
                {"sections, other corners", finishedBoards(7, 8, {false, false, corners, 0}), 8});
        }
        for (const DWORD spare : {1u, 2u}) {
            floors.push_back(
                {"sections, spare vertices", finishedBoards(9, 11, {false, false, 4, spare}), 11});
        }
        const Floor base = floors[aligned];
        Floor heights{"sections, heights about the threshold", base.mesh, base.boards};
        const float about[] = {0.0f, 0.0009f, 0.001f, 0.0011f, 0.5f};
        for (std::size_t j = 0; j < heights.mesh.verts.size(); j += 3) {
            heights.mesh.verts[j].z = about[static_cast<std::size_t>(rng.Next()) % 5];
        }
        floors.push_back(heights);
        Floor none{"sections, a board of no id", base.mesh, base.boards};
        const MtlID fourth = none.mesh.faces[6].getMatID();
        for (Face& f : none.mesh.faces) {
            if (f.getMatID() == fourth) f.setMatID(static_cast<MtlID>(base.boards + 2));
        }
        floors.push_back(none);
        for (const DWORD section : {0u, 1u, 2u}) {
            Floor swapped{"sections, two boards' runs swapped", base.mesh, base.boards};
            const DWORD from = static_cast<DWORD>(section * (base.mesh.verts.size() / 3));
            for (Face& f : swapped.mesh.faces) {
                for (DWORD& v : f.v) {
                    if (v >= from + 9 && v < from + 12) {
                        v += 4;
                    } else if (v >= from + 13 && v < from + 16) {
                        v -= 4;
                    }
                }
            }
            floors.push_back(swapped);
        }
    }
    {
        // Faces that break a block at every place of it: a corner on a vertex of no other face
        // (the block's faces then go on their own, and only they give that vertex an owner),
        // another board's id, a smoothing group (not compared), and the block's faces in another
        // order.
        const Floor base = floors[finished];
        const std::size_t n = base.mesh.faces.size();
        for (std::size_t at = 0; at < 10; ++at) {
            const std::size_t i = at < 2 ? 2 + at : 18 + 8 + (at - 2);
            Floor off{"a corner elsewhere", base.mesh, base.boards};
            off.mesh.faces[i].v[at % 3] = static_cast<DWORD>(base.mesh.verts.size() - 1 - at % 4);
            floors.push_back(off);
            // Another board's id, the lowest (the block's own unless board 1's is 0): its
            // vertices are then held by two groups, which the general pass finds.
            Floor other{"another board's id", base.mesh, base.boards};
            other.mesh.faces[i].setMatID(base.mesh.faces[i].getMatID() == 0 ? 1 : 0);
            floors.push_back(other);
            Floor sm{"a smoothing group", base.mesh, base.boards};
            sm.mesh.faces[i].setSmGroup(0xFFFFFFFFu);
            floors.push_back(sm);
            Floor order{"faces swapped", base.mesh, base.boards};
            std::swap(order.mesh.faces[i], order.mesh.faces[(i + 1) % n]);
            floors.push_back(order);
        }
        // Caps alone hold their runs. A cap of no board's id leaves a vertex to no group, and a
        // board whose caps lie on the run of an earlier board of a lower id (after a weld)
        // leaves those vertices to the lower id, with both lifts.
        const Floor caps = floors[finished + 2];
        for (std::size_t i = 2; i < 4; ++i) {
            Floor id{"a cap of no board", caps.mesh, caps.boards};
            id.mesh.faces[i].setMatID(static_cast<MtlID>(caps.boards + i));
            floors.push_back(id);
        }
        Floor none{"both caps of no board", caps.mesh, caps.boards};
        none.mesh.faces[2].setMatID(static_cast<MtlID>(caps.boards));
        none.mesh.faces[3].setMatID(static_cast<MtlID>(caps.boards));
        floors.push_back(none);
        Floor welded{"two boards on one run", caps.mesh, caps.boards};
        std::vector<Face>& wf = welded.mesh.faces;
        std::size_t later = 2;
        while (later < wf.size() && wf[later].getMatID() < wf[0].getMatID()) later += 2;
        ASSERT_LT(later, wf.size());
        for (int k = 0; k < 3; ++k) wf[later].v[k] = wf[0].v[k];
        for (int k = 0; k < 3; ++k) wf[later + 1].v[k] = wf[1].v[k];
        floors.push_back(welded);
        // A block whose runs end past the vertices: its faces on their own find the corner
        // beyond them.
        Floor cut{"runs past the vertices", base.mesh, base.boards};
        for (DWORD& v : cut.mesh.faces[4].v) v = v + 20000;
        for (DWORD& v : cut.mesh.faces[5].v) v = v + 20000;
        floors.push_back(cut);
        // Fewer than four vertices: no run fits.
        Floor few{"three vertices", Mesh(), 1};
        few.mesh.verts = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)};
        few.mesh.faces.resize(3);
        for (Face& f : few.mesh.faces) {
            f.setVerts(0, 1, 2);
            f.setMatID(0);
        }
        few.mesh.setNumVerts(3, true);
        few.mesh.setNumFaces(3, true);
        floors.push_back(few);
    }

    board_mapping::Forms& forms = board_mapping::FormsInUse();
    const board_mapping::Forms saved = forms;
    const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    for (const Floor& floor : floors) {
        BoardSet set;
        for (std::size_t b = 0; b < floor.boards; ++b) {
            set.centres.push_back(Point3(uniform(-50, 50), uniform(-50, 50), uniform(-0.5f, 0.5f)));
            set.rotations.push_back(uniform(-3, 3));
            set.tiltDirections.push_back(uniform(-3, 3));
            set.tiltAmounts.push_back(uniform(-2, 4));
            set.tiltMins.push_back(uniform(-20, 0));
            // Some boards without extent along their tilt.
            set.tiltExtents.push_back(b % 5 == 0 ? 0.0f : uniform(1, 30));
            set.uOffsets.push_back(uniform(-1, 1));
            set.vOffsets.push_back(uniform(-1, 1));
        }
        for (int options = 0; options < 128; ++options) {
            SCOPED_TRACE(::testing::Message() << floor.name << ", options " << options);
            const bool direction = options & 1;
            BoardSet used = set;
            if (!(options & 2)) used.rotations.clear();
            if (!(options & 4)) used.tiltDirections.clear();
            SetInt(RandomOffsetU, (options & 8) != 0);
            SetInt(RandomOffsetV, (options & 16) != 0);
            SetInt(FlipU, (options & 32) != 0);
            SetInt(FlipV, (options & 64) != 0);
            const Matrix3 turn = TurnZ(0.7f);
            std::vector<Mesh> results;
            std::vector<int> nextDraws;
            for (int form = 0; form < 16; ++form) {
                forms.facesApart = (form & 1) != 0;
                forms.fourVertices = (form & 2) != 0;
                forms.boardBlocks = (form & 4) != 0;
                forms.boardSections = (form & 8) != 0;
                Mesh mesh = floor.mesh;
                runtime::srand(99);
                Map(mesh, used, 20, 3, direction ? &turn : nullptr);
                results.push_back(mesh);
                nextDraws.push_back(runtime::rand());
            }
            forms = saved;
            const Mesh& general = results[0];
            for (int form = 1; form < 16; ++form) {
                SCOPED_TRACE(form);
                const Mesh& fast = results[static_cast<std::size_t>(form)];
                EXPECT_EQ(nextDraws[static_cast<std::size_t>(form)], nextDraws[0]);
                ASSERT_EQ(fast.verts.size(), general.verts.size());
                ASSERT_EQ(fast.getNumMapVerts(kChannel), general.getNumMapVerts(kChannel));
                ASSERT_EQ(fast.Map(kChannel).tf.size(), general.Map(kChannel).tf.size());
                int mismatches = 0;
                for (std::size_t j = 0; j < general.verts.size(); ++j) {
                    const Point3 &a = fast.verts[j], &b = general.verts[j];
                    const UVVert &ta = fast.Map(kChannel).tv[j], &tb = general.Map(kChannel).tv[j];
                    if (bits(a.x) != bits(b.x) || bits(a.y) != bits(b.y) ||
                        bits(a.z) != bits(b.z) || bits(ta.x) != bits(tb.x) ||
                        bits(ta.y) != bits(tb.y) || bits(ta.z) != bits(tb.z)) {
                        if (++mismatches <= 3) ADD_FAILURE() << "vertex " << j;
                    }
                }
                for (std::size_t i = 0; i < general.Map(kChannel).tf.size(); ++i) {
                    for (int k = 0; k < 3; ++k) {
                        EXPECT_EQ(fast.Map(kChannel).tf[i].t[k], general.Map(kChannel).tf[i].t[k]);
                    }
                }
            }
        }
    }
    forms = saved;
}

}  // namespace
}  // namespace plankset
