/*
 * Turns a simulated mouse move, click, combo choice or typed text into the messages a window would
 * get, each sent at once with SendMessageW. A click is built on a move. The local helpers turn
 * screen points into client coordinates and find a window's centre.
 */
#include "host/win32/user_input.h"

#include "host/win32/controls.h"
#include "host/win32/window.h"

namespace {

// Converts the caller's copy of the point, then packs each coordinate as a 16-bit short into the
// LPARAM. For example, screen (150, 80) over a client origin at (100, 50) gives x 50 and y 30.
LPARAM ClientPoint(HWND hWnd, POINT screen) {
    ScreenToClient(hWnd, &screen);
    return MAKELPARAM(static_cast<short>(screen.x), static_cast<short>(screen.y));
}

POINT Centre(HWND hWnd) {
    RECT r{};
    GetWindowRect(hWnd, &r);
    // Integer division rounds an odd size down. For example, the rect 10,20 to 111,60 gives the
    // centre (60, 40).
    return POINT{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
}

}  // namespace

HWND UserMoveMouse(POINT screen) {
    SetCursorPos(screen.x, screen.y);
    if (HWND capture = GetCapture()) {
        SendMessageW(capture, WM_MOUSEMOVE, 0, ClientPoint(capture, screen));
        return capture;
    }
    HWND target = WindowFromPoint(screen);
    if (target == nullptr) return nullptr;
    SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // The WM_SETCURSOR handler may destroy the window, so it is checked again before the move goes
    // to it.
    if (!IsWindow(target)) return nullptr;
    SendMessageW(target, WM_MOUSEMOVE, 0, ClientPoint(target, screen));
    return target;
}

HWND UserMoveMouseOver(HWND hWnd) {
    if (!IsWindow(hWnd)) return nullptr;
    return UserMoveMouse(Centre(hWnd));
}

HWND UserClick(POINT screen) {
    HWND target = UserMoveMouse(screen);
    if (target == nullptr) return nullptr;
    // The press goes to the capture holder, if the move left one, else to the window moved
    // over; the release likewise (a button takes the capture when pressed).
    HWND down = GetCapture() != nullptr ? GetCapture() : target;
    SendMessageW(down, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(down, screen));
    // Capture is read again after the press, because the window that took the press may have taken
    // or released the capture. The press may also have destroyed the window, hence the IsWindow
    // check before the release.
    HWND up = GetCapture() != nullptr ? GetCapture() : down;
    if (IsWindow(up)) SendMessageW(up, WM_LBUTTONUP, 0, ClientPoint(up, screen));
    return target;
}

HWND UserClickWindow(HWND hWnd) {
    if (!IsWindow(hWnd)) return nullptr;
    return UserClick(Centre(hWnd));
}

BOOL UserChooseComboItem(HWND combo, int index) {
    if (!IsWindow(combo)) return FALSE;
    // When the combo answers CB_ERR, the selection did not change, so the parent gets no
    // notification.
    if (SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0) == CB_ERR) return FALSE;
    HWND parent = GetParent(combo);
    if (parent != nullptr) {
        SendMessageW(parent, WM_COMMAND,
                     MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(combo)), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo));
    }
    return TRUE;
}

BOOL UserTypeText(HWND edit, LPCWSTR text) {
    if (!IsWindow(edit)) return FALSE;
    // Nothing is sent from here; any change notification the parent gets comes from SetWindowTextW
    // itself.
    return SetWindowTextW(edit, text);
}
