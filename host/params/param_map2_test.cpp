// Rollouts built from a block description: the controls show the block in shown units, the
// user's changes reach the block through SetValue, and the rollouts come and go cleanly.
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

#include "host/controls/control_input.h"
#include "host/controls/custom_controls.h"
#include "host/params/paramblock2.h"
#include "host/params/testdata/rollout_ids.h"
#include "host/win32/user_input.h"
#include "host/win32/win32.h"

namespace {

// Each test builds a Thing, whose constructor has the class descriptor build its block from
// theBlockDesc. It opens the rollouts with BeginEditParams and reaches the controls through the
// map's dialog and the item ids named in the description. It drives them with the simulated
// user-input helpers and reads the block back through IParamBlock2. The descriptor, accessor and
// recording procedure are globals shared by every test, so SetUp resets the procedure's records.
// TearDown ends the edit and checks that the window count and the count of outstanding
// custom-control interfaces are back to the values taken in SetUp.
enum : ParamID {
    kPercent = 0,
    kAngle = 1,
    kLock = 2,
    kFlag = 3,
    kMode = 4,
    kSize = 5,
    kCount = 6,
    kAbsent = 7,
    kTint = 8,
};
enum : MapID { kMainMap = 0, kSecondMap = 1 };
// Passed to BeginEditParams to open the second map as well. With flags 0 only the main map is
// built, as the first test checks.
constexpr int kSecondMapFlag = 2;

class RolloutClassDesc : public ClassDesc2 {
  public:
    int IsPublic() override { return 0; }
    void* Create(BOOL) override { return nullptr; }
    const wchar_t* ClassName() override { return L"RolloutTest"; }
    SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(0x77, 0x78); }
    const wchar_t* Category() override { return L""; }
    // The test program's own module carries the compiled templates.
    HINSTANCE HInstance() override { return ModuleHandleOf(this); }
    // The texts of the combo box items (the test program's module has a string table of
    // another test).
    const wchar_t* GetRsrcString(StringResID id) override {
        switch (id) {
            case IDS_ITEM_SMALL:
                return L"Small";
            case IDS_ITEM_MEDIUM:
                return L"Medium";
            case IDS_ITEM_LARGE:
                return L"Large";
            default:
                return nullptr;
        }
    }
};

// Caps kPercent at 50 % before it is stored.
class CapAccessor : public PBAccessor {
  public:
    // Changes the value in place before the block stores it, in stored units: 0.5 is 50 %. Typing
    // 80 gives 0.8, which is cut to 0.5, and the field then shows 50.0.
    void Set(PB2Value& v, ReferenceMaker*, ParamID id, int, TimeValue) override {
        if (id == kPercent && v.f > 0.5f) v.f = 0.5f;
    }
};

class RecordingProc : public ParamMap2UserDlgProc {
  public:
    INT_PTR DlgProc(TimeValue, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM) override {
        if (msg == WM_INITDIALOG) {
            initDialogs.push_back(hWnd);
            // A procedure may look its map up through the block while handling WM_INITDIALOG, so
            // the block must already list the map by then.
            EXPECT_EQ(map->GetParamBlock()->GetMap(map->GetMapID()), map)
                << "the map is open while its dialog is initialised";
        }
        // Records the control id of every command, including a push button that shows no
        // parameter.
        if (msg == WM_COMMAND) commands.push_back(LOWORD(wParam));
        return FALSE;
    }
    // Does nothing because theProc is a global, not a heap object the map could free.
    void DeleteThis() override {}
    // Counted so a test can see that a change made from code reaches the procedure.
    void Update(TimeValue, Interval&, IParamMap2*) override { ++updates; }

    std::vector<HWND> initDialogs;
    std::vector<int> commands;
    int updates = 0;
};

RolloutClassDesc theDesc;
CapAccessor theCap;
RecordingProc theProc;
// The description's p_default holds this colour's address, so it must live as long as
// theBlockDesc.
const Color kDefaultTint(0.25f, 0.5f, 1.0f);

