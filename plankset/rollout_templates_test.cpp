// The 13 rollout templates as compiled into the library, read back from their bytes by a
// reader independent of the dialog manager, against the rows of each rollout: which controls stand
// where, of which class and style, with which id.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "host/win32/testing/dialog_testing.h"
#include "host/win32/win32.h"

namespace {

// Passes the address of this very function, so the handle is that of the module that holds the
// test code, which is where the rollout templates are compiled in.
HINSTANCE ThisModule() { return ModuleHandleOf(reinterpret_cast<const void*>(&ThisModule)); }

using Control = testing_support::TemplateControl;
using Template = testing_support::DialogTemplateView;

// Returns an empty optional when the template can't be read, and callers assert on that. On
// success it also checks that fewer than four bytes trail the last control, which leaves room only
// for alignment padding.
std::optional<Template> ReadTemplate(int id) {
    std::optional<Template> t = testing_support::ReadDialogTemplate(ThisModule(), id);
    if (t) {
        EXPECT_LT(t->bytesAfterLastControl, 4u) << "nothing follows the last control";
    }
    return t;
}

// ---- What each rollout holds ----

constexpr DWORD kChildVisible = WS_CHILD | WS_VISIBLE;

// A parameter row: label, edit field and spinner with their tops; the lock button that sits
// below it, if any.
struct Row {
    // Top of the edit field and spinner. The label is expected one or two units lower.
    int top;
    // Extrude and Bevel rows use nullptr here. Their check box, listed in checkBoxes, is then
    // checked in place of a static label.
    const wchar_t* label;  // null: the row's label is a check box (below)
    int edit, spinner;
    // Narrow rows put the edit at x 53 with width 30 instead of x 46 with width 37. Both end at
    // 83, just left of the spinner at 84.
    bool narrow = false;
    // Zero means the row has no lock button. Otherwise lockTop is that button's y.
    int lockId = 0;
    int lockTop = 0;
    // -1 leaves the label's x and width unchecked. Only the label's right edge against the edit is
    // then tested.
    int labelX = -1, labelWidth = -1;  // where the rollout fixes the label
};

// A Windows auto check box heading a row ("Extrude", "Bevel", "Weld", the UV options).
struct CheckBox {
    int id;
    const wchar_t* text;
    int x, y, width;
    // Every check box listed in the rollouts below keeps this default height.
    int height = 10;
    bool withH = false;  // followed by a static "H" at x 42
};

struct Rollout {
    // Resource id of the dialog template, as passed to ReadTemplate.
    int templateId;
    int height;
    // Width of every lock button on this rollout, 9 or 8 units. Each lock sits at x 92.
    int lockWidth;
    std::vector<Row> rows;
    std::vector<CheckBox> checkBoxes;
};

// Lets gtest print a parameter as its template id instead of dumping the struct's bytes.
void PrintTo(const Rollout& r, std::ostream* os) { *os << "template " << r.templateId; }

// The Extrude, Bevel and Outline rows that end every "Board Size" rollout.
void AddFinishing(Rollout& r, int extrudeTop, int bevelTop, int outlineTop) {
    r.rows.push_back({extrudeTop, nullptr, 1542, 1543, true});
    r.rows.push_back({bevelTop, nullptr, 1544, 1545, true, 1022, bevelTop + 5});
    r.rows.push_back({outlineTop, L"Outline", 1546, 1547, true});
    r.checkBoxes.push_back({1020, L"Extrude", 5, extrudeTop, 40, 10, true});
    r.checkBoxes.push_back({1021, L"Bevel", 5, bevelTop, 34, 10, true});
}

// Describes the nine rollouts that consist of parameter rows. The four others (102, 106, 107, 112)
// are checked control by control in the OtherRollouts tests.
std::vector<Rollout> Rollouts() {
    std::vector<Rollout> all;
    Rollout standard{101, 174, 9, {}, {}};
    // The two offset rows are narrow and fix their label at x 0 with width 50. That label ends at
    // 50, left of the narrow edit at 53.
    standard.rows = {
        {10, L"Max Length", 1514, 1515, false, 1016, 15},
        {21, L"Min Length", 1528, 1529},
        {32, L" Spread", 1530, 1015},
        {46, L"Max Width", 1516, 1517, false, 1018, 51},
        {57, L"Min Width", 1531, 1532},
        {68, L" Spread", 1533, 1017},
        {82, L"Grout Len", 1518, 1519, false, 1019, 87},
        {93, L"Grout Wid", 1534, 1535},
        {107, L"Min Offset %", 1536, 1537, true, 1023, 112, 0, 50},
        {118, L"Max Offset %", 1551, 1550, true, 0, 0, 0, 50},
    };
    AddFinishing(standard, 132, 143, 154);
    all.push_back(standard);

    Rollout herringbone{109, 106, 8, {}, {}};
    herringbone.rows = {
        {10, L"Length", 1514, 1515},
        {21, L"Width", 1516, 1517},
        {35, L"Grout Size", 1518, 1519},
        {50, L"Parallel Boards", 1071, 1072, true, 0, 0, 2, 48},
    };
    AddFinishing(herringbone, 65, 76, 87);
    all.push_back(herringbone);

    Rollout chevron{108, 113, 9, {}, {}};
    chevron.rows = {
        {10, L"Length", 1514, 1515},    {21, L"Width", 1516, 1517},
        {32, L"Angle", 1069, 1070},     {46, L"Grout Len", 1518, 1519, false, 1019, 51},
        {57, L"Grout Wid", 1534, 1535},
    };
    AddFinishing(chevron, 72, 83, 94);
    all.push_back(chevron);

    Rollout basketWeave{110, 94, 8, {}, {}};
    basketWeave.rows = {
        {10, L"Len/Width", 1514, 1515},
        {24, L"Grout Size", 1518, 1519},
        {38, L"Sub Boards", 1520, 1521},
    };
    AddFinishing(basketWeave, 52, 63, 74);
    all.push_back(basketWeave);

    Rollout hexagon{111, 79, 8, {}, {}};
    hexagon.rows = {
        {10, L"Radius", 1514, 1515},
        {24, L"Grout Size", 1518, 1519},
    };
    AddFinishing(hexagon, 38, 49, 60);
    all.push_back(hexagon);

    Rollout variation{103, 176, 9, {}, {}};
    // Ids are unique only within one template. For example, 1021 is the Bevel check box on the
    // Board Size rollouts but the Max Rotation edit here. This rollout has no finishing rows, and
    // its one lock (1045) hangs below the third Spread row.
    variation.rows = {
        {10, L"Max Rotation", 1021, 1022}, {21, L"Min Rotation", 1023, 1024},
        {32, L" Spread", 1025, 1026},      {47, L"Max Offset X", 1027, 1028},
        {58, L"Min Offset X", 1029, 1030}, {69, L" Spread", 1031, 1032, false, 1045, 76},
        {83, L"Max Offset Y", 1033, 1034}, {94, L"Min Offset Y", 1035, 1036},
        {105, L" Spread", 1037, 1038},     {120, L"Max Tilt", 1039, 1040},
        {131, L"Min Tilt", 1041, 1042},    {142, L" Spread", 1043, 1044},
        {157, L"Max Overlap", 1046, 1047},
    };
    all.push_back(variation);

    Rollout general{104, 84, 9, {}, {}};
    // The "Thr." label is fixed at x 6 with width 38. It ends at 44, left of the wide edit at 46.
    // The Weld check box has the same top, 65.
    general.rows = {
        {10, L"Scale %", 1046, 1047},  {21, L"Direction", 1048, 1049},
        {32, L"Seed", 1050, 1051},     {43, L"Offset X", 1027, 1028},
        {54, L"Offset Y", 1029, 1030}, {65, L"Thr.", 1031, 1032, false, 0, 0, 6, 38},
    };
    general.checkBoxes = {{1052, L"Weld", 3, 65, 27}};
    all.push_back(general);

    Rollout uv{105, 75, 9, {}, {}};
    uv.rows = {{10, L"UV Channel", 1053, 1054}};
    uv.checkBoxes = {{1055, L"Random Flip Mapping U", 7, 23, 92},
                     {1056, L"Random Flip Mapping V", 7, 33, 92},
                     {1057, L"Random Offset U", 7, 44, 92},
                     {1058, L"Random Offset V", 7, 55, 92}};
    all.push_back(uv);

    // Template 115 holds a single wide "Max Boards" row and nothing else.
    all.push_back(Rollout{115, 31, 9, {{10, L"Max Boards", 1074, 1075}}, {}});
    return all;
}

// Scans every control instead of stopping at the first match, so that a duplicate id is reported.
// It returns the last match, or nullptr when none is found.
const Control* FindById(const Template& t, int id) {
    const Control* found = nullptr;
    for (const Control& c : t.controls) {
        if (c.id == id) {
            EXPECT_EQ(found, nullptr) << "id " << id << " is used twice";
            found = &c;
        }
    }
    return found;
}

// Right-aligned statics without an id, by text, not yet claimed by another row.
const Control* FindLabel(const Template& t, const wchar_t* text, std::set<const Control*>& used) {
    for (const Control& c : t.controls) {
        if (c.className == L"STATIC" && c.title == text && used.count(&c) == 0) {
            used.insert(&c);
            return &c;
        }
    }
    return nullptr;
}

void ExpectRect(const Control& c, int x, int y, int cx, int cy) {
    // Comparing the four values as vectors makes a failure print the whole rectangle at once.
    EXPECT_EQ((std::vector<int>{c.x, c.y, c.cx, c.cy}), (std::vector<int>{x, y, cx, cy}))
        << "control " << c.id;
}

void ExpectCommonTemplateShape(const Template& t, int height) {
    // Every rollout is 108 units wide; only the height varies.
    EXPECT_EQ(t.width, 108);
    EXPECT_EQ(t.height, height);
    // The template must be a child without popup or caption. DS_SETFONT must be set, since the
    // face and point size checked next are present only with it.
    EXPECT_EQ(t.style & (WS_CHILD | WS_POPUP | WS_CAPTION | DS_SETFONT), WS_CHILD | DS_SETFONT);
    EXPECT_EQ(t.caption, L"");
    EXPECT_EQ(t.face, L"MS Sans Serif");
    EXPECT_EQ(t.pointSize, 8);
    for (const Control& c : t.controls) {
        EXPECT_EQ(c.style & kChildVisible, kChildVisible) << "control " << c.id;
    }
}

class ParameterRollouts : public testing::TestWithParam<Rollout> {};

TEST_P(ParameterRollouts, EveryRowAndNothingElse) {
    // `claimed` collects each control that a row, lock, check box or "H" accounts for. The final
    // loop then fails on any control left over.
    const Rollout& r = GetParam();
    const std::optional<Template> t = ReadTemplate(r.templateId);
    ASSERT_TRUE(t);
    ExpectCommonTemplateShape(*t, r.height);

    std::set<const Control*> claimed;
    for (const Row& row : r.rows) {
        SCOPED_TRACE(row.edit);
        // Both widths end the edit at 83, one unit left of the spinner, which is always at x 84
        // with width 7.
        const int editX = row.narrow ? 53 : 46;
        const Control* edit = FindById(*t, row.edit);
        const Control* spinner = FindById(*t, row.spinner);
        // ASSERT ends the whole test case, not just this row, since dereferencing a null control
        // below would crash.
        ASSERT_TRUE(edit && spinner);
        claimed.insert(edit);
        claimed.insert(spinner);
        EXPECT_EQ(edit->className, L"CUSTEDIT");
        ExpectRect(*edit, editX, row.top, row.narrow ? 30 : 37, 10);
        EXPECT_NE(edit->style & WS_TABSTOP, 0u) << "edit fields are tab stops";
        EXPECT_EQ(spinner->className, L"SPINNERCONTROL");
        ExpectRect(*spinner, 84, row.top, 7, 10);
        // Spinners are skipped by the Tab key, while edit fields and locks are tab stops.
        EXPECT_EQ(spinner->style & WS_TABSTOP, 0u);

        if (row.label != nullptr) {
            // Passing `claimed` keeps a label from matching twice and marks it as accounted for.
            const Control* label = FindLabel(*t, row.label, claimed);
            ASSERT_NE(label, nullptr) << "label of row " << row.top;
            EXPECT_EQ(label->id, -1);
            EXPECT_EQ(label->style & SS_TYPEMASK, SS_RIGHT);
            EXPECT_EQ(label->cy, 9);
            // The right edge must not overlap the edit. The wide and narrow edit x values are 46
            // and 53.
            EXPECT_LE(label->x + label->cx, editX) << "the label ends left of the edit";
            EXPECT_TRUE(label->y == row.top + 1 || label->y == row.top + 2);
            if (row.labelX >= 0) {
                EXPECT_EQ(label->x, row.labelX);
                EXPECT_EQ(label->cx, row.labelWidth);
            }
        }
        if (row.lockId != 0) {
            const Control* lock = FindById(*t, row.lockId);
            ASSERT_NE(lock, nullptr);
            claimed.insert(lock);
            EXPECT_EQ(lock->className, L"CUSTBUTTON");
            EXPECT_EQ(lock->title, L"L");
            // At x 92 the lock starts just right of the spinner, which ends at 91.
            ExpectRect(*lock, 92, row.lockTop, r.lockWidth, 10);
            EXPECT_EQ(lock->style & BS_TYPEMASK, BS_AUTOCHECKBOX) << "a lock is in check mode";
            EXPECT_NE(lock->style & WS_TABSTOP, 0u);
        }
    }
    for (const CheckBox& box : r.checkBoxes) {
        SCOPED_TRACE(box.id);
        const Control* c = FindById(*t, box.id);
        ASSERT_NE(c, nullptr);
        claimed.insert(c);
        EXPECT_EQ(c->className, L"BUTTON");
        EXPECT_EQ(c->title, box.text);
        EXPECT_EQ(c->style & BS_TYPEMASK, BS_AUTOCHECKBOX);
        EXPECT_NE(c->style & WS_TABSTOP, 0u);
        ExpectRect(*c, box.x, box.y, box.width, box.height);
        if (box.withH) {
            // FindLabel claims one "H" per check box, so the Extrude and Bevel boxes each need
            // their own "H" static.
            const Control* h = FindLabel(*t, L"H", claimed);
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(h->id, -1);
            // At x 42 with width 8 the "H" ends at 50, left of the narrow edit at 53.
            EXPECT_EQ(h->x, 42);
            EXPECT_EQ(h->cx, 8);
            EXPECT_EQ(h->cy, 8);
            // std::abs on int comes from <cstdlib>, which isn't included here and so must arrive
            // through another header.
            EXPECT_LE(std::abs(h->y - box.y), 2);
        }
    }
    for (const Control& c : t->controls) {
        // Because `claimed` is a set, a count of 1 means this control was found by some row. A
        // count of 0 names an unexpected control.
        EXPECT_EQ(claimed.count(&c), 1u) << "a control no row accounts for: id " << c.id;
    }
}

// Names each instance by its template id, such as
// Templates/ParameterRollouts.EveryRowAndNothingElse/101.
INSTANTIATE_TEST_SUITE_P(Templates, ParameterRollouts, testing::ValuesIn(Rollouts()),
                         [](const auto& test) { return std::to_string(test.param.templateId); });

// The rollouts without parameter rows, control by control.
struct Expected {
    const wchar_t* className;
    const wchar_t* title;
    int id;
    int x, y, cx, cy;
    DWORD style;  // all of it but WS_GROUP, which only groups the radio buttons
};

// Compares controls by position in template order, so the expected list must follow the template's
// order exactly. The style must equal WS_CHILD | WS_VISIBLE plus e.style once WS_GROUP is masked
// off; any other bit fails.
void ExpectControls(int templateId, int height, const std::vector<Expected>& expected) {
    SCOPED_TRACE(templateId);
    const std::optional<Template> t = ReadTemplate(templateId);
    ASSERT_TRUE(t);
    ExpectCommonTemplateShape(*t, height);
    ASSERT_EQ(t->controls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Control& c = t->controls[i];
        const Expected& e = expected[i];
        EXPECT_EQ(c.className, e.className);
        EXPECT_EQ(c.title, e.title);
        EXPECT_EQ(c.id, e.id);
        ExpectRect(c, e.x, e.y, e.cx, e.cy);
        EXPECT_EQ(c.style & ~WS_GROUP, kChildVisible | e.style) << "control " << c.id;
    }
}

TEST(OtherRollouts, FloorPatternUpdatePresetsAndCredits) {
    ExpectControls(
        102, 27,
        {{L"STATIC", L"Floor Pattern", -1, 7, 8, 42, 8, SS_LEFT},
         {L"COMBOBOX", L"", 1012, 51, 7, 50, 30, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP}});
    // Template 107: two radio buttons and the Update button. Their WS_GROUP bits are tested
    // separately.
    ExpectControls(107, 50,
                   {{L"BUTTON", L"Always", 1056, 20, 7, 38, 10, BS_AUTORADIOBUTTON},
                    {L"BUTTON", L"Manually", 1057, 20, 18, 44, 10, BS_AUTORADIOBUTTON},
                    {L"CUSTBUTTON", L"Update", 1058, 17, 29, 74, 12, BS_PUSHBUTTON | WS_TABSTOP}});
    ExpectControls(106, 32,
                   {{L"CUSTBUTTON", L"Save", 1059, 7, 9, 44, 12, BS_PUSHBUTTON | WS_TABSTOP},
                    {L"CUSTBUTTON", L"Load", 1060, 57, 9, 44, 12, BS_PUSHBUTTON | WS_TABSTOP}});

    // Five centred texts; only the third has an id and reports clicks. Their texts are ours.
    const std::optional<Template> credits = ReadTemplate(112);
    ASSERT_TRUE(credits);
    ExpectCommonTemplateShape(*credits, 62);
    ASSERT_EQ(credits->controls.size(), 5u);
    // The gaps are 9 units apart from the last one, which is 10.
    const int tops[] = {8, 17, 26, 35, 45};
    for (int i = 0; i < 5; ++i) {
        const Control& c = credits->controls[static_cast<std::size_t>(i)];
        EXPECT_EQ(c.className, L"STATIC");
        ExpectRect(c, 7, tops[i], 94, 8);
        EXPECT_EQ(c.style & SS_TYPEMASK, SS_CENTER);
        EXPECT_FALSE(c.title.empty());
        // Index 2 is the third text. It alone has id 1073 and SS_NOTIFY, so it sends clicks to the
        // dialog.
        EXPECT_EQ(c.id, i == 2 ? 1073 : -1);
        EXPECT_EQ((c.style & SS_NOTIFY) != 0, i == 2);
    }
}

TEST(OtherRollouts, RadioButtonsOfTheUpdateRolloutFormOneGroup) {
    const std::optional<Template> t = ReadTemplate(107);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->controls.size(), 3u);
    // A radio group runs from a WS_GROUP control up to the next WS_GROUP control. So the flag on
    // Update closes the group after "Manually".
    EXPECT_NE(t->controls[0].style & WS_GROUP, 0u) << "the group starts at its first button";
    EXPECT_EQ(t->controls[1].style & WS_GROUP, 0u);
    EXPECT_NE(t->controls[2].style & WS_GROUP, 0u) << "and ends before the Update button";
}

