/*
 * Emulates the platform's window manager inside one process: classes, windows and their tree,
 * text, data slots, geometry, focus, capture and cursors. Every message goes straight to the
 * window procedure through a direct call; there is no queue. All state lives in one WindowManager
 * reached through Manager(). Its windows map owns each Window by handle, while children and the
 * top-level list hold only handles, so every use goes through FindWindowData and may find the
 * window gone. Because any SendMessageW can run code that destroys windows, walks copy child lists
 * first and look windows up again after sending. The test hooks at the end expose the invalidation
 * log, cursor availability, a destroy hook and counts.
 */
#include "host/win32/window.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <map>
#include <memory>
#include <set>

#include "host/win32/gdi.h"
#include "host/win32/window_internal.h"

using win32_internal::FindWindowData;
using win32_internal::Window;

namespace win32_internal {

// Builds the key under which classes and properties are matched without regard to case. An integer
// name becomes "#" plus its number, so MAKEINTRESOURCEW(5) gives L"#5". A text is upper-cased one
// character at a time, so L"Button" gives L"BUTTON". A null name gives an empty key.
std::wstring UpperName(LPCWSTR name) {
    if (name == nullptr) return {};
    if (IS_INTRESOURCE(name)) {
        return L"#" + std::to_wstring(static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)));
    }
    std::wstring out(name);
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return out;
}

}  // namespace win32_internal

using win32_internal::UpperName;

