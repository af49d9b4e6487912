#include "plankset/hyperlink.h"

namespace plankset {

namespace {

// Property names: fixed texts, shared by every link in the process.
constexpr const wchar_t* kOriginalProc = L"_Hyperlink_Original_Proc_";
constexpr const wchar_t* kOriginalFont = L"_Hyperlink_Original_Font_";
constexpr const wchar_t* kUnderlineFont = L"_Hyperlink_Underline_Font_";
constexpr const wchar_t* kFromStatic = L"_Hyperlink_From_Static_";

WNDPROC SavedProc(HWND hWnd) { return reinterpret_cast<WNDPROC>(GetPropW(hWnd, kOriginalProc)); }

// Passes a message on to the procedure the window had before; a window whose property has
// gone (it cannot, short of someone removing it) gets the default handling instead of a call
// through a null procedure.
LRESULT PassOn(WNDPROC original, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (original == nullptr) return DefWindowProcW(hWnd, msg, wParam, lParam);
    return CallWindowProcW(original, hWnd, msg, wParam, lParam);
}

void SetFontNoRedraw(HWND hWnd, HANDLE font) {
    SendMessageW(hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

}  // namespace

BOOL HyperlinkFromStatic(HWND control) {
    // A control that is a link already stays as it is: subclassing it again would save the
    // link's own procedure as the one to pass messages to, and every message would loop.
    if (GetWindowLongPtrW(control, GWLP_WNDPROC) ==
        reinterpret_cast<LONG_PTR>(HyperlinkControlProc)) {
        return TRUE;
    }

    // 1. The parent, once: any number of links share one subclassed parent.
    HWND parent = GetParent(control);
    if (parent != nullptr && GetWindowLongPtrW(parent, GWLP_WNDPROC) !=
                                 reinterpret_cast<LONG_PTR>(HyperlinkParentProc)) {
        SetPropW(parent, kOriginalProc,
                 reinterpret_cast<HANDLE>(GetWindowLongPtrW(parent, GWLP_WNDPROC)));
        SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HyperlinkParentProc));
    }

    // 2. Clicks on a static reach the parent only with the notify style.
    SetWindowLongPtrW(control, GWL_STYLE, GetWindowLongPtrW(control, GWL_STYLE) | SS_NOTIFY);

    // 3. The control itself.
    SetPropW(control, kOriginalProc,
             reinterpret_cast<HANDLE>(GetWindowLongPtrW(control, GWLP_WNDPROC)));
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HyperlinkControlProc));

    // 4. The control's font belongs to the dialog: kept to be handed back, never deleted here.
    auto* font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    SetPropW(control, kOriginalFont, font);

    // 5. The same font underlined, owned by the control. A control without a font of its own
    // draws with the system's default font; its underlined form is the default description
    // (face and size chosen by the system) with the underline on.
    LOGFONTW description{};
    if (font == nullptr || GetObjectW(font, sizeof description, &description) == 0) {
        description = LOGFONTW{};
    }
    description.lfUnderline = TRUE;
    SetPropW(control, kUnderlineFont, CreateFontIndirectW(&description));

    // 6. The mark the parent colours by.
    SetPropW(control, kFromStatic, reinterpret_cast<HANDLE>(1));
    return TRUE;
}

BOOL HyperlinkFromDialogItem(HWND dialog) {
    if (HWND item = GetDlgItem(dialog, kHyperlinkItemId)) HyperlinkFromStatic(item);
    return TRUE;
}

LRESULT CALLBACK HyperlinkParentProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const WNDPROC original = SavedProc(hWnd);
    switch (msg) {
        case WM_DESTROY:
            if (original != nullptr) {
                SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
            }
            RemovePropW(hWnd, kOriginalProc);
            return PassOn(original, hWnd, msg, wParam, lParam);
        case WM_CTLCOLORSTATIC:
            if (GetPropW(reinterpret_cast<HWND>(lParam), kFromStatic) != nullptr) {
                // The parent's own answer (its brush) stands; only the text colour changes.
                const LRESULT brush = PassOn(original, hWnd, msg, wParam, lParam);
                SetTextColor(reinterpret_cast<HDC>(wParam), kHyperlinkColor);
                return brush;
            }
            return PassOn(original, hWnd, msg, wParam, lParam);
        default:
            return PassOn(original, hWnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK HyperlinkControlProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const WNDPROC original = SavedProc(hWnd);
    switch (msg) {
        case WM_DESTROY: {
            if (original != nullptr) {
                SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
            }
            RemovePropW(hWnd, kOriginalProc);
            SetFontNoRedraw(hWnd, GetPropW(hWnd, kOriginalFont));
            RemovePropW(hWnd, kOriginalFont);
            if (HANDLE underline = RemovePropW(hWnd, kUnderlineFont)) DeleteObject(underline);
            RemovePropW(hWnd, kFromStatic);
            return PassOn(original, hWnd, msg, wParam, lParam);
        }
        case WM_SETCURSOR: {
            HCURSOR cursor = LoadCursorW(nullptr, IDC_HAND);
            if (cursor == nullptr) cursor = LoadCursorW(nullptr, IDC_ARROW);
            SetCursor(cursor);
            return TRUE;
        }
        case WM_MOUSEMOVE:
            if (GetCapture() != hWnd) {
                // The cursor came onto the link: underline it and follow the mouse until it
                // leaves.
                SetFontNoRedraw(hWnd, GetPropW(hWnd, kUnderlineFont));
                InvalidateRect(hWnd, nullptr, FALSE);
                SetCapture(hWnd);
            } else {
                RECT rect{};
                GetWindowRect(hWnd, &rect);
                // Client coordinates are signed: with the capture, a point left of or above
                // the control comes with negative ones.
                POINT cursor{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                ClientToScreen(hWnd, &cursor);
                if (!PtInRect(&rect, cursor)) {
                    SetFontNoRedraw(hWnd, GetPropW(hWnd, kOriginalFont));
                    InvalidateRect(hWnd, nullptr, FALSE);
                    ReleaseCapture();
                }
            }
            return PassOn(original, hWnd, msg, wParam, lParam);
        default:
            return PassOn(original, hWnd, msg, wParam, lParam);
    }
}

}  // namespace plankset
