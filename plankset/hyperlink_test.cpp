// The credits link, driven by the messages a person's mouse causes, on the library's own
// "Credits" and "Floor Pattern" dialogs built by the stand-in's dialog manager.
#include "plankset/hyperlink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/win32/user_input.h"
#include "host/win32/win32.h"
#include "plankset/resources/resource.h"

namespace plankset {
namespace {

// Resolves the module from an address inside this very function, so the dialog templates are
// looked up in whichever module holds the test code.
HINSTANCE ThisModule() { return ModuleHandleOf(reinterpret_cast<const void*>(&ThisModule)); }

const std::vector<std::wstring> kNoProperties;

// Records the dialog's WM_COMMAND messages.
std::vector<WPARAM> commands;
// Returning FALSE for every message leaves all handling to the default dialog code; the shared
// vector is cleared in SetUp, so each test sees only the commands it caused.
INT_PTR CALLBACK RecordingDlgProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_COMMAND) commands.push_back(wParam);
    return FALSE;
}

// Each test starts with the Credits dialog shown under a visible panel, with its link, its first
// unnamed text and the dialog's font looked up and both logs emptied; TearDown checks that every
// font made since is freed.
class Hyperlink : public testing::Test {
  protected:
    void SetUp() override {
        // Counted before any dialog exists, so the dialog's own font and every underline font must
        // be gone by TearDown for the counts to match.
        fontsBeforeDialogs = LiveFontCount();
        commands.clear();
        // The panel parents every dialog the fixture opens; destroying it in TearDown takes those
        // dialogs with it.
        panel = CreateWindowExW(0, L"Static", L"", WS_VISIBLE, 10, 20, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
        credits = OpenDialog(IDD_CREDITS);
        link = GetDlgItem(credits, kHyperlinkItemId);
        plain = GetWindow(credits, GW_CHILD);  // the first text, without an id
        dialogFont = reinterpret_cast<HFONT>(SendMessageW(credits, WM_GETFONT, 0, 0));
        ClearInvalidateLog();
        ClearTextDrawLog();
    }

    void TearDown() override {
        // A hook left by a test may refer to that test's locals, so it is removed before anything
        // is destroyed.
        SetWindowDestroyHook(nullptr);
        SetSystemCursorAvailable(IDC_HAND, true);
        if (GetCapture() != nullptr) ReleaseCapture();
        if (IsWindow(panel)) DestroyWindow(panel);
        EXPECT_EQ(LiveFontCount(), fontsBeforeDialogs) << "a font outlived its windows";
    }

    HWND OpenDialog(int id) {
        HWND dialog =
            CreateDialogParamW(ThisModule(), MAKEINTRESOURCEW(id), panel, RecordingDlgProc, 0);
        // EXPECT rather than ASSERT, since gtest's fatal assertions need a function returning
        // void; a failure hands nullptr on to the caller.
        EXPECT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        return dialog;
    }

    static HFONT FontOf(HWND hWnd) {
        return reinterpret_cast<HFONT>(SendMessageW(hWnd, WM_GETFONT, 0, 0));
    }
    static LONG_PTR ProcOf(HWND hWnd) { return GetWindowLongPtrW(hWnd, GWLP_WNDPROC); }

    // The colour each static was last drawn in.
    static COLORREF PaintedColor(HWND control) {
        // The log is cleared and WM_PAINT sent straight to the control, so exactly one text draw
        // is expected; an empty log yields CLR_INVALID.
        ClearTextDrawLog();
        SendMessageW(control, WM_PAINT, 0, 0);
        const std::vector<TextDrawRecord>& log = TextDrawLog();
        EXPECT_EQ(log.size(), 1u);
        return log.empty() ? CLR_INVALID : log.back().textColor;
    }

    // A screen point just outside the control, to its left.
    static POINT LeftOf(HWND control) {
        RECT r{};
        GetWindowRect(control, &r);
        return POINT{r.left - 3, r.top + 2};
    }

    std::size_t fontsBeforeDialogs = 0;
    HWND panel = nullptr;
    HWND credits = nullptr;
    HWND link = nullptr;
    HWND plain = nullptr;
    HFONT dialogFont = nullptr;
};

TEST_F(Hyperlink, ConversionSubclassesTheParentOnceAndMakesOneFontPerLink) {
    ASSERT_NE(link, nullptr);
    ASSERT_NE(dialogFont, nullptr);
    const LONG_PTR dialogProc = ProcOf(credits);
    const LONG_PTR staticProc = ProcOf(plain);
    const std::size_t fonts = LiveFontCount();
    // SS_NOTIFY is stripped from the link first, so the later check shows that conversion sets it.
    SetWindowLongPtrW(link, GWL_STYLE, GetWindowLongPtrW(link, GWL_STYLE) & ~SS_NOTIFY);

    EXPECT_EQ(HyperlinkFromDialogItem(credits), TRUE);
    EXPECT_EQ(HyperlinkFromStatic(plain), TRUE);

    EXPECT_EQ(ProcOf(credits), reinterpret_cast<LONG_PTR>(HyperlinkParentProc));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(GetPropW(credits, L"_Hyperlink_Original_Proc_")),
              dialogProc)
        << "the dialog's own procedure is saved, not the first link's subclass";
    // The dialog carries only that one property, however many of its texts are converted.
    EXPECT_EQ(WindowPropertyNames(credits).size(), 1u);
    for (HWND control : {link, plain}) {
        EXPECT_EQ(ProcOf(control), reinterpret_cast<LONG_PTR>(HyperlinkControlProc));
        EXPECT_EQ(reinterpret_cast<LONG_PTR>(GetPropW(control, L"_Hyperlink_Original_Proc_")),
                  staticProc);
        EXPECT_EQ(GetPropW(control, L"_Hyperlink_Original_Font_"), dialogFont);
        EXPECT_EQ(GetPropW(control, L"_Hyperlink_From_Static_"), reinterpret_cast<HANDLE>(1));
        EXPECT_NE(GetWindowLongPtrW(control, GWL_STYLE) & SS_NOTIFY, 0);

        LOGFONTW saved{};
        LOGFONTW underlined{};
        ASSERT_TRUE(FontDescription(dialogFont, &saved));
        ASSERT_TRUE(FontDescription(
            static_cast<HFONT>(GetPropW(control, L"_Hyperlink_Underline_Font_")), &underlined));
        EXPECT_EQ(underlined.lfUnderline, TRUE);
        saved.lfUnderline = TRUE;
        EXPECT_EQ(std::wstring(underlined.lfFaceName), saved.lfFaceName);
        EXPECT_EQ(underlined.lfHeight, saved.lfHeight);
        EXPECT_EQ(FontOf(control), dialogFont) << "not underlined before the mouse comes";
    }
    EXPECT_EQ(LiveFontCount(), fonts + 2);