namespace {

// One registered class. desc keeps the caller's description with its two name pointers cleared, so
// no pointer into caller memory is kept. standard marks built-in classes, which UnregisterClassW
// refuses to remove.
struct WindowClass {
    WNDCLASSEXW desc{};
    std::wstring name;  // as registered
    ATOM atom = 0;
    bool standard = false;
};

// Handles are numbers from this base up, far from the small fake handles some host objects
// use, and never reused within a process.
constexpr std::uintptr_t kFirstHandle = 0x200000;
constexpr std::uintptr_t kHandleStep = 4;

// The single shared window-system state. topLevel keeps creation order, which WindowFromPoint
// reads as stacking order (last is on top) and GetWindow reads as sibling order. capture and focus
// hold handles that DestroyWindow and EnableWindow clear. invalidateLog and unavailableCursors
// exist for the test hooks at the end.
struct WindowManager {
    std::map<std::wstring, WindowClass> classes;  // by upper-case name
    // Atoms are handed out upward from this value. They are never reused, even after a class is
    // unregistered.
    ATOM nextAtom = 0xC000;
    std::map<HWND, std::unique_ptr<Window>> windows;
    std::vector<HWND> topLevel;  // in creation order
    std::uintptr_t nextHandle = kFirstHandle;
    HWND capture = nullptr;
    HWND focus = nullptr;
    HCURSOR cursor = nullptr;
    POINT cursorPos{};
    std::set<unsigned> unavailableCursors;
    std::vector<InvalidateRecord> invalidateLog;
    WindowDestroyHook destroyHook;
};

// Every function reaches the state through here, so it is created on first use.
WindowManager& Manager() {
    // Never destroyed: windows may outlive static destruction order at exit.
    static WindowManager* manager = new WindowManager;
    return *manager;
}

// Each thread has its own error code, but all threads share the window state in Manager().
thread_local DWORD lastError = ERROR_SUCCESS;

// Calls RegisterStandardControls on every lookup, even one with a null name, before it searches.
// An integer name is matched by atom with a linear scan. A text name is matched through its
// upper-case key.
const WindowClass* FindClass(LPCWSTR name) {
    win32_internal::RegisterStandardControls();
    if (name == nullptr) return nullptr;
    WindowManager& m = Manager();
    if (IS_INTRESOURCE(name)) {
        const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        for (const auto& [key, cls] : m.classes) {
            if (cls.atom == atom) return &cls;
        }
        return nullptr;
    }
    auto found = m.classes.find(UpperName(name));
    return found == m.classes.end() ? nullptr : &found->second;
}

// Refuses a missing procedure, a missing, integer or empty class name, and negative extra byte
// counts. Names that differ only in case count as duplicates, so "MyClass" after "MYCLASS" fails
// with ERROR_CLASS_ALREADY_EXISTS. Returns the new atom, or 0 with the last error set.
ATOM Register(const WNDCLASSEXW& wc, bool standard) {
    if (wc.lpfnWndProc == nullptr || wc.lpszClassName == nullptr ||
        IS_INTRESOURCE(wc.lpszClassName) || wc.lpszClassName[0] == L'\0' || wc.cbWndExtra < 0 ||
        wc.cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowManager& m = Manager();
    const std::wstring key = UpperName(wc.lpszClassName);
    if (m.classes.count(key) != 0) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClass cls;
    cls.desc = wc;
    cls.name = wc.lpszClassName;
    cls.desc.lpszClassName = nullptr;  // the name lives in cls.name
    cls.desc.lpszMenuName = nullptr;
    cls.atom = m.nextAtom++;
    cls.standard = standard;
    // cls is moved into the map, so the atom is read back from the stored entry.
    return m.classes.emplace(key, std::move(cls)).first->second.atom;
}

// Like FindWindowData, but sets ERROR_INVALID_WINDOW_HANDLE on a miss. The public entry points use
// it; internal re-checks use the silent lookup.
Window* Valid(HWND hWnd) {
    Window* w = FindWindowData(hWnd);
    if (w == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// Collects the window and all its descendants, parent before children. It walks a copy of each
// child list.
void CollectSubtree(HWND hWnd, std::vector<HWND>& out) {
    out.push_back(hWnd);
    if (Window* w = FindWindowData(hWnd)) {
        const std::vector<HWND> children = w->children;
        for (HWND child : children) CollectSubtree(child, out);
    }
}

// WM_DESTROY: each window before its children.
void SendDestroy(HWND hWnd) {
    // The message goes out before the children are read, so children a handler adds are reached
    // too. The window is looked up again because the handler may have removed it.
    SendMessageW(hWnd, WM_DESTROY, 0, 0);
    Window* w = FindWindowData(hWnd);
    if (w == nullptr) return;
    const std::vector<HWND> children = w->children;
    for (HWND child : children) SendDestroy(child);
}

// WM_NCDESTROY: the children before their parent.
void SendNcDestroy(HWND hWnd) {
    // The destroy hook runs right after each window's WM_NCDESTROY, while the window is still in
    // the map.
    Window* w = FindWindowData(hWnd);
    if (w == nullptr) return;
    const std::vector<HWND> children = w->children;
    for (HWND child : children) SendNcDestroy(child);
    SendMessageW(hWnd, WM_NCDESTROY, 0, 0);
    if (Manager().destroyHook) Manager().destroyHook(hWnd);
}

// Walks up the parent chain only while windows have WS_CHILD. A popup whose parent is root is
// therefore not counted: its own check finds no WS_CHILD and returns false.
bool IsInSubtree(HWND candidate, HWND root) {
    for (Window* w = FindWindowData(candidate); w != nullptr; w = FindWindowData(w->parent)) {
        if (w->handle == root) return true;
        if ((w->style & WS_CHILD) == 0) return false;
    }
    return false;
}

// Gives a pointer into the window's extra bytes only when a whole LONG_PTR fits at the byte
// offset. With 16 extra bytes and an 8-byte LONG_PTR, index 8 works (8 + 8 = 16), while index 12
// (20 > 16) and any negative index give null.
LONG_PTR* ExtraSlot(Window& w, int index) {
    if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > w.extra.size()) {
        return nullptr;
    }
    return reinterpret_cast<LONG_PTR*>(w.extra.data() + index);
}

// The caller must have validated hWnd, because w is used without a check. The WM_STYLECHANGING
// handler may rewrite change.styleNew, and that value is the one stored. The window is looked up
// again because the handler may have destroyed it.
void SetStyle(HWND hWnd, int index, DWORD value) {
    Window* w = FindWindowData(hWnd);
    DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
    STYLESTRUCT change{field, value};
    SendMessageW(hWnd, WM_STYLECHANGING, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&change));
    w = FindWindowData(hWnd);
    if (w == nullptr) return;
    (index == GWL_STYLE ? w->style : w->exStyle) = change.styleNew;
    SendMessageW(hWnd, WM_STYLECHANGED, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&change));
}

// The only ids that LoadCursorW accepts.
bool IsStandardCursor(unsigned id) {
    static constexpr unsigned kIds[] = {32512, 32513, 32514, 32515, 32516, 32640, 32641, 32642,
                                        32643, 32644, 32645, 32646, 32648, 32649, 32650, 32651};
    return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

// Finds the deepest window under a screen point. Children are checked in creation order, and
// hidden children and those outside their window rectangle are skipped. A disabled child hands the
// point back to its parent. A child that answers HTTRANSPARENT is passed over, so a later sibling
// can take the point. Otherwise the search goes down into the child. When no child takes the
// point, the parent itself is the answer.
HWND ChildFromPoint(HWND parent, POINT screen) {
    Window* w = FindWindowData(parent);
    if (w == nullptr) return nullptr;
    const std::vector<HWND> children = w->children;
    for (HWND child : children) {
        Window* c = FindWindowData(child);
        if (c == nullptr || (c->style & WS_VISIBLE) == 0) continue;
        RECT r{};
        GetWindowRect(child, &r);
        if (!PtInRect(&r, screen)) continue;
        if ((c->style & WS_DISABLED) != 0) return parent;  // disabled windows get no input
        const LRESULT hit = SendMessageW(child, WM_NCHITTEST, 0,
                                         MAKELPARAM(static_cast<short>(screen.x), screen.y));
        if (hit == HTTRANSPARENT) continue;  // group boxes, plain statics
        return ChildFromPoint(child, screen);
    }
    return parent;
}

}  // namespace

namespace win32_internal {

// A silent lookup: it returns null for a null or unknown handle and leaves the last error alone.
Window* FindWindowData(HWND hWnd) {
    if (hWnd == nullptr) return nullptr;
    WindowManager& m = Manager();
    auto found = m.windows.find(hWnd);
    return found == m.windows.end() ? nullptr : found->second.get();
}

// rect holds a child's position relative to its parent's client area, and there is no frame, so
// offsets add up along the WS_CHILD chain. A parent at screen (100,50) with a child whose left and
// top are 10 and 20 puts the child at (110,70). A top-level window, or a child whose parent is
// gone, uses its own rect as is.
POINT ScreenOrigin(const Window& w) {
    POINT p{w.rect.left, w.rect.top};
    if ((w.style & WS_CHILD) != 0) {
        if (const Window* parent = FindWindowData(w.parent)) {
            const POINT origin = ScreenOrigin(*parent);
            p.x += origin.x;
            p.y += origin.y;
        }
    }
    return p;
}

// The atom is thrown away, so a duplicate built-in registration fails silently.
void RegisterBuiltInClass(const WNDCLASSEXW& wc) { Register(wc, true); }

// Clears the flag that InvalidateRect sets, so UpdateWindow no longer sends WM_PAINT.
void MarkPainted(HWND hWnd) {
    if (Window* w = FindWindowData(hWnd)) w->needsPaint = false;
}

}  // namespace win32_internal

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD error) { lastError = error; }

