// Windows of the stand-in: classes, creation and destruction order, window data, properties,
// capture, geometry, fonts and device contexts, as the plug-ins and the host rely on them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/win32/user_input.h"
#include "host/win32/win32.h"

namespace {

// Every message a window of the logging class receives, as "name:message".
std::vector<std::string> messages;
// Answers of the logging class to WM_NCCREATE and WM_CREATE.
LRESULT ncCreateAnswer = TRUE;
// 0 lets creation go on; the refusal test sets -1 here, which makes CreateWindowExW return null
// just as FALSE from WM_NCCREATE does.
LRESULT createAnswer = 0;

// Calls DefWindowProcW directly instead of sending WM_GETTEXT, so reading a name never re-enters
// LoggingProc or a subclass and never adds to the log or to subclassCalls. The buffer starts
// empty, so nothing copied means an empty name. Names are narrowed character by character, so they
// are assumed to be plain ASCII.
std::string NameOf(HWND hWnd) {
    wchar_t text[32] = L"";
    DefWindowProcW(hWnd, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(text));
    return std::string(text, text + std::wcslen(text));
}

// Runs the default handling first and then logs. For WM_NCCREATE and WM_CREATE it returns the
// answer the test chose instead of the default one. Every other message returns the default
// result, so window text and WM_CLOSE still behave normally.
LRESULT CALLBACK LoggingProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const LRESULT answer = DefWindowProcW(hWnd, msg, wParam, lParam);
    switch (msg) {
        case WM_NCCREATE:
            messages.push_back(NameOf(hWnd) + ":NCCREATE");
            return ncCreateAnswer;
        case WM_CREATE:
            messages.push_back(NameOf(hWnd) + ":CREATE");
            return createAnswer;
        case WM_DESTROY:
            messages.push_back(NameOf(hWnd) + ":DESTROY");
            break;
        case WM_NCDESTROY:
            messages.push_back(NameOf(hWnd) + ":NCDESTROY");
            break;
        case WM_CAPTURECHANGED:
            // lParam holds the window taking the capture, or 0 when the capture is only released.
            messages.push_back(
                NameOf(hWnd) + ":CAPTURECHANGED:" +
                (lParam == 0 ? std::string("null") : NameOf(reinterpret_cast<HWND>(lParam))));
            break;
        case WM_ENABLE:
            messages.push_back(NameOf(hWnd) + ":ENABLE:" + std::to_string(wParam));
            break;
        case WM_STYLECHANGING:
        case WM_STYLECHANGED: {
            // For both style messages lParam points at a STYLESTRUCT whose old and new values are
            // logged as numbers.
            const auto* change = reinterpret_cast<const STYLESTRUCT*>(lParam);
            messages.push_back(
                NameOf(hWnd) + (msg == WM_STYLECHANGING ? ":STYLECHANGING:" : ":STYLECHANGED:") +
                std::to_string(change->styleOld) + "->" + std::to_string(change->styleNew));
            break;
        }
        default:
            break;
    }
    return answer;
}

// The class is registered once for the whole suite. Each test records how many windows exist, and
// TearDown destroys what the test left and checks that the count is back. Any child left alive by
// a faulty destruction path shows up there.
class Windows : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = LoggingProc;
        // Two pointer-sized extra slots. WindowDataByIndex writes the second slot at offset
        // sizeof(LONG_PTR) and expects offset 2 * sizeof(LONG_PTR) to be out of range.
        wc.cbWndExtra = 2 * static_cast<int>(sizeof(LONG_PTR));
        wc.lpszClassName = L"LoggingWindow";
        RegisterClassExW(&wc);
    }
    void SetUp() override {
        messages.clear();
        ncCreateAnswer = TRUE;
        createAnswer = 0;
        windowsBefore = LiveWindowCount();
    }
    void TearDown() override {
        // created can hold null from refused creations and handles a test has already destroyed.
        // IsWindow skips both, since DestroyWindow on a dead handle returns FALSE.
        for (HWND h : created) {
            if (IsWindow(h)) DestroyWindow(h);
        }
        EXPECT_EQ(LiveWindowCount(), windowsBefore);
    }

    // Adds WS_CHILD whenever a parent is given and passes the id through the menu argument, as a
    // child's id is. The rectangle becomes position and size: {10, 20, 110, 70} gives x 10, y 20,
    // width 100, height 50.
    HWND Make(const wchar_t* name, HWND parent = nullptr, RECT r = {0, 0, 10, 10},
              DWORD style = WS_VISIBLE, int id = 0) {
        HWND h = CreateWindowExW(0, L"LoggingWindow", name, style | (parent ? WS_CHILD : 0), r.left,
                                 r.top, r.right - r.left, r.bottom - r.top, parent,
                                 reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr,
                                 nullptr);
        // Only top-level windows are tracked, because destroying a parent destroys its children
        // with it.
        if (parent == nullptr) created.push_back(h);
        return h;
    }

    std::size_t windowsBefore = 0;
    std::vector<HWND> created;
};