    // The notify style lets a click on the formerly plain text reach the dialog.
    UserClickWindow(plain);
    ASSERT_EQ(commands.size(), 1u);
    // The plain text has no id, so its id word arrives as static_cast<WORD>(-1), 0xFFFF, in the
    // low half with STN_CLICKED in the high half.
    EXPECT_EQ(commands[0], MAKEWPARAM(static_cast<WORD>(-1), STN_CLICKED));
}

TEST_F(Hyperlink, ConvertingALinkAgainChangesNothing) {
    HyperlinkFromStatic(link);
    const std::size_t fonts = LiveFontCount();
    // The second call on a converted link makes no new font, and painting still ends in one text
    // draw in the link colour, so the message chain still reaches the static's own procedure.
    HyperlinkFromStatic(link);
    EXPECT_EQ(LiveFontCount(), fonts);
    EXPECT_EQ(PaintedColor(link), kHyperlinkColor) << "messages still reach the static";
}

TEST_F(Hyperlink, LinksAreDrawnInTheLinkColourOtherTextsAsBefore) {
    const COLORREF normal = PaintedColor(plain);
    HyperlinkFromDialogItem(credits);
    // The sibling after the unnamed text, converted by handle rather than by its id.
    HWND second = GetWindow(plain, GW_HWNDNEXT);
    HyperlinkFromStatic(second);

    EXPECT_EQ(PaintedColor(link), RGB(0, 0, 192));
    EXPECT_EQ(PaintedColor(second), RGB(0, 0, 192));
    EXPECT_EQ(PaintedColor(plain), normal);
    EXPECT_NE(normal, RGB(0, 0, 192));
}

