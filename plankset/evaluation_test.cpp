// The evaluation as the host drives it: through ModifyObject on a triangle-mesh object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "host/runtime/runtime_rand.h"
#include "host/win32/message_box.h"
#include "plankset/testing/bases.h"
#include "plankset/testing/modifier_fixture.h"

namespace plankset {
namespace {

using testing::Folded;
using testing::Rectangle;

class EvaluationTest : public testing::ModifierFixture {
  protected:
    void SetUp() override {
        ModifierFixture::SetUp();
        ClearMessageBoxLog();
        SetMessageBoxHandler([this](const MessageBoxRecord&) { return answer; });
    }
    void TearDown() override {
        SetMessageBoxHandler(nullptr);
        ModifierFixture::TearDown();
    }
    // Evaluates the modifier on base and returns the resulting mesh.
    Mesh Evaluate(const Mesh& base) {
        TriObject object;
        object.mesh = base;
        ObjectState os(&object);
        ModContext mc;
        mod->ModifyObject(0, mc, &os, &node);
        return object.mesh;
    }
    int BoxesWithCaption(const wchar_t* caption) {
        int n = 0;
        for (const auto& box : MessageBoxLog()) n += box.caption == caption;
        return n;
    }

    int answer = IDCANCEL;
    testing::OriginNode node;
};

bool SameMesh(const Mesh& a, const Mesh& b) {
    if (a.getNumVerts() != b.getNumVerts() || a.getNumFaces() != b.getNumFaces()) return false;
    for (int i = 0; i < a.getNumVerts(); ++i) {
        if (a.getVert(i) != b.getVert(i)) return false;
    }
    for (int f = 0; f < a.getNumFaces(); ++f) {
        const Face &fa = a.faces[static_cast<std::size_t>(f)],
                   &fb = b.faces[static_cast<std::size_t>(f)];
        if (fa.v[0] != fb.v[0] || fa.v[1] != fb.v[1] || fa.v[2] != fb.v[2] ||
            fa.getMatID() != fb.getMatID())
            return false;
    }
    return true;
}

TEST(Coplanarity, Cases) {
    struct Case {
        const char* name;
        Mesh mesh;
        bool refused;
    };
    Mesh flipped = Rectangle(10, 10);
    flipped.faces[1].setVerts(0, 3, 2);  // face 0 upside down
    Mesh single = Rectangle(10, 10);
    single.setNumFaces(1, true);
    Case cases[] = {
        {"flat", Rectangle(10, 10), false},       {"one face", single, false},
        {"folded 10 degrees", Folded(10), false}, {"folded 20 degrees", Folded(20), true},
        {"upside-down face", flipped, true},      {"no faces", Mesh(), false},
    };
    for (Case& c : cases) EXPECT_EQ(HasNonCoplanarFaces(c.mesh), c.refused) << c.name;
}

TEST_F(EvaluationTest, FlatBaseShowsNoWarningAndBuildsBoards) {
    Mesh out = Evaluate(Rectangle(5000, 4000));
    EXPECT_TRUE(MessageBoxLog().empty());
    EXPECT_GT(out.getNumFaces(), 100);
    EXPECT_TRUE(mod->inputChecked);
}

TEST_F(EvaluationTest, TiltedBaseWarnsOnceAndOkIsFinal) {
    answer = IDOK;
    Evaluate(Folded(20));
    Evaluate(Folded(30));
    EXPECT_EQ(BoxesWithCaption(L"Input Mesh Warning"), 1);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text,
              L"Invalid input mesh detected.\nPlankset requires a coplanar base object, "
              L"continue?");
    EXPECT_EQ(MessageBoxLog()[0].type, MB_OKCANCEL | MB_ICONWARNING);
}

TEST_F(EvaluationTest, CancelRefusesForGoodButCloneAndReloadStartAfresh) {
    const Mesh tilted = Folded(20);
    EXPECT_TRUE(SameMesh(Evaluate(tilted), tilted));
    EXPECT_EQ(mod->inputAccepted, 0);
    // Refused: even a flat base passes unchanged, and without a message.
    const Mesh flat = Rectangle(1000, 1000);
    EXPECT_TRUE(SameMesh(Evaluate(flat), flat));
    EXPECT_EQ(MessageBoxLog().size(), 1u);

    auto* clone = static_cast<PlanksetMod*>(mod->Clone(NewRemapDir()));
    EXPECT_FALSE(clone->inputChecked);
    EXPECT_EQ(clone->inputAccepted, 1);
    clone->DeleteThis();

    auto* loaded = static_cast<PlanksetMod*>(GetPlanksetModDesc()->Create(TRUE));
    TriObject object;
    object.mesh = tilted;
    ObjectState os(&object);
    ModContext mc;
    loaded->ModifyObject(0, mc, &os, &node);
    EXPECT_EQ(MessageBoxLog().size(), 1u);  // a scene's instance never asks
    EXPECT_GT(object.mesh.getNumFaces(), 4);
    loaded->DeleteThis();
}

TEST_F(EvaluationTest, SameSeedSameFloorOtherSeedOtherFloor) {
    Set(Offset_X, 5.0f);
    Set(MaxRotation, 0.5f);
    SetInt(Length_L, 0);
    Set(Length_R, 300.0f);
    const Mesh base = Rectangle(3000, 2000);
    Mesh a = Evaluate(base);
    Mesh b = Evaluate(base);
    EXPECT_TRUE(SameMesh(a, b));
    SetInt(Seed, 54321);
    EXPECT_FALSE(SameMesh(Evaluate(base), a));
}

TEST_F(EvaluationTest, EmptyBaseStaysEmptyAndSeeds) {
    runtime::srand(999);
    Mesh out = Evaluate(Mesh());
    EXPECT_EQ(out.getNumFaces(), 0);
    EXPECT_TRUE(MessageBoxLog().empty());
    runtime::srand(12345);
    int expected = runtime::rand();
    Evaluate(Mesh());
    EXPECT_EQ(runtime::rand(), expected);  // seeded from Seed even though nothing was built
}

TEST_F(EvaluationTest, ManualUpdateHandsOutTheCache) {
    SetInt(LiveUpdate, LIVE_UPDATE_MANUALLY);
    const Mesh base = Rectangle(3000, 2000);
    Mesh first = Evaluate(base);
    ASSERT_GT(first.getNumVerts(), 0);
    Set(Length, 500.0f);
    EXPECT_TRUE(SameMesh(Evaluate(base), first));
    // An input without faces is not replaced by the cache.
    EXPECT_EQ(Evaluate(Mesh()).getNumFaces(), 0);
    // Emptying the cache rebuilds with the new length.
    mod->FreeCaches();
    EXPECT_FALSE(SameMesh(Evaluate(base), first));

    SetInt(LiveUpdate, LIVE_UPDATE_ALWAYS);
    Mesh rebuilt = Evaluate(base);
    Set(Length, 700.0f);
    const Mesh always = Evaluate(base);
    EXPECT_FALSE(SameMesh(always, rebuilt));
    // Every complete evaluation keeps its result, whatever the mode: switched to "Manually",
    // the modifier hands out the floor of the last evaluation, not an older one.
    SetInt(LiveUpdate, LIVE_UPDATE_MANUALLY);
    Set(Length, 900.0f);
    EXPECT_TRUE(SameMesh(Evaluate(base), always));
}

TEST_F(EvaluationTest, BoardCountWarningEveryTimeAndCancelLeavesTheFlattenedBase) {
    // The default boards on a 10000 square: an estimate of about 1428.6.
    const Mesh base = Rectangle(10000, 10000, 10.0f);
    Evaluate(base);
    EXPECT_TRUE(MessageBoxLog().empty());
    SetInt(WarnMaxBoard, 1000);
    Mesh out = Evaluate(base);
    Evaluate(base);
    EXPECT_EQ(BoxesWithCaption(L"Pattern Creation Warning"), 2);
    EXPECT_EQ(MessageBoxLog()[0].text,
              L"More boards created than specified in Max Boards.\nEither raise the maximum, or "
              L"make the boards larger\nOK to continue, or Cancel creating floor?");
    // Cancelled: the base moved to z = 0, nothing built.
    ASSERT_EQ(out.getNumVerts(), 4);
    for (const Point3& v : out.verts) EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(out.getVert(2), Point3(10000, 10000, 0));
}

TEST_F(EvaluationTest, CentreOffsetWidensThePatternBox) {
    const Mesh base = Rectangle(10000, 10000);
    SetInt(WarnMaxBoard, 1429);  // just above the estimate of the bare box
    Evaluate(base);
    EXPECT_TRUE(MessageBoxLog().empty());
    for (float shift : {5.0f, -5.0f}) {
        ClearMessageBoxLog();
        mod->pblock->SetValue(ModifierCenter, 0, TransMatrix(Point3(shift, 0, 0)), 0);
        Evaluate(base);
        EXPECT_EQ(BoxesWithCaption(L"Pattern Creation Warning"), 1) << shift;
    }
}

TEST_F(EvaluationTest, BasketWeaveEstimateUsesSubBoardWidth) {
    // 90 * 2 / 3 - 1 = 59 across, 180 along: a 5900 x 1800 base holds 1000 cells of boards.
    SetInt(FloorPattern, BasketWeave);
    Set(Length, 90.0f);
    Set(GroutLength, 2.0f);
    Set(Scale, 2.0f);
    SetInt(BasketWeaveSubBoards, 3);
    SetInt(WarnMaxBoard, 1001);
    answer = IDCANCEL;
    Evaluate(Rectangle(5900, 1800));
    EXPECT_TRUE(MessageBoxLog().empty());
    SetInt(WarnMaxBoard, 999);
    Evaluate(Rectangle(5900, 1800));
    EXPECT_EQ(BoxesWithCaption(L"Pattern Creation Warning"), 1);
}

// A length of 0, -0 or below, or a scale of 0, gives boards of no size: however the division
// comes out (infinity, -infinity, a value below 0, or no number over a box of no area), the
// estimate counts as infinite and the warning shows.
TEST_F(EvaluationTest, EstimateOfBoardsWithoutSizeWarns) {
    struct Case {
        const char* name;
        int pattern;
        ParamID id;
        float value;
        Mesh base;
    };
    const std::vector<Case> cases = {
        {"basket weave, length 0", BasketWeave, Length, 0.0f, Rectangle(5000, 4000)},
        {"basket weave, length 0.1", BasketWeave, Length, 0.1f, Rectangle(5000, 4000)},
        {"standard, length -0", Standard, Length, -0.0f, Rectangle(5000, 4000)},
        {"hexagon, length -0", Hexagon, Length, -0.0f, Rectangle(5000, 4000)},
        {"herringbone, scale 0 over a base of no area", Herringbone, Scale, 0.0f, Rectangle(0, 0)},
    };
    answer = IDCANCEL;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearMessageBoxLog();
        SetInt(FloorPattern, c.pattern);
        Set(Length, 1000.0f);
        Set(Scale, 1.0f);
        Set(c.id, c.value);
        Evaluate(c.base);
        EXPECT_EQ(BoxesWithCaption(L"Pattern Creation Warning"), 1);
    }
}

