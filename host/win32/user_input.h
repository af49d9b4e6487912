// What a person at the mouse causes, as the messages the platform sends for it. Tests and the
// host program drive dialogs through these; they are not platform calls.
#pragma once

#include "host/win32/win32_types.h"

// Moves the cursor to a screen point. The window holding the capture gets WM_MOUSEMOVE;
// without a capture the window under the point gets WM_SETCURSOR and then WM_MOUSEMOVE, in
// its client coordinates. Returns the window that got the move, or null.
HWND UserMoveMouse(POINT screen);
// Moves the cursor to the centre of the window (as above).
HWND UserMoveMouseOver(HWND hWnd);
// Presses and releases the left button at a screen point (after moving there): the window
// that gets the move gets WM_LBUTTONDOWN and WM_LBUTTONUP.
HWND UserClick(POINT screen);
// Clicks the centre of the window.
HWND UserClickWindow(HWND hWnd);
// Chooses item index in a combo box's list: the selection changes and the parent gets
// WM_COMMAND with CBN_SELCHANGE, as when the person picks it from the drop-down list.
BOOL UserChooseComboItem(HWND combo, int index);
// Types text into an edit field: the text is replaced and the parent gets EN_CHANGE.
BOOL UserTypeText(HWND edit, LPCWSTR text);
