/*
 * Exercises the floor modifier through the fixture's Set, SetInt, GetI and GetF helpers, which
 * write and read its parameter block. The tests cover the lock links that copy a master value to
 * its partner, and the time and suspend scope of that copy. They also cover which board-size
 * rollouts open while the modifier is edited, the one shared clip-volume modifier, the identity
 * answers, cloning, and the shared buffer behind resource strings. Several tests change shared
 * state (a parameter definition's accessor, the scene time, static command modes, the module
 * handle) and put it back before they end.
 */
#include "plankset/plankset_mod.h"

#include <gtest/gtest.h>

#include "host/refs/suspend.h"
#include "plankset/library.h"
#include "plankset/testing/modifier_fixture.h"

namespace plankset {
namespace {

using ModTest = testing::ModifierFixture;

TEST_F(ModTest, LocksCopyTheMasterOnlyWhileOn) {
    // One lock link: while lock is 1, a write to master also reaches partner, but a write to
    // partner never reaches master.
    struct Link {
        ParamID master, lock, partner;
    };
    const Link links[] = {
        {Length, Length_L, Length_R},
        {Width, Width_L, Width_R},
        {GroutLength, Grout_L, GroutWidth},
        {Offset_X, Offset_L, Offset_Y},
        {Offset_X_R, Offset_L, Offset_Y_R},
        {Offset_X_S, Offset_L, Offset_Y_S},
        {MinRowOffset, RowOffset_L, MaxRowOffset},
        {Bevel, BevelL, Outline},
    };
    // The pairs' own ordering is the accessor's matter, tested with it.
    testing::ClampingOff unclamped;
    for (const Link& l : links) {
        SCOPED_TRACE(::testing::Message() << "master " << l.master);
        // Turning the lock off first gives every iteration the same start, which matters because
        // Offset_L is the lock of three links here.
        SetInt(l.lock, 0);
        Set(l.master, 0.25f);
        const float before = GetF(l.partner);
        // While the lock is off, the master's write must not reach the partner, so the 0.75 check
        // below can only pass through a copy.
        EXPECT_NE(before, 0.25f);
        // Switching the lock on copies nothing yet.
        SetInt(l.lock, 1);
        EXPECT_EQ(GetF(l.partner), before);
        Set(l.master, 0.75f);
        EXPECT_EQ(GetF(l.partner), 0.75f);
        // The partner never writes its master.
        Set(l.partner, 0.5f);
        EXPECT_EQ(GetF(l.master), 0.75f);
    }
    // Offset_Y never writes Offset_X.
    Set(Offset_Y, 9.0f);
    // Offset_X last took 0.75 in its own iteration; the Offset_X_R and Offset_X_S iterations share
    // Offset_L but write only their own masters.
    EXPECT_EQ(GetF(Offset_X), 0.75f);
}

TEST_F(ModTest, LockCopyWritesAtTheCurrentTimeInsideASuspendScope) {
    class Probe : public PBAccessor {
      public:
        // Records the time, the number of open suspend scopes and the innermost scope's flags when
        // the block writes Length_R, which here happens only through the lock copy from Length.
        void Set(PB2Value&, ReferenceMaker*, ParamID, int, TimeValue t) override {
            time = t;
            scopes = SuspendAll::OpenScopes();
            flags = SuspendAll::InnermostFlags();
        }
        TimeValue time = -1;
        int scopes = 0;
        unsigned flags = 0;
    } probe;
    // The definition belongs to the shared descriptor, so the swapped accessor affects every
    // instance; it is put back before the checks, while the probe still exists.
    auto& def = const_cast<ParamDef&>(*PlanksetParamBlockDesc.GetParamDef(Length_R));
    PBAccessor* saved = def.accessor;
    def.accessor = &probe;
    // A time other than 0 shows that the copy writes at the current time; the time is reset so
    // later tests run at 0.
    GetCOREInterface()->SetTime(160);
    Set(Length, 640.0f);
    GetCOREInterface()->SetTime(0);
    def.accessor = saved;
    // A value of -1 would mean the accessor was never called.
    EXPECT_EQ(probe.time, 160);
    EXPECT_EQ(probe.scopes, 1);
    EXPECT_EQ(probe.flags, 0x7Fu);  // the first seven switches
}

TEST_F(ModTest, EditingOpensThePatternsRolloutAndReopensOnChange) {
    Interface* ip = GetCOREInterface();
    // The default pattern Standard (2) opens its own board-size rollout and no other, alongside
    // rollouts without a test flag such as Credits.
    mod->BeginEditParams(ip, 0xFFFF, nullptr);
    EXPECT_TRUE(mod->TestAFlag(A_MOD_BEING_EDITED));
    EXPECT_NE(mod->pblock->GetMap(RolloutBoardSizeStandard), nullptr);
    EXPECT_EQ(mod->pblock->GetMap(RolloutBoardSizeChevron), nullptr);
    EXPECT_NE(mod->pblock->GetMap(RolloutCredits), nullptr);
    MoveModBoxCMode* oldMove = PlanksetMod::CenterMoveMode;
    ASSERT_NE(oldMove, nullptr);
    const int redraws = ip->redrawCount;

    // Switching to Hexagon (32) while edited swaps Standard's rollout for Hexagon's, keeps a
    // centre move mode and redraws once with REDRAW_NORMAL.
    SetInt(FloorPattern, Hexagon);
    EXPECT_EQ(mod->pblock->GetMap(RolloutBoardSizeStandard), nullptr);
    EXPECT_NE(mod->pblock->GetMap(RolloutBoardSizeHexagon), nullptr);
    EXPECT_NE(PlanksetMod::CenterMoveMode, nullptr);
    EXPECT_EQ(ip->redrawCount, redraws + 1);
    EXPECT_EQ(ip->lastRedrawFlags, REDRAW_NORMAL);

    // Ending the edit clears both static command modes, which every instance shares, and closes
    // the rollouts.
    mod->EndEditParams(ip, END_EDIT_REMOVEUI, nullptr);
    EXPECT_FALSE(mod->TestAFlag(A_MOD_BEING_EDITED));
    EXPECT_EQ(PlanksetMod::CenterMoveMode, nullptr);
    EXPECT_EQ(PlanksetMod::CenterSquashMode, nullptr);
    EXPECT_EQ(mod->pblock->GetMap(RolloutBoardSizeHexagon), nullptr);

    // Not being edited: a pattern change reopens and redraws nothing.
    SetInt(FloorPattern, Chevron);
    EXPECT_EQ(ip->redrawCount, redraws + 1);
    EXPECT_EQ(mod->pblock->GetMap(RolloutBoardSizeChevron), nullptr);
}

TEST_F(ModTest, PatternValuesSharingBitsOpenEveryMatchingRollout) {
    Interface* ip = GetCOREInterface();
    struct Case {
        int pattern;
        std::vector<MapID> open;
    };
    // A board-size rollout opens when its test flag shares a bit with the pattern: 6 is 2|4, so
    // Standard (1) and Herringbone (2) open; 1 and 64 share no bit with 2 to 32 and open none; 8
    // opens Chevron (3) only.
    const Case cases[] = {{6, {1, 2}}, {1, {}}, {64, {}}, {8, {3}}};
    for (const Case& c : cases) {
        SetInt(FloorPattern, c.pattern);
        // The pattern is set before the edit begins, so the rollouts chosen on opening are
        // checked, not those chosen on a change.
        mod->BeginEditParams(ip, 0, nullptr);
        for (MapID m = RolloutBoardSizeStandard; m <= RolloutBoardSizeHexagon; ++m) {
            bool expected = std::find(c.open.begin(), c.open.end(), m) != c.open.end();
            EXPECT_EQ(mod->pblock->GetMap(m) != nullptr, expected)
                << "pattern " << c.pattern << " map " << m;
        }
        // Ending each edit lets the next case open its rollouts afresh.
        mod->EndEditParams(ip, END_EDIT_REMOVEUI, nullptr);
    }
}

TEST_F(ModTest, OneClipVolumeModifierSetUpOnce) {
    // The clip-volume modifier is one static object: its first two floats start at 1, and creating
    // another instance neither replaces it nor sets them again, as the 0.5 written here shows.
    Modifier* clip = PlanksetMod::ClipVolumeModifier;
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->ClassID(), Class_ID(0x3b9b1a16, 0x6d84e8d0));
    IParamBlock2* pb = clip->GetParamBlock(0);
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(pb->GetFloat(0, 0, 0), 1.0f);
    EXPECT_EQ(pb->GetFloat(1, 0, 0), 1.0f);
    pb->SetValue(0, 0, 0.5f, 0);
    auto* second = static_cast<PlanksetMod*>(GetPlanksetModDesc()->Create(FALSE));
    EXPECT_EQ(PlanksetMod::ClipVolumeModifier, clip);
    EXPECT_EQ(pb->GetFloat(0, 0, 0), 0.5f);  // not set again
    // Restores 1 so later tests see the value as set up.
    pb->SetValue(0, 0, 1.0f, 0);
    second->DeleteThis();
}

TEST_F(ModTest, IdentityReferencesAndBlocks) {
    EXPECT_EQ(mod->SuperClassID(), 0x810u);
    EXPECT_EQ(mod->ClassID(), Class_ID(0x45ec4b60, 0x53382645));
    EXPECT_EQ(mod->ChannelsUsed(), 0x23FFu);
    EXPECT_EQ(mod->ChannelsChanged(), 0x23FFu);
    EXPECT_EQ(mod->InputType(), triObjectClassID);
    // Only block id 0 exists, and SubAnim 5, GetParamBlock 3 and GetReference 2 all lead to that
    // one block.
    EXPECT_EQ(mod->GetParamBlockByID(0), mod->pblock);
    EXPECT_EQ(mod->GetParamBlockByID(1), nullptr);
    EXPECT_EQ(mod->SubAnim(5), mod->pblock);
    EXPECT_EQ(mod->GetParamBlock(3), mod->pblock);
    EXPECT_EQ(mod->GetReference(2), mod->pblock);
    EXPECT_EQ(mod->GetCreateMouseCallBack(), nullptr);
    // With the module handle set, both forms give the same name; the string-loader test shows that
    // they differ without it.
    EXPECT_STREQ(mod->GetObjectName(false), L"Plankset");
    EXPECT_STREQ(mod->GetObjectName(true), L"Plankset");
    WStr name;
    mod->GetClassName(name, true);
    EXPECT_EQ(name, L"Plankset");
}

TEST_F(ModTest, CloneCopiesTheBlockButNotTheCache) {
    Set(Length, 432.0f);
    // A non-empty cache lets the check below show that the clone starts with an empty mesh instead
    // of a copy.
    mod->cachedMesh.setNumVerts(3);
    auto* copy = static_cast<PlanksetMod*>(mod->Clone(NewRemapDir()));
    ASSERT_NE(copy->pblock, nullptr);
    EXPECT_NE(copy->pblock, mod->pblock);
    EXPECT_EQ(copy->pblock->GetFloat(Length, 0, 0), 432.0f);
    EXPECT_EQ(copy->cachedMesh.getNumVerts(), 0);
    // The clone's own changes stay its own, and its locks still work.
    copy->pblock->SetValue(Length, 0, 100.0f, 0);
    // The clone's Length_L still holds its default 1, so writing 100 to its Length copies to its
    // Length_R, while the original keeps 432.
    EXPECT_EQ(copy->pblock->GetFloat(Length_R, 0, 0), 100.0f);
    EXPECT_EQ(GetF(Length), 432.0f);
    EXPECT_EQ(copy->pblock->FindParam(L"HexRadius"), Length);
    copy->DeleteThis();
}

TEST(StringLoader, OneSharedBufferAndNoTextWithoutAModule) {
    // LoadResString returns a pointer into one buffer that each call overwrites, so a caller must
    // copy a string before the next call.
    const wchar_t* name = LoadResString(3);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, L"Plankset");
    const wchar_t* category = LoadResString(1);
    EXPECT_EQ(category, name);  // the same buffer, now holding string 1
    EXPECT_STRNE(name, L"Plankset");
    EXPECT_EQ(LoadResString(9999), nullptr);

    HINSTANCE saved = ModuleInstance;
    ModuleInstance = nullptr;
    EXPECT_EQ(LoadResString(3), nullptr);
    // Without a module handle no string loads: the class name is null, and GetObjectName(true)
    // gives null while GetObjectName(false) still gives the fixed name.
    EXPECT_EQ(GetPlanksetModDesc()->ClassName(), nullptr);
    PlanksetMod* mod = static_cast<PlanksetMod*>(GetPlanksetModDesc()->Create(FALSE));
    EXPECT_STREQ(mod->GetObjectName(false), L"Plankset");
    EXPECT_EQ(mod->GetObjectName(true), nullptr);
    mod->DeleteThis();
    // The handle is restored so later tests load strings again.
    ModuleInstance = saved;
}

}  // namespace
}  // namespace plankset