// Standard floors whose boards are mostly far shorter or whose rows far narrower than the
// nominal sizes, that drift back, or floors of any pattern that start far before the box: the
// estimate of nominal boards counts a handful, the floor lays thousands of times the warning
// limit (or has no end), and the warning shows. Random sizes near the nominal ones, or a start
// a little before the box, still show none.
TEST_F(EvaluationTest, StandardFloorsFarBeyondTheLimitWarn) {
    struct Case {
        const char* name;
        std::vector<std::pair<ParamID, float>> values;
        int warnMaxBoard;
        bool warns;
    };
    const std::vector<Case> cases = {
        {"lengths mostly 0.001", {{Length_L, 0}, {Length_R, 0.001f}, {Length_S, 0}}, 1000, true},
        {"widths mostly 0.001", {{Width_L, 0}, {Width_R, 0.001f}, {Width_S, 0}}, 100, true},
        {"rows drifting back", {{Width_L, 0}, {Width_R, 10}, {Width_S, -0.05f}}, 10000, true},
        {"boards drifting back", {{Length_L, 0}, {Length_R, 100}, {Length_S, -0.05f}}, 10000, true},
        {"rows starting far before the box", {{ObjOffsetX, 1e6f}}, 100, true},
        {"herringbone starting far before the box",
         {{FloorPattern, static_cast<float>(Herringbone)}, {ObjOffsetX, 1e7f}},
         100,
         true},
        {"basket weave starting far below the box",
         {{FloorPattern, static_cast<float>(BasketWeave)}, {ObjOffsetY, 1e7f}},
         100,
         true},
        {"hexagons starting a little before the box",
         {{FloorPattern, static_cast<float>(Hexagon)}, {ObjOffsetX, 100}, {ObjOffsetY, 100}},
         100,
         false},
        {"lengths from 500", {{Length_L, 0}, {Length_R, 500}}, 10, false},
        {"lengths mostly 0.001, a high limit",
         {{Length_L, 0}, {Length_R, 0.001f}, {Length_S, 0}},
         10000,
         false},
    };
    answer = IDCANCEL;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mod->DeleteThis();
        mod = static_cast<PlanksetMod*>(GetPlanksetModDesc()->Create(FALSE));
        for (const auto& [id, value] : c.values) Set(id, value);
        SetInt(WarnMaxBoard, c.warnMaxBoard);
        ClearMessageBoxLog();
        Evaluate(Rectangle(100, 100));
        EXPECT_EQ(BoxesWithCaption(L"Pattern Creation Warning"), c.warns ? 1 : 0);
    }
    // Random lengths near the nominal one on the default base: no warning, as before.
    mod->DeleteThis();
    mod = static_cast<PlanksetMod*>(GetPlanksetModDesc()->Create(FALSE));
    Set(Length_L, 0);
    Set(Length_R, 100);
    ClearMessageBoxLog();
    Evaluate(Rectangle(5000, 4000));
    EXPECT_EQ(BoxesWithCaption(L"Pattern Creation Warning"), 0);
}