// ---- Classes ----

ATOM RegisterClassW(const WNDCLASSW* wc) {
    // The short form is turned into the extended one with no small icon and then goes through the
    // same checks in Register.
    if (wc == nullptr) return 0;
    win32_internal::RegisterStandardControls();
    WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                   wc->cbWndExtra,      wc->hInstance,    wc->hIcon,         wc->hCursor,
                   wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
    return Register(ex, false);
}

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    // The caller's cbSize must match this build's structure size exactly.
    if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    win32_internal::RegisterStandardControls();
    return Register(*wc, false);
}

// Built-in classes cannot be removed. Windows already created keep working, because
// CreateWindowExW copied the class name and procedure into each one.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    const WindowClass* cls = FindClass(className);
    if (cls == nullptr || cls->standard) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // The key is rebuilt from the stored name, because className may have been an atom.
    Manager().classes.erase(UpperName(cls->name.c_str()));
    return TRUE;
}

// The class name handed back points into the stored entry and stays valid only until the class is
// unregistered. The menu name is always null, because Register cleared it. The result is the atom,
// which is nonzero on success.
BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* wc) {
    const WindowClass* cls = FindClass(className);
    if (cls == nullptr || wc == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wc = cls->desc;
    wc->cbSize = sizeof(WNDCLASSEXW);
    wc->lpszClassName = cls->name.c_str();
    return static_cast<BOOL>(cls->atom);
}

int GetClassNameW(HWND hWnd, LPWSTR buffer, int bufferMax) {
    Window* w = Valid(hWnd);
    if (w == nullptr || buffer == nullptr || bufferMax <= 0) return 0;
    // Truncates to leave room for the terminator. With bufferMax 4 and the class "Button", "But"
    // is copied and 3 is returned.
    const std::size_t n = std::min(w->className.size(), static_cast<std::size_t>(bufferMax - 1));
    std::wmemcpy(buffer, w->className.data(), n);
    buffer[n] = L'\0';
    return static_cast<int>(n);
}

// ---- Creation and destruction ----

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    // Checks run in this order: class, parent handle, then the rule that a WS_CHILD window needs a
    // parent.
    const WindowClass* cls = FindClass(className);
    if (cls == nullptr) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (parent != nullptr && FindWindowData(parent) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if ((style & WS_CHILD) != 0 && parent == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A default position or size means the origin and no size here: there is no screen to
    // cascade windows on.
    if (x == CW_USEDEFAULT) x = 0, y = 0;
    if (width == CW_USEDEFAULT) width = 0, height = 0;

    WindowManager& m = Manager();
    auto window = std::make_unique<Window>();
    Window& w = *window;
    // Handles advance by kHandleStep from kFirstHandle, so the first is 0x200000 and the next
    // 0x200004.
    w.handle = reinterpret_cast<HWND>(m.nextHandle);
    m.nextHandle += kHandleStep;
    w.className = cls->name;
    w.proc = cls->desc.lpfnWndProc;
    w.classCursor = cls->desc.hCursor;
    w.style = style;
    w.exStyle = exStyle;
    w.parent = parent;
    // The menu argument carries a child's control id. Top-level windows get id 0.
    w.id =
        (style & WS_CHILD) != 0 ? static_cast<LONG_PTR>(reinterpret_cast<std::uintptr_t>(menu)) : 0;
    w.instance = instance;
    // A negative size shrinks to zero, so width -5 at x 10 gives left = right = 10.
    w.rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    w.extra.assign(static_cast<std::size_t>(cls->desc.cbWndExtra), 0);
    const HWND hWnd = w.handle;
    // The window is in the map and in its parent's list before any message goes out, so handlers
    // for the creation messages can already use every handle-based function on it.
    m.windows.emplace(hWnd, std::move(window));
    if ((style & WS_CHILD) != 0) {
        FindWindowData(parent)->children.push_back(hWnd);
    } else {
        m.topLevel.push_back(hWnd);
    }

    CREATESTRUCTW cs{
        param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    // WM_NCCREATE returning 0, or the window disappearing during the handler, ends creation with
    // null. DestroyWindow on a handle that is already gone just returns FALSE.
    if (SendMessageW(hWnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0 ||
        FindWindowData(hWnd) == nullptr) {
        DestroyWindow(hWnd);
        return nullptr;
    }
    // Only -1 from WM_CREATE counts as failure, and any other value accepts the window.
    if (SendMessageW(hWnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 ||
        FindWindowData(hWnd) == nullptr) {
        DestroyWindow(hWnd);
        return nullptr;
    }
    return hWnd;
}

// A second DestroyWindow on any window of a subtree being destroyed returns FALSE, because the
// whole subtree is marked destroying first. Capture is released with WM_CAPTURECHANGED, but focus
// is cleared without any message. Then WM_DESTROY goes parent first and WM_NCDESTROY children
// first.
BOOL DestroyWindow(HWND hWnd) {
    Window* w = Valid(hWnd);
    if (w == nullptr || w->destroying) return FALSE;
    WindowManager& m = Manager();
    std::vector<HWND> subtree;
    CollectSubtree(hWnd, subtree);
    for (HWND h : subtree) FindWindowData(h)->destroying = true;

    if (m.capture != nullptr && IsInSubtree(m.capture, hWnd)) ReleaseCapture();
    if (m.focus != nullptr && IsInSubtree(m.focus, hWnd)) m.focus = nullptr;

    SendDestroy(hWnd);
    SendNcDestroy(hWnd);

    // Windows created during the destruction (a child made in a WM_DESTROY handler) go too.
    subtree.clear();
    CollectSubtree(hWnd, subtree);
    // Only the root is unlinked from its parent's list or from topLevel. Its descendants' lists
    // vanish along with their erased windows.
    w = FindWindowData(hWnd);
    if ((w->style & WS_CHILD) != 0) {
        if (Window* parent = FindWindowData(w->parent)) {
            std::erase(parent->children, hWnd);
        }
    } else {
        std::erase(m.topLevel, hWnd);
    }
    for (HWND h : subtree) {
        if (m.capture == h) m.capture = nullptr;
        if (m.focus == h) m.focus = nullptr;
        m.windows.erase(h);
    }
    return TRUE;
}

BOOL IsWindow(HWND hWnd) { return FindWindowData(hWnd) != nullptr ? TRUE : FALSE; }

// ---- Messages ----

LRESULT SendMessageW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Synchronous: the procedure runs on the caller's stack before this returns. An invalid handle
    // gives 0 with the last error set.
    Window* w = Valid(hWnd);
    if (w == nullptr || w->proc == nullptr) return 0;
    return w->proc(hWnd, msg, wParam, lParam);
}

// Lets a subclassing procedure forward to the one it replaced with GWLP_WNDPROC.
LRESULT CallWindowProcW(WNDPROC proc, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (proc == nullptr) return 0;
    return proc(hWnd, msg, wParam, lParam);
}

LRESULT DefWindowProcW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowData(hWnd);
    if (w == nullptr) return 0;
    switch (msg) {
        // An integer name passed at creation is not kept as text. TRUE lets creation continue.
        case WM_NCCREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
                w->text = cs->lpszName;
            }
            return TRUE;
        }
        case WM_SETTEXT: {
            const auto* text = reinterpret_cast<LPCWSTR>(lParam);
            w->text = text != nullptr ? text : L"";
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            // A zero-length or missing buffer gets nothing written. Otherwise the text is cut to
            // wParam - 1 characters and terminated, and the number of characters copied is
            // returned.
            if (buffer == nullptr || wParam == 0) return 0;
            const std::size_t n = std::min(w->text.size(), static_cast<std::size_t>(wParam - 1));
            std::wmemcpy(buffer, w->text.data(), n);
            buffer[n] = L'\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_SETCURSOR: {
            // The parent decides first; then the class cursor in the client area.
            if ((w->style & WS_CHILD) != 0 && w->parent != nullptr &&
                SendMessageW(w->parent, WM_SETCURSOR, wParam, lParam) != 0) {
                return TRUE;
            }
            // Looked up again because the parent's handler may have destroyed this window.
            w = FindWindowData(hWnd);
            // The hit-test code sits in the low word of lParam, and the class cursor applies only
            // over the client area.
            if (w != nullptr && static_cast<short>(LOWORD(lParam)) == HTCLIENT &&
                w->classCursor != nullptr) {
                SetCursor(w->classCursor);
                return TRUE;
            }
            return FALSE;
        }
        case WM_NCHITTEST:
            return HTCLIENT;
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: {
            const auto dc = reinterpret_cast<HDC>(wParam);
            // Edit and list box fields get window colours, and every other control gets
            // button-face colours. The returned brush paints the background.
            const bool field = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(
                GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE));
        }
        // Pairs BeginPaint and EndPaint with no drawing in between.
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            BeginPaint(hWnd, &ps);
            EndPaint(hWnd, &ps);
            return 0;
        }
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        default:
            return 0;
    }
}

