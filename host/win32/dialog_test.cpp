// Dialogs built from compiled templates (testdata/dialogs.rc) and the standard controls in
// them, driven as a person would drive them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/win32/user_input.h"
#include "host/win32/win32.h"

namespace {

// Taking the address of a function in this test binary names the module that holds the compiled
// templates. CreateDialogParamW looks up templates 1, 2 and 3 there.
HINSTANCE ThisModule() { return ModuleHandleOf(reinterpret_cast<const void*>(&ThisModule)); }

// One message the dialog procedure received, kept in arrival order so tests can check both which
// messages came and their order.
struct Seen {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
// Shared by RecordingDlgProc and the fixture. SetUp clears it, and several tests clear it again
// after creation to drop the WM_SETFONT and WM_INITDIALOG records.
std::vector<Seen> seen;
// Zero means unhandled, which leaves the colours to the default handling; any other value is
// returned to the caller as the brush.
INT_PTR colourAnswer = 0;

// Only WM_SETFONT, WM_INITDIALOG and WM_COMMAND are recorded, so other traffic cannot disturb the
// order checks. WM_CTLCOLORSTATIC's result is the return value itself. WM_USER's result goes
// through DWLP_MSGRESULT, with TRUE only marking it handled.
INT_PTR CALLBACK RecordingDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SETFONT || msg == WM_INITDIALOG || msg == WM_COMMAND) {
        seen.push_back({msg, wParam, lParam});
    }
    if (msg == WM_CTLCOLORSTATIC) return colourAnswer;
    if (msg == WM_USER) {
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1234);
        return TRUE;
    }
    // Returning TRUE for WM_INITDIALOG asks for focus on the first tab stop. FALSE leaves every
    // other message to the default handling, for example WM_CLOSE.
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

class Dialogs : public testing::Test {
  protected:
    // The counts are taken before the parent exists, so TearDown can check that destroying the
    // parent freed the dialog, its controls and its font. The position test relies on the parent
    // sitting at (100,100). WM_INITDIALOG must carry 77.
    void SetUp() override {
        seen.clear();
        colourAnswer = 0;
        fontsBefore = LiveFontCount();
        windowsBefore = LiveWindowCount();
        panel = CreateWindowExW(0, L"Static", L"", WS_VISIBLE, 100, 100, 400, 400, nullptr, nullptr,
                                nullptr, nullptr);
        dialog = CreateDialogParamW(ThisModule(), MAKEINTRESOURCEW(1), panel, RecordingDlgProc, 77);
        ASSERT_NE(dialog, nullptr);
    }
    // Only the parent is destroyed. The dialog and its controls must go with it as its children,
    // so equal counts show nothing was left behind.
    void TearDown() override {
        DestroyWindow(panel);
        EXPECT_EQ(LiveFontCount(), fontsBefore) << "the dialog's font goes with it";
        EXPECT_EQ(LiveWindowCount(), windowsBefore);
    }

    // The wParam of each recorded WM_COMMAND, in order: the control id in the low word and the
    // notification code in the high word.
    std::vector<WPARAM> Commands() const {
        std::vector<WPARAM> out;
        for (const Seen& s : seen) {
            if (s.msg == WM_COMMAND) out.push_back(s.wParam);
        }
        return out;
    }
    HWND Item(int id) const { return GetDlgItem(dialog, id); }

    std::size_t fontsBefore = 0;
    std::size_t windowsBefore = 0;
    HWND panel = nullptr;
    HWND dialog = nullptr;
};