// Class names match without case, a class needs a procedure, the standard classes cannot be
// removed, an unknown class sets ERROR_CANNOT_FIND_WND_CLASS, and a WS_CHILD window without a
// parent is refused.
TEST_F(Windows, ClassesRegisterOncePerNameWithoutCase) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = LoggingProc;
    wc.lpszClassName = L"loggingwindow";
    SetLastError(0);
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    wc.lpfnWndProc = nullptr;
    wc.lpszClassName = L"NoProcedure";
    EXPECT_EQ(RegisterClassW(&wc), 0);

    WNDCLASSEXW info{};
    EXPECT_NE(GetClassInfoExW(nullptr, L"LOGGINGWINDOW", &info), FALSE);
    EXPECT_EQ(info.lpfnWndProc, LoggingProc);
    EXPECT_STREQ(info.lpszClassName, L"LoggingWindow");
    for (const wchar_t* standard : {L"Static", L"BUTTON", L"edit", L"ComboBox"}) {
        EXPECT_NE(GetClassInfoExW(nullptr, standard, &info), FALSE) << standard;
        EXPECT_EQ(UnregisterClassW(standard, nullptr), FALSE) << standard;
    }

    EXPECT_EQ(
        CreateWindowExW(0, L"NoSuchClass", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    EXPECT_EQ(CreateWindowExW(0, L"LoggingWindow", L"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr)
        << "a child needs a parent";
}

TEST_F(Windows, CreationSendsNcCreateThenCreateAndEitherMayRefuse) {
    HWND a = Make(L"a");
    EXPECT_EQ(messages, (std::vector<std::string>{"a:NCCREATE", "a:CREATE"}));
    wchar_t text[8];
    EXPECT_EQ(GetWindowTextW(a, text, 8), 1);
    EXPECT_STREQ(text, L"a");

    // The first pass refuses at WM_NCCREATE with FALSE. The second lets WM_NCCREATE pass and
    // refuses WM_CREATE with -1. Either way the last message logged is the refused window's
    // WM_NCDESTROY.
    for (bool refuseNc : {true, false}) {
        messages.clear();
        ncCreateAnswer = refuseNc ? FALSE : TRUE;
        createAnswer = refuseNc ? 0 : -1;
        EXPECT_EQ(Make(L"b"), nullptr);
        EXPECT_EQ(messages.back(), "b:NCDESTROY") << "a refused window is destroyed at once";
    }
}

// Traced order: the capture on C2 is dropped first, with null as the new holder. WM_DESTROY then
// goes parent before children (P, C1, G1, C2, G2), and WM_NCDESTROY goes children before parent
// (G1, C1, G2, C2, P).
TEST_F(Windows, DestroySendsDestroyParentFirstAndNcDestroyChildrenFirst) {
    HWND p = Make(L"P");
    HWND c1 = Make(L"C1", p, {0, 0, 5, 5}, WS_VISIBLE, 1);
    Make(L"G1", c1);
    HWND c2 = Make(L"C2", p, {0, 0, 5, 5}, WS_VISIBLE, 2);
    Make(L"G2", c2);
    // The capture sits on a child, not on the window being destroyed, yet the expected log and
    // GetCapture show it released when the parent goes.
    SetCapture(c2);
    messages.clear();

    EXPECT_EQ(DestroyWindow(p), TRUE);
    EXPECT_EQ(messages, (std::vector<std::string>{"C2:CAPTURECHANGED:null", "P:DESTROY",
                                                  "C1:DESTROY", "G1:DESTROY", "C2:DESTROY",
                                                  "G2:DESTROY", "G1:NCDESTROY", "C1:NCDESTROY",
                                                  "G2:NCDESTROY", "C2:NCDESTROY", "P:NCDESTROY"}));
    EXPECT_FALSE(IsWindow(p));
    EXPECT_FALSE(IsWindow(c1));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(DestroyWindow(p), FALSE) << "a handle is never valid again";
}

// A window whose WM_DESTROY handler destroys it again, and looks at its children.
LRESULT CALLBACK ReentrantProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The nested DestroyWindow returns 0 because the window is already being destroyed. The child
    // with id 7 is still found, because children get WM_DESTROY after their parent and are freed
    // only later. Only P uses this procedure, so its two entries are the first in the log.
    if (msg == WM_DESTROY) {
        messages.push_back("again:" + std::to_string(DestroyWindow(hWnd)));
        messages.push_back("child:" + std::to_string(GetDlgItem(hWnd, 7) != nullptr));
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

TEST_F(Windows, DestroyingAWindowBeingDestroyedFailsAndChildrenStillExistDuringDestroy) {
    HWND p = Make(L"P");
    Make(L"C", p, {0, 0, 1, 1}, WS_VISIBLE, 7);
    // The child keeps LoggingProc, so its own WM_DESTROY is logged after P's two entries.
    SetWindowLongPtrW(p, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ReentrantProc));
    messages.clear();
    DestroyWindow(p);
    EXPECT_EQ(messages[0], "again:0");
    EXPECT_EQ(messages[1], "child:1");
}

// A subclass that counts the messages it sees before passing them on.
WNDPROC subclassed = nullptr;
int subclassCalls = 0;
LRESULT CALLBACK CountingProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ++subclassCalls;
    // Forwards to the procedure saved when the subclass was installed. CallWindowProcW runs it as
    // a window procedure for this window.
    return CallWindowProcW(subclassed, hWnd, msg, wParam, lParam);
}

TEST_F(Windows, WindowDataByIndex) {
    HWND p = Make(L"P");
    HWND c = Make(L"C", p, {0, 0, 1, 1}, WS_VISIBLE, 42);

    // SetWindowLongPtrW returns the procedure it replaced, and that value is what CountingProc
    // forwards to.
    subclassed = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(c, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingProc)));
    EXPECT_EQ(subclassed, LoggingProc);
    subclassCalls = 0;
    wchar_t text[4];
    // GetWindowTextW sends WM_GETTEXT through the current procedure, so exactly one call passes
    // through CountingProc.
    GetWindowTextW(c, text, 4);
    EXPECT_EQ(subclassCalls, 1);
    EXPECT_STREQ(text, L"C") << "the subclass passes the message on";
    // Putting LoggingProc back means the style messages below are logged without passing through
    // the counting subclass.
    SetWindowLongPtrW(c, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassed));

    messages.clear();
    const LONG_PTR style = GetWindowLongPtrW(c, GWL_STYLE);
    // Make added WS_CHILD to the WS_VISIBLE it was given.
    EXPECT_EQ(style, static_cast<LONG_PTR>(WS_CHILD | WS_VISIBLE));
    // SS_NOTIFY is used here only as a spare style bit. The call returns the old style, and both
    // style messages carry the same old and new values.
    EXPECT_EQ(SetWindowLongPtrW(c, GWL_STYLE, style | SS_NOTIFY), style);
    EXPECT_EQ(GetWindowLongPtrW(c, GWL_STYLE), static_cast<LONG_PTR>(style | SS_NOTIFY));
    const std::string change = std::to_string(style) + "->" + std::to_string(style | SS_NOTIFY);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"C:STYLECHANGING:" + change, "C:STYLECHANGED:" + change}));

    EXPECT_EQ(GetWindowLongPtrW(c, GWLP_ID), 42);
    EXPECT_EQ(GetDlgCtrlID(c), 42);
    EXPECT_EQ(GetDlgItem(p, 42), c);
    EXPECT_EQ(GetParent(c), p);
    EXPECT_EQ(GetParent(p), nullptr);
    EXPECT_EQ(SetWindowLongPtrW(c, GWLP_USERDATA, 5), 0);
    EXPECT_EQ(GetWindowLongPtrW(c, GWLP_USERDATA), 5);
    // The class's extra bytes, two pointer-sized slots.
    EXPECT_EQ(SetWindowLongPtrW(c, static_cast<int>(sizeof(LONG_PTR)), 9), 0);
    EXPECT_EQ(GetWindowLongPtrW(c, static_cast<int>(sizeof(LONG_PTR))), 9);
    SetLastError(0);
    // The extra bytes run from 0 to 2 * sizeof(LONG_PTR) - 1, so a read at offset 2 *
    // sizeof(LONG_PTR) would end past them. On a 64-bit build, 16 bytes are kept and a read at 16
    // would need bytes 16 to 23. The call returns 0 and sets ERROR_INVALID_PARAMETER.
    EXPECT_EQ(GetWindowLongPtrW(c, 2 * static_cast<int>(sizeof(LONG_PTR))), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetWindowLongPtrW(reinterpret_cast<HWND>(0x1000), GWL_STYLE), 0) << "not a window";
}