// ---- Window data ----

LONG_PTR GetWindowLongPtrW(HWND hWnd, int index) {
    // Fixed indices are tried first. After them come the dialog slots, which apply only to dialog
    // windows, and last the class's extra bytes at non-negative byte offsets. Anything else
    // returns 0 with ERROR_INVALID_PARAMETER, which callers can tell apart from a stored zero only
    // through GetLastError.
    Window* w = Valid(hWnd);
    if (w == nullptr) return 0;
    switch (index) {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_HWNDPARENT:
            return reinterpret_cast<LONG_PTR>(w->parent);
        case GWLP_ID:
            return w->id;
        case GWL_STYLE:
            return static_cast<LONG_PTR>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(w->exStyle);
        case GWLP_USERDATA:
            return w->userData;
        default:
            break;
    }
    if (w->isDialog) {
        if (index == DWLP_MSGRESULT) return w->msgResult;
        if (index == DWLP_DLGPROC) return w->dlgProc;
        if (index == DWLP_USER) return w->dlgUser;
    }
    if (LONG_PTR* slot = ExtraSlot(*w, index)) return *slot;
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

LONG_PTR SetWindowLongPtrW(HWND hWnd, int index, LONG_PTR value) {
    Window* w = Valid(hWnd);
    if (w == nullptr) return 0;
    LONG_PTR previous = 0;
    switch (index) {
        case GWLP_WNDPROC:
            previous = reinterpret_cast<LONG_PTR>(w->proc);
            // A zero procedure leaves the current one in place, but the current one is still
            // returned.
            if (value != 0) w->proc = reinterpret_cast<WNDPROC>(value);
            return previous;
        case GWLP_HINSTANCE:
            previous = reinterpret_cast<LONG_PTR>(w->instance);
            w->instance = reinterpret_cast<HINSTANCE>(value);
            return previous;
        case GWLP_HWNDPARENT:
            // Changing the owner of a window is not used here; report the current one.
            return reinterpret_cast<LONG_PTR>(w->parent);
        case GWLP_ID:
            previous = w->id;
            w->id = value;
            return previous;
        case GWL_STYLE:
        case GWL_EXSTYLE:
            previous = static_cast<LONG_PTR>(index == GWL_STYLE ? w->style : w->exStyle);
            // Goes through SetStyle so the window sees WM_STYLECHANGING and WM_STYLECHANGED and
            // may adjust the new value.
            SetStyle(hWnd, index, static_cast<DWORD>(value));
            return previous;
        case GWLP_USERDATA:
            previous = w->userData;
            w->userData = value;
            return previous;
        default:
            break;
    }
    // For a dialog, these three indices are caught here before the extra bytes are tried.
    if (w->isDialog) {
        LONG_PTR* field = index == DWLP_MSGRESULT ? &w->msgResult
                          : index == DWLP_DLGPROC ? &w->dlgProc
                          : index == DWLP_USER    ? &w->dlgUser
                                                  : nullptr;
        if (field != nullptr) {
            previous = *field;
            *field = value;
            return previous;
        }
    }
    if (LONG_PTR* slot = ExtraSlot(*w, index)) {
        previous = *slot;
        *slot = value;
        return previous;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

LONG GetWindowLongW(HWND hWnd, int index) {
    return static_cast<LONG>(GetWindowLongPtrW(hWnd, index));
}

LONG SetWindowLongW(HWND hWnd, int index, LONG value) {
    // Styles are unsigned 32-bit values; keep the bits rather than the sign.
    const LONG_PTR wide = index == GWL_STYLE || index == GWL_EXSTYLE
                              ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                              : value;
    return static_cast<LONG>(SetWindowLongPtrW(hWnd, index, wide));
}

// ---- Relations ----

HWND GetParent(HWND hWnd) {
    // An owner is reported only for WS_CHILD or WS_POPUP windows. A plain top-level window gives
    // null even when it has one.
    Window* w = Valid(hWnd);
    if (w == nullptr) return nullptr;
    if ((w->style & WS_CHILD) != 0 || (w->style & WS_POPUP) != 0) return w->parent;
    return nullptr;
}

HWND GetWindow(HWND hWnd, UINT relation) {
    Window* w = Valid(hWnd);
    if (w == nullptr) return nullptr;
    // The first child is the oldest, since children are kept in creation order.
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (relation == GW_OWNER) return (w->style & WS_CHILD) != 0 ? nullptr : w->parent;
    // Siblings of a top-level window are all top-level windows, and siblings of a child are its
    // parent's children. Next and previous follow creation order.
    const std::vector<HWND>* siblings = &Manager().topLevel;
    if ((w->style & WS_CHILD) != 0) {
        Window* parent = FindWindowData(w->parent);
        if (parent == nullptr) return nullptr;
        siblings = &parent->children;
    }
    auto at = std::find(siblings->begin(), siblings->end(), hWnd);
    switch (relation) {
        case GW_HWNDFIRST:
            return siblings->front();
        case GW_HWNDLAST:
            return siblings->back();
        case GW_HWNDNEXT:
            return at + 1 < siblings->end() ? *(at + 1) : nullptr;
        case GW_HWNDPREV:
            return at != siblings->begin() ? *(at - 1) : nullptr;
        default:
            return nullptr;
    }
}

namespace {
// Depth-first: each child is reported, then all its descendants, before the next sibling. A copy
// of each list is walked, and children destroyed meanwhile are skipped. A false from the callback
// stops the whole walk.
bool EnumChildren(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    Window* w = FindWindowData(parent);
    if (w == nullptr) return true;
    const std::vector<HWND> children = w->children;
    for (HWND child : children) {
        if (FindWindowData(child) == nullptr) continue;
        if (!proc(child, lParam)) return false;
        if (!EnumChildren(child, proc, lParam)) return false;
    }
    return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    if (proc == nullptr || Valid(parent) == nullptr) return FALSE;
    // FALSE also means the callback stopped the walk early.
    return EnumChildren(parent, proc, lParam) ? TRUE : FALSE;
}

HWND GetDlgItem(HWND dialog, int id) {
    // Only direct children are searched. The first one whose id matches wins, and ids are compared
    // as int.
    Window* w = Valid(dialog);
    if (w == nullptr) return nullptr;
    for (HWND child : w->children) {
        const Window* c = FindWindowData(child);
        if (c != nullptr && static_cast<int>(c->id) == id) return child;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
    Window* w = Valid(hWnd);
    return w == nullptr ? 0 : static_cast<int>(w->id);
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item == nullptr ? 0 : SendMessageW(item, msg, wParam, lParam);
}

// ---- Text ----

BOOL SetWindowTextW(HWND hWnd, LPCWSTR text) {
    // Goes through WM_SETTEXT, so a procedure that handles it controls what is stored. A null text
    // becomes empty in DefWindowProcW.
    if (Valid(hWnd) == nullptr) return FALSE;
    return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int GetWindowTextW(HWND hWnd, LPWSTR buffer, int bufferMax) {
    if (buffer == nullptr || bufferMax <= 0) return 0;
    // The buffer is emptied before the handle is checked, so a bad handle still leaves a valid
    // empty string.
    buffer[0] = L'\0';
    if (Valid(hWnd) == nullptr) return 0;
    return static_cast<int>(SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(bufferMax),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hWnd) {
    // An invalid handle gives 0, with the last error set by SendMessageW.
    return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    // A missing item makes GetDlgItem return null, which SetWindowTextW then rejects with FALSE.
    return SetWindowTextW(GetDlgItem(dialog, id), text);
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int bufferMax) {
    return static_cast<UINT>(GetWindowTextW(GetDlgItem(dialog, id), buffer, bufferMax));
}

// ---- State ----

BOOL EnableWindow(HWND hWnd, BOOL enable) {
    Window* w = Valid(hWnd);
    if (w == nullptr) return FALSE;
    // The result is the previous state: TRUE means the window was disabled.
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // No change means no WM_ENABLE.
    if (wasDisabled == (enable == FALSE)) return wasDisabled ? TRUE : FALSE;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        // A disabled window loses focus without receiving WM_KILLFOCUS.
        if (Manager().focus == hWnd) Manager().focus = nullptr;
    }
    SendMessageW(hWnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd) {
    Window* w = Valid(hWnd);
    return w != nullptr && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hWnd, int command) {
    Window* w = Valid(hWnd);
    if (w == nullptr) return FALSE;
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    // Every command except SW_HIDE shows the window. The result is the previous visibility, and
    // WM_SHOWWINDOW goes out only when it changes.
    const bool show = command != SW_HIDE;
    if (show != wasVisible) {
        if (show) {
            w->style |= WS_VISIBLE;
        } else {
            w->style &= ~WS_VISIBLE;
        }
        SendMessageW(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd) {
    // Visible when it and all its parents are.
    for (Window* w = Valid(hWnd); w != nullptr; w = FindWindowData(w->parent)) {
        if ((w->style & WS_VISIBLE) == 0) return FALSE;
        if ((w->style & WS_CHILD) == 0) return TRUE;
    }
    return FALSE;
}

// ---- Properties ----

namespace {
// Property names match without regard to case, and an integer name matches as "#n". Properties are
// kept in insertion order and searched linearly.
auto FindProp(Window& w, LPCWSTR name) {
    const std::wstring key = UpperName(name);
    return std::find_if(w.props.begin(), w.props.end(),
                        [&](const auto& p) { return p.first == key; });
}
}  // namespace

BOOL SetPropW(HWND hWnd, LPCWSTR name, HANDLE data) {
    Window* w = Valid(hWnd);
    if (w == nullptr || name == nullptr) return FALSE;
    auto found = FindProp(*w, name);
    if (found != w->props.end()) {
        // Replacing a value keeps the property's place in the list.
        found->second = data;
    } else {
        w->props.emplace_back(UpperName(name), data);
    }
    return TRUE;
}

HANDLE GetPropW(HWND hWnd, LPCWSTR name) {
    Window* w = Valid(hWnd);
    if (w == nullptr || name == nullptr) return nullptr;
    auto found = FindProp(*w, name);
    return found == w->props.end() ? nullptr : found->second;
}

HANDLE RemovePropW(HWND hWnd, LPCWSTR name) {
    Window* w = Valid(hWnd);
    if (w == nullptr || name == nullptr) return nullptr;
    auto found = FindProp(*w, name);
    if (found == w->props.end()) return nullptr;
    HANDLE data = found->second;
    w->props.erase(found);
    return data;
}

// ---- Geometry ----

BOOL GetWindowRect(HWND hWnd, LPRECT rect) {
    Window* w = Valid(hWnd);
    if (w == nullptr || rect == nullptr) return FALSE;
    // There is no frame, so the window rectangle is the client area moved to screen coordinates.
    const POINT origin = win32_internal::ScreenOrigin(*w);
    *rect = RECT{origin.x, origin.y, origin.x + (w->rect.right - w->rect.left),
                 origin.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT rect) {
    Window* w = Valid(hWnd);
    if (w == nullptr || rect == nullptr) return FALSE;
    *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT point) {
    Window* w = Valid(hWnd);
    if (w == nullptr || point == nullptr) return FALSE;
    const POINT origin = win32_internal::ScreenOrigin(*w);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT point) {
    Window* w = Valid(hWnd);
    if (w == nullptr || point == nullptr) return FALSE;
    const POINT origin = win32_internal::ScreenOrigin(*w);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

// A null from or to stands for the screen, at origin (0,0). With from at (10,20) and to at (4,5),
// every point moves by (6,15), and the result packs 6 in the low word and 15 in the high word.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    POINT fromOrigin{};
    POINT toOrigin{};
    if (from != nullptr) {
        Window* w = Valid(from);
        if (w == nullptr) return 0;
        fromOrigin = win32_internal::ScreenOrigin(*w);
    }
    if (to != nullptr) {
        Window* w = Valid(to);
        if (w == nullptr) return 0;
        toOrigin = win32_internal::ScreenOrigin(*w);
    }
    const LONG dx = fromOrigin.x - toOrigin.x;
    const LONG dy = fromOrigin.y - toOrigin.y;
    for (UINT i = 0; points != nullptr && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint) {
    Window* w = Valid(hWnd);
    if (w == nullptr) return FALSE;
    // WM_MOVE and WM_SIZE are sent even when nothing changed, and each carries the clamped size.
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    SendMessageW(hWnd, WM_MOVE, 0, MAKELPARAM(x, y));
    SendMessageW(hWnd, WM_SIZE, 0, MAKELPARAM(std::max(width, 0), std::max(height, 0)));
    if (repaint) InvalidateRect(hWnd, nullptr, TRUE);
    return TRUE;
}

// The z-order argument is ignored, and no WM_MOVE or WM_SIZE is sent. Moving keeps the size and
// resizing keeps the origin. When both show and hide flags are given, the window ends up hidden.
BOOL SetWindowPos(HWND hWnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    Window* w = Valid(hWnd);
    if (w == nullptr) return FALSE;
    if ((flags & SWP_NOMOVE) == 0) {
        const LONG width = w->rect.right - w->rect.left;
        const LONG height = w->rect.bottom - w->rect.top;
        w->rect = RECT{x, y, x + width, y + height};
    }
    if ((flags & SWP_NOSIZE) == 0) {
        w->rect.right = w->rect.left + std::max(cx, 0);
        w->rect.bottom = w->rect.top + std::max(cy, 0);
    }
    if ((flags & SWP_SHOWWINDOW) != 0) ShowWindow(hWnd, SW_SHOW);
    if ((flags & SWP_HIDEWINDOW) != 0) ShowWindow(hWnd, SW_HIDE);
    return TRUE;
}

BOOL PtInRect(const RECT* rect, POINT point) {
    if (rect == nullptr) return FALSE;
    // Right and bottom are excluded. For the rectangle 0,0,10,10, the point (9,9) is inside and
    // (10,5) is not.
    return point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
                   point.y < rect->bottom
               ? TRUE
               : FALSE;
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (rect == nullptr) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (rect == nullptr) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

HWND WindowFromPoint(POINT point) {
    WindowManager& m = Manager();
    // The most recently created top-level window lies on top.
    const std::vector<HWND> topLevel = m.topLevel;
    // Top-level windows are walked newest first over a copy of the list. The first visible one
    // containing the point is searched for its deepest child.
    for (auto it = topLevel.rbegin(); it != topLevel.rend(); ++it) {
        Window* w = FindWindowData(*it);
        if (w == nullptr || (w->style & WS_VISIBLE) == 0) continue;
        RECT r{};
        GetWindowRect(*it, &r);
        if (PtInRect(&r, point)) return ChildFromPoint(*it, point);
    }
    return nullptr;
}

// ---- Painting requests ----

BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL erase) {
    // Every call is logged, even one for a null or unknown handle. A null rectangle is recorded as
    // a whole-window request with an empty rect. No WM_PAINT is sent from here.
    InvalidateRecord record{hWnd, rect == nullptr, rect != nullptr ? *rect : RECT{}, erase};
    Manager().invalidateLog.push_back(record);
    if (Window* w = FindWindowData(hWnd)) w->needsPaint = true;
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd) {
    Window* w = Valid(hWnd);
    if (w == nullptr) return FALSE;
    // Paints only when InvalidateRect has marked the window and nothing has cleared the mark
    // since.
    if (w->needsPaint) SendMessageW(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

// ---- Focus and capture ----

HWND SetFocus(HWND hWnd) {
    WindowManager& m = Manager();
    const HWND previous = m.focus;
    // A null handle removes focus. An unknown handle changes nothing and returns null.
    if (hWnd != nullptr && Valid(hWnd) == nullptr) return nullptr;
    if (previous == hWnd) return previous;
    // The old window hears WM_KILLFOCUS before focus moves, and the new one hears WM_SETFOCUS
    // after, so each handler sees the state of its own moment.
    if (previous != nullptr)
        SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    m.focus = hWnd;
    if (hWnd != nullptr) {
        SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

HWND GetFocus() { return Manager().focus; }

HWND SetCapture(HWND hWnd) {
    WindowManager& m = Manager();
    const HWND previous = m.capture;
    // An unknown or null handle leaves capture as it was and returns the current holder.
    if (Valid(hWnd) == nullptr) return previous;
    m.capture = hWnd;
    // The old holder is told after the state has changed, with the new holder in lParam.
    if (previous != nullptr && previous != hWnd) {
        SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    }
    return previous;
}

BOOL ReleaseCapture() {
    WindowManager& m = Manager();
    const HWND previous = m.capture;
    // Cleared first, so the WM_CAPTURECHANGED handler already sees no capture.
    m.capture = nullptr;
    if (previous != nullptr) SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return Manager().capture; }

// ---- Cursors ----

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    // Only the system's cursors exist here; the plug-ins load no cursors of their own.
    if (instance != nullptr || !IS_INTRESOURCE(name)) return nullptr;
    // Ids marked unavailable through SetSystemCursorAvailable load as null, just like unknown ids.
    const auto id = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name));
    if (!IsStandardCursor(id) || Manager().unavailableCursors.count(id) != 0) return nullptr;
    // A cursor handle is a fixed value per id, distinct from every other handle.
    return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(0x7F0000) + id);
}

// Only stores the handle and returns the previous one. Nothing is drawn.
HCURSOR SetCursor(HCURSOR cursor) {
    WindowManager& m = Manager();
    const HCURSOR previous = m.cursor;
    m.cursor = cursor;
    return previous;
}

HCURSOR GetCursor() { return Manager().cursor; }

BOOL GetCursorPos(LPPOINT point) {
    if (point == nullptr) return FALSE;
    *point = Manager().cursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    // Only stores the position. No mouse message follows.
    Manager().cursorPos = POINT{x, y};
    return TRUE;
}

// ---- Test hooks ----

const std::vector<InvalidateRecord>& InvalidateLog() { return Manager().invalidateLog; }
// Clears only the log. The windows' paint flags are left as they are.
void ClearInvalidateLog() { Manager().invalidateLog.clear(); }

void SetSystemCursorAvailable(LPCWSTR name, bool available) {
    // Only integer cursor ids are tracked, and text names are ignored.
    if (!IS_INTRESOURCE(name)) return;
    const auto id = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name));
    if (available) {
        Manager().unavailableCursors.erase(id);
    } else {
        Manager().unavailableCursors.insert(id);
    }
}

// Replaces any earlier hook. An empty hook stops the calls, because SendNcDestroy checks it first.
void SetWindowDestroyHook(WindowDestroyHook hook) { Manager().destroyHook = std::move(hook); }

// Returns the stored upper-case names in insertion order, or nothing for an unknown handle.
std::vector<std::wstring> WindowPropertyNames(HWND hWnd) {
    std::vector<std::wstring> names;
    if (Window* w = FindWindowData(hWnd)) {
        for (const auto& p : w->props) names.push_back(p.first);
    }
    return names;
}

std::size_t LiveWindowCount() { return Manager().windows.size(); }
