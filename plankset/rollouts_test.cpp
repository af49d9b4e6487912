// The modifier's rollouts as a user meets them: opened by BeginEditParams for the chosen
// pattern, driven with the mouse and keyboard through the platform's messages.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "host/controls/control_input.h"
#include "host/controls/custom_controls.h"
#include "host/scene/core_interface.h"
#include "host/win32/user_input.h"
#include "host/win32/win32.h"
#include "plankset/dialog_procs.h"
#include "plankset/testing/bases.h"
#include "plankset/testing/modifier_fixture.h"

namespace plankset {
namespace {

// The rows that a lock greys: spinner and edit ids.
struct Row {
    // Spinner first, then edit. For example, kLengthRow{1529, 1528} is spinner 1529 and edit 1528.
    int spinner;
    int edit;
};
// These are the partner rows that a lock greys, not the master rows. Max Offset % breaks the usual
// numbering, with spinner 1550 and edit 1551.
const Row kLengthRow{1529, 1528}, kWidthRow{1532, 1531}, kGroutRow{1535, 1534},
    kOutlineRow{1547, 1546}, kMaxOffsetRow{1550, 1551};

class RolloutTest : public testing::ModifierFixture {
  protected:
    void SetUp() override {
        ModifierFixture::SetUp();
        // Emptied so that the credits test counts only the ShellExecute calls it causes.
        ClearShellExecuteLog();
        // The three counts are taken after the base fixture's setup, so TearDown measures only
        // what the test itself leaves behind.
        windowsBefore = LiveWindowCount();
        fontsBefore = LiveFontCount();
        interfacesBefore = OutstandingCustomControlInterfaces();
    }
    void TearDown() override {
        // Only ends editing if a test left it open. Tests that end it themselves must reset
        // `editing` so it isn't ended twice.
        if (editing) mod->EndEditParams(GetCOREInterface(), END_EDIT_REMOVEUI, nullptr);
        EXPECT_EQ(LiveWindowCount(), windowsBefore) << "no rollout window is left";
        EXPECT_EQ(LiveFontCount(), fontsBefore) << "no font is left";
        EXPECT_EQ(OutstandingCustomControlInterfaces(), interfacesBefore)
            << "every control interface is handed back";
        ModifierFixture::TearDown();
    }
    void Edit(int pattern) {
        // The pattern has to be set before BeginEditParams, since it decides which Board Size
        // rollouts open.
        SetInt(FloorPattern, pattern);
        mod->BeginEditParams(GetCOREInterface(), 0, nullptr);
        editing = true;
    }
    HWND Dialog(MapID id) {
        IParamMap2* map = mod->pblock->GetMap(id);
        // nullptr when the map isn't open. Item then asks GetDlgItem of a null dialog, which
        // yields nullptr.
        return map ? map->GetHWnd() : nullptr;
    }
    HWND Item(MapID map, int id) { return GetDlgItem(Dialog(map), id); }
    // The dialog templates of the open rollouts, in the order the host adds them.
    std::vector<int> OpenTemplates() {
        std::vector<int> out;
        // Walks the descriptor's maps in declaration order and keeps only those currently open.
        // Each open map must also have a window.
        for (const ParamMapDef& m : mod->pblock->GetDesc()->maps) {
            if (IParamMap2* map = mod->pblock->GetMap(m.id)) {
                EXPECT_NE(map->GetHWnd(), nullptr) << "template " << m.dialogTemplate;
                out.push_back(m.dialogTemplate);
            }
        }
        return out;
    }
    bool RowEnabled(MapID map, Row row) {
        // Both controls must agree. The row counts as enabled only when both the spinner and the
        // edit are.
        bool spin = IsWindowEnabled(Item(map, row.spinner));
        bool edit = IsWindowEnabled(Item(map, row.edit));
        EXPECT_EQ(spin, edit) << "spinner " << row.spinner << " and its edit differ";
        return spin && edit;
    }
    // Enabled state of every control of a rollout, by id.
    std::vector<std::pair<int, bool>> EnabledStates(MapID map) {
        std::vector<std::pair<int, bool>> out;
        // Children are listed in window order, so two calls on an unchanged rollout can be
        // compared index by index.
        for (HWND c = GetWindow(Dialog(map), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            out.push_back({GetDlgCtrlID(c), IsWindowEnabled(c) != 0});
        }
        return out;
    }

    bool editing = false;
    std::size_t windowsBefore = 0, fontsBefore = 0;
    int interfacesBefore = 0;
};

TEST_F(RolloutTest, ChevronShowsOnlyItsBoardSizeAndAPatternChoiceRebuildsTheRollouts) {
    Edit(Chevron);
    // In order these are the Floor Pattern, Chevron Board Size, Variation, General, UV, Max
    // Boards, Update, Presets and Credits rollouts.
    EXPECT_EQ(OpenTemplates(), (std::vector<int>{102, 108, 103, 104, 105, 115, 107, 106, 112}));
    HWND combo = Item(RolloutFloorPattern, 1012);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2) << "Chevron is the third item";
    HWND oldChevron = Dialog(RolloutBoardSizeChevron);