TEST_F(Hyperlink, HoverUnderlinesWithCaptureAndLeavingRestores) {
    HyperlinkFromDialogItem(credits);
    const HFONT underline = static_cast<HFONT>(GetPropW(link, L"_Hyperlink_Underline_Font_"));
    // No cursor beforehand, so only the hover can have set the hand.
    SetCursor(nullptr);

    ASSERT_EQ(UserMoveMouseOver(link), link);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    EXPECT_EQ(FontOf(link), underline);
    EXPECT_EQ(GetCapture(), link);
    ASSERT_EQ(InvalidateLog().size(), 1u);
    EXPECT_EQ(InvalidateLog()[0].hWnd, link);
    EXPECT_TRUE(InvalidateLog()[0].whole);
    EXPECT_EQ(InvalidateLog()[0].erase, FALSE);

    // Moving about inside the link changes nothing.
    RECT r{};
    GetWindowRect(link, &r);
    // The top-left corner and the bottom-right pixel, right - 1 and bottom - 1, since RECT
    // excludes its right and bottom edges; both are inside, so no further invalidation follows.
    UserMoveMouse(POINT{r.left, r.top});
    UserMoveMouse(POINT{r.right - 1, r.bottom - 1});
    EXPECT_EQ(FontOf(link), underline);
    EXPECT_EQ(GetCapture(), link);
    EXPECT_EQ(InvalidateLog().size(), 1u);

    // Just past either edge is outside: left (negative client coordinates) and right.
    for (POINT outside : {LeftOf(link), POINT{r.right, r.top}}) {
        // Each outside point, including r.right, the first column past the link, is tried from a
        // freshly hovered link, since the previous pass left it unhovered and without capture.
        UserMoveMouseOver(link);
        ASSERT_EQ(GetCapture(), link);
        ASSERT_EQ(UserMoveMouse(outside), link) << "the capture holder gets the move";
        EXPECT_EQ(FontOf(link), dialogFont);
        EXPECT_EQ(GetCapture(), nullptr);
    }
    EXPECT_FALSE(InvalidateLog().back().erase);
}