// WM_SETFONT at index 0 and WM_INITDIALOG at index 1 show the font comes before initialisation.
// The controls' own messages never reach the recording procedure. Control 20 is the first tab
// stop.
TEST_F(Dialogs, FontFirstThenControlsThenInitDialogWithTheFirstTabStop) {
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_SETFONT));
    EXPECT_EQ(seen[1].msg, static_cast<UINT>(WM_INITDIALOG));
    EXPECT_EQ(reinterpret_cast<HWND>(seen[1].wParam), Item(20)) << "the check box";
    EXPECT_EQ(seen[1].lParam, 77);
    EXPECT_EQ(GetFocus(), Item(20)) << "WM_INITDIALOG answered TRUE";

    auto* font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    LOGFONTW lf{};
    ASSERT_TRUE(FontDescription(font, &lf));
    EXPECT_STREQ(lf.lfFaceName, L"MS Sans Serif");
    EXPECT_EQ(lf.lfHeight, -11) << "8 points at 96 pixels per inch";
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    // Each control must hold the very same handle, not an equal copy, as its font.
    for (int id : {10, 20, 30, 31}) {
        EXPECT_EQ(SendMessageW(Item(id), WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    }

    wchar_t text[32];
    GetWindowTextW(dialog, text, 32);
    EXPECT_STREQ(text, L"Controls");
    GetClassNameW(Item(30), text, 32);
    EXPECT_STREQ(text, L"ComboBox");
    // The first child is the plain static text. Its id is -1, so GetDlgItem cannot name it and
    // GetWindow reaches it instead.
    EXPECT_EQ(GetDlgCtrlID(GetWindow(dialog, GW_CHILD)), -1);
    EXPECT_EQ(IsWindowVisible(dialog), TRUE);
}

// MapDialogRect uses the dialog's own font. Control 10's window rectangle, measured from the
// dialog's window origin, must equal its converted units. The dialog, at 10 by 20 units, must sit
// that many pixels past its parent's (100,100).
TEST_F(Dialogs, PositionsAreDialogUnitsOfTheDialog) {
    RECT units{4, 14, 44, 22};  // control 10
    ASSERT_EQ(MapDialogRect(dialog, &units), TRUE);
    RECT item{};
    GetWindowRect(Item(10), &item);
    RECT origin{};
    GetWindowRect(dialog, &origin);
    EXPECT_EQ(item.left - origin.left, units.left);
    EXPECT_EQ(item.top - origin.top, units.top);
    EXPECT_EQ(item.right - origin.left, units.right);
    EXPECT_EQ(item.bottom - origin.top, units.bottom);
    RECT dialogUnits{10, 20, 0, 0};
    MapDialogRect(dialog, &dialogUnits);
    EXPECT_EQ(origin.left, 100 + dialogUnits.left) << "a child dialog sits in its parent";
    EXPECT_EQ(origin.top, 100 + dialogUnits.top);
}

// The 1234 answer to WM_USER comes from DWLP_MSGRESULT, not from the TRUE the procedure returned.
TEST_F(Dialogs, MessageResultsComeFromTheProcedureOrDwlpMsgResult) {
    EXPECT_EQ(SendMessageW(dialog, WM_USER, 0, 0), 1234);
    HDC dc = GetDC(Item(10));
    colourAnswer = 55;  // a brush handle, returned as it is
    EXPECT_EQ(SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                           reinterpret_cast<LPARAM>(Item(10))),
              55);
    colourAnswer = 0;  // unhandled: the default colours and brush
    // The text colour is first set to something other than black. That way the check below proves
    // the default handling reset it to COLOR_WINDOWTEXT, rather than the context keeping its
    // initial black.
    SetTextColor(dc, RGB(1, 2, 3));
    EXPECT_NE(SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                           reinterpret_cast<LPARAM>(Item(10))),
              0);
    EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT));
    ReleaseDC(Item(10), dc);
}

// Exactly one command is expected. The notify-style static 10 reports STN_CLICKED, and the plain
// text adds none. A double click sent directly to 10 must then give STN_DBLCLK.
TEST_F(Dialogs, StaticsReportClicksOnlyWithTheNotifyStyle) {
    seen.clear();
    UserClickWindow(Item(10));
    UserClickWindow(GetWindow(dialog, GW_CHILD));  // the plain text: the click goes to the dialog
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{MAKEWPARAM(10, STN_CLICKED)}));
    SendMessageW(Item(10), WM_LBUTTONDBLCLK, 0, 0);
    EXPECT_EQ(Commands().back(), MAKEWPARAM(10, STN_DBLCLK));
}

