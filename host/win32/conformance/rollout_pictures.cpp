// rollout_pictures <values file> <output folder>: draws each rollout of the two plug-ins as the
// real window system builds it from the libraries' own dialog templates (the resource modules
// beside this program), with the controls showing the values a new object shows (the list of
// rollout_values), and writes one BMP per rollout. Runs under Wine (scripts/rollout-pictures).
//
// The host's custom controls do not exist here: this program draws its own plain likenesses of
// them (an edit field, a spinner's two arrows, a push button that stays down while checked and
// a colour swatch), so that their places and sizes in the templates can be seen.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plankset/hyperlink.h"

namespace {

using plankset::HyperlinkFromDialogItem;

// library names the resource module "<library>_resources.dll". templateId is the dialog resource,
// titleString is the string id of the frame's title, and name ends the picture's file name.
struct Rollout {
    const char* library;
    int templateId;
    int titleString;
    const char* name;
};

// In the order the host adds them.
const Rollout kRollouts[] = {
    {"plankset", 102, 44, "floor-pattern"},
    {"plankset", 101, 45, "board-size-standard"},
    {"plankset", 109, 45, "board-size-herringbone"},
    {"plankset", 108, 45, "board-size-chevron"},
    {"plankset", 110, 45, "board-size-basket-weave"},
    {"plankset", 111, 45, "board-size-hexagon"},
    {"plankset", 103, 4, "variation-per-board"},
    {"plankset", 104, 46, "general"},
    {"plankset", 105, 103, "uv-settings"},
    {"plankset", 115, 51, "warnings"},
    {"plankset", 107, 105, "update"},
    {"plankset", 106, 104, "save-load-presets"},
    {"plankset", 112, 49, "credits"},
    {"tombola", 114, 4, "parameters"},
};

// Window properties hold the state Paint reads: the font from WM_SETFONT, the checked mark and the
// colour set by ShowValues.
const wchar_t* const kFontProp = L"RolloutPictureFont";
const wchar_t* const kCheckedProp = L"RolloutPictureChecked";
const wchar_t* const kColorProp = L"RolloutPictureColor";

// Null until the control gets WM_SETFONT, in which case DrawText falls back to DEFAULT_GUI_FONT.
HFONT FontOf(HWND w) { return static_cast<HFONT>(GetPropW(w, kFontProp)); }

void DrawText(HWND w, HDC dc, RECT r, UINT format) {
    // Text longer than 255 characters is cut off.
    wchar_t text[256] = L"";
    GetWindowTextW(w, text, 256);
    // The previous object is selected back afterwards, so the control's font does not stay in the
    // paint context.
    HGDIOBJ old = SelectObject(dc, FontOf(w) ? FontOf(w) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(w) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    // DT_NOPREFIX makes an ampersand in the text show as itself instead of marking an underlined
    // letter.
    DrawTextW(dc, text, -1, &r, format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, old);
}

// Chooses the likeness by class name; a class other than the four draws nothing.
void Paint(HWND w, const wchar_t* cls, HDC dc) {
    RECT r;
    GetClientRect(w, &r);
    const std::wstring c = cls;
    if (c == L"CustEdit") {
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
        RECT t = r;
        t.left += 2;
        DrawText(w, dc, t, DT_LEFT);
    } else if (c == L"SpinnerControl") {
        RECT up = r, down = r;
        // Splits the client area at its midpoint: a 14-pixel-high spinner gets an up arrow over
        // rows 0–7 and a down arrow over rows 7–14.
        up.bottom = down.top = (r.top + r.bottom) / 2;
        DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP);
        DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN);
    } else if (c == L"CustButton") {
        // The state comes from kCheckedProp alone, because BM_SETCHECK sent to these windows falls
        // through to DefWindowProcW and is not stored.
        const bool checked = GetPropW(w, kCheckedProp) != nullptr;
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (checked ? DFCS_PUSHED : 0));
        if (checked) {
            RECT in = r;
            InflateRect(&in, -2, -2);
            FillRect(dc, &in, GetSysColorBrush(COLOR_3DSHADOW));
        }
        DrawText(w, dc, r, DT_CENTER);
    } else if (c == L"ColorSwatch") {
        // The colour is packed into the property's handle value; with no property, GetPropW
        // returns null, which reads as RGB(0, 0, 0).
        const auto colour =
            static_cast<COLORREF>(reinterpret_cast<UINT_PTR>(GetPropW(w, kColorProp)));
        // The brush is created and deleted on each paint, so no GDI object outlives the message.
        HBRUSH b = CreateSolidBrush(colour);
        FillRect(dc, &r, b);
        DeleteObject(b);
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
    }
}

