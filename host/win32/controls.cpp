// The standard controls' window procedures. They keep their state in the window manager's
// record of the window and tell their parent what happened through WM_COMMAND, as the
// platform's controls do.
#include "host/win32/controls.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>

#include "host/win32/dialog.h"
#include "host/win32/gdi.h"
#include "host/win32/resources.h"
#include "host/win32/window.h"
#include "host/win32/window_internal.h"

using win32_internal::FindWindowData;
using win32_internal::Window;

namespace {

// Sends WM_COMMAND to the parent with the control's id in the low word of wParam, the notification
// code in the high word, and the control's handle in lParam. A control with no record or no parent
// tells no one.
void Notify(HWND control, WORD code) {
    Window* w = FindWindowData(control);
    if (w == nullptr || w->parent == nullptr) return;
    SendMessageW(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code),
                 reinterpret_cast<LPARAM>(control));
}

// GET_X_LPARAM and GET_Y_LPARAM read signed words, so a release left of or above the control gives
// a negative coordinate and counts as outside. PtInRect keeps the top and left edges and drops the
// right and bottom: in a 20 by 10 client, (0,0) is inside and (20,5) is not.
bool InClient(HWND hWnd, LPARAM lParam) {
    RECT client{};
    GetClientRect(hWnd, &client);
    return PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
}

// Font messages, the same for every standard control.
bool HandleFont(Window& w, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // A non-zero low word of lParam asks for a redraw with the new font. The font handle is only
    // stored, so the control never deletes it and it outlives the control.
    if (msg == WM_SETFONT) {
        w.font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam) != 0) InvalidateRect(w.handle, nullptr, TRUE);
        result = 0;
        return true;
    }
    if (msg == WM_GETFONT) {
        result = reinterpret_cast<LRESULT>(w.font);
        return true;
    }
    return false;
}

// Paints the control's text: asks the parent for the colours with colorMessage, then draws
// with the control's font.
void PaintText(HWND hWnd, UINT colorMessage) {
    // The colour message comes first so the parent's handler can set text colours on the device
    // context before the text is drawn.
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hWnd, &ps);
    Window* w = FindWindowData(hWnd);
    if (dc == nullptr || w == nullptr) return;
    // A top-level control has no parent to ask, so its own default handling answers the colour
    // message.
    const HWND parent = (w->style & WS_CHILD) != 0 ? w->parent : nullptr;
    if (parent != nullptr) {
        SendMessageW(parent, colorMessage, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(hWnd));
    } else {
        DefWindowProcW(hWnd, colorMessage, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(hWnd));
    }
    // The record is looked up again because the colour message runs the parent's code, which may
    // change or remove the window.
    w = FindWindowData(hWnd);
    if (w == nullptr) return;
    if (w->font != nullptr) SelectObject(dc, w->font);
    RECT client{};
    GetClientRect(hWnd, &client);
    DrawTextW(dc, w->text.c_str(), -1, &client, 0);
    EndPaint(hWnd, &ps);
}

// ---- Static ----