TEST_F(Windows, PropertiesByNameWithoutCase) {
    HWND w = Make(L"W");
    int a = 0;
    int b = 0;
    EXPECT_EQ(SetPropW(w, L"First", &a), TRUE);
    EXPECT_EQ(SetPropW(w, L"Second", &b), TRUE);
    EXPECT_EQ(GetPropW(w, L"FIRST"), &a);
    EXPECT_EQ(SetPropW(w, L"first", &b), TRUE);
    EXPECT_EQ(GetPropW(w, L"First"), &b) << "setting again replaces";
    // Setting "first" again replaces the value in place, so FIRST keeps its original position
    // ahead of SECOND.
    EXPECT_EQ(WindowPropertyNames(w), (std::vector<std::wstring>{L"FIRST", L"SECOND"}));
    EXPECT_EQ(RemovePropW(w, L"second"), &b);
    EXPECT_EQ(RemovePropW(w, L"second"), nullptr);
    EXPECT_EQ(GetPropW(w, L"Second"), nullptr);
    EXPECT_EQ(SetPropW(nullptr, L"x", &a), FALSE);
    EXPECT_EQ(GetPropW(nullptr, L"x"), nullptr);
}

// Setting the same holder again returns it and sends nothing, which is why only two messages are
// logged. A release with no holder still returns TRUE and sends nothing.
TEST_F(Windows, CaptureChangesAreReportedToTheWindowLosingIt) {
    HWND a = Make(L"A");
    HWND b = Make(L"B");
    messages.clear();
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(SetCapture(a), a);
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_EQ(GetCapture(), b);
    EXPECT_EQ(ReleaseCapture(), TRUE);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(ReleaseCapture(), TRUE);
    EXPECT_EQ(messages, (std::vector<std::string>{"A:CAPTURECHANGED:B", "B:CAPTURECHANGED:null"}));
}

