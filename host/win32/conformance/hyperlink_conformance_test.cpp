// The credits link's static-to-hyperlink conversion, run against the real system (under Wine)
// and against the stand-in: the same messages a user's mouse causes, the same answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/win32/conformance/win32_api.h"
#include "plankset/hyperlink.h"

namespace {

using plankset::HyperlinkControlProc;
using plankset::HyperlinkFromDialogItem;
using plankset::HyperlinkFromStatic;
using plankset::HyperlinkParentProc;

// The tests look up the link's window properties by these names, so each must match the name the
// hyperlink code stores the property under for a property check to mean anything.
const wchar_t* const kOriginalProc = L"_Hyperlink_Original_Proc_";
const wchar_t* const kOriginalFont = L"_Hyperlink_Original_Font_";
const wchar_t* const kUnderlineFont = L"_Hyperlink_Underline_Font_";
const wchar_t* const kFromStatic = L"_Hyperlink_From_Static_";
// The text colour a converted link is expected to leave in the context after WM_CTLCOLORSTATIC;
// the expected value is RGB(0, 0, 192).
constexpr COLORREF kLinkColour = RGB(0, 0, 192);
// The item id that HyperlinkFromDialogItem converts: an item with id 1012 is left alone, while one
// with id 1073 gets the from-static mark. DialogProc also counts commands only for this id.
constexpr int kLinkId = 1073;

// What a window looked like when it got WM_NCDESTROY: after every WM_DESTROY handler ran.
struct Remains {
    // The fields are read at WM_NCDESTROY. The font is asked for only by StaticSpyProc, so an
    // entry made by DialogProc always has a null font.
    HWND hWnd;
    LONG_PTR proc;
    bool anyProperty;
    HFONT font;
};
// A function-local static lets the window procedures and the test bodies share one list. SetUp
// clears it, but only after the new dialog exists.
std::vector<Remains>& Remnants() {
    static std::vector<Remains> r;
    return r;
}

// True if any of the four link properties is still on the window, so a leftover shows up whatever
// its value.
bool AnyLinkProperty(HWND w) {
    for (const wchar_t* p : {kOriginalProc, kOriginalFont, kUnderlineFont, kFromStatic})
        if (GetPropW(w, p)) return true;
    return false;
}

// Notification codes (HIWORD of wParam) of the WM_COMMAND messages for kLinkId that reach the
// dialog's own procedure, in arrival order.
std::vector<UINT>& Commands() {
    static std::vector<UINT> c;
    return c;
}

// The dialog's own procedure: counts the commands it gets and notes what is left at the end.
LRESULT CALLBACK DialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && LOWORD(wParam) == kLinkId) Commands().push_back(HIWORD(wParam));
    // WM_NCDESTROY is the last message a window gets, so GWLP_WNDPROC read here shows whether the
    // link's parent procedure was already taken off.
    if (msg == WM_NCDESTROY)
        Remnants().push_back(
            {hWnd, GetWindowLongPtrW(hWnd, GWLP_WNDPROC), AnyLinkProperty(hWnd), nullptr});
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

// Sits under the link's procedure on a static control, to see the control at WM_NCDESTROY.
WNDPROC g_staticProc = nullptr;
// Every Static() call overwrites g_staticProc with what SetWindowLongPtrW returns, which is the
// STATIC procedure the window was created with; each call overwrites the previous value, so all
// spied controls forward to the one stored last.
LRESULT CALLBACK StaticSpyProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCDESTROY)
        Remnants().push_back({hWnd, GetWindowLongPtrW(hWnd, GWLP_WNDPROC), AnyLinkProperty(hWnd),
                              reinterpret_cast<HFONT>(SendMessageW(hWnd, WM_GETFONT, 0, 0))});
    // Every message is passed on, so the spy changes nothing the static or the link sees.
    return CallWindowProcW(g_staticProc, hWnd, msg, wParam, lParam);
}

// Linear search. Returns nullptr for a window whose WM_NCDESTROY passed through neither DialogProc
// nor StaticSpyProc.
const Remains* RemainsOf(HWND w) {
    for (const Remains& r : Remnants())
        if (r.hWnd == w) return &r;
    return nullptr;
}