// A bitmap static takes its bitmap's size, unless its style keeps the size it was given.
void FitToBitmap(HWND hWnd, const Window& w) {
    // Only a bitmap-type static holding an IMAGE_BITMAP is resized. An icon, or a static whose
    // style asks to centre or keep its real size, keeps the size it was created with.
    if ((w.style & SS_TYPEMASK) != SS_BITMAP || w.imageType != IMAGE_BITMAP) return;
    if ((w.style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) != 0) return;
    BITMAP bm{};
    if (w.image == nullptr || GetObjectW(w.image, sizeof bm, &bm) == 0) return;
    // SWP_NOMOVE keeps the position, so only the size changes. For example, a 12 by 5 bitmap makes
    // the control 12 by 5 pixels, whatever size the template gave it.
    SetWindowPos(hWnd, nullptr, 0, 0, bm.bmWidth, bm.bmHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK StaticProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowData(hWnd);
    if (w == nullptr) return 0;
    LRESULT result = 0;
    if (HandleFont(*w, msg, wParam, lParam, result)) return result;
    const DWORD type = w->style & SS_TYPEMASK;
    const bool notify = (w->style & SS_NOTIFY) != 0;
    switch (msg) {
        case WM_NCCREATE:
            if (type == SS_BITMAP) {
                // The text of a picture names its bitmap in the creator's resources.
                const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
                if (cs != nullptr && cs->lpszName != nullptr) {
                    // Only an image loaded here is owned by the control. If the load fails,
                    // ownsImage stays false and nothing is deleted later.
                    w->image = LoadBitmapW(cs->hInstance, cs->lpszName);
                    w->imageType = IMAGE_BITMAP;
                    w->ownsImage = w->image != nullptr;
                }
                return TRUE;
            }
            return DefWindowProcW(hWnd, msg, wParam, lParam);
        case WM_CREATE:
            // The resize waits for WM_CREATE, when the window exists and SetWindowPos can act on
            // it.
            FitToBitmap(hWnd, *w);
            return 0;
        case WM_NCHITTEST:
            // Only a static that reports clicks takes the mouse; others let it through.
            return notify ? HTCLIENT : HTTRANSPARENT;
        case WM_LBUTTONDOWN:
            // The notice goes out on the press, not the release, so a press and release pair
            // yields exactly one STN_CLICKED.
            if (notify) Notify(hWnd, STN_CLICKED);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (notify) Notify(hWnd, STN_DBLCLK);
            return 0;
        case WM_ENABLE:
            if (notify) Notify(hWnd, wParam != 0 ? STN_ENABLE : STN_DISABLE);
            InvalidateRect(hWnd, nullptr, TRUE);
            return 0;
        case WM_SETTEXT:
            DefWindowProcW(hWnd, msg, wParam, lParam);
            InvalidateRect(hWnd, nullptr, TRUE);
            return TRUE;
        case STM_SETIMAGE: {
            // Image types other than bitmap and icon change nothing and return 0.
            if (wParam != IMAGE_BITMAP && wParam != IMAGE_ICON) return 0;
            HANDLE previous = w->image;
            // The caller keeps the new image; an image the control loaded itself is its own
            // and goes now.
            if (w->ownsImage && previous != nullptr) {
                // An owned previous image is deleted here, so the caller gets null back instead of
                // a handle that no longer exists.
                DeleteObject(previous);
                previous = nullptr;
            }
            w->image = reinterpret_cast<HANDLE>(lParam);
            w->imageType = static_cast<UINT>(wParam);
            // From here on the caller's image is never deleted by the control.
            w->ownsImage = false;
            FitToBitmap(hWnd, *w);
            InvalidateRect(hWnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(previous);
        }
        case STM_GETIMAGE:
            // The image comes back only when the asked-for type matches the stored one. A static
            // holding an icon answers 0 to a request for IMAGE_BITMAP.
            return wParam == w->imageType ? reinterpret_cast<LRESULT>(w->image) : 0;
        case WM_PAINT:
            // Picture statics leave painting to the default handling; only text statics draw their
            // text.
            if (type == SS_BITMAP || type == SS_ICON) {
                return DefWindowProcW(hWnd, msg, wParam, lParam);
            }
            PaintText(hWnd, WM_CTLCOLORSTATIC);
            return 0;
        case WM_NCDESTROY:
            // WM_NCDESTROY is the window's last message, so the owned bitmap is freed here and the
            // pointer cleared.
            if (w->ownsImage && w->image != nullptr) DeleteObject(w->image);
            w->image = nullptr;
            return 0;
        default:
            return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
}

// ---- Button ----

bool IsCheckType(DWORD type) {
    // Push buttons and group boxes are not check types. For them BM_GETCHECK answers 0 and
    // BM_SETCHECK is ignored.
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
           type == BS_3STATE || type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

bool IsRadioType(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// Unchecks the other auto radio buttons of the button's group: the siblings from the
// nearest WS_GROUP at or before it up to the next WS_GROUP.
void UncheckGroupSiblings(HWND button) {
    Window* w = FindWindowData(button);
    Window* parent = w != nullptr ? FindWindowData(w->parent) : nullptr;
    if (parent == nullptr) return;
    // The sibling list is copied, so the iterators stay valid even if a BM_SETCHECK handler
    // changes the parent's children.
    const std::vector<HWND> siblings = parent->children;
    auto at = std::find(siblings.begin(), siblings.end(), button);
    if (at == siblings.end()) return;
    auto first = at;
    // Walks back until a sibling with WS_GROUP is found, or to the first child, which then starts
    // the group.
    while (first != siblings.begin()) {
        const Window* s = FindWindowData(*first);
        if (s != nullptr && (s->style & WS_GROUP) != 0) break;
        --first;
    }
    for (auto it = first; it != siblings.end(); ++it) {
        const Window* s = FindWindowData(*it);
        if (s == nullptr) continue;
        // The next WS_GROUP sibling after the first one starts another group and ends the scan.
        // The first window's own WS_GROUP bit is skipped.
        if (it != first && (s->style & WS_GROUP) != 0) break;
        // Only auto radio buttons are unchecked; plain radio buttons and other classes in the
        // group keep their state.
        if (*it != button && s->className == L"Button" &&
            (s->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
            SendMessageW(*it, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
}

void ButtonClicked(HWND hWnd) {
    Window* w = FindWindowData(hWnd);
    if (w == nullptr) return;
    const DWORD type = w->style & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX) {
        // The check state changes before BN_CLICKED is sent, so the parent reads the new state in
        // its handler.
        SendMessageW(hWnd, BM_SETCHECK, w->checkState == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED,
                     0);
    } else if (type == BS_AUTO3STATE) {
        // An auto three-state box cycles through unchecked (0), checked (1), indeterminate (2) and
        // back. For example, (2+1)%3 gives 0.
        SendMessageW(hWnd, BM_SETCHECK, (w->checkState + 1) % 3, 0);
    } else if (type == BS_AUTORADIOBUTTON) {
        // The clicked radio is checked before its siblings are cleared, so it is never left out of
        // the group's single check.
        SendMessageW(hWnd, BM_SETCHECK, BST_CHECKED, 0);
        UncheckGroupSiblings(hWnd);
    }
    Notify(hWnd, BN_CLICKED);
}

LRESULT CALLBACK ButtonProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowData(hWnd);
    if (w == nullptr) return 0;
    LRESULT result = 0;
    if (HandleFont(*w, msg, wParam, lParam, result)) return result;
    const DWORD type = w->style & BS_TYPEMASK;
    switch (msg) {
        case WM_NCHITTEST:
            // A group box lets the mouse pass to what lies under it, and it also ignores presses.
            return type == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (type == BS_GROUPBOX) return 0;
            w->pushed = true;
            // Capture sends the release to the button even when the pointer has moved off it.
            // InClient then decides whether that release counts as a click.
            SetCapture(hWnd);
            return 0;
        case WM_LBUTTONUP: {
            // The pressed flag is read first, because releasing capture sends WM_CAPTURECHANGED,
            // which also clears it.
            const bool wasPushed = w->pushed;
            w->pushed = false;
            if (GetCapture() == hWnd) ReleaseCapture();
            // A click is a press and a release inside the button.
            if (wasPushed && InClient(hWnd, lParam)) ButtonClicked(hWnd);
            return 0;
        }
        case WM_CAPTURECHANGED:
            w->pushed = false;
            return 0;
        case BM_CLICK:
            // lParam 0 puts the press and release at client point (0,0). That point lies inside
            // any non-empty client, so the simulated click goes through the same path as a real
            // one.
            SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            SendMessageW(hWnd, WM_LBUTTONUP, 0, 0);
            return 0;
        case BM_GETCHECK:
            return IsCheckType(type) ? static_cast<LRESULT>(w->checkState) : 0;
        case BM_SETCHECK:
            if (IsCheckType(type)) {
                // Only the two low bits count. Indeterminate (2) sent to an ordinary check box or
                // radio button is stored as checked (1).
                const UINT state = static_cast<UINT>(wParam) & 3;
                w->checkState =
                    (state == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
                        ? BST_CHECKED
                        : state;
                // A checked radio button becomes the group's tab stop.
                if (IsRadioType(type) && w->checkState == BST_CHECKED) w->style |= WS_TABSTOP;
                InvalidateRect(hWnd, nullptr, FALSE);
            }
            return 0;
        case BM_GETSTATE:
            // The pressed flag is ORed in as BST_PUSHED beside the check bits, so a pressed,
            // checked box reports both.
            return static_cast<LRESULT>(w->checkState | (w->pushed ? BST_PUSHED : 0));
        case BM_SETSTATE:
            w->pushed = wParam != 0;
            return 0;
        case WM_SETTEXT:
            DefWindowProcW(hWnd, msg, wParam, lParam);
            InvalidateRect(hWnd, nullptr, TRUE);
            return TRUE;
        case WM_PAINT:
            // Check boxes, radio buttons and group boxes draw on their parent's background.
            PaintText(hWnd, type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON ? WM_CTLCOLORBTN
                                                                              : WM_CTLCOLORSTATIC);
            return 0;
        default:
            return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
}

// ---- Edit ----

LRESULT CALLBACK EditProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowData(hWnd);
    if (w == nullptr) return 0;
    LRESULT result = 0;
    if (HandleFont(*w, msg, wParam, lParam, result)) return result;
    switch (msg) {
        case WM_SETTEXT: {
            // The old text is kept, so notices go out only when the text actually changes. Setting
            // the same text again sends nothing.
            const std::wstring before = w->text;
            DefWindowProcW(hWnd, msg, wParam, lParam);
            w = FindWindowData(hWnd);
            if (w != nullptr && w->text != before) {
                InvalidateRect(hWnd, nullptr, TRUE);
                // EN_UPDATE precedes EN_CHANGE, and both follow the stored change, so the parent
                // can read the new text.
                Notify(hWnd, EN_UPDATE);
                Notify(hWnd, EN_CHANGE);
            }
            return TRUE;
        }
        case WM_SETFOCUS:
            Notify(hWnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            Notify(hWnd, EN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN:
            // A click only takes focus; WM_SETFOCUS, if it arrives, is what sends EN_SETFOCUS.
            SetFocus(hWnd);
            return 0;
        case WM_PAINT:
            // Read-only and disabled edits ask for static colours, so they paint like labels
            // rather than input fields.
            PaintText(hWnd, (w->style & ES_READONLY) != 0 || (w->style & WS_DISABLED) != 0
                                ? WM_CTLCOLORSTATIC
                                : WM_CTLCOLOREDIT);
            return 0;
        default:
            return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
}

// ---- ComboBox ----

bool SameTextIgnoringCase(const std::wstring& a, LPCWSTR b, bool prefixOnly) {
    const std::size_t length = std::wcslen(b);
    // In prefix mode the item must be at least as long as the wanted text. For example, "Metres"
    // matches "met" as a prefix but not exactly. An empty wanted text matches every item in prefix
    // mode, and only empty items in exact mode.
    if (prefixOnly ? a.size() < length : a.size() != length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i]))) {
            return false;
        }
    }
    return true;
}

int CompareIgnoringCase(const std::wstring& a, const std::wstring& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const wint_t x = std::towupper(static_cast<wint_t>(a[i]));
        const wint_t y = std::towupper(static_cast<wint_t>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // With equal common letters the shorter text sorts first: "ab" comes before "ABC".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

LRESULT FindItem(const Window& w, WPARAM start, LPARAM text, bool exact) {
    if (text == 0 || w.items.empty()) return CB_ERR;
    const auto* wanted = reinterpret_cast<LPCWSTR>(text);
    const std::size_t count = w.items.size();
    // The search starts after the given item and wraps around; -1 searches from the top.
    const std::size_t first = static_cast<int>(start) < 0 || start >= count ? 0 : start + 1;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = (first + k) % count;
        if (SameTextIgnoringCase(w.items[i].first, wanted, !exact)) return static_cast<LRESULT>(i);
    }
    return CB_ERR;
}

void SelectItem(Window& w, int index) {
    w.curSel = index;
    // Selecting also replaces the box's text with the item's. Index -1 empties it.
    w.text = index >= 0 ? w.items[static_cast<std::size_t>(index)].first : std::wstring();
    InvalidateRect(w.handle, nullptr, FALSE);
}

LRESULT CALLBACK ComboBoxProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowData(hWnd);
    if (w == nullptr) return 0;
    LRESULT result = 0;
    if (HandleFont(*w, msg, wParam, lParam, result)) return result;
    const auto count = static_cast<LRESULT>(w->items.size());
    // The index is narrowed to int first, so (WPARAM)-1 becomes -1 and fails validIndex instead of
    // looking like a huge index.
    const auto index = static_cast<LRESULT>(static_cast<int>(wParam));
    const bool validIndex = index >= 0 && index < count;
    switch (msg) {
        case WM_NCCREATE:
            // The scroll bars of the style belong to the drop-down list, not to the box.
            w->style &= ~(WS_VSCROLL | WS_HSCROLL);
            return DefWindowProcW(hWnd, msg, wParam, lParam);
        case CB_ADDSTRING:
        case CB_INSERTSTRING: {
            const auto* text = reinterpret_cast<LPCWSTR>(lParam);
            std::wstring item = text != nullptr ? text : L"";
            std::size_t at = w->items.size();
            if (msg == CB_INSERTSTRING) {
                // For CB_INSERTSTRING, an index equal to the count appends, -1 also appends, and
                // anything beyond the count is rejected.
                if (index > count) return CB_ERR;
                if (index >= 0) at = static_cast<std::size_t>(index);
            } else if ((w->style & CBS_SORT) != 0) {
                // A sorted box inserts after every item that compares less or equal. With "a",
                // "B", "c", adding "b" counts two items and lands at index 2, after the equal "B".
                at = static_cast<std::size_t>(
                    std::count_if(w->items.begin(), w->items.end(), [&](const auto& existing) {
                        return CompareIgnoringCase(existing.first, item) <= 0;
                    }));
            }
            w->items.insert(w->items.begin() + static_cast<std::ptrdiff_t>(at),
                            {std::move(item), 0});
            // A selection at or after the insertion point moves down one, so it keeps the same
            // item.
            if (w->curSel >= static_cast<int>(at)) ++w->curSel;
            return static_cast<LRESULT>(at);
        }
        case CB_DELETESTRING:
            if (!validIndex) return CB_ERR;
            w->items.erase(w->items.begin() + static_cast<std::ptrdiff_t>(index));
            // Deleting the selected item clears the selection index, and later selections shift up
            // one. The return is the number of items left.
            if (w->curSel == static_cast<int>(index)) {
                w->curSel = -1;
            } else if (w->curSel > static_cast<int>(index)) {
                --w->curSel;
            }
            return count - 1;
        case CB_RESETCONTENT:
            w->items.clear();
            SelectItem(*w, -1);
            return CB_OKAY;
        case CB_GETCOUNT:
            return count;
        case CB_GETCURSEL:
            return w->curSel;
        case CB_SETCURSEL:
            // An index out of range clears the selection and reports CB_ERR.
            SelectItem(*w, validIndex ? static_cast<int>(index) : -1);
            return validIndex ? index : CB_ERR;
        case CB_GETLBTEXT: {
            if (!validIndex) return CB_ERR;
            const std::wstring& item = w->items[static_cast<std::size_t>(index)].first;
            if (auto* buffer = reinterpret_cast<LPWSTR>(lParam)) {
                // The copy includes the terminating zero, while the return is the length without
                // it. A null buffer just yields the length.
                std::wmemcpy(buffer, item.c_str(), item.size() + 1);
            }
            return static_cast<LRESULT>(item.size());
        }
        case CB_GETLBTEXTLEN:
            return validIndex ? static_cast<LRESULT>(
                                    w->items[static_cast<std::size_t>(index)].first.size())
                              : CB_ERR;
        case CB_GETITEMDATA:
            return validIndex ? w->items[static_cast<std::size_t>(index)].second : CB_ERR;
        case CB_SETITEMDATA:
            if (!validIndex) return CB_ERR;
            w->items[static_cast<std::size_t>(index)].second = lParam;
            return CB_OKAY;
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
            return FindItem(*w, wParam, lParam, msg == CB_FINDSTRINGEXACT);
        case CB_SELECTSTRING: {
            const LRESULT found = FindItem(*w, wParam, lParam, false);
            // A prefix miss leaves the current selection as it was and returns CB_ERR.
            if (found != CB_ERR) SelectItem(*w, static_cast<int>(found));
            return found;
        }
        case CB_SHOWDROPDOWN:
            // No list is ever shown: the request reports success, and the box always says it is
            // not dropped.
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return FALSE;
        case WM_LBUTTONDOWN:
            SetFocus(hWnd);
            return 0;
        case WM_PAINT:
            PaintText(hWnd, WM_CTLCOLOREDIT);
            return 0;
        default:
            return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
}

void RegisterOne(LPCWSTR name, WNDPROC proc, LPCWSTR cursor) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // CS_GLOBALCLASS makes the class usable from any module's resources, and CS_DBLCLKS lets
    // double-click messages such as the static's STN_DBLCLK arrive.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursorW(nullptr, cursor);
    wc.lpszClassName = name;
    win32_internal::RegisterBuiltInClass(wc);
}

}  // namespace

namespace win32_internal {

void RegisterStandardControls() {
    // The local static's initialiser runs once, so repeated calls register nothing again. The
    // dialog class #32770 is served by the default dialog procedure.
    static const bool registered = [] {
        RegisterOne(L"Static", StaticProc, IDC_ARROW);
        RegisterOne(L"Button", ButtonProc, IDC_ARROW);
        RegisterOne(L"Edit", EditProc, IDC_IBEAM);
        RegisterOne(L"ComboBox", ComboBoxProc, IDC_ARROW);
        RegisterOne(L"#32770", DefDlgProcW, IDC_ARROW);
        return true;
    }();
    (void)registered;
}

}  // namespace win32_internal