// EnableWindow returns the previous disabled state. Disabling a window that is already disabled
// returns TRUE and sends no WM_ENABLE, and wParam carries the new enabled state.
TEST_F(Windows, EnablingReportsThePreviousStateAndNotifiesOnChange) {
    HWND w = Make(L"W");
    messages.clear();
    EXPECT_EQ(EnableWindow(w, FALSE), FALSE);
    EXPECT_EQ(IsWindowEnabled(w), FALSE);
    EXPECT_EQ(EnableWindow(w, FALSE), TRUE);
    EXPECT_EQ(EnableWindow(w, TRUE), TRUE);
    EXPECT_EQ(IsWindowEnabled(w), TRUE);
    EXPECT_EQ(messages, (std::vector<std::string>{"W:ENABLE:0", "W:ENABLE:1"}));
}

// Origins add up: P at (100, 50), C at (10, 20) puts C at (110, 70) on screen, and G at (5, 5)
// puts G at (115, 75), so its 10 by 5 size ends at (125, 80). (-2, 3) in G becomes (113, 78) on
// screen and (3, 8) in C. G's origin lies at (15, 25) in P.
TEST_F(Windows, PositionsAddUpThroughTheParents) {
    HWND p = Make(L"P", nullptr, {100, 50, 300, 250});
    HWND c = Make(L"C", p, {10, 20, 110, 70});
    HWND g = Make(L"G", c, {5, 5, 15, 10});
    RECT r{};
    ASSERT_EQ(GetWindowRect(g, &r), TRUE);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{115, 75, 125, 80}));
    ASSERT_EQ(GetClientRect(g, &r), TRUE);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{0, 0, 10, 5}));
    POINT pt{-2, 3};
    ClientToScreen(g, &pt);
    EXPECT_EQ(pt.x, 113);
    EXPECT_EQ(pt.y, 78);
    ScreenToClient(c, &pt);
    EXPECT_EQ(pt.x, 3);
    EXPECT_EQ(pt.y, 8);
    POINT mapped{0, 0};
    MapWindowPoints(g, p, &mapped, 1);
    EXPECT_EQ(mapped.x, 15);
    EXPECT_EQ(mapped.y, 25);
}