class Hyperlink : public testing::Test {
  protected:
    // RegisterClassW's result is not checked; the window is created with the class name whether or
    // not this call registered it.
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DialogProc;
        wc.hInstance = ThisModule();
        wc.lpszClassName = L"HyperlinkConformanceDialog";
        RegisterClassW(&wc);
        // A hidden popup of 216 by 124 pixels stands in for the dialog; it is never shown, and the
        // tests drive it by sending messages directly.
        dialog = CreateWindowExW(0, L"HyperlinkConformanceDialog", L"", WS_POPUP, 40, 30, 216, 124,
                                 nullptr, nullptr, ThisModule(), nullptr);
        ASSERT_NE(dialog, nullptr);
        LOGFONTW lf{};
        // A negative height asks for a character height of 11 rather than a cell height.
        lf.lfHeight = -11;
        lf.lfWeight = FW_NORMAL;
        const wchar_t face[] = L"Tahoma";
        // The bound counts the terminating null, so the face name is copied with its terminator.
        for (std::size_t i = 0; i < sizeof(face) / sizeof(face[0]); ++i) lf.lfFaceName[i] = face[i];
        dialogFont = CreateFontIndirectW(&lf);
        Remnants().clear();
        Commands().clear();
    }
    void TearDown() override {
        // DestroyingTheDialogLeavesNothingBehind destroys the dialog itself, hence the IsWindow
        // check.
        if (IsWindow(dialog)) DestroyWindow(dialog);
        // A hover test can end with the link still holding the mouse capture, which would carry
        // over into the next test.
        ReleaseCapture();
        // The font is deleted only after the dialog and its controls are gone, because the
        // controls keep using it until then.
        DeleteObject(dialogFont);
    }

    // A static text item of the dialog with the dialog's font, watched by the spy.
    HWND Static(int id, int y) {
        // The static is 188 by 16 pixels. The hover test's exit points -3, 188, 16 and -1 each lie
        // one step past an edge of this rectangle.
        HWND s = CreateWindowExW(
            0, L"STATIC", L"www.example.org", WS_CHILD | WS_VISIBLE | SS_CENTER, 14, y, 188, 16,
            dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(), nullptr);
        SendMessageW(s, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont), FALSE);
        // The spy goes on before any conversion, so the link saves StaticSpyProc as its original
        // procedure and will reach the spy after unhooking itself.
        g_staticProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(s, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StaticSpyProc)));
        return s;
    }

    // The text colour a static is drawn with: what the dialog leaves in the context after
    // WM_CTLCOLORSTATIC, which the control sends before it draws its text.
    COLORREF DrawColour(HWND control) {
        HDC dc = GetDC(control);
        // A known colour is set first, so the colour read back is the one the dialog's handler
        // left, not one from earlier use of the context.
        SetTextColor(dc, RGB(1, 2, 3));
        SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(control));
        COLORREF c = GetTextColor(dc);
        ReleaseDC(control, dc);
        return c;
    }

    static HFONT FontOf(HWND w) {
        return reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0));
    }
    static bool Underlined(HFONT f) {
        LOGFONTW lf{};
        // False for a null handle and for a handle GetObjectW cannot fill in full. A deleted font
        // falls into the second case.
        return f && GetObjectW(f, sizeof lf, &lf) == static_cast<int>(sizeof lf) && lf.lfUnderline;
    }
    static void MoveMouse(HWND w, int x, int y) {
        // The message goes straight to the window: the real cursor never moves, and x and y are
        // client coordinates packed into lParam.
        SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    }

    HWND dialog = nullptr;
    HFONT dialogFont = nullptr;
};

TEST_F(Hyperlink, ConversionSubclassesTheControlAndItsParentAndMarksTheControl) {
    HWND link = Static(kLinkId, 50);
    // Read before conversion, so the test can check that this exact procedure is what the dialog
    // saves as kOriginalProc.
    const LONG_PTR dialogProc = GetWindowLongPtrW(dialog, GWLP_WNDPROC);

    EXPECT_TRUE(HyperlinkFromStatic(link));

    EXPECT_EQ(GetWindowLongPtrW(dialog, GWLP_WNDPROC),
              reinterpret_cast<LONG_PTR>(HyperlinkParentProc));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(GetPropW(dialog, kOriginalProc)), dialogProc);
    EXPECT_EQ(GetWindowLongPtrW(link, GWLP_WNDPROC),
              reinterpret_cast<LONG_PTR>(HyperlinkControlProc));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(GetPropW(link, kOriginalProc)),
              reinterpret_cast<LONG_PTR>(StaticSpyProc));
    // SS_NOTIFY must be set for a static to send STN_CLICKED to its parent; the click test relies
    // on it.
    EXPECT_NE(GetWindowLongPtrW(link, GWL_STYLE) & SS_NOTIFY, 0);
    EXPECT_EQ(GetPropW(link, kOriginalFont), dialogFont);
    EXPECT_EQ(GetPropW(link, kFromStatic), reinterpret_cast<HANDLE>(1));
    HFONT underline = static_cast<HFONT>(GetPropW(link, kUnderlineFont));
    EXPECT_TRUE(Underlined(underline));
    EXPECT_FALSE(Underlined(dialogFont));
    EXPECT_EQ(FontOf(link), dialogFont) << "the link shows its own font until hovered";
}

