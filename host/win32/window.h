// Windows: classes, creation and destruction, messages, window data, properties, text,
// geometry, focus, mouse capture and cursors. Windows here are data in memory with window
// procedures; nothing is drawn. All window calls come from one thread, the one that runs the
// user interface, as on the platform each window belongs to the thread that created it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/win32/win32_types.h"

// ---- Messages ----
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_STYLECHANGING = 0x007C;
constexpr UINT WM_STYLECHANGED = 0x007D;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// Hit-test results (WM_NCHITTEST, the low word of WM_SETCURSOR's lParam).
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;

// Key state flags of mouse messages (wParam).
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;

// ---- Window styles ----
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_GLOBALCLASS = 0x4000;

// ---- Window data indexes (Get/SetWindowLongPtrW) ----
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;
// Dialog windows: the message result, the dialog procedure and a value for the application.
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = DWLP_MSGRESULT + static_cast<int>(sizeof(LRESULT));
constexpr int DWLP_USER = DWLP_DLGPROC + static_cast<int>(sizeof(DLGPROC));

// GetWindow relations.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// SetWindowPos flags and insert-after values.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// The argument of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

// The argument of WM_STYLECHANGING and WM_STYLECHANGED.
struct STYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
};

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

struct WNDCLASSEXW {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};

// ---- Errors ----
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

// The calling thread's last error code.
DWORD GetLastError();
void SetLastError(DWORD error);

// ---- Classes ----
// Registers a class by name (names compare without case); 0 when the name is taken or the
// description is incomplete. The standard control classes are always registered.
ATOM RegisterClassW(const WNDCLASSW* wc);
ATOM RegisterClassExW(const WNDCLASSEXW* wc);
// Removes a registered class; FALSE when there is none of that name or it is a standard one.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
// Copies the description of a registered class; FALSE when there is none of that name.
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* wc);
// Copies the window's class name (cut to fit) and returns its length; 0 for a bad window.
int GetClassNameW(HWND hWnd, LPWSTR buffer, int bufferMax);

// ---- Creation and destruction ----
// Creates a window of a registered class: WM_NCCREATE, then WM_CREATE; null when the class is
// unknown, the parent is not a window, or either message refuses. For a child, hMenu is its id.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
// Destroys the window and its children: releases the capture it holds, sends WM_DESTROY to
// the window and then to its children (each before its own children), then WM_NCDESTROY to
// the children before their parent, and frees them. FALSE for a bad window.
BOOL DestroyWindow(HWND hWnd);
// TRUE while the handle names an existing window.
BOOL IsWindow(HWND hWnd);

// ---- Messages ----
// Calls the window's procedure at once and returns its result; 0 for a bad window.
LRESULT SendMessageW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Calls proc as a window procedure (the way a subclassing procedure passes a message on).
LRESULT CallWindowProcW(WNDPROC proc, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The default handling: window text, fonts of nothing, WM_SETCURSOR passed to the parent
// first, default control colours, WM_CLOSE destroying the window.
LRESULT DefWindowProcW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- Window data ----
// Reads the style, procedure, id, parent, instance, user data, a dialog's values or the
// class's extra bytes by index; 0 for a bad window or index.
LONG_PTR GetWindowLongPtrW(HWND hWnd, int index);
// Writes the same and returns the previous value; a style change sends WM_STYLECHANGING and
// WM_STYLECHANGED; a procedure change takes effect with the next message.
LONG_PTR SetWindowLongPtrW(HWND hWnd, int index, LONG_PTR value);
// The 32-bit forms of the same, for the style and the id.
LONG GetWindowLongW(HWND hWnd, int index);
LONG SetWindowLongW(HWND hWnd, int index, LONG value);

// ---- Relations ----
// The parent of a child window (the owner of a top-level one); null when there is none.
HWND GetParent(HWND hWnd);
// The window in the given relation: first child, next or previous sibling in creation order.
HWND GetWindow(HWND hWnd, UINT relation);
// Calls proc for every descendant of parent, depth first in creation order, until it returns
// FALSE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
// The dialog's direct child with this id; null when there is none.
HWND GetDlgItem(HWND dialog, int id);
// The child window's id; 0 for a bad window.
int GetDlgCtrlID(HWND hWnd);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- Text ----
// Sets the text through WM_SETTEXT.
BOOL SetWindowTextW(HWND hWnd, LPCWSTR text);
// Copies the text through WM_GETTEXT (cut to fit, always terminated) and returns its length.
int GetWindowTextW(HWND hWnd, LPWSTR buffer, int bufferMax);
int GetWindowTextLengthW(HWND hWnd);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int bufferMax);