// Picture control 11 must hold a 2 by 3, 24-bit bitmap. GetObjectW returning 0 afterwards shows
// that destroying the dialog deleted the bitmap.
TEST_F(Dialogs, PictureLoadsItsBitmapAndDeletesItWithTheControl) {
    auto* bitmap = reinterpret_cast<HBITMAP>(SendMessageW(Item(11), STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(bitmap, nullptr);
    BITMAP description{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof description, &description),
              static_cast<int>(sizeof description));
    EXPECT_EQ(description.bmWidth, 2);
    EXPECT_EQ(description.bmHeight, 3);
    EXPECT_EQ(description.bmBitsPixel, 24);
    DestroyWindow(dialog);
    EXPECT_EQ(GetObjectW(bitmap, sizeof description, &description), 0);
}

// A real click and BM_CLICK alike toggle the check box and send BN_CLICKED, which is why 20
// appears twice in the expected commands.
TEST_F(Dialogs, ButtonsCheckAndNotifyAsClicked) {
    seen.clear();
    UserClickWindow(Item(20));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 20), BST_CHECKED);
    SendMessageW(Item(20), BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 20), BST_UNCHECKED);

    // A press released outside the button is no click.
    SendMessageW(Item(20), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    // The press captures the mouse. Releasing at (-5,-5), outside the button, must drop the
    // capture without toggling the check or sending a command.
    EXPECT_EQ(GetCapture(), Item(20));
    SendMessageW(Item(20), WM_LBUTTONUP, 0, MAKELPARAM(-5, -5));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 20), BST_UNCHECKED);

    // Radio buttons clear the others of their group only.
    CheckDlgButton(dialog, 23, BST_CHECKED);
    // 23 is checked by the program and lies outside the group of 21 and 22. So clicking 21 and
    // then 22 unchecks only 21.
    UserClickWindow(Item(21));
    UserClickWindow(Item(22));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 21), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 22), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 23), BST_CHECKED);

    UserClickWindow(Item(24));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 24), BST_UNCHECKED) << "push buttons keep no check";
    EXPECT_EQ(Commands(),
              (std::vector<WPARAM>{MAKEWPARAM(20, BN_CLICKED), MAKEWPARAM(20, BN_CLICKED),
                                   MAKEWPARAM(21, BN_CLICKED), MAKEWPARAM(22, BN_CLICKED),
                                   MAKEWPARAM(24, BN_CLICKED)}));
    // For an id with no control, IsDlgButtonChecked answers 0 and CheckDlgButton answers FALSE.
    EXPECT_EQ(IsDlgButtonChecked(dialog, 999), 0u);
    EXPECT_EQ(CheckDlgButton(dialog, 999, BST_CHECKED), FALSE);
}

