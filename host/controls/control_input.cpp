/*
 * Drives edit boxes and spinners as a user would; each call does nothing and returns false for a
 * null or disabled control.
 */
#include "host/controls/control_input.h"

#include "host/win32/user_input.h"

namespace {
constexpr WPARAM kEnterKey = 0x0D;  // VK_RETURN
}  // namespace

bool UserTypeAndEnter(HWND edit, const std::wstring& text) {
    if (!edit || !IsWindowEnabled(edit)) return false;
    UserTypeText(edit, text.c_str());
    SendMessageW(edit, WM_KEYDOWN, kEnterKey, 0);
    return true;
}

bool UserSpin(HWND spinner, bool up) {
    if (!spinner || !IsWindowEnabled(spinner)) return false;
    RECT r{};
    GetClientRect(spinner, &r);
    // Up clicks a quarter of the way down the client area, down clicks three quarters, both
    // centred across: a height of 20 gives y 5 or 15.
    POINT p{(r.right - r.left) / 2, up ? (r.bottom - r.top) / 4 : 3 * (r.bottom - r.top) / 4};
    ClientToScreen(spinner, &p);
    UserClick(p);
    return true;
}