TEST_F(Hyperlink, TwoLinksShareOneSubclassedParentAndOnlyLinksAreBlue) {
    HWND first = Static(kLinkId, 30);
    HWND second = Static(2000, 50);
    HWND plain = Static(2001, 70);
    // Taken before either conversion, so that a second subclassing would show up as the parent
    // procedure being saved instead.
    const LONG_PTR dialogProc = GetWindowLongPtrW(dialog, GWLP_WNDPROC);
    const COLORREF normal = DrawColour(plain);

    HyperlinkFromStatic(first);
    HyperlinkFromStatic(second);

    // Subclassed once: the saved procedure is the dialog's own, not the link's parent procedure.
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(GetPropW(dialog, kOriginalProc)), dialogProc);
    EXPECT_EQ(DrawColour(first), kLinkColour);
    EXPECT_EQ(DrawColour(second), kLinkColour);
    EXPECT_EQ(DrawColour(plain), normal);
    // Without this check, the two equalities above would pass even if every static were drawn
    // blue.
    EXPECT_NE(normal, kLinkColour);
}

TEST_F(Hyperlink, ColouringKeepsTheBrushOfTheDialog) {
    HWND link = Static(kLinkId, 30);
    HDC dc = GetDC(link);
    // The brush is the return value; the link's colouring may change the text colour but must hand
    // back the same brush as before.
    const LRESULT before = SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                        reinterpret_cast<LPARAM>(link));
    HyperlinkFromStatic(link);
    const LRESULT after = SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(link));
    EXPECT_EQ(after, before);
    ReleaseDC(link, dc);
}

TEST_F(Hyperlink, HoverUnderlinesAndCapturesLeavingRestoresAndReleases) {
    HWND link = Static(kLinkId, 50);
    HyperlinkFromStatic(link);
    HFONT underline = static_cast<HFONT>(GetPropW(link, kUnderlineFont));

    // (20, 5) lies inside the 188 by 16 client area, so this counts as entering the link.
    MoveMouse(link, 20, 5);
    EXPECT_EQ(FontOf(link), underline);
    EXPECT_EQ(GetCapture(), link);

    MoveMouse(link, 100, 10);  // still inside: nothing changes
    EXPECT_EQ(FontOf(link), underline);
    EXPECT_EQ(GetCapture(), link);

    // Outside on each side, a negative coordinate included (the low word is signed).
    struct Case {
        int x, y;
    };
    // -3 and -1 come out negative only if the low and high words are read as signed values. 188
    // and 16 equal the width and height, so they fall just outside the rectangle.
    for (Case out : {Case{-3, 5}, Case{188, 5}, Case{20, 16}, Case{20, -1}}) {
        // Each case starts from the hovered state, so every exit is a fresh leave.
        MoveMouse(link, 20, 5);
        ASSERT_EQ(GetCapture(), link);
        MoveMouse(link, out.x, out.y);
        EXPECT_EQ(FontOf(link), dialogFont) << out.x << "," << out.y;
        EXPECT_EQ(GetCapture(), nullptr) << out.x << "," << out.y;
    }
}

