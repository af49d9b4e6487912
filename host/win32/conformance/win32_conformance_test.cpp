// Win32 behaviours that the plug-ins rely on, each stated as one test. The same source runs
// against the real system (the cross build, under Wine) and against our stand-in on Linux, so
// a test that passes on one and fails on the other names a difference to mend in the stand-in.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/win32/conformance/win32_api.h"

namespace {

// ---- A window class that records the messages it gets ----

struct Received {
    HWND hWnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Received>& Log() {
    static std::vector<Received> log;
    return log;
}

// A window looked at whenever a recorder gets WM_DESTROY: its "Mark" property, or null once
// it is no window any more.
HWND& Probe() {
    static HWND probe = nullptr;
    return probe;
}
std::vector<HANDLE>& ProbeSeen() {
    static std::vector<HANDLE> seen;
    return seen;
}

LRESULT CALLBACK RecorderProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Log().push_back({hWnd, msg, wParam, lParam});
    if (msg == WM_DESTROY && Probe() != nullptr)
        ProbeSeen().push_back(IsWindow(Probe()) ? GetPropW(Probe(), L"Mark") : nullptr);
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

const wchar_t* const kRecorderClass = L"ConformanceRecorder";

void RegisterRecorder() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecorderProc;
    wc.hInstance = ThisModule();
    wc.lpszClassName = kRecorderClass;
    RegisterClassW(&wc);  // a second registration fails harmlessly
}

// The messages of one kind in the order they arrived.
std::vector<Received> Only(UINT msg) {
    std::vector<Received> out;
    for (const Received& r : Log())
        if (r.msg == msg) out.push_back(r);
    return out;
}

class Win32 : public testing::Test {
  protected:
    void SetUp() override {
        RegisterRecorder();
        Log().clear();
    }
    void TearDown() override {
        for (HWND w : topLevel)
            if (IsWindow(w)) DestroyWindow(w);
        Log().clear();
    }

    HWND TopLevel(const wchar_t* cls = kRecorderClass) {
        HWND w = CreateWindowExW(0, cls, L"top", WS_POPUP, 100, 50, 300, 200, nullptr, nullptr,
                                 ThisModule(), nullptr);
        topLevel.push_back(w);
        return w;
    }
    static HWND Child(HWND parent, int id, const wchar_t* cls = kRecorderClass, DWORD style = 0,
                      const wchar_t* text = L"", int x = 10, int y = 20, int w = 80, int h = 16) {
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(),
                               nullptr);
    }

    std::vector<HWND> topLevel;
};

// ---- Destruction ----

TEST_F(Win32, DestroyWindowSendsDestroyToTheWindowBeforeItsChildrenAndNcDestroyAfter) {
    HWND top = TopLevel();
    HWND a = Child(top, 1);
    HWND a1 = Child(a, 11);
    HWND b = Child(top, 2);
    ASSERT_TRUE(top && a && a1 && b);
    Log().clear();

    EXPECT_TRUE(DestroyWindow(top));

    std::vector<HWND> destroyed;
    for (const Received& r : Only(WM_DESTROY)) destroyed.push_back(r.hWnd);
    // The window first, then every child before its own children.
    ASSERT_EQ(destroyed.size(), 4u);
    EXPECT_EQ(destroyed[0], top);
    EXPECT_EQ(destroyed[1], a);
    EXPECT_EQ(destroyed[2], a1);
    EXPECT_EQ(destroyed[3], b);
    // WM_NCDESTROY goes to children before their parent; the window's own comes last.
    std::vector<Received> nc = Only(WM_NCDESTROY);
    ASSERT_EQ(nc.size(), 4u);
    EXPECT_EQ(nc.back().hWnd, top);
    for (HWND w : {top, a, a1, b}) EXPECT_FALSE(IsWindow(w));
}

TEST_F(Win32, ChildStillExistsWhileItsParentHandlesDestroy) {
    // The link's parent procedure and the link's own both clean up in WM_DESTROY: while the
    // parent handles it, the child is still a window with its properties.
    HWND top = TopLevel();
    HWND child = Child(top, 5);
    SetPropW(child, L"Mark", reinterpret_cast<HANDLE>(7));
    Probe() = child;
    DestroyWindow(top);
    Probe() = nullptr;
    ASSERT_EQ(ProbeSeen().size(), 2u);  // at the parent's WM_DESTROY, then at the child's
    EXPECT_EQ(ProbeSeen()[0], reinterpret_cast<HANDLE>(7));
    EXPECT_EQ(ProbeSeen()[1], reinterpret_cast<HANDLE>(7));
    ProbeSeen().clear();
}

