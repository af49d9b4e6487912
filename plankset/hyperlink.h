// A static text control turned into a link: drawn in the link colour, underlined while the
// mouse is over it, with the hand cursor, and reporting clicks to its dialog as WM_COMMAND.
// The control and, once, its parent are subclassed; all state lives in window properties and
// is removed again when each window is destroyed.
#pragma once

#include "host/win32/win32.h"

namespace plankset {

// The dialog item that the credits rollout shows as a link.
constexpr int kHyperlinkItemId = 1073;
// Colour of the link text.
constexpr COLORREF kHyperlinkColor = RGB(0, 0, 192);

// Turns the static control into a link. Returns TRUE.
BOOL HyperlinkFromStatic(HWND control);
// Turns the dialog's item 1073 into a link when the dialog has one. Returns TRUE.
BOOL HyperlinkFromDialogItem(HWND dialog);

// The procedure installed on the link's parent: colours the links among its static children.
LRESULT CALLBACK HyperlinkParentProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The procedure installed on the link: cursor, hover underline and clean-up.
LRESULT CALLBACK HyperlinkControlProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace plankset
