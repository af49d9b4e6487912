// What the window manager keeps for each window and class, shared by the window, control and
// dialog sources of the stand-in. Not for the plug-ins.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/win32/window.h"

namespace win32_internal {

// Upper-case copy of a name; class, property and resource names compare without case.
std::wstring UpperName(LPCWSTR name);

struct Window {
    HWND handle = nullptr;
    std::wstring className;  // as registered
    WNDPROC proc = nullptr;
    HCURSOR classCursor = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;       // the parent of a child, the owner of a top-level window
    std::vector<HWND> children;  // in creation order
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    std::wstring text;
    RECT rect{};  // in the parent's client coordinates (screen coordinates at the top)
    std::vector<std::pair<std::wstring, HANDLE>> props;  // upper-case names, in setting order
    std::vector<unsigned char> extra;                    // the class's extra window bytes
    bool destroying = false;
    bool needsPaint = false;

    // Dialogs.
    bool isDialog = false;
    LONG_PTR dlgProc = 0;
    LONG_PTR msgResult = 0;
    LONG_PTR dlgUser = 0;
    HFONT dialogFont = nullptr;  // the dialog's font, set with WM_SETFONT
    HFONT ownedFont = nullptr;   // the font made from the template, deleted with the dialog
    INT_PTR endResult = -1;

    // Standard controls.
    HFONT font = nullptr;
    UINT checkState = 0;
    bool pushed = false;
    std::vector<std::pair<std::wstring, LPARAM>> items;  // combo box list
    int curSel = -1;
    HANDLE image = nullptr;
    UINT imageType = 0;
    bool ownsImage = false;
};

// The window behind a handle, or null when the handle names none.
Window* FindWindowData(HWND hWnd);

// Registers a class that cannot be unregistered (the standard controls, the dialog class).
void RegisterBuiltInClass(const WNDCLASSEXW& wc);

// Registers the standard control classes (once).
void RegisterStandardControls();

// The window's origin on the screen.
POINT ScreenOrigin(const Window& w);

// The window no longer needs painting.
void MarkPainted(HWND hWnd);

// A bitmap object of the given size and depth (its pixels are not kept).
HBITMAP CreateBitmapObject(LONG width, LONG height, WORD bitsPerPixel);

}  // namespace win32_internal