// ---- Subclassing ----

WNDPROC g_saved = nullptr;
std::vector<std::pair<int, UINT>>& Chain() {
    static std::vector<std::pair<int, UINT>> c;
    return c;
}

LRESULT CALLBACK SubclassProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 1) Chain().push_back({1, msg});
    LRESULT r = CallWindowProcW(g_saved, hWnd, msg, wParam, lParam);
    if (msg == WM_USER + 1) return r + 100;
    return r;
}

LRESULT CALLBACK AnswerProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 1) {
        Chain().push_back({0, msg});
        return static_cast<LRESULT>(wParam + static_cast<WPARAM>(lParam));
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

TEST_F(Win32, SetWindowLongPtrReturnsTheOldProcedureAndCallWindowProcChainsToIt) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = AnswerProc;
    wc.hInstance = ThisModule();
    wc.lpszClassName = L"ConformanceAnswer";
    RegisterClassW(&wc);
    HWND top = TopLevel(L"ConformanceAnswer");
    ASSERT_NE(top, nullptr);
    Chain().clear();

    LONG_PTR before = GetWindowLongPtrW(top, GWLP_WNDPROC);
    EXPECT_EQ(before, reinterpret_cast<LONG_PTR>(AnswerProc));
    g_saved = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    EXPECT_EQ(g_saved, AnswerProc);
    EXPECT_EQ(GetWindowLongPtrW(top, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(SubclassProc));

    // The new procedure sees the message first, the old one answers, and the answer comes
    // back through the new one.
    EXPECT_EQ(SendMessageW(top, WM_USER + 1, 3, 4), 107);
    ASSERT_EQ(Chain().size(), 2u);
    EXPECT_EQ(Chain()[0].first, 1);
    EXPECT_EQ(Chain()[1].first, 0);

    // Putting the old procedure back returns ours and ends the chain.
    EXPECT_EQ(SetWindowLongPtrW(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_saved)),
              reinterpret_cast<LONG_PTR>(SubclassProc));
    EXPECT_EQ(SendMessageW(top, WM_USER + 1, 3, 4), 7);
}

TEST_F(Win32, StyleBitsAddedLaterReadBack) {
    HWND top = TopLevel();
    HWND s = Child(top, 9, L"STATIC", SS_LEFT, L"text");
    LONG_PTR style = GetWindowLongPtrW(s, GWL_STYLE);
    EXPECT_EQ(style & SS_NOTIFY, 0);
    EXPECT_EQ(SetWindowLongPtrW(s, GWL_STYLE, style | SS_NOTIFY), style);
    EXPECT_EQ(GetWindowLongPtrW(s, GWL_STYLE), style | SS_NOTIFY);
}

// ---- Properties ----

TEST_F(Win32, PropertiesAreNamedPerWindowAndRemovingReturnsTheValue) {
    HWND top = TopLevel();
    HWND child = Child(top, 1);
    HANDLE v1 = reinterpret_cast<HANDLE>(0x1234);
    HANDLE v2 = reinterpret_cast<HANDLE>(0x5678);

    EXPECT_EQ(GetPropW(top, L"_Name_"), nullptr);
    EXPECT_TRUE(SetPropW(top, L"_Name_", v1));
    EXPECT_TRUE(SetPropW(child, L"_Name_", v2));
    EXPECT_EQ(GetPropW(top, L"_Name_"), v1);
    EXPECT_EQ(GetPropW(child, L"_Name_"), v2);
    EXPECT_EQ(GetPropW(top, L"_name_"), v1);  // names compare without case

    EXPECT_TRUE(SetPropW(top, L"_Name_", v2));  // setting again replaces
    EXPECT_EQ(GetPropW(top, L"_Name_"), v2);

    EXPECT_EQ(RemovePropW(top, L"_Name_"), v2);
    EXPECT_EQ(GetPropW(top, L"_Name_"), nullptr);
    EXPECT_EQ(RemovePropW(top, L"_Name_"), nullptr);
    EXPECT_EQ(GetPropW(child, L"_Name_"), v2);
    RemovePropW(child, L"_Name_");
}