// clang-format off
ParamBlockDesc2 theBlockDesc(
    0, L"params", 0, &theDesc, P_AUTO_CONSTRUCT | P_AUTO_UI | P_MULTIMAP,
    0,
    2,
    kMainMap, IDD_ROLLOUT_MAIN, IDS_ROLLOUT_TITLE, 0, 0, &theProc,
    kSecondMap, IDD_ROLLOUT_SECOND, IDS_ROLLOUT_TITLE, kSecondMapFlag, 0, nullptr,
    kPercent, L"percent", TYPE_PCNT_FRAC, 0, 0,
        p_default, 0.2f, p_range, 0.0, 100.0, p_accessor, &theCap,
        p_ui, kMainMap, TYPE_SPINNER, EDITTYPE_FLOAT, 1001, 1002, SPIN_AUTOSCALE,
        p_uix, kSecondMap,
        p_end,
    kAngle, L"angle", TYPE_ANGLE, 0, 0,
        p_default, 0.7853982f, p_range, -80.0, 80.0,
        p_ui, kMainMap, TYPE_SPINNER, EDITTYPE_FLOAT, 1003, 1004, SPIN_AUTOSCALE,
        p_end,
    kLock, L"lock", TYPE_BOOL, 0, 0,
        p_default, 1,
        p_ui, kMainMap, TYPE_CHECKBUTTON, 1005,
        p_end,
    kFlag, L"flag", TYPE_BOOL, 0, 0,
        p_default, 0,
        p_ui, kMainMap, TYPE_SINGLECHEKBOX, 1006,
        p_end,
    kMode, L"mode", TYPE_RADIOBTN_INDEX, 0, 0,
        p_default, 1,
        p_ui, kMainMap, TYPE_RADIO, 2, 1007, 1008,
        p_end,
    kSize, L"size", TYPE_INT, 0, 0,
        p_default, 4,
        p_ui, kMainMap, TYPE_INT_COMBOBOX, 1009, 3, IDS_ITEM_SMALL, IDS_ITEM_MEDIUM, IDS_ITEM_LARGE,
        p_vals, 2, 4, 8,
        p_end,
    kCount, L"count", TYPE_INT, 0, 0,
        p_default, 7, p_range, 0, 2147483647,
        p_ui, kMainMap, TYPE_SPINNER, EDITTYPE_INT, 1010, 1011, 1.0,
        p_end,
    kAbsent, L"absent", TYPE_FLOAT, 0, 0,
        p_default, 1.0f,
        p_ui, kMainMap, TYPE_SPINNER, EDITTYPE_FLOAT, 1090, 1091, SPIN_AUTOSCALE,
        p_end,
    kTint, L"tint", TYPE_RGBA, 0, 0,
        p_default, &kDefaultTint,
        p_ui, kMainMap, TYPE_COLORSWATCH, 1012,
        p_end,
    p_end);
// clang-format on

// An edited object holding its block as reference 0; it may act when a parameter changes.
class Thing : public ReferenceTarget {
  public:
    // MakeAutoParamBlocks builds the block and hands it over through SetReference, which fills
    // pblock; SetUp asserts that it did.
    Thing() { theDesc.MakeAutoParamBlocks(this); }
    // Drops the reference to the block before the object goes.
    ~Thing() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return pblock; }
    IParamBlock2* GetParamBlockByID(BlockID) override { return pblock; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message,
                               BOOL) override {
        // The block's LastNotifyParamID names the parameter behind the change, so onChange can
        // react to one parameter only.
        if (message == REFMSG_CHANGE && onChange) onChange(pblock->LastNotifyParamID());
        return REF_SUCCEED;
    }
    IParamBlock2* pblock = nullptr;
    std::function<void(ParamID)> onChange;

  protected:
    void SetReference(int, RefTargetHandle target) override {
        // A target that is not a parameter block, or no target at all, leaves pblock null.
        pblock = dynamic_cast<IParamBlock2*>(target);
    }
};