TEST(PtInRect, LeftAndTopEdgesInRightAndBottomOut) {
    const RECT r{10, 20, 30, 40};
    struct Case {
        POINT p;
        BOOL inside;
    };
    // Points on the left and top edges are inside, points on the right or bottom edge are outside,
    // and points one short of the left or top edge are outside.
    for (const Case& c : {Case{{10, 20}, TRUE}, Case{{29, 39}, TRUE}, Case{{30, 25}, FALSE},
                          Case{{15, 40}, FALSE}, Case{{9, 25}, FALSE}, Case{{15, 19}, FALSE}}) {
        EXPECT_EQ(PtInRect(&r, c.p), c.inside) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(PtInRect(nullptr, POINT{0, 0}), FALSE);
}

// At (5, 5) the group box, the plain static and the SS_NOTIFY static all overlap. Only the last
// one takes the point. Hidden and disabled children are skipped, so the point falls to their
// parent. The controls made here are destroyed with p.
TEST_F(Windows, WindowFromPointLooksThroughTransparentHiddenAndDisabledChildren) {
    HWND p = Make(L"P", nullptr, {0, 0, 100, 100});
    HWND frame = CreateWindowExW(0, L"Button", L"frame", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 0,
                                 100, 100, p, nullptr, nullptr, nullptr);
    HWND text = CreateWindowExW(0, L"Static", L"text", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, p,
                                nullptr, nullptr, nullptr);
    HWND link = CreateWindowExW(0, L"Static", L"link", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, 0, 20,
                                20, p, nullptr, nullptr, nullptr);
    HWND hidden = Make(L"H", p, {50, 50, 60, 60}, 0);
    HWND off = Make(L"D", p, {70, 70, 80, 80}, WS_VISIBLE | WS_DISABLED);
    ASSERT_TRUE(frame && text && link);
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), link) << "group box and plain text let it through";
    EXPECT_EQ(WindowFromPoint(POINT{55, 55}), p) << "hidden";
    EXPECT_EQ(WindowFromPoint(POINT{75, 75}), p) << "disabled";
    EXPECT_EQ(WindowFromPoint(POINT{500, 5}), nullptr);
    (void)hidden;
    (void)off;
}

