// The Center sub-object: the host's transform calls on ModifierCenter, and the floor the
// evaluation lays for a moved, turned or scaled Center.
#include "plankset/center_subobject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "host/geom/quat.h"
#include "host/win32/message_box.h"
#include "plankset/plankset_mod.h"
#include "plankset/testing/bases.h"
#include "plankset/testing/modifier_fixture.h"

namespace plankset {
namespace {

constexpr float kQuarterTurn = 1.5707964f;

void ExpectNear(const Point3& a, const Point3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class CenterTest : public testing::ModifierFixture {
  protected:
    Matrix3 Center() { return mod->pblock->GetMatrix3(ModifierCenter, 0, 0); }
    void SetCenter(const Matrix3& m) { mod->pblock->SetValue(ModifierCenter, 0, m, 0); }
};

TEST_F(CenterTest, MoveAddsTheIncrementSeenInTheAxisFrame) {
    Matrix3 identity;
    Point3 val(10, 0, 0);
    mod->Move(480, identity, identity, val);
    EXPECT_EQ(Center().GetTrans(), Point3(10, 0, 0));
    EXPECT_EQ(Center().GetRow(0), Point3(1, 0, 0)) << "the 3x3 part stays";

    // With the part's frame equal to the axis frame the increment is added as it is.
    Matrix3 frame = RotateZMatrix(0.7f) * TransMatrix(Point3(40, -3, 2));
    Point3 step(1, 2, 3);
    mod->Move(0, frame, frame, step, TRUE);
    ExpectNear(Center().GetTrans(), Point3(11, 2, 3));
}

TEST_F(CenterTest, RotateTurnsTheAxesAboutTheCentresOwnOrigin) {
    SetCenter(TransMatrix(Point3(5, 5, 0)));
    Matrix3 identity;
    Quat quarter(AngAxis(Point3(0, 0, 1), kQuarterTurn));
    mod->Rotate(0, identity, identity, quarter);
    const Matrix3 c = Center();
    EXPECT_EQ(c.GetTrans(), Point3(5, 5, 0));
    ExpectNear(c.GetRow(0), RotateZMatrix(kQuarterTurn).GetRow(0));
    ExpectNear(c.GetRow(1), RotateZMatrix(kQuarterTurn).GetRow(1));
}

TEST_F(CenterTest, ScaleScalesTheAxesAndKeepsTheTranslation) {
    SetCenter(TransMatrix(Point3(7, 8, 9)));
    Matrix3 identity;
    Point3 twice(2, 2, 2);
    mod->Scale(0, identity, identity, twice);
    const Matrix3 c = Center();
    EXPECT_EQ(c.GetRow(0), Point3(2, 0, 0));
    EXPECT_EQ(c.GetRow(1), Point3(0, 2, 0));
    EXPECT_EQ(c.GetRow(2), Point3(0, 0, 2));
    EXPECT_EQ(c.GetTrans(), Point3(7, 8, 9));
}

TEST_F(CenterTest, SubObjectTypeIsNamedOnceAndOnlyLevelZeroExists) {
    EXPECT_EQ(mod->NumSubObjTypes(), 1);
    EXPECT_EQ(mod->GetSubObjType(1), nullptr);
    ISubObjType* type = mod->GetSubObjType(0);
    ASSERT_EQ(type, &CenterSubObjType);
    EXPECT_STREQ(type->GetName(), L"Center");
    EXPECT_STREQ(CenterSubObjType.GetImageFile(), L"SubObjectIcons");
    EXPECT_EQ(CenterSubObjType.GetImageIndex(), 18);
    // Later calls do not load the name again.
    CenterSubObjType.SetName(L"renamed");
    EXPECT_STREQ(mod->GetSubObjType(0)->GetName(), L"renamed");
    CenterSubObjType.SetName(L"Center");
}

TEST_F(CenterTest, ActivatingTheCenterLevelHandsOverTheEditingModes) {
    Interface* ip = GetCOREInterface();
    mod->BeginEditParams(ip, 0, nullptr);
    CommandMode sentinel;
    XFormModes modes(&sentinel, &sentinel, &sentinel, &sentinel, &sentinel, &sentinel);
    mod->ActivateSubobjSel(0, modes);
    EXPECT_EQ(modes.move, &sentinel) << "the object level leaves the modes alone";
    mod->ActivateSubobjSel(1, modes);
    EXPECT_EQ(modes.move, PlanksetMod::CenterMoveMode);
    EXPECT_EQ(modes.rotate, PlanksetMod::CenterRotateMode);
    EXPECT_EQ(modes.scale, PlanksetMod::CenterNUScaleMode);
    EXPECT_EQ(modes.uscale, PlanksetMod::CenterUScaleMode);
    EXPECT_EQ(modes.squash, PlanksetMod::CenterSquashMode);
    EXPECT_EQ(modes.select, nullptr);
    mod->EndEditParams(ip, END_EDIT_REMOVEUI, nullptr);
}

TEST_F(CenterTest, GizmoIsReportedInWorldSpace) {
    class MovedNode : public INode {
      public:
        Matrix3 GetObjectTM(TimeValue, Interval*) override {
            return TransMatrix(Point3(100, 0, 0));
        }
        ULONG GetHandle() override { return 2; }
    } node;
    class Recorder : public SubObjAxisCallback {
      public:
        void Center(Point3 c, int id) override { center = c, centerId = id; }
        void TM(Matrix3 m, int id) override { tm = m, tmId = id; }
        Point3 center{};
        Matrix3 tm;
        int centerId = -1, tmId = -1;
    } cb;
    mod->GetSubObjectCenters(&cb, 0, &node, nullptr);
    EXPECT_EQ(cb.center, Point3(100, 0, 0));
    EXPECT_EQ(cb.centerId, 0);
    SetCenter(RotateZMatrix(kQuarterTurn) * TransMatrix(Point3(1, 2, 0)));
    mod->GetSubObjectTMs(&cb, 0, &node, nullptr);
    EXPECT_EQ(cb.tmId, 0);
    ExpectNear(cb.tm.GetTrans(), Point3(101, 2, 0));
    ExpectNear(cb.tm.GetRow(0), RotateZMatrix(kQuarterTurn).GetRow(0));
}

// ---------------------------------------------------------------------------------------------
// The floor under a moved, turned or scaled Center

// A regular floor: boards 1000 by 100 without grout, rows not offset, nothing random, flat.
class CenterFloorTest : public CenterTest {
  protected:
    void SetUp() override {
        CenterTest::SetUp();
        SetMessageBoxHandler([](const MessageBoxRecord&) { return IDOK; });
        SetInt(DoExtrude, 0);
        SetInt(DoBevel, 0);
        Set(GroutLength, 0.0f);  // the grout lock copies it into GroutWidth
        Set(Length, 1000.0f);
        Set(Width, 100.0f);
        Set(MinRowOffset, 0.0f);
        SetInt(RandomOffsetU, 0);
        SetInt(RandomOffsetV, 0);
    }
    void TearDown() override {
        SetMessageBoxHandler(nullptr);
        CenterTest::TearDown();
    }
    Mesh Evaluate(const Mesh& input) {
        TriObject object;
        object.mesh = input;
        ObjectState os(&object);
        ModContext mc;
        testing::OriginNode node;
        mod->ModifyObject(0, mc, &os, &node);
        return object.mesh;
    }
    static double Area(const Mesh& m) {
        double area = 0;
        for (const Face& f : m.faces) {
            const Point3 a = m.verts[f.v[0]], b = m.verts[f.v[1]], c = m.verts[f.v[2]];
            area += 0.5 * static_cast<double>((b - a).x * (c - a).y - (b - a).y * (c - a).x);
        }
        return area;
    }
    // Width and height of every board the clip left whole (four corners).
    static std::vector<Point3> WholeBoardSizes(const Mesh& m) {
        std::map<MtlID, std::set<DWORD>> corners;
        for (const Face& f : m.faces) corners[f.getMatID()].insert(f.v, f.v + 3);
        std::vector<Point3> sizes;
        for (const auto& [id, vs] : corners) {
            if (vs.size() != 4) continue;
            Box3 box;
            for (DWORD v : vs) box += m.verts[v];
            sizes.push_back(box.pmax - box.pmin);
        }
        return sizes;
    }
    // Expects the floor to cover exactly the 2000 x 1000 base at height 0.
    static void ExpectOnTheBase(const Mesh& floor) {
        ASSERT_GT(floor.getNumFaces(), 0);
        const Box3 box = floor.getBoundingBox();
        ExpectNear(box.pmin, Point3(0, 0, 0), 1e-2f);
        ExpectNear(box.pmax, Point3(2000, 1000, 0), 1e-2f);
        EXPECT_NEAR(Area(floor), 2000.0 * 1000.0, 1.0);
    }

    const Mesh base = testing::Rectangle(2000, 1000);
};

TEST_F(CenterFloorTest, MovedCenterMovesThePatternNotTheFloor) {
    ExpectOnTheBase(Evaluate(base));
    SetCenter(TransMatrix(Point3(300, 50, 0)));
    Mesh floor = Evaluate(base);
    ExpectOnTheBase(floor);
    // Board ends fall on x = 300 + k 1000 and row edges on y = 50 + k 100, besides the base's
    // own edges.
    for (const Point3& v : floor.verts) {
        const float x = std::fmod(v.x + 1000.0f, 1000.0f), y = std::fmod(v.y + 100.0f, 100.0f);
        EXPECT_TRUE(v.x < 0.01f || v.x > 1999.99f || std::fabs(x - 300.0f) < 0.01f) << v.x;
        EXPECT_TRUE(v.y < 0.01f || v.y > 999.99f || std::fabs(y - 50.0f) < 0.01f) << v.y;
    }
    // Each board is mapped in its own frame: its texture coordinates stay within 0..1.
    const UVVert* uv = floor.mapVerts(1);
    ASSERT_NE(uv, nullptr);
    for (int i = 0; i < floor.getNumVerts(); ++i) {
        EXPECT_GE(uv[i].x, -1e-4f);
        EXPECT_LE(uv[i].x, 1.0001f);
        EXPECT_GE(uv[i].y, -1e-4f);
        EXPECT_LE(uv[i].y, 1.0001f);
    }
}

TEST_F(CenterFloorTest, TurnedCenterTurnsTheBoards) {
    SetCenter(RotateZMatrix(kQuarterTurn) * TransMatrix(Point3(20, 0, 0)));
    const Mesh floor = Evaluate(base);
    ExpectOnTheBase(floor);
    const auto sizes = WholeBoardSizes(floor);
    ASSERT_FALSE(sizes.empty());
    // The boards run along y now; the turn is about the Center at x = 20, so the columns
    // start there and the base's edges cut the first and last.
    int whole = 0;
    for (const Point3& s : sizes) {
        // A board that ends within a rounding of the base's edge leaves a sliver of it over the
        // base, which the clip keeps.
        if (s.y < 0.01f) continue;
        EXPECT_NEAR(s.y, 1000.0f, 0.01f);
        EXPECT_LE(s.x, 100.01f);
        whole += std::fabs(s.x - 100.0f) < 0.01f;
    }
    EXPECT_EQ(whole, 19);
    for (const Point3& v : floor.verts) {
        const float x = std::fmod(v.x + 1000.0f, 100.0f);
        EXPECT_TRUE(v.x < 0.01f || v.x > 1999.99f || std::fabs(x - 20.0f) < 0.01f) << v.x;
    }
}

TEST_F(CenterFloorTest, ScaledCenterScalesTheBoards) {
    Matrix3 half;
    half.SetScale(Point3(0.5f, 0.5f, 0.5f));
    SetCenter(half);
    const Mesh floor = Evaluate(base);
    ExpectOnTheBase(floor);
    const auto sizes = WholeBoardSizes(floor);
    ASSERT_GT(sizes.size(), 10u);
    for (const Point3& s : sizes) {
        EXPECT_NEAR(s.x, 500.0f, 0.01f);
        EXPECT_NEAR(s.y, 50.0f, 0.01f);
    }
}

TEST_F(CenterFloorTest, UnusableCenterLeavesThePatternInPlace) {
    const Mesh plain = Evaluate(base);
    Matrix3 flat;
    flat.SetScale(Point3(0, 0, 1));  // no extent in the plane: the pattern cannot be placed
    Matrix3 lifted = TransMatrix(Point3(0, 0, 500));  // only off the plane
    for (const Matrix3& c : {flat, lifted}) {
        SetCenter(c);
        mod->FreeCaches();
        const Mesh floor = Evaluate(base);
        ExpectOnTheBase(floor);
        EXPECT_EQ(floor.getNumFaces(), plain.getNumFaces());
    }
}

}  // namespace
}  // namespace plankset
