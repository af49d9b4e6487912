#include "tombola/tombola_map.h"

#include <gtest/gtest.h>

#include "host/params/animate.h"
#include "host/refs/suspend.h"
#include "host/script/maxscript.h"
#include "tombola/testing/map_fixture.h"
#include "tombola/tombola_dlg_proc.h"

namespace tombola {
namespace {

using testing::FlatTexmap;
using MapTest = testing::MapFixture;

// A viewport that counts the handles it makes and the ones let go.
class CountingHandleMaker : public TexHandleMaker {
  public:
    class Handle : public TexHandle {
      public:
        Handle(CountingHandleMaker* m, BITMAPINFO* b) : maker(m), bmi(b) {}
        ~Handle() override { delete bmi; }
        DWORD_PTR GetHandle() override { return reinterpret_cast<DWORD_PTR>(this); }
        void DeleteThis() override {
            ++maker->deleted;
            delete this;
        }
        CountingHandleMaker* maker;
        BITMAPINFO* bmi;
    };
    TexHandle* MakeHandle(BITMAPINFO* bmi) override {
        ++made;
        lastSize = bmi ? bmi->width : 0;
        return new Handle(this, bmi);
    }
    int Size() override { return 8; }
    int made = 0;
    int deleted = 0;
    int lastSize = 0;
};

using testing::TestMaterial;

// A value that stands for an open dialog's struct: the script's close function, given
// something else than its struct, fails and is reported, which is all these tests need.
Value* FakeListView() {
    init_MAXScript();
    static Value* v = make_heap_permanent(NewValue<Array>());
    v->permanent = true;  // closing a dialog makes its struct collectable
    return v;
}

TEST_F(MapTest, Identity) {
    EXPECT_EQ(map->ClassID(), Class_ID(0x55c6d763, 0xc637bb2e));
    EXPECT_EQ(map->SuperClassID(), 0xC10u);
    WStr name;
    map->GetClassName(name, true);
    EXPECT_EQ(name, L"Tombola");
    map->GetClassName(name, false);
    EXPECT_EQ(name, L"Tombola");
    EXPECT_EQ(map->LocalRequirements(0), 0u);
    EXPECT_EQ(map->SupportTexDisplay(), TRUE);
    EXPECT_EQ(map->SetDlgThing(nullptr), FALSE);
}

TEST_F(MapTest, SubAnimsAndParameterBlocks) {
    EXPECT_EQ(map->NumSubs(), 1);
    EXPECT_EQ(map->SubAnim(0), pb);
    EXPECT_EQ(map->SubAnim(1), nullptr);
    EXPECT_EQ(map->SubAnimName(0, true), L"Parameters");
    EXPECT_EQ(map->SubAnimName(0, false), L"Parameters");
    EXPECT_EQ(map->SubNumToRefNum(3), 3);
    EXPECT_EQ(map->NumParamBlocks(), 1);
    EXPECT_EQ(map->GetParamBlock(4), pb);
    EXPECT_EQ(map->GetParamBlockByID(0), pb);
    EXPECT_EQ(map->GetParamBlockByID(1), nullptr);
}

TEST_F(MapTest, SubTextureSlotsAreTheEntriesOfSubmaps) {
    auto* a = new FlatTexmap(AColor(1, 0, 0, 1), L"Oak");
    auto* b = new FlatTexmap(AColor(0, 1, 0, 1), L"Ash");
    auto* c = new FlatTexmap(AColor(0, 0, 1, 1), L"Elm");
    SetSubmaps({a, b, c});
    EXPECT_EQ(map->NumSubTexmaps(), 3);
    EXPECT_EQ(map->GetSubTexmap(1), b);
    EXPECT_EQ(map->GetSubTexmapSlotName(1, true), L"Ash");
    EXPECT_EQ(map->GetSubTexmapSlotName(1, false), L"Ash");
    EXPECT_EQ(map->GetSubTexmapSlotName(5, true), L"");
    EXPECT_EQ(map->SubAnimName(1, true), L"Ash");

    auto* d = new FlatTexmap(AColor(1, 1, 1, 1), L"Yew");
    map->SetSubTexmap(2, d);
    EXPECT_EQ(map->GetSubTexmap(2), d);
    map->SetSubTexmap(3, a);  // beyond the table: nothing changes
    EXPECT_EQ(map->NumSubTexmaps(), 3);
    map->SetSubTexmap(0, nullptr);
    EXPECT_EQ(map->GetSubTexmap(0), nullptr);
    EXPECT_EQ(map->GetSubTexmapSlotName(0, true), L"");
}

TEST_F(MapTest, ChangingSubmapsRebuildsTheListAtOnce) {
    auto* a = new FlatTexmap(AColor(1, 0, 0, 1));
    auto* b = new FlatTexmap(AColor(0, 1, 0, 1));
    SetSubmaps({a, b});
    // No Update was asked for: the change callback ran it.
    ASSERT_EQ(map->weightedMaps.Count(), 2);
    EXPECT_EQ(map->weightedMaps[1], b);
    // A change of probability only marks the cache stale.
    pb->SetValue(param::probability, 0, 3, 0);
    EXPECT_EQ(map->cacheValidity, NEVER);
    EXPECT_EQ(map->weightedMaps.Count(), 2);
    // The structure message with another table named does nothing.
    pb->SetCount(param::probability, 1);
    EXPECT_EQ(map->cacheValidity, NEVER);
    EXPECT_EQ(map->weightedMaps.Count(), 2);
    pb->SetCount(param::submaps, 1);
    EXPECT_EQ(map->weightedMaps.Count(), 3);  // a, three times
}

TEST_F(MapTest, RenderFlag) {
    EXPECT_EQ(map->outsideRender, 1);
    EXPECT_EQ(map->RenderBegin(0, 1), 1);
    EXPECT_EQ(map->outsideRender, 1);
    EXPECT_EQ(map->RenderBegin(0, 0), 1);
    EXPECT_EQ(map->outsideRender, 0);
    EXPECT_EQ(map->RenderEnd(0), 1);
    EXPECT_EQ(map->outsideRender, 1);
}

TEST_F(MapTest, ViewportTextureIsMadeOnceAndDroppedOnChange) {
    CountingHandleMaker maker;
    const DWORD_PTR first = map->GetActiveTexHandle(0, maker);
    EXPECT_EQ(map->GetActiveTexHandle(0, maker), first);
    EXPECT_EQ(maker.made, 1);
    EXPECT_EQ(maker.lastSize, 8);
    Set(param::all_hue, 30.0f);
    EXPECT_EQ(maker.deleted, 1);
    map->GetActiveTexHandle(0, maker);
    EXPECT_EQ(maker.made, 2);
    // A change that names no parameter (from a sub-texture) keeps the picture.
    pb->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_EQ(maker.deleted, 1);
    map->ActivateTexDisplay(FALSE);
    EXPECT_EQ(maker.deleted, 2);
    EXPECT_EQ(map->viewportTexHandle, nullptr);
}

TEST_F(MapTest, ViewportTextureFollowsItsValidity) {
    {
        ScopedAnimate animate;
        pb->SetValue(param::all_hue, 100, 90.0f, 0);
    }
    CountingHandleMaker maker;
    map->GetActiveTexHandle(50, maker);
    EXPECT_EQ(map->viewportTexValidity, Interval(50, 50));
    map->GetActiveTexHandle(50, maker);
    EXPECT_EQ(maker.made, 1);
    map->GetActiveTexHandle(60, maker);
    EXPECT_EQ(maker.made, 2);
    EXPECT_EQ(maker.deleted, 1);
    map->ActivateTexDisplay(FALSE);  // before the viewport goes
}

TEST_F(MapTest, CloneSharesNoBlockAndStartsLikeANewMap) {
    auto* a = new FlatTexmap(AColor(1, 0, 0, 1));
    SetSubmaps({a});
    Set(param::all_sat, 70.0f);
    map->SetName(WStr(L"Floor map"));
    map->SetGBufID(4);
    map->RenderBegin(0, 0);
    auto* copy = static_cast<TombolaMap*>(map->Clone(NewRemapDir()));
    ASSERT_NE(copy, nullptr);
    IParamBlock2* copyBlock = copy->pblock;
    EXPECT_NE(copyBlock, pb);
    EXPECT_EQ(copy->NumRefs(), 1);
    EXPECT_EQ(copyBlock->GetFloat(param::all_sat), 70.0f);
    EXPECT_EQ(copy->GetName(), L"Floor map");
    EXPECT_EQ(copy->GetGBufID(), 4);
    EXPECT_EQ(copy->outsideRender, 1);
    EXPECT_EQ(copy->cacheValidity, NEVER);
    // Its sub-texture is a clone too.
    ASSERT_EQ(copy->NumSubTexmaps(), 1);
    EXPECT_NE(copy->GetSubTexmap(0), a);
    EXPECT_NE(copy->GetSubTexmap(0), nullptr);
    copyBlock->SetValue(param::all_sat, 0, 20.0f, 0);
    EXPECT_EQ(pb->GetFloat(param::all_sat), 70.0f);
    copy->DeleteThis();
    map->RenderEnd(0);
}

TEST_F(MapTest, ListDialogClosesWhenNoMaterialUsesTheMap) {
    map->listViewValue = FakeListView();
    auto* material = new TestMaterial(map);
    pb->NotifyDependents(FOREVER, PART_ALL, REFMSG_REF_DELETED);
    EXPECT_EQ(map->listViewValue, FakeListView());
    // Used as a sub-texture of another map as well: that map depends on it through its
    // block.
    auto* parent = static_cast<TombolaMap*>(GetTombolaMapDesc()->Create(FALSE));
    parent->pblock->SetCount(param::submaps, 1);
    parent->pblock->SetValue(param::submaps, 0, map, 0);
    // The material lets go of the map without deleting it (the test holds it): the host
    // sends the map 0x103, and the parent map still uses it.
    material->ReplaceReference(0, nullptr, FALSE);
    material->DeleteThis();
    EXPECT_EQ(map->listViewValue, FakeListView());
    // The parent lets go of the map too: no user is left, the dialog closes.
    parent->pblock->ReplaceReference(0, nullptr, FALSE);
    EXPECT_EQ(map->listViewValue, nullptr);
    parent->DeleteThis();

    map->listViewValue = FakeListView();
    map->CloseDialogIfUnused();
    EXPECT_EQ(map->listViewValue, nullptr);
}

TEST_F(MapTest, ARefDeletedMessageChecksForUsersEvenWithoutABlock) {
    map->ReplaceReference(0, nullptr, TRUE);
    map->listViewValue = FakeListView();
    // The record of reference 0 now holds no target: a message naming none reaches it.
    PartID part = PART_ALL;
    EXPECT_EQ(map->NotifyRefChanged(FOREVER, nullptr, part, REFMSG_REF_DELETED, TRUE), REF_SUCCEED);
    EXPECT_EQ(map->listViewValue, nullptr);
    EXPECT_EQ(map->NotifyRefChanged(FOREVER, nullptr, part, REFMSG_CHANGE, TRUE), REF_SUCCEED);
    EXPECT_EQ(map->cacheValidity, NEVER);
}

TEST_F(MapTest, RolloutGetsAFreshProcedureEachTime) {
    ParamDlg* dlg = map->CreateParamDlg(nullptr, nullptr);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetThing(), map);
    EXPECT_NE(pb->GetMap(TOMBOLA_ROLLOUT), nullptr);
    auto* proc = dynamic_cast<TombolaMapDlgProc*>(TombolaMapParamBlockDesc.GetMapDef(0)->dlgProc);
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(proc->GetMap(), map);
    dlg->DeleteThis();
    EXPECT_EQ(pb->GetMap(TOMBOLA_ROLLOUT), nullptr);
    EXPECT_EQ(TombolaMapParamBlockDesc.GetMapDef(0)->dlgProc, nullptr);
}

TEST_F(MapTest, DestructionReleasesTheBlockWithUndoSuspended) {
    class Witness : public FlatTexmap {
      public:
        explicit Witness(bool* s) : FlatTexmap(AColor(0, 0, 0, 1)), suspended(s) {}
        ~Witness() override { *suspended = theHold.IsSuspended(); }
        bool* suspended;
    };
    bool suspended = false;
    SetSubmaps({new Witness(&suspended)});
    map->DeleteThis();
    map = nullptr;
    EXPECT_TRUE(suspended);
    EXPECT_FALSE(theHold.IsSuspended());
}

TEST_F(MapTest, WithoutABlockUpdateLeavesTheValidityAlone) {
    map->ReplaceReference(0, nullptr, TRUE);
    EXPECT_EQ(map->NumRefs(), 1);
    EXPECT_EQ(map->GetReference(0), nullptr);
    Interval valid(3, 9);
    map->Update(5, valid);
    EXPECT_EQ(valid, Interval(3, 9));
    EXPECT_EQ(map->NumSubTexmaps(), 0);
    sc.mtlNum = 2;
    EXPECT_EQ(map->EvalColor(sc).a, 1.0f);
}

}  // namespace
}  // namespace tombola