// Adding three strings and then inserting at 1 gives Standard, Inserted, Herringbone, Chevron.
// That puts Chevron at 3 and Herringbone at 2 below, with nothing selected yet.
TEST_F(Dialogs, ComboBoxListSelectionAndTheChoiceOfAPerson) {
    HWND combo = Item(30);
    for (const wchar_t* text : {L"Standard", L"Herringbone", L"Chevron"}) {
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    EXPECT_EQ(SendMessageW(combo, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(L"Inserted")), 1);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 3, 8), CB_OKAY);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 3, 0), 8);

    seen.clear();
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 3, 0), 3);
    EXPECT_TRUE(Commands().empty()) << "a program's selection notifies nobody";
    wchar_t text[32];
    GetWindowTextW(combo, text, 32);
    EXPECT_STREQ(text, L"Chevron");
    // 11 is the length of "Herringbone" without its terminator.
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 2, 0), 11);
    SendMessageW(combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"Herringbone");
    // The exact search ignores case, and a start of -1 searches the whole list from the top.
    EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(L"chevron")),
              3);
    EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, 3, reinterpret_cast<LPARAM>(L"CHEVRON")), 3)
        << "the search wraps around to the start item";
    // CB_FINDSTRING matches a prefix and also ignores case, so "herr" finds Herringbone at index
    // 2.
    EXPECT_EQ(SendMessageW(combo, CB_FINDSTRING, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(L"herr")),
              2);

    // An index past the end fails and also clears the current selection.
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 9, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR) << "out of range clears";
    EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 9, reinterpret_cast<LPARAM>(text)), CB_ERR);

    // Unlike CB_SETCURSEL, a person's choice sends CBN_SELCHANGE. Index 7 does not exist, so that
    // choice gives FALSE.
    EXPECT_EQ(UserChooseComboItem(combo, 0), TRUE);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{MAKEWPARAM(30, CBN_SELCHANGE)}));
    EXPECT_EQ(UserChooseComboItem(combo, 7), FALSE);

    // Deleting item 0 returns the remaining count of 3, and because item 0 was selected, no
    // selection remains.
    EXPECT_EQ(SendMessageW(combo, CB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
}

// The expected list holds a single EN_UPDATE and EN_CHANGE pair: one for the typed text and none
// for setting the same text again.
TEST_F(Dialogs, EditFieldsReportChangedText) {
    seen.clear();
    EXPECT_EQ(UserTypeText(Item(31), L"12.5"), TRUE);
    SetWindowTextW(Item(31), L"12.5");  // the same text: no change
    EXPECT_EQ(Commands(),
              (std::vector<WPARAM>{MAKEWPARAM(31, EN_UPDATE), MAKEWPARAM(31, EN_CHANGE)}));
    BOOL ok = FALSE;
    // -42 travels as a UINT bit pattern; with isSigned TRUE it is written and read back as
    // negative. "4x" is not a whole number, so translated comes back FALSE.
    SetDlgItemInt(dialog, 31, static_cast<UINT>(-42), TRUE);
    EXPECT_EQ(static_cast<int>(GetDlgItemInt(dialog, 31, &ok, TRUE)), -42);
    EXPECT_EQ(ok, TRUE);
    SetDlgItemTextW(dialog, 31, L"4x");
    GetDlgItemInt(dialog, 31, &ok, TRUE);
    EXPECT_EQ(ok, FALSE);
}

// WM_CLOSE, left to the default handling, turns into an IDCANCEL BN_CLICKED command and does not
// destroy the dialog. EndDialog only records 5 and hides the window, which lives until TearDown
// destroys its parent.
TEST_F(Dialogs, ClosingAskesForCancelAndEndDialogKeepsTheResult) {
    seen.clear();
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(Commands(), (std::vector<WPARAM>{MAKEWPARAM(IDCANCEL, BN_CLICKED)}));
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(DialogEndResult(dialog), -1);
    EXPECT_EQ(EndDialog(dialog, 5), TRUE);
    EXPECT_EQ(DialogEndResult(dialog), 5);
    EXPECT_EQ(IsWindowVisible(dialog), FALSE);
}

// Templates 2 and 3 and a null template must all fail. The parent must have no child and both
// counts must be unchanged, showing that a failed creation freed whatever it had made.
TEST(DialogFailures, UnknownClassOrMissingTemplateLeaveNothingBehind) {
    const std::size_t fonts = LiveFontCount();
    const std::size_t windows = LiveWindowCount();
    HWND panel =
        CreateWindowExW(0, L"Static", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(CreateDialogParamW(ThisModule(), MAKEINTRESOURCEW(2), panel, nullptr, 0), nullptr);
    EXPECT_EQ(CreateDialogParamW(ThisModule(), MAKEINTRESOURCEW(3), panel, nullptr, 0), nullptr);
    EXPECT_EQ(CreateDialogIndirectParamW(ThisModule(), nullptr, panel, nullptr, 0), nullptr);
    EXPECT_EQ(GetWindow(panel, GW_CHILD), nullptr);
    DestroyWindow(panel);
    EXPECT_EQ(LiveFontCount(), fonts);
    EXPECT_EQ(LiveWindowCount(), windows);
}

// The classic layout, written in memory: one button, no font.
TEST(DialogFailures, ClassicTemplateInMemoryBuildsToo) {
    // The template is written as 16-bit words in a 4-byte-aligned array. Here n counts words, so
    // an odd n means the next item would start 2 bytes off a 4-byte boundary.
    alignas(4) WORD words[64] = {};
    std::size_t n = 0;
    // Stores a DWORD as two words, low word first.
    const auto dword = [&](DWORD v) {
        words[n++] = static_cast<WORD>(v & 0xFFFF);
        words[n++] = static_cast<WORD>(v >> 16);
    };
    dword(WS_POPUP);  // style
    dword(0);         // extended style
    // The item count, then x, y, cx and cy: the dialog sits at (0,0) and is 40 by 20 dialog units.
    words[n++] = 1;   // one control
    words[n++] = 0;
    words[n++] = 0;
    words[n++] = 40;
    words[n++] = 20;
    words[n++] = 0;                  // menu
    words[n++] = 0;                  // class
    words[n++] = 0;                  // title
    // After the header n is 12, so no padding word is added here.
    if (n % 2 != 0) words[n++] = 0;  // controls start on 4 bytes
    // The control: style and extended style, then x 1, y 2, cx 30, cy 10 and id 9.
    dword(WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON);
    dword(0);
    words[n++] = 1;
    words[n++] = 2;
    words[n++] = 30;
    words[n++] = 10;
    words[n++] = 9;  // id
    // 0xFFFF says the class that follows is an ordinal rather than a string.
    words[n++] = 0xFFFF;
    words[n++] = 0x0080;  // Button
    // The title "OK" as a terminated string.
    words[n++] = 'O';
    words[n++] = 'K';
    words[n++] = 0;
    words[n++] = 0;  // no creation data
    // The instance and the parent may be null for a template in memory. The style is WS_POPUP
    // alone, with no DS_SETFONT, so the dialog must report no font.
    HWND dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(words),
                                             nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    wchar_t text[8];
    GetDlgItemTextW(dialog, 9, text, 8);
    EXPECT_STREQ(text, L"OK");
    EXPECT_EQ(SendMessageW(dialog, WM_GETFONT, 0, 0), 0) << "no font in the template";
    DestroyWindow(dialog);
}

}  // namespace