class Rollouts : public testing::Test {
  protected:
    void SetUp() override {
        // Clears the records left by the previous test, since the procedure object is shared.
        theProc = RecordingProc();
        // Baselines taken before any rollout exists; TearDown compares against them to catch
        // leaked windows or interfaces.
        windowsBefore = LiveWindowCount();
        interfacesBefore = OutstandingCustomControlInterfaces();
        thing = new Thing;
        ASSERT_NE(thing->pblock, nullptr);
    }
    void TearDown() override {
        // Also runs when a test has already ended the edit, so ending twice must be harmless. The
        // rollouts close before the Thing, and with it the block, is deleted.
        theDesc.EndEditParams(nullptr, thing, 0, nullptr);
        thing->DeleteThis();
        EXPECT_EQ(LiveWindowCount(), windowsBefore) << "every rollout window is gone";
        EXPECT_EQ(OutstandingCustomControlInterfaces(), interfacesBefore);
    }
    void Open(ULONG flags = 0) { theDesc.BeginEditParams(nullptr, thing, flags, nullptr); }
    HWND Dialog(MapID id) {
        IParamMap2* map = thing->pblock->GetMap(id);
        // A null handle means that map is not open.
        return map ? map->GetHWnd() : nullptr;
    }
    HWND Item(int id, MapID map = kMainMap) { return GetDlgItem(Dialog(map), id); }
    std::wstring Text(HWND w) {
        wchar_t buf[128] = {};
        // Texts longer than 127 characters are cut.
        GetWindowTextW(w, buf, 128);
        return buf;
    }
    float SpinnerValue(int id, MapID map = kMainMap) {
        ISpinnerControl* s = GetISpinner(Item(id, map));
        // -1 marks a control that has no spinner interface.
        float v = s ? s->GetFVal() : -1.0f;
        ReleaseISpinner(s);
        return v;
    }
    IParamBlock2& Block() { return *thing->pblock; }

    Thing* thing = nullptr;
    std::size_t windowsBefore = 0;
    int interfacesBefore = 0;
};

TEST_F(Rollouts, ControlsShowTheBlockInShownUnits) {
    Open();
    ASSERT_NE(Dialog(kMainMap), nullptr);
    EXPECT_EQ(Dialog(kSecondMap), nullptr) << "its test flags share no bit with 0";
    // Only the main map has a procedure and only it is open, so exactly one WM_INITDIALOG is
    // heard.
    EXPECT_EQ(theProc.initDialogs, std::vector<HWND>{Dialog(kMainMap)});

    // The stored default 0.2 shows as 20.0. The angle default 0.7853982 radians times 57.29578
    // shows as 45.0.
    EXPECT_EQ(Text(Item(1001)), L"20.0") << "a fraction shows in percent";
    EXPECT_EQ(Text(Item(1003)), L"45.0") << "an angle shows in degrees";
    EXPECT_EQ(Text(Item(1010)), L"7");
    ISpinnerControl* pct = GetISpinner(Item(1002));
    ASSERT_NE(pct, nullptr);
    // p_range is given in shown units, so 0 and 100 become the spinner's limits as they stand.
    EXPECT_EQ(pct->GetFMin(), 0.0f);
    EXPECT_EQ(pct->GetFMax(), 100.0f);
    ReleaseISpinner(pct);

    ICustButton* lock = GetICustButton(Item(1005));
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->IsChecked());
    ReleaseICustButton(lock);
    EXPECT_EQ(IsDlgButtonChecked(Dialog(kMainMap), 1006), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(Dialog(kMainMap), 1007), BST_UNCHECKED);
    // The mode default 1 picks the second of the two radio buttons, 1007 and 1008.
    EXPECT_EQ(IsDlgButtonChecked(Dialog(kMainMap), 1008), BST_CHECKED);

    HWND combo = Item(1009);
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
    wchar_t item[32] = {};
    SendMessageW(combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, L"Large") << "items are the string table's texts";
    // The items store the p_vals 2, 4 and 8, so the default 4 selects index 1.
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1) << "value 4 is the second item";

    IColorSwatch* swatch = GetIColorSwatch(Item(1012));
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->GetAColor().b, 1.0f);
    ReleaseIColorSwatch(swatch);
}