LRESULT CALLBACK CustomControlProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SETFONT:
            // The font is only stored; nothing is redrawn until the next WM_PAINT.
            SetPropW(w, kFontProp, reinterpret_cast<HANDLE>(wParam));
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(FontOf(w));
        case WM_PAINT: {
            wchar_t cls[64];
            // 64 characters is enough for the four class names this procedure is registered under.
            GetClassNameW(w, cls, 64);
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(w, &ps);
            Paint(w, cls, dc);
            EndPaint(w, &ps);
            return 0;
        }
        // This falls through to DefWindowProcW so the system still handles WM_NCDESTROY after the
        // properties are gone.
        case WM_NCDESTROY:
            RemovePropW(w, kFontProp);
            RemovePropW(w, kCheckedProp);
            RemovePropW(w, kColorProp);
            break;
    }
    return DefWindowProcW(w, msg, wParam, lParam);
}

void RegisterCustomControls() {
    for (const wchar_t* name : {L"CustEdit", L"SpinnerControl", L"CustButton", L"ColorSwatch"}) {
        WNDCLASSW wc{};
        // Global: the dialogs' controls are created with the resource module's handle.
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = CustomControlProc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = name;
        RegisterClassW(&wc);
    }
}

// ---- The rollout frame: a title bar above the dialog, as the host's command panel shows ----

constexpr int kMargin = 4;
// The title bar is drawn 4 pixels shorter than this height, and the dialog is placed this far
// below the top margin.
constexpr int kTitleHeight = 18;