// ---- State ----
// Enables or disables the window (WS_DISABLED), sending WM_ENABLE when the state changes;
// returns non-zero when the window was disabled before.
BOOL EnableWindow(HWND hWnd, BOOL enable);
BOOL IsWindowEnabled(HWND hWnd);
// Shows or hides the window (WS_VISIBLE); returns non-zero when it was visible before.
BOOL ShowWindow(HWND hWnd, int command);
BOOL IsWindowVisible(HWND hWnd);

// ---- Properties: named handles attached to a window ----
// Sets the property (names compare without case); FALSE for a bad window or no name.
BOOL SetPropW(HWND hWnd, LPCWSTR name, HANDLE data);
// The property's value; null when it is not set.
HANDLE GetPropW(HWND hWnd, LPCWSTR name);
// Removes the property and returns its value; null when it was not set.
HANDLE RemovePropW(HWND hWnd, LPCWSTR name);

// ---- Geometry ----
// A window's position is kept in its parent's client coordinates; windows have no frame, so
// the client area is the whole window.
BOOL GetWindowRect(HWND hWnd, LPRECT rect);  // in screen coordinates
BOOL GetClientRect(HWND hWnd, LPRECT rect);  // (0, 0, width, height)
BOOL ClientToScreen(HWND hWnd, LPPOINT point);
BOOL ScreenToClient(HWND hWnd, LPPOINT point);
// Maps points from one window's client coordinates to another's (null: the screen).
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// TRUE when the point lies in the rectangle, its right and bottom edges excluded.
BOOL PtInRect(const RECT* rect, POINT point);
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
// The visible, deepest window at a screen point; null when none.
HWND WindowFromPoint(POINT point);

// ---- Painting requests ----
// Records the request and marks the window for painting; a null rect means the whole client
// area.
BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL erase);
// Sends WM_PAINT when the window is marked for painting.
BOOL UpdateWindow(HWND hWnd);

// ---- Focus and mouse capture ----
// Gives the keyboard focus to the window (WM_KILLFOCUS to the old, WM_SETFOCUS to the new);
// returns the window that had it.
HWND SetFocus(HWND hWnd);
HWND GetFocus();
// The window that receives all mouse input; the window losing the capture gets
// WM_CAPTURECHANGED with the new holder in lParam. Returns the previous holder.
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();

// ---- Cursors ----
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_HAND MAKEINTRESOURCEW(32649)
// A system cursor (instance null, a standard id); null for an unknown one.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// Makes the cursor current and returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);

// ---- Test hooks (no platform counterpart) ----

// One InvalidateRect call.
struct InvalidateRecord {
    HWND hWnd;
    bool whole;  // no rectangle given
    RECT rect;
    BOOL erase;
};
const std::vector<InvalidateRecord>& InvalidateLog();
void ClearInvalidateLog();

// Makes a system cursor unavailable (LoadCursorW then fails for it) or available again.
void SetSystemCursorAvailable(LPCWSTR name, bool available);

// Called for each window that is being destroyed after its WM_NCDESTROY, while its handle is
// still valid, so that a test can look at what the window's own procedures left behind.
using WindowDestroyHook = std::function<void(HWND)>;
void SetWindowDestroyHook(WindowDestroyHook hook);

// The names of the properties set on a window (upper case), in the order they were set.
std::vector<std::wstring> WindowPropertyNames(HWND hWnd);

// Number of windows in existence.
std::size_t LiveWindowCount();