TEST_F(Rollouts, UserChangesReachTheBlockInStoredUnits) {
    Open();
    HWND dlg = Dialog(kMainMap);
    ASSERT_NE(dlg, nullptr);

    // The 35 that is typed is shown in percent and stored as the fraction 0.35.
    UserTypeAndEnter(Item(1001), L"35");
    EXPECT_FLOAT_EQ(Block().GetFloat(kPercent), 0.35f);
    UserTypeAndEnter(Item(1003), L"-90");  // beyond the range: held at -80 degrees
    // The clamp happens in degrees, and the block then holds -80 / 57.29578, about -1.396 radians.
    EXPECT_FLOAT_EQ(Block().GetFloat(kAngle), -80.0f / 57.29577951308232f);
    // One step up from the default 7 gives 8, because this spinner's scale is 1.0 rather than
    // SPIN_AUTOSCALE.
    UserSpin(Item(1011), true);
    EXPECT_EQ(Block().GetInt(kCount), 8) << "the integer spinner's scale is 1";

    UserClickWindow(Item(1005));
    // The check button starts pressed because the default is 1, so one click stores 0.
    EXPECT_EQ(Block().GetInt(kLock), 0);
    UserClickWindow(Item(1006));
    EXPECT_EQ(Block().GetInt(kFlag), 1);
    UserClickWindow(Item(1007));
    // Clicking the first radio button stores its index 0 and releases the other button.
    EXPECT_EQ(Block().GetInt(kMode), 0);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 1008), BST_UNCHECKED);
    UserChooseComboItem(Item(1009), 2);
    EXPECT_EQ(Block().GetInt(kSize), 8) << "the item's value, not its index";

    IColorSwatch* swatch = GetIColorSwatch(Item(1012));
    ASSERT_NE(swatch, nullptr);
    // A colour set on the swatch itself must reach the block just as a click would.
    swatch->SetColor(Color(1.0f, 0.0f, 0.0f), TRUE);
    ReleaseIColorSwatch(swatch);
    EXPECT_EQ(Block().GetColor(kTint).r, 1.0f);

    // The procedure hears the commands after the binding took them, and the push button
    // that shows no parameter as well.
    UserClickWindow(Item(1013));
    // 1013 appears in no parameter record, yet the procedure still hears its command.
    ASSERT_FALSE(theProc.commands.empty());
    EXPECT_EQ(theProc.commands.back(), 1013);
}