// ---- Fonts ----

LOGFONTW SampleFont() {
    LOGFONTW lf{};
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    const wchar_t face[] = L"Tahoma";
    for (std::size_t i = 0; i < sizeof(face) / sizeof(face[0]); ++i) lf.lfFaceName[i] = face[i];
    return lf;
}

TEST_F(Win32, SetFontAndGetFontOnAStatic) {
    HWND top = TopLevel();
    HWND s = Child(top, 3, L"STATIC", SS_LEFT, L"text");
    LOGFONTW lf = SampleFont();
    HFONT font = CreateFontIndirectW(&lf);
    ASSERT_NE(font, nullptr);

    SendMessageW(s, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(s, WM_GETFONT, 0, 0)), font);
    // A window without a font of its own answers null.
    EXPECT_EQ(SendMessageW(top, WM_GETFONT, 0, 0), 0);

    DestroyWindow(top);  // a static does not own its font: it survives the control
    LOGFONTW back{};
    EXPECT_EQ(GetObjectW(font, sizeof(back), &back), static_cast<int>(sizeof(LOGFONTW)));
    EXPECT_TRUE(DeleteObject(font));
}

TEST_F(Win32, CreateFontIndirectKeepsTheDescriptionAndDeleteObjectEndsTheFont) {
    LOGFONTW lf = SampleFont();
    HFONT plain = CreateFontIndirectW(&lf);
    ASSERT_NE(plain, nullptr);

    LOGFONTW read{};
    ASSERT_EQ(GetObjectW(plain, sizeof(read), &read), static_cast<int>(sizeof(LOGFONTW)));
    EXPECT_EQ(read.lfHeight, -11);
    EXPECT_EQ(read.lfUnderline, 0);
    EXPECT_EQ(std::wstring(read.lfFaceName), L"Tahoma");

    read.lfUnderline = TRUE;
    HFONT underlined = CreateFontIndirectW(&read);
    ASSERT_NE(underlined, nullptr);
    EXPECT_NE(underlined, plain);
    LOGFONTW u{};
    GetObjectW(underlined, sizeof(u), &u);
    EXPECT_EQ(u.lfUnderline, 1);
    EXPECT_EQ(u.lfHeight, -11);
    EXPECT_EQ(std::wstring(u.lfFaceName), L"Tahoma");

    EXPECT_TRUE(DeleteObject(underlined));
    // A deleted font has no description any more and cannot be deleted twice.
    EXPECT_EQ(GetObjectW(underlined, sizeof(u), &u), 0);
    EXPECT_FALSE(DeleteObject(underlined));
    EXPECT_TRUE(DeleteObject(plain));
}

// ---- Colours of static controls ----

TEST_F(Win32, CtlColorStaticGivesABrushAndSetTextColorReturnsThePreviousColour) {
    HWND top = TopLevel();
    HWND s = Child(top, 3, L"STATIC", SS_LEFT, L"text");
    HDC dc = GetDC(s);
    ASSERT_NE(dc, nullptr);
    // The default handling answers with a brush to paint the background with.
    LRESULT brush = SendMessageW(top, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                 reinterpret_cast<LPARAM>(s));
    EXPECT_NE(brush, 0);

    COLORREF before = GetTextColor(dc);
    EXPECT_EQ(SetTextColor(dc, RGB(0, 0, 192)), before);
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 192));
    EXPECT_EQ(RGB(0, 0, 192), static_cast<COLORREF>(0x00C00000));
    ReleaseDC(s, dc);
}

// ---- Mouse capture ----

TEST_F(Win32, CaptureIsTakenReleasedAndLostWithNotice) {
    HWND top = TopLevel();
    HWND a = Child(top, 1);
    HWND b = Child(top, 2);
    ReleaseCapture();
    Log().clear();

    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(GetCapture(), a);

    // Another window takes it: the previous holder hears of it, with the new holder.
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_EQ(GetCapture(), b);
    std::vector<Received> lost = Only(WM_CAPTURECHANGED);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].hWnd, a);
    EXPECT_EQ(reinterpret_cast<HWND>(lost[0].lParam), b);

    Log().clear();
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    lost = Only(WM_CAPTURECHANGED);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].hWnd, b);
    EXPECT_EQ(lost[0].lParam, 0);
}

