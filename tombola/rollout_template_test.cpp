// The texture map's rollout template and logo as compiled into the library, read back from
// the resource bytes by a reader independent of the dialog manager and compared with the rollout's
// table.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/win32/testing/dialog_testing.h"
#include "host/win32/win32.h"

namespace {

// Passes the address of its own code to ModuleHandleOf, so resources are looked up in the module
// that this test is built into.
HINSTANCE ThisModule() { return ModuleHandleOf(reinterpret_cast<const void*>(&ThisModule)); }

// Every control must carry both bits; they are or-ed into each expected style at the comparison.
constexpr DWORD kChildVisible = WS_CHILD | WS_VISIBLE;
// For BUTTON controls WS_TABSTOP is compared, so a radio button that has a tab stop fails the
// check.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;  // without a tab stop

struct Expected {
    const wchar_t* className;
    const wchar_t* title;
    int id;
    int x, y, cx, cy;
    DWORD style;  // all of it but WS_GROUP and WS_TABSTOP of the custom controls
};

// The rollout's 50 controls in their order.
std::vector<Expected> RolloutControls() {
    // The first 29 controls, in template order. The grid and the three closing statics bring the
    // count to 50.
    std::vector<Expected> c = {
        {L"BUTTON", L"Bitmaps", -1, 2, 2, 213, 54, BS_GROUPBOX},
        {L"BUTTON", L"Manage Textures", 1001, 12, 14, 64, 15, BS_PUSHBUTTON | WS_TABSTOP},
        {L"COLORSWATCH", L"", 1079, 7, 35, 15, 15, 0},
        {L"BUTTON", L"Use Textures", 1005, 24, 34, 58, 10, kRadio},
        {L"BUTTON", L"Use Color", 1082, 24, 43, 50, 10, kRadio},
        {L"BUTTON", L"Filtering", -1, 83, 8, 75, 44, BS_GROUPBOX},
        {L"BUTTON", L"Pyramidal", 1006, 91, 18, 46, 10, kRadio},
        {L"BUTTON", L"Summed Area", 1008, 91, 29, 60, 10, kRadio},
        {L"BUTTON", L"None", 1009, 91, 40, 33, 10, kRadio},
        {L"STATIC", L"Blur", -1, 179, 10, 13, 8, SS_LEFT},
        {L"CUSTEDIT", L"", 1510, 166, 20, 35, 10, 0},
        {L"SPINNERCONTROL", L"", 1511, 202, 20, 7, 10, 0},
        {L"STATIC", L"Rotate", -1, 175, 32, 22, 8, SS_LEFT},
        {L"CUSTEDIT", L"", 1512, 166, 41, 35, 10, 0},
        {L"SPINNERCONTROL", L"", 1513, 202, 41, 7, 10, 0},
        {L"BUTTON", L"Randomize by", -1, 2, 58, 213, 29, BS_GROUPBOX},
        {L"BUTTON", L"Material ID", 1002, 9, 71, 50, 10, kRadio},
        {L"BUTTON", L"Object", 1003, 57, 71, 37, 10, kRadio},
        {L"BUTTON", L"KestrinTile", 1010, 94, 71, 50, 10, kRadio},
        {L"STATIC", L"Seed", -1, 144, 71, 18, 8, SS_LEFT},
        {L"CUSTEDIT", L"", 1015, 166, 70, 35, 10, 0},
        {L"SPINNERCONTROL", L"", 1017, 202, 70, 7, 10, 0},
        {L"BUTTON", L"Color Adjustment", -1, 2, 88, 213, 61, BS_GROUPBOX},
        {L"STATIC", L"Gamma", -1, 75, 97, 25, 8, SS_LEFT},
        {L"STATIC", L"Hue (\u00B0)", -1, 126, 97, 23, 8, SS_LEFT},
        {L"STATIC", L"Saturation (%)", -1, 166, 97, 44, 8, SS_LEFT},
        {L"STATIC", L"Overall", -1, 19, 110, 39, 8, SS_RIGHT},
        {L"STATIC", L"Random (+/-)", -1, 12, 123, 46, 8, SS_RIGHT},
        {L"STATIC", L"Distribution (%)", -1, 6, 136, 52, 8, SS_RIGHT},
    };
    // The 3 x 3 grid: rows at y 109, 122, 135; edits at x 66, 116, 166, spinners 36 to the
    // right of them.
    const int edits[3][3] = {{1490, 1491, 1492}, {1493, 1494, 1495}, {1502, 1504, 1506}};
    const int spinners[3][3] = {{1496, 1497, 1498}, {1499, 1500, 1501}, {1503, 1505, 1507}};
    const int rowY[3] = {109, 122, 135};
    const int columnX[3] = {66, 116, 166};
    // Row by row, each edit is followed by its spinner. For example row 1, column 2 gives edit
    // 1495 at (166, 122) and spinner 1501 at (202, 122).
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) {
            c.push_back({L"CUSTEDIT", L"", edits[r][k], columnX[k], rowY[r], 35, 10, 0});
            c.push_back(
                {L"SPINNERCONTROL", L"", spinners[r][k], columnX[k] + 36, rowY[r], 7, 10, 0});
        }
    }
    // The second test checks, by loading it, that this picture control shows bitmap 103.
    c.push_back({L"STATIC", L"#103", 1007, 2, 150, 213, 36, SS_BITMAP | SS_SUNKEN | SS_NOTIFY});
    c.push_back({L"STATIC", L"Tombola Version", -1, 3, 187, 65, 8, SS_LEFT});
    c.push_back({L"STATIC", L"2.04", -1, 69, 187, 17, 8, SS_LEFT});
    return c;
}