TEST_F(Hyperlink, CaptureTakenByAnotherWindowLeavesTheLinkUnderlinedUntilItIsLeft) {
    HyperlinkFromDialogItem(credits);
    const HFONT underline = static_cast<HFONT>(GetPropW(link, L"_Hyperlink_Underline_Font_"));
    UserMoveMouseOver(link);
    ASSERT_EQ(GetCapture(), link);

    // Capture moves elsewhere while the mouse is over the link; the link keeps its underline font,
    // both then and after that capture is released.
    SetCapture(plain);  // say, a drag that starts elsewhere
    EXPECT_EQ(FontOf(link), underline);
    ReleaseCapture();
    EXPECT_EQ(FontOf(link), underline) << "nothing tells the link the mouse has gone";

    // Hovering again recaptures without changing the font, and the next move outside restores the
    // dialog font and releases capture.
    UserMoveMouseOver(link);
    EXPECT_EQ(GetCapture(), link);
    EXPECT_EQ(FontOf(link), underline);
    UserMoveMouse(LeftOf(link));
    EXPECT_EQ(FontOf(link), dialogFont);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Hyperlink, ArrowWhenTheHandCursorIsMissing) {
    HyperlinkFromDialogItem(credits);
    // With the hand cursor reported missing, WM_SETCURSOR is still handled, returning TRUE, and
    // the arrow is set instead.
    SetSystemCursorAvailable(IDC_HAND, false);
    EXPECT_EQ(SendMessageW(link, WM_SETCURSOR, reinterpret_cast<WPARAM>(link),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              TRUE);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

// What each window looks like once its own procedures have seen WM_DESTROY and WM_NCDESTROY.
struct Remains {
    HWND hWnd;
    LONG_PTR proc;
    std::vector<std::wstring> properties;
    HFONT font;
};

TEST_F(Hyperlink, DestroyingTheDialogLeavesNoSubclassPropertyOrFont) {
    // Two passes, without and with the link hovered; the first pass destroys the fixture's dialog,
    // so the second reopens it and looks its handles and font up again.
    for (bool hovered : {false, true}) {
        SCOPED_TRACE(hovered);
        if (!IsWindow(credits)) {
            credits = OpenDialog(IDD_CREDITS);
            link = GetDlgItem(credits, kHyperlinkItemId);
            plain = GetWindow(credits, GW_CHILD);
            dialogFont = FontOf(credits);
        }
        // With N fonts here, the two conversions make N + 2, and destruction frees both underline
        // fonts and the dialog's own font, leaving N - 1.
        const std::size_t fontsBefore = LiveFontCount();
        HyperlinkFromDialogItem(credits);
        HyperlinkFromStatic(plain);
        if (hovered) UserMoveMouseOver(link);
        EXPECT_EQ(GetCapture() == link, hovered);

        std::vector<Remains> remains;
        SetWindowDestroyHook([&](HWND h) {
            // Windows are recorded in the order the hook fires; the dialog comes last, which is
            // why remains.back() is checked against DefDlgProcW.
            remains.push_back({h, ProcOf(h), WindowPropertyNames(h), FontOf(h)});
        });
        const LONG_PTR dialogProc = reinterpret_cast<LONG_PTR>(DefDlgProcW);
        const HFONT savedFont = dialogFont;
        DestroyWindow(credits);
        SetWindowDestroyHook(nullptr);

        ASSERT_EQ(remains.size(), 6u) << "five texts and the dialog";
        for (const Remains& r : remains) {
            EXPECT_EQ(r.properties, kNoProperties);
            EXPECT_NE(r.proc, reinterpret_cast<LONG_PTR>(HyperlinkParentProc));
            EXPECT_NE(r.proc, reinterpret_cast<LONG_PTR>(HyperlinkControlProc));
            if (r.hWnd == link || r.hWnd == plain) {
                EXPECT_EQ(r.font, savedFont) << "the control ends with its saved font";
            }
        }
        EXPECT_EQ(remains.back().proc, dialogProc);
        EXPECT_EQ(GetCapture(), nullptr);
        // The two underlined fonts and the dialog's own font are gone.
        EXPECT_EQ(LiveFontCount(), fontsBefore - 1);
    }
}

TEST_F(Hyperlink, FloorPatternRolloutHasNoLinkAndIsLeftAlone) {
    // HyperlinkFromDialogItem still reports TRUE here, yet makes no font, leaves the dialog
    // procedure as it was and adds no property to the dialog or any child.
    HWND pattern = OpenDialog(IDD_FLOOR_PATTERN);
    const LONG_PTR proc = ProcOf(pattern);
    const std::size_t fonts = LiveFontCount();

    EXPECT_EQ(HyperlinkFromDialogItem(pattern), TRUE);

    EXPECT_EQ(LiveFontCount(), fonts);
    EXPECT_EQ(ProcOf(pattern), proc);
    EXPECT_EQ(WindowPropertyNames(pattern), kNoProperties);
    for (HWND c = GetWindow(pattern, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        EXPECT_EQ(WindowPropertyNames(c), kNoProperties);
        EXPECT_NE(ProcOf(c), reinterpret_cast<LONG_PTR>(HyperlinkControlProc));
    }
}

}  // namespace
}  // namespace plankset