LRESULT CALLBACK FrameProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT r;
        GetClientRect(w, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        // With a margin of 4, the bar runs from y 4 to y 18, and Draw places the dialog at y 22.
        RECT bar{r.left + kMargin, r.top + kMargin, r.right - kMargin,
                 r.top + kMargin + kTitleHeight - 4};
        DrawEdge(dc, &bar, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        wchar_t title[128] = L"";
        GetWindowTextW(w, title, 128);
        std::wstring shown = std::wstring(L"-  ") + title;
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        RECT t = bar;
        t.left += 4;
        // A dash is drawn at the left of the bar, then the title is centred over the whole bar.
        DrawTextW(dc, L"-", -1, &t, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
        DrawTextW(dc, title, -1, &bar, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        SelectObject(dc, old);
        // The etched border starts 2 pixels above the bar's bottom and half a margin in from the
        // edges. It has no top edge, so the bar closes it.
        RECT frame{r.left + kMargin / 2, bar.bottom - 2, r.right - kMargin / 2,
                   r.bottom - kMargin / 2};
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_LEFT | BF_RIGHT | BF_BOTTOM);
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProcW(w, msg, wParam, lParam);
}

// TRUE for WM_INITDIALOG lets the system give focus to the first control; every other message goes
// to default dialog handling.
INT_PTR CALLBACK RolloutDialogProc(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

// ---- Values ----

struct ValueLine {
    // A values line holds the template id and a kind, then the remaining whitespace-separated
    // tokens as fields, so a field cannot contain a space.
    int templateId;
    std::string kind;
    std::vector<std::string> fields;
};

std::vector<ValueLine> ReadValues(const char* path) {
    std::vector<ValueLine> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        ValueLine v;
        // A line that does not start with a number and a word, such as a blank line, is skipped.
        if (!(s >> v.templateId >> v.kind)) continue;
        for (std::string f; s >> f;) v.fields.push_back(f);
        lines.push_back(v);
    }
    return lines;
}

// Widens each byte on its own, so only ASCII text comes through unchanged.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
// atoi yields 0 for a field that is not a number.
int Int(const std::string& s) { return std::atoi(s.c_str()); }

// Line formats: "edit <id> <text>", "check <id> <0|1>", "radio <index> <id>…", "combo <id>
// <selected> <string id>…" and "color <id> <r> <g> <b>". Lines for other templates, or with the
// wrong field count, are ignored without a message.
void ShowValues(HWND dialog, HINSTANCE module, int templateId,
                const std::vector<ValueLine>& values) {
    for (const ValueLine& v : values) {
        if (v.templateId != templateId || v.fields.empty()) continue;
        if (v.kind == "edit" && v.fields.size() == 2) {
            SetDlgItemTextW(dialog, Int(v.fields[0]), Wide(v.fields[1]).c_str());
        } else if (v.kind == "check" && v.fields.size() == 2) {
            HWND c = GetDlgItem(dialog, Int(v.fields[0]));
            const bool on = Int(v.fields[1]) != 0;
            SendMessageW(c, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
            // The mark is only ever added, never removed; on a freshly created dialog no button
            // has it yet.
            if (on) SetPropW(c, kCheckedProp, reinterpret_cast<HANDLE>(1));
        } else if (v.kind == "radio") {
            // "radio 1 1001 1002 1003" checks 1002 and unchecks 1001 and 1003, because index
            // counts from the first id.
            const int index = Int(v.fields[0]);
            for (std::size_t i = 1; i < v.fields.size(); ++i)
                CheckDlgButton(dialog, Int(v.fields[i]),
                               static_cast<int>(i) - 1 == index ? BST_CHECKED : BST_UNCHECKED);
        } else if (v.kind == "combo" && v.fields.size() >= 2) {
            HWND c = GetDlgItem(dialog, Int(v.fields[0]));
            for (std::size_t i = 2; i < v.fields.size(); ++i) {
                wchar_t text[256] = L"";
                // Each item's text comes from the module's string table; if the string is missing,
                // the buffer stays empty and an empty item is added.
                LoadStringW(module, static_cast<UINT>(Int(v.fields[i])), text, 256);
                SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            }
            // The selection index refers to the items just added, counted from 0.
            SendMessageW(c, CB_SETCURSEL, static_cast<WPARAM>(Int(v.fields[1])), 0);
        } else if (v.kind == "color" && v.fields.size() == 4) {
            const COLORREF colour = RGB(Int(v.fields[1]), Int(v.fields[2]), Int(v.fields[3]));
            SetPropW(GetDlgItem(dialog, Int(v.fields[0])), kColorProp,
                     reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(colour)));
        }
    }
}

// ---- Pictures ----

void PumpMessages(DWORD milliseconds) {
    // Keeps dispatching the queue for the given time so that painting posted by RedrawWindow and
    // ShowWindow actually happens before the screen is copied.
    const DWORD end = GetTickCount() + milliseconds;
    while (GetTickCount() < end) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        Sleep(10);
    }
}

// Writes what the screen shows of the window as a 24-bit BMP.
bool WriteScreenshot(HWND w, const std::string& path) {
    // The pixels are copied from the screen, not rendered from the window, which is why Draw makes
    // the frame topmost first.
    RECT r;
    GetWindowRect(w, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    // The bitmap is deselected first, because GetDIBits must not read a bitmap that is still
    // selected into a device context.
    SelectObject(memory, old);

    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;  // bottom-up, as a BMP file stores it
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    // BMP rows are padded to a multiple of 4 bytes: a width of 201 gives 603 bytes, padded to 604.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(stride) * height);
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
              reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    BITMAPFILEHEADER file{};
    // The BMP file signature, "BM" stored little-endian.
    file.bfType = 0x4D42;
    // For 24-bit pixels there is no palette, so the pixel rows start right after the two headers.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(reinterpret_cast<const char*>(pixels.data()),
              static_cast<std::streamsize>(pixels.size()));
    // True only if the file opened and every write succeeded.
    return static_cast<bool>(out);
}

bool Draw(const Rollout& rollout, HINSTANCE module, const std::vector<ValueLine>& values,
          const std::string& folder, int order) {
    wchar_t title[128] = L"";
    LoadStringW(module, static_cast<UINT>(rollout.titleString), title, 128);
    // Starts at 100 by 100 pixels; the frame is resized to fit once the dialog's size in pixels is
    // known.
    HWND frame = CreateWindowExW(WS_EX_TOOLWINDOW, L"RolloutPictureFrame", title, WS_POPUP, 0, 0,
                                 100, 100, nullptr, nullptr, nullptr, nullptr);
    // The system lays out the template from its own dialog units and font, as a child of the
    // frame.
    HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(rollout.templateId), frame,
                                     RolloutDialogProc, 0);
    if (!dialog) {
        std::fprintf(stderr, "rollout_pictures: no dialog %d in %s (error %lu, frame %p)\n",
                     rollout.templateId, rollout.library, GetLastError(),
                     static_cast<void*>(frame));
        DestroyWindow(frame);
        return false;
    }
    // Values are filled in before the credits conversion, matching the order the credits procedure
    // follows.
    ShowValues(dialog, module, rollout.templateId, values);
    // As the credits procedure does when its dialog opens.
    HyperlinkFromDialogItem(dialog);

    RECT d;
    GetWindowRect(dialog, &d);
    const int width = d.right - d.left, height = d.bottom - d.top;
    // Moves the dialog below the title bar, inside the margin.
    SetWindowPos(dialog, nullptr, kMargin, kMargin + kTitleHeight, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Topmost and shown without taking focus, so nothing covers the frame when the screen is
    // copied.
    SetWindowPos(frame, HWND_TOPMOST, 0, 0, width + 2 * kMargin,
                 height + kTitleHeight + 2 * kMargin, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    ShowWindow(dialog, SW_SHOW);
    // Repaints the frame and every child now, including the non-client parts.
    RedrawWindow(frame, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    PumpMessages(300);

    char name[256];
    // The third plankset rollout becomes "<folder>/plankset-03-board-size-herringbone.bmp".
    std::snprintf(name, sizeof name, "%s/%s-%02d-%s.bmp", folder.c_str(), rollout.library, order,
                  rollout.name);
    const bool written = WriteScreenshot(frame, name);
    DestroyWindow(frame);
    // Lets the destruction messages drain before the next rollout is drawn.
    PumpMessages(50);
    return written;
}

}  // namespace

// Exits with 2 on wrong usage, 1 if any rollout failed, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rollout_pictures <values file> <output folder>\n");
        return 2;
    }
    const std::vector<ValueLine> values = ReadValues(argv[1]);
    RegisterCustomControls();
    WNDCLASSW wc{};
    wc.lpfnWndProc = FrameProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"RolloutPictureFrame";
    RegisterClassW(&wc);

    int failures = 0, order = 0;
    std::string lastLibrary;
    for (const Rollout& r : kRollouts) {
        // The counter restarts at 1 whenever the library changes, so plankset's rollouts are
        // numbered 1 to 13 and tombola's is numbered 1.
        order = r.library == lastLibrary ? order + 1 : 1;
        lastLibrary = r.library;
        HINSTANCE module = LoadLibraryA((std::string(r.library) + "_resources.dll").c_str());
        // A library that fails to load counts as a failure, and the loop goes on to the next
        // rollout.
        if (!module || !Draw(r, module, values, argv[2], order)) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