TEST(RolloutTemplate, HoldsTheFiftyControlsOfTheRollout) {
    const std::optional<testing_support::DialogTemplateView> t =
        testing_support::ReadDialogTemplate(ThisModule(), 114);
    // The reader gives back nothing unless resource 114 is an extended dialog template.
    ASSERT_TRUE(t) << "an extended template";
    // Only four bits are checked: the rollout must be a child window with its own font, and have
    // neither popup style nor caption.
    EXPECT_EQ(t->style & (WS_CHILD | WS_POPUP | WS_CAPTION | DS_SETFONT), WS_CHILD | DS_SETFONT);
    EXPECT_EQ(t->width, 217);
    EXPECT_EQ(t->height, 196);
    EXPECT_EQ(t->caption, L"");
    EXPECT_EQ(t->pointSize, 8);
    EXPECT_EQ(t->face, L"MS Sans Serif");

    const std::vector<Expected> expected = RolloutControls();
    // Checks the table's own size first, so a wrong table is not mistaken for a wrong template.
    ASSERT_EQ(expected.size(), 50u);
    ASSERT_EQ(t->controls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const testing_support::TemplateControl& c = t->controls[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.title);
        EXPECT_EQ(c.className, e.className);
        EXPECT_EQ(c.title, e.title);
        EXPECT_EQ(c.id, e.id);
        // The four numbers are compared as one vector, so a failure shows the whole rectangle.
        EXPECT_EQ((std::vector<int>{c.x, c.y, c.cx, c.cy}),
                  (std::vector<int>{e.x, e.y, e.cx, e.cy}));
        DWORD ignored = WS_GROUP;
        // WS_GROUP is never compared, since grouping is checked by behaviour in the next test.
        // WS_TABSTOP is skipped only for controls other than BUTTON.
        if (c.className != L"BUTTON") ignored |= WS_TABSTOP;
        EXPECT_EQ(c.style & ~ignored, kChildVisible | e.style) << std::hex << c.style;
    }
}

TEST(RolloutTemplate, BuildsWithTheLogoAndSeparateRadioGroups) {
    testing_support::RegisterPlaceholderClasses({L"CustEdit", L"SpinnerControl", L"ColorSwatch"});
    // The template is a child style, so it needs a parent window.
    HWND panel = CreateWindowExW(0, L"Static", L"", WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr,
                                 nullptr, nullptr);
    HWND dialog = CreateDialogParamW(ThisModule(), MAKEINTRESOURCEW(114), panel, nullptr, 0);
    ASSERT_NE(dialog, nullptr);

    auto* logo =
        reinterpret_cast<HBITMAP>(SendDlgItemMessageW(dialog, 1007, STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(logo, nullptr) << "the picture loads bitmap 103 of the library";
    BITMAP picture{};
    // GetObjectW returns the number of bytes it wrote; a full BITMAP means the handle is a real
    // bitmap.
    ASSERT_EQ(GetObjectW(logo, sizeof picture, &picture), static_cast<int>(sizeof picture));
    EXPECT_GT(picture.bmWidth, 0);
    EXPECT_GT(picture.bmHeight, 0);

    // Choosing in one group leaves the others' choices alone.
    CheckDlgButton(dialog, 1005, BST_CHECKED);
    CheckDlgButton(dialog, 1002, BST_CHECKED);
    SendDlgItemMessageW(dialog, 1008, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1008), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1005), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1002), BST_CHECKED);
    SendDlgItemMessageW(dialog, 1003, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1002), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1003), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1008), BST_CHECKED);
    // Destroying the parent also destroys the dialog, which is its child.
    DestroyWindow(panel);
}

}  // namespace