TEST_F(Hyperlink, CaptureTakenByAnotherWindowLeavesTheLinkUnderlinedUntilItIsLeft) {
    HWND link = Static(kLinkId, 50);
    HWND other = Static(2001, 80);
    HyperlinkFromStatic(link);
    HFONT underline = static_cast<HFONT>(GetPropW(link, kUnderlineFont));

    MoveMouse(link, 20, 5);
    // A different window takes the capture while the link is hovered; the link's font must stay
    // underlined because it was never left.
    SetCapture(other);
    EXPECT_EQ(FontOf(link), underline);

    MoveMouse(link, 20, 5);  // over the link again: it takes the capture back
    EXPECT_EQ(GetCapture(), link);
    EXPECT_EQ(FontOf(link), underline);
    // 300 is past the 188-pixel width, so this is a leave.
    MoveMouse(link, 300, 5);
    EXPECT_EQ(FontOf(link), dialogFont);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Hyperlink, SetCursorIsAnsweredWithoutPassingItOn) {
    HWND link = Static(kLinkId, 50);
    HyperlinkFromStatic(link);
    // TRUE means the link handled the cursor itself; the control's original procedure would
    // otherwise decide the answer.
    EXPECT_EQ(SendMessageW(link, WM_SETCURSOR, reinterpret_cast<WPARAM>(link),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              TRUE);
    // Only checks that the system has a hand cursor; the cursor actually set is not read back.
    EXPECT_NE(LoadCursorW(nullptr, IDC_HAND), nullptr);
}

TEST_F(Hyperlink, DestroyingTheDialogLeavesNothingBehind) {
    HWND first = Static(kLinkId, 30);
    HWND second = Static(2000, 50);
    HyperlinkFromStatic(first);
    HyperlinkFromStatic(second);
    // The link is destroyed while showing its underlined font, so cleanup must put back the saved
    // font before the underlined one is deleted.
    MoveMouse(first, 20, 5);  // hovered: showing the underlined font while destroyed
    HFONT underlines[] = {static_cast<HFONT>(GetPropW(first, kUnderlineFont)),
                          static_cast<HFONT>(GetPropW(second, kUnderlineFont))};

    // One DestroyWindow on the parent destroys the two links as well, so all three must reach
    // WM_NCDESTROY fully unhooked.
    DestroyWindow(dialog);

    for (HWND w : {dialog, first, second}) {
        const Remains* r = RemainsOf(w);
        ASSERT_NE(r, nullptr);
        EXPECT_FALSE(r->anyProperty);
        EXPECT_NE(r->proc, reinterpret_cast<LONG_PTR>(HyperlinkParentProc));
        EXPECT_NE(r->proc, reinterpret_cast<LONG_PTR>(HyperlinkControlProc));
    }
    const Remains* dialogRemains = RemainsOf(dialog);
    const Remains* firstRemains = RemainsOf(first);
    const Remains* secondRemains = RemainsOf(second);
    ASSERT_TRUE(dialogRemains && firstRemains && secondRemains);
    // The dialog must end with its own procedure restored, not merely with some procedure other
    // than the link's.
    EXPECT_EQ(dialogRemains->proc, reinterpret_cast<LONG_PTR>(DialogProc));
    EXPECT_EQ(firstRemains->font, dialogFont) << "the control ends with its saved font";
    EXPECT_EQ(secondRemains->font, dialogFont);
    LOGFONTW lf{};
    // GetObjectW returns 0 for a deleted handle, so each underlined font must have been deleted.
    for (HFONT u : underlines) EXPECT_EQ(GetObjectW(u, sizeof lf, &lf), 0) << "deleted";
    // The dialog's font is not the link's to delete.
    EXPECT_EQ(GetObjectW(dialogFont, sizeof lf, &lf), static_cast<int>(sizeof lf));
}

TEST_F(Hyperlink, ADialogWithoutTheLinkItemIsLeftAlone) {
    HWND other = Static(1012, 30);
    const LONG_PTR dialogProc = GetWindowLongPtrW(dialog, GWLP_WNDPROC);
#ifndef _WIN32
    // LiveFontCount exists only in non-Windows builds; it shows that no font was created for an
    // item that is absent.
    const std::size_t fonts = LiveFontCount();
#endif
    // Returns true even though the dialog has no item with kLinkId.
    EXPECT_TRUE(HyperlinkFromDialogItem(dialog));
    EXPECT_EQ(GetWindowLongPtrW(dialog, GWLP_WNDPROC), dialogProc);
    EXPECT_FALSE(AnyLinkProperty(dialog));
    EXPECT_FALSE(AnyLinkProperty(other));
#ifndef _WIN32
    // The real system has no count of live fonts to ask.
    EXPECT_EQ(LiveFontCount(), fonts);
#endif
}

TEST_F(Hyperlink, DialogItemIsConvertedByItsId) {
    HWND link = Static(kLinkId, 30);
    EXPECT_TRUE(HyperlinkFromDialogItem(dialog));
    EXPECT_EQ(GetPropW(link, kFromStatic), reinterpret_cast<HANDLE>(1));
}

TEST_F(Hyperlink, EveryClickReachesTheDialogOnceAsACommand) {
    HWND link = Static(kLinkId, 30);
    HyperlinkFromStatic(link);
    // A down and up pair on the link gives exactly one STN_CLICKED.
    SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0], static_cast<UINT>(STN_CLICKED));

    // Whatever the notification code, each command passes the parent's procedure once.
    Commands().clear();
    // These are sent straight to the dialog, so they pass through the link's parent procedure;
    // each must reach DialogProc exactly once, whatever its code.
    for (UINT code : {STN_CLICKED, STN_DBLCLK, STN_ENABLE, STN_DISABLE})
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kLinkId, code), reinterpret_cast<LPARAM>(link));
    EXPECT_EQ(Commands(), (std::vector<UINT>{STN_CLICKED, STN_DBLCLK, STN_ENABLE, STN_DISABLE}));
}

}  // namespace