// ---- The templates as dialogs of the stand-in ----

TEST(RolloutDialogs, EveryTemplateBuildsWithTheHostControlsRegistered) {
    // Without these classes, CreateDialogParamW would fail on the custom controls. Window class
    // names match case-insensitively, so "CustEdit" also serves "CUSTEDIT".
    testing_support::RegisterPlaceholderClasses({L"CustEdit", L"SpinnerControl", L"CustButton"});
    HWND panel = CreateWindowExW(0, L"Static", L"", WS_VISIBLE, 0, 0, 200, 800, nullptr, nullptr,
                                 nullptr, nullptr);
    // Counted after the panel is made, so only fonts from the dialogs themselves count.
    const std::size_t fontsBefore = LiveFontCount();
    for (int id : {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 115}) {
        SCOPED_TRACE(id);
        // No dialog procedure is given, so only the template itself is exercised.
        HWND dialog = CreateDialogParamW(ThisModule(), MAKEINTRESOURCEW(id), panel, nullptr, 0);
        ASSERT_NE(dialog, nullptr);
        int children = 0;
        for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
            ++children;
        }
        // Top-level children of the dialog are counted. This must equal the template's control
        // count, so every control was created. ReadTemplate is dereferenced because the dialog
        // already loaded.
        EXPECT_EQ(static_cast<std::size_t>(children), ReadTemplate(id)->controls.size());
        DestroyWindow(dialog);
    }
    // Each DS_SETFONT dialog makes a font. Counting again after all thirteen have been destroyed
    // shows that each font was released with its dialog.
    EXPECT_EQ(LiveFontCount(), fontsBefore) << "each dialog's font goes with it";
    DestroyWindow(panel);
}

}  // namespace