    // Choosing index 4 sets FloorPattern to Hexagon. Template 111 then takes the place of 108 in
    // the same slot, and the old Chevron window is destroyed.
    ASSERT_TRUE(UserChooseComboItem(combo, 4));  // "Hexagon"
    EXPECT_EQ(GetI(FloorPattern), Hexagon);
    EXPECT_EQ(OpenTemplates(), (std::vector<int>{102, 111, 103, 104, 105, 115, 107, 106, 112}));
    EXPECT_FALSE(IsWindow(oldChevron));
    EXPECT_EQ(SendMessageW(Item(RolloutFloorPattern, 1012), CB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(mod->pblock->GetMap(RolloutBoardSizeHexagon)->GetHWnd(),
              Dialog(RolloutBoardSizeHexagon));
}

TEST_F(RolloutTest, PatternValueWithTwoBitsShowsBothBoardSizeRollouts) {
    // Both bits open both Board Size rollouts, 101 then 109, while the combo selects nothing.
    Edit(Standard | Herringbone);
    EXPECT_EQ(OpenTemplates(),
              (std::vector<int>{102, 101, 109, 103, 104, 105, 115, 107, 106, 112}));
    EXPECT_EQ(SendMessageW(Item(RolloutFloorPattern, 1012), CB_GETCURSEL, 0, 0), CB_ERR)
        << "no item stores 6";
}

TEST_F(RolloutTest, UnplacedParametersHaveNoControlOnAnyRollout) {
    for (int pattern : {Standard, Herringbone, Chevron, BasketWeave, Hexagon}) {
        Edit(pattern);
        // Every open rollout of every pattern is checked, since a stray control could sit on any
        // of them.
        for (const ParamMapDef& m : mod->pblock->GetDesc()->maps) {
            if (!Dialog(m.id)) continue;
            // The controls of UnnamedInt11, UnnamedInt12 and BevelSegments.
            for (int id : {1538, 1539, 1540, 1541, 1548, 1549}) {
                EXPECT_EQ(Item(m.id, id), nullptr)
                    << "template " << m.dialogTemplate << " id " << id;
            }
        }
        mod->EndEditParams(GetCOREInterface(), END_EDIT_REMOVEUI, nullptr);
        // Reset so that TearDown doesn't end editing a second time.
        editing = false;
    }
}

TEST_F(RolloutTest, LocksGreyTheirPartnerRowsOnTheStandardRollout) {
    Edit(Standard);
    const MapID map = RolloutBoardSizeStandard;
    struct Lock {
        int button;
        ParamID param;
        Row row;
    } locks[] = {{1016, Length_L, kLengthRow},
                 {1018, Width_L, kWidthRow},
                 {1019, Grout_L, kGroutRow},
                 {1022, BevelL, kOutlineRow},
                 {1023, RowOffset_L, kMaxOffsetRow}};
    for (const Lock& l : locks) {
        ASSERT_EQ(GetI(l.param), 1);
        EXPECT_FALSE(RowEnabled(map, l.row)) << "lock " << l.button << " is on by default";
    }
    for (const Lock& l : locks) {
        ASSERT_NE(UserClickWindow(Item(map, l.button)), nullptr);
        EXPECT_EQ(GetI(l.param), 0) << "lock " << l.button;
        EXPECT_TRUE(RowEnabled(map, l.row)) << "lock " << l.button;
        // The masters stay enabled whatever the lock.
        EXPECT_TRUE(IsWindowEnabled(Item(map, 1514)));
    }
    // Back on: greyed again; switched by a script, the rollout follows too.
    UserClickWindow(Item(map, 1016));
    EXPECT_FALSE(RowEnabled(map, kLengthRow));
    // Set by code rather than by a click, yet the Width row greys too. The Grout lock is still off
    // from the loop, so its row stays enabled.
    SetInt(Width_L, 1);
    EXPECT_FALSE(RowEnabled(map, kWidthRow));
    EXPECT_TRUE(RowEnabled(map, kGroutRow));
}

TEST_F(RolloutTest, GroutLockGreysGroutWidthOnTheChevronRolloutToo) {
    Edit(Chevron);
    const MapID map = RolloutBoardSizeChevron;
    EXPECT_FALSE(RowEnabled(map, kGroutRow));
    UserClickWindow(Item(map, 1019));
    EXPECT_EQ(GetI(Grout_L), 0);
    EXPECT_TRUE(RowEnabled(map, kGroutRow));
    UserClickWindow(Item(map, 1019));
    EXPECT_FALSE(RowEnabled(map, kGroutRow));
}

TEST_F(RolloutTest, HexagonRolloutHasOnlyTheOutlineRow) {
    // The Bevel lock is cleared before opening, so the Outline row starts enabled.
    SetInt(BevelL, 0);
    Edit(Hexagon);
    const MapID map = RolloutBoardSizeHexagon;
    auto before = EnabledStates(map);
    EXPECT_TRUE(RowEnabled(map, kOutlineRow));
    UserClickWindow(Item(map, 1022));
    EXPECT_EQ(GetI(BevelL), 1);
    auto after = EnabledStates(map);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t k = 0; k < before.size(); ++k) {
        bool outline = after[k].first == 1546 || after[k].first == 1547;
        // After the Bevel lock turns on, only Outline's edit 1546 and spinner 1547 change,
        // becoming disabled; every other control keeps its state.
        EXPECT_EQ(after[k].second, outline ? false : before[k].second) << "id " << after[k].first;
    }
}

TEST_F(RolloutTest, OffsetLockGreysTheYRowsOnly) {
    Edit(Standard);
    const MapID map = RolloutVariationPerBoard;
    const Row yRows[] = {{1034, 1033}, {1036, 1035}, {1038, 1037}};
    const Row xRows[] = {{1028, 1027}, {1030, 1029}, {1032, 1031}};
    // Offset_L is on by default and greys the three Y rows (1033–1038), while the X rows stay
    // usable.
    for (const Row& r : yRows) EXPECT_FALSE(RowEnabled(map, r));
    for (const Row& r : xRows) EXPECT_TRUE(RowEnabled(map, r));
    UserClickWindow(Item(map, 1045));
    EXPECT_EQ(GetI(Offset_L), 0);
    for (const Row& r : yRows) EXPECT_TRUE(RowEnabled(map, r));
}

TEST_F(RolloutTest, TypedValuesReachTheBlockAndLockPartnersFollow) {
    Edit(Standard);
    const MapID map = RolloutBoardSizeStandard;
    ASSERT_TRUE(UserTypeAndEnter(Item(map, 1514), L"1500"));
    EXPECT_FLOAT_EQ(GetF(Length), 1500.0f);
    // With the length lock on, typing into Max Length also sets Length_R. The greyed partner field
    // then shows "1500.0".
    EXPECT_FLOAT_EQ(GetF(Length_R), 1500.0f) << "the lock copies the master";
    wchar_t text[32] = {};
    GetWindowTextW(Item(map, 1528), text, 32);
    EXPECT_STREQ(text, L"1500.0") << "the partner's field shows the copy";
    ASSERT_TRUE(UserTypeAndEnter(Item(map, 1536), L"35"));
    // Worked example: 35 typed in the percent field is stored as 35 / 100 = 0.35.
    EXPECT_FLOAT_EQ(GetF(MinRowOffset), 0.35f) << "percent shown, fraction stored";
    ASSERT_TRUE(UserTypeAndEnter(Item(RolloutGeneral, 1048), L"90"));
    // 90 typed as degrees is stored as radians, π/2 ≈ 1.5707964.
    EXPECT_NEAR(GetF(Direction), 1.5707964f, 1e-6f);
    EXPECT_FALSE(UserTypeAndEnter(Item(map, 1528), L"10")) << "greyed while the lock is on";
}

TEST_F(RolloutTest, RandomOffsetsAreGreyedForPatternsThatIgnoreThem) {
    Edit(Standard);
    EXPECT_TRUE(IsWindowEnabled(Item(RolloutUVSettings, 1057)));
    EXPECT_TRUE(IsWindowEnabled(Item(RolloutUVSettings, 1058)));
    // Index 1 is Herringbone. The random offsets (1057, 1058) grey out, while the flips (1055,
    // 1056) stay usable.
    UserChooseComboItem(Item(RolloutFloorPattern, 1012), 1);  // Herringbone
    EXPECT_FALSE(IsWindowEnabled(Item(RolloutUVSettings, 1057)));
    EXPECT_FALSE(IsWindowEnabled(Item(RolloutUVSettings, 1058)));
    EXPECT_TRUE(IsWindowEnabled(Item(RolloutUVSettings, 1055))) << "the flips act everywhere";
}

TEST_F(RolloutTest, CreditsLinkOpensThePageOncePerCommand) {
    Edit(Standard);
    HWND credits = Dialog(RolloutCredits);
    HWND link = Item(RolloutCredits, 1073);
    ASSERT_NE(link, nullptr);
    UserClickWindow(link);
    // A single click must produce exactly one ShellExecute call, owned by the credits dialog and
    // opening the page with SW_SHOWNORMAL.
    ASSERT_EQ(ShellExecuteLog().size(), 1u);
    EXPECT_EQ(ShellExecuteLog()[0].owner, credits);
    EXPECT_EQ(ShellExecuteLog()[0].operation, L"open");
    EXPECT_EQ(ShellExecuteLog()[0].file, kMakerWebAddress);
    EXPECT_EQ(ShellExecuteLog()[0].showCommand, SW_SHOWNORMAL);
    // Whatever the notification code, each command opens the page once.
    SendMessageW(credits, WM_COMMAND, MAKEWPARAM(1073, STN_DBLCLK), reinterpret_cast<LPARAM>(link));
    EXPECT_EQ(ShellExecuteLog().size(), 2u);
    // Other commands of the rollouts open nothing.
    SendMessageW(Dialog(RolloutFloorPattern), WM_COMMAND, MAKEWPARAM(1012, CBN_DBLCLK), 0);
    EXPECT_EQ(ShellExecuteLog().size(), 2u);
}

// The "Floor Pattern" rollout shares the credits procedure but has no link: opening it alone
// makes no font beyond its dialog's own and subclasses nothing.
TEST_F(RolloutTest, FloorPatternRolloutConvertsNothing) {
    // Opens the map, builds its dialog and counts the fonts this adds. It sets `subclassed` when
    // any window property name on the dialog contains "HYPERLINK", then closes the map again.
    auto fontsMadeBy = [&](MapID id, bool& subclassed) {
        std::size_t before = LiveFontCount();
        IParamMap2* map = mod->pblock->OpenMap(id);
        EXPECT_TRUE(map->CreateRolloutDialog(GetPlanksetModDesc()->HInstance()));
        std::size_t made = LiveFontCount() - before;
        subclassed = false;
        for (const std::wstring& name : WindowPropertyNames(map->GetHWnd())) {
            subclassed = subclassed || name.find(L"HYPERLINK") != std::wstring::npos;
        }
        mod->pblock->CloseMap(id);
        return made;
    };
    bool subclassed = false;
    // The warnings rollout serves as the baseline of fonts a plain dialog makes.
    std::size_t plain = fontsMadeBy(RolloutWarnings, subclassed);
    EXPECT_EQ(fontsMadeBy(RolloutFloorPattern, subclassed), plain);
    EXPECT_FALSE(subclassed);
    // Credits makes exactly one font beyond the baseline and marks its dialog with a HYPERLINK
    // property.
    EXPECT_EQ(fontsMadeBy(RolloutCredits, subclassed), plain + 1) << "the underlined font";
    EXPECT_TRUE(subclassed);
}

TEST_F(RolloutTest, UpdateButtonRebuildsAManuallyUpdatedFloorOnce) {
    Mesh base = testing::Rectangle(3000.0f, 2000.0f);
    // Evaluates the modifier on a fresh copy of the 3000 × 2000 rectangle each time, and returns
    // the result.
    auto evaluate = [&]() {
        TriObject object;
        object.mesh = base;
        ObjectState os(&object);
        ModContext mc;
        testing::OriginNode node;
        mod->ModifyObject(0, mc, &os, &node);
        return object.mesh;
    };
    // Meshes count as the same when their vertex counts and every vertex position match. Faces are
    // not compared.
    auto same = [](const Mesh& a, const Mesh& b) {
        if (a.getNumVerts() != b.getNumVerts()) return false;
        for (int i = 0; i < a.getNumVerts(); ++i) {
            if (a.getVert(i) != b.getVert(i)) return false;
        }
        return true;
    };
    // Nonzero rotation and overlap make the seed affect vertex positions. Otherwise a new seed
    // might leave the mesh unchanged and the comparisons would prove nothing.
    Set(MaxRotation, 1.0f);
    Set(MaxOverlap, 50.0f);
    Edit(Standard);
    // Choosing "Manually" clears LiveUpdate, so a change of seed alone doesn't rebuild the floor.
    UserClickWindow(Item(RolloutUpdate, 1057));  // "Manually"
    ASSERT_EQ(GetI(LiveUpdate), 0);
    Mesh first = evaluate();
    ASSERT_GT(first.getNumVerts(), 0);

    SetInt(Seed, 777);
    EXPECT_TRUE(same(evaluate(), first)) << "manually: the cached floor is reused";
    // Update forces one rebuild on the next evaluation. That rebuild uses seed 777.
    UserClickWindow(Item(RolloutUpdate, 1058));
    Mesh rebuilt = evaluate();
    EXPECT_FALSE(same(rebuilt, first)) << "Update rebuilds with the new seed";
    SetInt(Seed, 778);
    EXPECT_TRUE(same(evaluate(), rebuilt)) << "and the new floor is cached again";
}

}  // namespace
}  // namespace plankset