// After OK such a floor is laid whole: its board limit follows the boards counted, not the
// warning limit.
TEST_F(EvaluationTest, AcceptedFloorFarBeyondTheLimitIsLaidWhole) {
    Set(Length_L, 0);
    Set(Length_R, 0.001f);
    Set(Length_S, 0);
    SetInt(WarnMaxBoard, 100);
    answer = IDOK;
    const Mesh accepted = Evaluate(Rectangle(100, 100));
    EXPECT_EQ(BoxesWithCaption(L"Pattern Creation Warning"), 1);
    SetInt(WarnMaxBoard, 100000000);
    const Mesh unlimited = Evaluate(Rectangle(100, 100));
    EXPECT_TRUE(SameMesh(accepted, unlimited));
}

// Parameters and bases at the limits of single precision: the arithmetic overflows, and the
// floor leaves out what overflowed rather than write a vertex that is not finite. Nor is a map
// vertex: a nominal length or width of 0 (with the random sizes of Standard above it) is a
// texture scale of 0.
TEST_F(EvaluationTest, NoVertexWrittenIsNotFinite) {
    struct Case {
        const char* name;
        Mesh base;
        std::vector<std::pair<ParamID, float>> floats;
        int answer;
        int leastVerts;  // what must be left: the base on Cancel, boards otherwise
    };
    const float huge = 3.4e38f;
    const std::vector<Case> cases = {
        // Face 0's normal overflows: the base became no number on Cancel.
        {"base beyond 1.8e19, cancelled",
         Rectangle(4e19f, 3e19f, 0, -2e19f, -1e19f),
         {},
         IDCANCEL,
         4},
        {"base beyond 1.8e19, boards to match",
         Rectangle(4e19f, 3e19f, 0, -2e19f, -1e19f),
         {{Length, 1e19f}, {Width, 1e18f}, {GroutLength, 1e16f}},
         IDOK,
         100},
        {"tilt beyond the largest float",
         Rectangle(5000, 4000),
         {{Tilt, huge}, {Scale, 2.0f}},
         IDOK,
         0},
        {"herringbone width near the largest float",
         Rectangle(5000, 4000),
         {{FloorPattern, static_cast<float>(Herringbone)}, {Width, huge}},
         IDOK,
         0},
        {"extrusion and bevel near the largest float",
         Rectangle(5000, 4000),
         {{Extrude, huge}, {Bevel, huge}},
         IDOK,
         0},
        {"length 0, boards up to 100",
         Rectangle(5000, 4000),
         {{Length, 0.0f}, {Length_L, 0.0f}, {Length_R, 100.0f}},
         IDOK,
         100},
        {"length 0, boards up to 100, random U offsets",
         Rectangle(5000, 4000),
         {{Length, 0.0f}, {Length_L, 0.0f}, {Length_R, 100.0f}, {RandomOffsetU, 1.0f}},
         IDOK,
         100},
        {"width 0, rows up to 50, random V offsets, flipped",
         Rectangle(5000, 4000),
         {{Width, 0.0f}, {Width_L, 0.0f}, {Width_R, 50.0f}, {RandomOffsetV, 1.0f}, {FlipV, 1.0f}},
         IDOK,
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mod->DeleteThis();
        mod = static_cast<PlanksetMod*>(GetPlanksetModDesc()->Create(FALSE));
        for (const auto& [id, value] : c.floats) Set(id, value);
        answer = c.answer;
        const Mesh m = Evaluate(c.base);
        EXPECT_GE(m.getNumVerts(), c.leastVerts);
        int notFinite = 0;
        for (const Point3& p : m.verts) {
            notFinite += !(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        }
        EXPECT_EQ(notFinite, 0);
        int mapNotFinite = 0;
        for (int mp = 0; mp < m.getNumMaps(); ++mp) {
            if (!m.mapSupport(mp)) continue;
            for (const UVVert& uv : m.Map(mp).tv) {
                mapNotFinite +=
                    !(std::isfinite(uv.x) && std::isfinite(uv.y) && std::isfinite(uv.z));
            }
        }
        EXPECT_EQ(mapNotFinite, 0);
        for (const Face& f : m.faces) {
            for (DWORD v : f.v) ASSERT_LT(v, m.verts.size());
        }
    }
}

TEST_F(EvaluationTest, FloorFollowsTheBaseIntoItsPlane) {
    // A base at height 10 facing +Z: the boards stand on it, 1.5 high by default.
    Mesh raised = Evaluate(Rectangle(2000, 1000, 10.0f));
    ASSERT_GT(raised.getNumVerts(), 0);
    float lo = 1e30f, hi = -1e30f;
    for (const Point3& v : raised.verts) lo = std::fmin(lo, v.z), hi = std::fmax(hi, v.z);
    EXPECT_FLOAT_EQ(lo, 10.0f);
    EXPECT_FLOAT_EQ(hi, 11.5f);
    // A base facing -Z is turned over without mirroring; the boards stand on its lower side.
    Mesh down = Rectangle(2000, 1000, -3.0f);
    for (Face& f : down.faces) std::swap(f.v[1], f.v[2]);
    Mesh out = Evaluate(down);
    ASSERT_GT(out.getNumVerts(), 0);
    lo = 1e30f, hi = -1e30f;
    for (const Point3& v : out.verts) lo = std::fmin(lo, v.z), hi = std::fmax(hi, v.z);
    EXPECT_NEAR(hi, -3.0f, 1e-3f);
    EXPECT_NEAR(lo, -4.5f, 1e-3f);
}

TEST_F(EvaluationTest, ZeroAreaFirstFaceStillLaysTheFloorOnTheBase) {
    // Face 0 has its three corners on the bottom edge: no normal, so the test warns. After OK
    // the floor must still lie on the base, not in a frame scaled by the undefined normal.
    Mesh base = Rectangle(5000, 4000, 2.0f);
    base.setNumVerts(5, true);
    base.verts[4] = Point3(2500, 0, 2.0f);
    base.setNumFaces(3, true);
    base.faces[2] = base.faces[1];
    base.faces[1] = base.faces[0];
    base.faces[0].setVerts(0, 4, 1);
    answer = IDOK;
    Mesh out = Evaluate(base);
    EXPECT_EQ(BoxesWithCaption(L"Input Mesh Warning"), 1);
    ASSERT_GT(out.getNumFaces(), 100);
    const Box3 box = out.getBoundingBox();
    EXPECT_GE(box.pmin.x, -0.01f);
    EXPECT_LE(box.pmax.x, 5000.01f);
    EXPECT_GE(box.pmin.y, -0.01f);
    EXPECT_LE(box.pmax.y, 4000.01f);
    EXPECT_FLOAT_EQ(box.pmin.z, 2.0f);
    EXPECT_FLOAT_EQ(box.pmax.z, 3.5f);
}

TEST_F(EvaluationTest, DirectionTurnsTheBoards) {
    SetInt(DoExtrude, 0);
    SetInt(DoBevel, 0);
    Set(Direction, 0.5235988f);  // 30 degrees
    Mesh out = Evaluate(Rectangle(3000, 3000));
    // Boards that the clip left whole keep their four corners; their long sides run at 30
    // degrees.
    std::map<MtlID, std::set<DWORD>> cornersOf;
    for (const Face& f : out.faces) cornersOf[f.getMatID()].insert(f.v, f.v + 3);
    int whole = 0;
    for (const auto& [id, corners] : cornersOf) {
        if (corners.size() != 4) continue;
        std::vector<Point3> p;
        for (DWORD v : corners) p.push_back(out.verts[v]);
        // Of the six distances between corners, the third and fourth longest are the long sides.
        std::vector<std::pair<float, Point3>> sides;
        for (std::size_t a = 0; a < 4; ++a) {
            for (std::size_t b = a + 1; b < 4; ++b)
                sides.emplace_back((p[b] - p[a]).Length(), p[b] - p[a]);
        }
        std::sort(sides.begin(), sides.end(),
                  [](const auto& x, const auto& y) { return x.first > y.first; });
        // Whole default boards only: 1000 long, 70 wide.
        if (std::fabs(sides[2].first - 1000.0f) > 0.01f ||
            std::fabs(sides[4].first - 70.0f) > 0.01f)
            continue;
        const Point3 e = sides[2].second;
        float angle = std::atan2(e.y, e.x);
        if (angle < 0.0f) angle += 3.1415927f;
        EXPECT_NEAR(angle, 0.5235988f, 1e-3f) << "board " << id;
        ++whole;
    }
    EXPECT_GT(whole, 50);
}

}  // namespace
}  // namespace plankset