TEST_F(Win32, DestroyingTheHolderEndsTheCapture) {
    HWND top = TopLevel();
    HWND a = Child(top, 1);
    SetCapture(a);
    DestroyWindow(a);
    EXPECT_EQ(GetCapture(), nullptr);
}

// ---- Geometry ----

TEST_F(Win32, ClientToScreenAndWindowRectAgreeForABorderlessChild) {
    HWND top = TopLevel();
    HWND c = Child(top, 1, kRecorderClass, 0, L"", 10, 20, 80, 16);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(c, &r));
    EXPECT_EQ(r.right - r.left, 80);
    EXPECT_EQ(r.bottom - r.top, 16);
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(c, &origin));
    EXPECT_EQ(origin.x, r.left);
    EXPECT_EQ(origin.y, r.top);
    // The child sits at its position within its parent's client area.
    POINT parentOrigin{0, 0};
    ClientToScreen(top, &parentOrigin);
    EXPECT_EQ(r.left - parentOrigin.x, 10);
    EXPECT_EQ(r.top - parentOrigin.y, 20);
    // A negative client coordinate (a mouse message's signed word) maps left of the window.
    POINT left{-5, 3};
    ClientToScreen(c, &left);
    EXPECT_EQ(left.x, r.left - 5);
    EXPECT_EQ(left.y, r.top + 3);
}