// A null buffer asks for the size of the description, and a short buffer gets only its start. Four
// bytes return lfHeight, the first field, as -11. A deleted font is gone for both DeleteObject and
// GetObjectW, while deleting a stock font returns TRUE and leaves it in place.
TEST(Fonts, DescriptionsCopiesAndTheLiveCount) {
    const std::size_t before = LiveFontCount();
    LOGFONTW lf{};
    lf.lfHeight = -11;
    lf.lfWeight = FW_BOLD;
    std::wcscpy(lf.lfFaceName, L"MS Sans Serif");
    HFONT font = CreateFontIndirectW(&lf);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(LiveFontCount(), before + 1);
    EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);

    EXPECT_EQ(GetObjectW(font, 0, nullptr), static_cast<int>(sizeof(LOGFONTW)));
    LOGFONTW copy{};
    EXPECT_EQ(GetObjectW(font, sizeof copy, &copy), static_cast<int>(sizeof copy));
    EXPECT_EQ(copy.lfHeight, -11);
    EXPECT_EQ(copy.lfWeight, FW_BOLD);
    EXPECT_STREQ(copy.lfFaceName, L"MS Sans Serif");
    LONG height = 0;
    EXPECT_EQ(GetObjectW(font, sizeof height, &height), static_cast<int>(sizeof height))
        << "a short buffer gets the start of the description";
    EXPECT_EQ(height, -11);

    EXPECT_EQ(DeleteObject(font), TRUE);
    EXPECT_EQ(LiveFontCount(), before);
    EXPECT_EQ(DeleteObject(font), FALSE);
    EXPECT_EQ(GetObjectW(font, sizeof copy, &copy), 0);
    EXPECT_EQ(DeleteObject(GetStockObject(DEFAULT_GUI_FONT)), TRUE) << "stock objects stay";
}

// RGB puts red in the low byte and blue in the third, so RGB(0, 0, 192) is stored as 0x00C00000.
// Once the context is released, SetTextColor answers CLR_INVALID.
TEST(DeviceContexts, TextColourIsKeptAndTheOldOneReturned) {
    HDC dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(SetTextColor(dc, RGB(0, 0, 192)), RGB(0, 0, 0));
    EXPECT_EQ(GetTextColor(dc), 0x00C00000u);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID) << "a released context is gone";
}

// Only standard ids with a null instance load. Id 1 and a string name fail.
// SetSystemCursorAvailable makes a standard id fail and then work again. The test leaves the
// current cursor null.
TEST(Cursors, SystemCursorsOnly) {
    EXPECT_NE(LoadCursorW(nullptr, IDC_HAND), nullptr);
    EXPECT_NE(LoadCursorW(nullptr, IDC_HAND), LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
    EXPECT_EQ(LoadCursorW(nullptr, L"custom"), nullptr);
    SetSystemCursorAvailable(IDC_HAND, false);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), nullptr);
    SetSystemCursorAvailable(IDC_HAND, true);
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    SetCursor(hand);
    EXPECT_EQ(SetCursor(nullptr), hand);
}

// The request is only logged. A result above 32 means success for ShellExecuteW, and null
// parameters and directory are recorded as flags. The log is cleared before and after so other
// tests start from an empty log.
TEST(Shell, RequestsAreRecordedNeverRun) {
    ClearShellExecuteLog();
    HINSTANCE result = ShellExecuteW(reinterpret_cast<HWND>(0x10), L"open",
                                     L"https://plankset.example/", nullptr, nullptr, SW_SHOWNORMAL);
    EXPECT_GT(reinterpret_cast<std::uintptr_t>(result), 32u);
    ASSERT_EQ(ShellExecuteLog().size(), 1u);
    const ShellExecuteRecord& r = ShellExecuteLog()[0];
    EXPECT_EQ(r.operation, L"open");
    EXPECT_EQ(r.file, L"https://plankset.example/");
    EXPECT_TRUE(r.nullParameters);
    EXPECT_TRUE(r.nullDirectory);
    EXPECT_EQ(r.showCommand, SW_SHOWNORMAL);
    ClearShellExecuteLog();
}

}  // namespace