TEST_F(Rollouts, TheStoredValueIsWhatTheControlShows) {
    Open();
    // The accessor caps the value at 50 %: the field shows what was stored, not what was typed.
    UserTypeAndEnter(Item(1001), L"80");
    EXPECT_FLOAT_EQ(Block().GetFloat(kPercent), 0.5f);
    EXPECT_EQ(Text(Item(1001)), L"50.0");

    // A change from code shows at once, and the procedure updates the rest.
    int updates = theProc.updates;
    // A SetValue at time 0 from code, not from the control, redraws the field at once.
    Block().SetValue(kPercent, 0, 0.1f);
    EXPECT_EQ(Text(Item(1001)), L"10.0");
    EXPECT_GT(theProc.updates, updates);
    // A value that no combo item stores selects nothing.
    Block().SetValue(kSize, 0, 6);
    // 6 is none of 2, 4 or 8, so no item matches the value.
    EXPECT_EQ(SendMessageW(Item(1009), CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(Rollouts, SetRangeLimitsTheSpinnerAndKeepsTheShownValue) {
    Open();
    IParamMap2* map = Block().GetMap(kMainMap);
    // The limits are in shown units. The stored 0.2 (20 %) lies below the new low of 30, yet it is
    // not moved.
    map->SetRange(kPercent, 30.0f, 40.0f);
    float low = 0, high = 0;
    ASSERT_TRUE(map->GetRange(kPercent, low, high));
    EXPECT_EQ(low, 30.0f);
    EXPECT_FLOAT_EQ(SpinnerValue(1002), 20.0f) << "the block's value stays shown";
    UserTypeAndEnter(Item(1001), L"10");
    // The typed 10 is raised to the new low of 30 and stored as 0.3.
    EXPECT_FLOAT_EQ(Block().GetFloat(kPercent), 0.3f) << "the user's entry is held in range";
    map->SetRange(kAbsent, 0.0f, 1.0f);  // a parameter without a control: recorded only
}

TEST_F(Rollouts, FurtherMapShowsTheSameParameterAndBothFollowIt) {
    Open(kSecondMapFlag);
    ASSERT_NE(Dialog(kSecondMap), nullptr);
    // p_uix puts the percent edit field 1001 on the second map as well, showing the same default.
    EXPECT_EQ(Text(Item(1001, kSecondMap)), L"20.0");
    UserTypeAndEnter(Item(1001, kSecondMap), L"15");
    // An entry in one map's field changes the block, and the block refreshes the other map's
    // field.
    EXPECT_EQ(Text(Item(1001, kMainMap)), L"15.0");
}

TEST_F(Rollouts, GreyedControlsAndRefreshFromDescription) {
    Open();
    IParamMap2* map = Block().GetMap(kMainMap);
    // Greys both the edit field and its spinner.
    map->Enable(kPercent, FALSE);
    EXPECT_FALSE(IsWindowEnabled(Item(1001)));
    EXPECT_FALSE(IsWindowEnabled(Item(1002)));
    // A greyed field takes no input, so the helper reports failure and the block keeps its default
    // 0.2.
    EXPECT_FALSE(UserTypeAndEnter(Item(1001), L"33"));
    EXPECT_FLOAT_EQ(Block().GetFloat(kPercent), 0.2f);
    map->Enable(kPercent, TRUE);
    EXPECT_TRUE(IsWindowEnabled(Item(1002)));
    theBlockDesc.InvalidateUI(kPercent, -1);  // nothing changed: the field shows the same
    EXPECT_EQ(Text(Item(1001)), L"20.0");
}

// A change that closes and reopens the rollouts while its own control is still reporting it
// (as a pattern choice does): the new rollouts show the value, the old ones are gone.
TEST_F(Rollouts, ChangeThatRebuildsTheRolloutsFromItsOwnControl) {
    Open();
    // Closes and reopens every rollout from inside the block's change notification, while the
    // combo box is still handling its own message.
    thing->onChange = [this](ParamID id) {
        if (id != kSize) return;
        theDesc.EndEditParams(nullptr, thing, 0, nullptr);
        theDesc.BeginEditParams(nullptr, thing, kSecondMapFlag, nullptr);
    };
    HWND oldDialog = Dialog(kMainMap);
    // Item 0 stores the value 2, which sets off the rebuild through onChange.
    UserChooseComboItem(Item(1009), 0);
    // Cleared so that later changes, including those made during TearDown, rebuild nothing.
    thing->onChange = nullptr;
    EXPECT_EQ(Block().GetInt(kSize), 2);
    EXPECT_FALSE(IsWindow(oldDialog)) << "the old dialog is destroyed once it has answered";
    ASSERT_NE(Dialog(kSecondMap), nullptr);
    // Dialog now finds the rebuilt main map, whose combo shows the stored 2 as index 0.
    EXPECT_EQ(SendMessageW(Item(1009), CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(theProc.commands.size(), 0u) << "the closed rollout's procedure hears no more";
}

TEST_F(Rollouts, EndingTheEditDestroysTheDialogs) {
    Open(kSecondMapFlag);
    HWND a = Dialog(kMainMap);
    HWND b = Dialog(kSecondMap);
    theDesc.EndEditParams(nullptr, thing, 0, nullptr);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(b));
    // Once the edit ends the block lists no map, so Dialog returns null for every map id.
    EXPECT_EQ(Block().GetMap(kMainMap), nullptr);
}

}  // namespace