TEST_F(Win32, PtInRectIncludesTheTopLeftEdgesAndExcludesTheBottomRight) {
    const RECT r{10, 20, 30, 40};
    struct Case {
        POINT p;
        BOOL inside;
    };
    const Case cases[] = {
        {{10, 20}, TRUE}, {{29, 39}, TRUE},  {{30, 25}, FALSE}, {{15, 40}, FALSE},
        {{9, 25}, FALSE}, {{15, 19}, FALSE}, {{20, 30}, TRUE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PtInRect(&r, c.p) != 0, c.inside != 0) << c.p.x << "," << c.p.y;
    const RECT empty{5, 5, 5, 5};
    EXPECT_FALSE(PtInRect(&empty, POINT{5, 5}));
}

// ---- Static controls report clicks ----

TEST_F(Win32, StaticWithNotifyStyleReportsAClickAsCommand) {
    HWND top = TopLevel();
    HWND plain = Child(top, 1073, L"STATIC", SS_LEFT, L"link");
    ASSERT_NE(plain, nullptr);
    Log().clear();
    SendMessageW(plain, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(plain, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_TRUE(Only(WM_COMMAND).empty()) << "without SS_NOTIFY a static says nothing";

    // The style added after creation takes effect (the hyperlink converts existing items).
    SetWindowLongPtrW(plain, GWL_STYLE, GetWindowLongPtrW(plain, GWL_STYLE) | SS_NOTIFY);
    Log().clear();
    SendMessageW(plain, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(plain, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    std::vector<Received> cmd = Only(WM_COMMAND);
    ASSERT_EQ(cmd.size(), 1u);
    EXPECT_EQ(cmd[0].hWnd, top);
    EXPECT_EQ(LOWORD(cmd[0].wParam), 1073);
    EXPECT_EQ(HIWORD(cmd[0].wParam), STN_CLICKED);
    EXPECT_EQ(reinterpret_cast<HWND>(cmd[0].lParam), plain);
}

// ---- Dialog items ----

TEST_F(Win32, GetDlgItemFindsADirectChildByIdAndNullOtherwise) {
    HWND top = TopLevel();
    HWND item = Child(top, 1073);
    HWND grandchild = Child(item, 1074);
    EXPECT_EQ(GetDlgItem(top, 1073), item);
    EXPECT_EQ(GetDlgCtrlID(item), 1073);
    EXPECT_EQ(GetDlgItem(top, 999), nullptr);
    EXPECT_EQ(GetDlgItem(top, 1074), nullptr) << "only direct children are items";
    EXPECT_EQ(GetDlgItem(item, 1074), grandchild);
}

// ---- Dialogs built from templates ----

INT_PTR CALLBACK QuietDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

SIZE SizeOf(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

TEST_F(Win32, DialogControlsAreSizedByTheirOwnDialogUnitsWhereverTheyStand) {
    HWND top = TopLevel();
    HWND dialog = CreateDialogParamW(ThisModule(), MAKEINTRESOURCEW(200), top, QuietDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    // Position and size are mapped each on its own: equal sizes at tops 10, 11 and 13.
    RECT ten{0, 0, 20, 10};
    MapDialogRect(dialog, &ten);
    RECT other{0, 0, 21, 9};
    MapDialogRect(dialog, &other);
    for (int id : {11, 12}) {
        EXPECT_EQ(SizeOf(GetDlgItem(dialog, id)).cx, ten.right) << id;
        EXPECT_EQ(SizeOf(GetDlgItem(dialog, id)).cy, ten.bottom) << id;
    }
    EXPECT_EQ(SizeOf(GetDlgItem(dialog, 14)).cx, other.right);
    EXPECT_EQ(SizeOf(GetDlgItem(dialog, 14)).cy, other.bottom);
    DestroyWindow(dialog);
}

TEST_F(Win32, ADropDownComboBoxGivesItsScrollBarToItsList) {
    HWND top = TopLevel();
    HWND dialog = CreateDialogParamW(ThisModule(), MAKEINTRESOURCEW(200), top, QuietDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    const LONG_PTR style = GetWindowLongPtrW(GetDlgItem(dialog, 13), GWL_STYLE);
    EXPECT_EQ(style & WS_VSCROLL, 0);
    EXPECT_EQ(style & 0x3, CBS_DROPDOWN);
    EXPECT_NE(style & WS_TABSTOP, 0);
    DestroyWindow(dialog);
}

TEST_F(Win32, ABitmapStaticTakesTheSizeOfItsBitmap) {
    HWND top = TopLevel();
    HWND dialog = CreateDialogParamW(ThisModule(), MAKEINTRESOURCEW(200), top, QuietDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND picture = GetDlgItem(dialog, 10);
    auto bitmap = reinterpret_cast<HBITMAP>(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(bitmap, nullptr);
    BITMAP bm{};
    ASSERT_NE(GetObjectW(bitmap, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 12);
    EXPECT_EQ(bm.bmHeight, 5);
    EXPECT_EQ(SizeOf(picture).cx, 12);
    EXPECT_EQ(SizeOf(picture).cy, 5);
    DestroyWindow(dialog);
}

// ---- String tables ----

TEST_F(Win32, LoadStringCutsToTheBufferAndAnswersZeroForMissingIds) {
    HINSTANCE module = ThisModule();
    wchar_t buffer[512];

    EXPECT_EQ(LoadStringW(module, 1, buffer, 512), 5);
    EXPECT_EQ(std::wstring(buffer), L"Hello");
    EXPECT_EQ(LoadStringW(module, 17, buffer, 512), 11);
    EXPECT_EQ(std::wstring(buffer), L"Other block");

    // Cut to bufferMax - 1 characters and a terminating zero.
    struct Case {
        int bufferMax;
        int length;
        const wchar_t* text;
    };
    const Case cuts[] = {{6, 5, L"Hello"}, {5, 4, L"Hell"}, {2, 1, L"H"}};
    for (const Case& c : cuts) {
        for (wchar_t& ch : buffer) ch = L'#';
        EXPECT_EQ(LoadStringW(module, 1, buffer, c.bufferMax), c.length) << c.bufferMax;
        EXPECT_EQ(std::wstring(buffer), c.text) << c.bufferMax;
    }
    // Room for the terminating zero only: nothing is copied.
    EXPECT_EQ(LoadStringW(module, 1, buffer, 1), 0);

    // A text longer than the buffer of 512 arrives as its first 511 characters.
    EXPECT_EQ(LoadStringW(module, 40, buffer, 512), 511);
    EXPECT_EQ(std::wstring(buffer).size(), 511u);
    EXPECT_EQ(buffer[510], L'a' + 510 % 26);

    // Missing ids, in a block that exists and in one that does not.
    for (UINT id : {3u, 16u, 18u, 1000u}) EXPECT_EQ(LoadStringW(module, id, buffer, 512), 0) << id;

    // With bufferMax 0 the call hands out a read-only pointer to the text instead.
    const wchar_t* text = nullptr;
    int length = LoadStringW(module, 2, reinterpret_cast<LPWSTR>(&text), 0);
    EXPECT_EQ(length, 12);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::wstring(text, static_cast<std::size_t>(length)), L"Second entry");
}

}  // namespace
