/*
 * Builds modeless dialogs from dialog templates, classic or extended, taken from a resource or
 * from memory. TemplateReader decodes the bytes into a DialogTemplate, and CreateFromTemplate uses
 * it to create the dialog window and its controls, scaled by fixed base units, then sends
 * WM_INITDIALOG. The Window record ties the parts together: isDialog, dlgProc, ownedFont and
 * dialogFont are set at creation, and DefDlgProcW reads them to route each message through the
 * dialog procedure before its own defaults. EndDialog stores endResult for DialogEndResult, and
 * the template font is freed once, at WM_NCDESTROY.
 */
#include "host/win32/dialog.h"

#include <cstring>
#include <cwchar>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "host/win32/controls.h"
#include "host/win32/gdi.h"
#include "host/win32/message_box.h"
#include "host/win32/resources.h"
#include "host/win32/window.h"
#include "host/win32/window_internal.h"

using win32_internal::FindWindowData;
using win32_internal::Window;

namespace {

// Dialog base units: pixels per 4 horizontal and per 8 vertical dialog units. The platform
// measures the dialog's font; every dialog here uses one 8-point face, so the stand-in takes
// that font's usual figures for all of them.
constexpr int kBaseUnitX = 6;
// Example: 10 horizontal units give MulDiv(10, 6, 4) = 15 pixels and 10 vertical units give
// MulDiv(10, 13, 8) = 16 pixels.
constexpr int kBaseUnitY = 13;
// Screen resolution that converts a template's point size into a font height.
constexpr int kPixelsPerInch = 96;

// The product is taken in 64 bits so value * numerator cannot overflow int; the callers here pass
// only 4, 8 or 72 as denominator. Example: MulDiv(10, 13, 8) is (130 + 4) / 8 = 16, and
// MulDiv(-10, 13, 8) is (-130 - 4) / 8 = -16, since the division truncates toward zero.
int MulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    // Rounds half away from zero, as the platform's MulDiv does.
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

// A name or number field of a template (menu, class, title).
struct NameOrOrdinal {
    // When isOrdinal is true only ordinal is meaningful; when it is false and text is empty, the
    // field held a single zero word and is absent.
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::wstring text;
};

// One control item. helpId is filled only from extended templates, and id is read as 16 bits from
// classic ones.
struct ControlTemplate {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    NameOrOrdinal className;
    NameOrOrdinal title;
    std::vector<unsigned char> creationData;
};

// weight, italic and charset come only from extended templates; hasFont mirrors DS_SETFONT, and
// face and pointSize are empty or zero without it.
struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal className;
    std::wstring title;
    bool hasFont = false;
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::wstring face;
    std::vector<ControlTemplate> controls;
};

// Reads a template's little-endian fields within a known size.
class TemplateReader {
  public:
    // The read position starts at 0, so every alignment is measured from the template's first
    // byte.
    TemplateReader(const unsigned char* data, std::size_t size) : bytes(data), limit(size) {}

    // The failure is sticky: after one out-of-range read every later read yields zero or empty,
    // and the caller checks Ok once at the end.
    bool Ok() const { return ok; }

    WORD Word() { return static_cast<WORD>(Bytes(2)); }
    DWORD Dword() { return static_cast<DWORD>(Bytes(4)); }
    short Short() { return static_cast<short>(Word()); }
    BYTE Byte() { return static_cast<BYTE>(Bytes(1)); }

    // Items start on 4-byte boundaries from the template's start.
    void AlignDword() {
        // Example: pos 5 rounds up to 8 and pos 8 stays 8; if rounding would step past limit, the
        // reader fails instead.
        const std::size_t aligned = (pos + 3) & ~std::size_t{3};
        if (aligned > limit) {
            ok = false;
        } else {
            pos = aligned;
        }
    }

    // A zero-terminated UTF-16 text.
    std::wstring Text() {
        std::wstring out;
        for (;;) {
            const WORD unit = Word();
            if (!ok || unit == 0) return out;
            // A high surrogate must be followed by a low one, which are combined into one code
            // point; a high surrogate without a valid partner fails the reader, while a lone low
            // surrogate is copied as is.
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                const WORD low = Word();
                if (!ok || low < 0xDC00 || low > 0xDFFF) {
                    ok = false;
                    return out;
                }
                out += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            } else {
                out += static_cast<wchar_t>(unit);
            }
        }
    }

    NameOrOrdinal Name() {
        NameOrOrdinal n;
        // 0xFFFF means an ordinal follows in the next word, 0 means no field, and any other word
        // is already the first character of the text, so the position steps back two bytes to let
        // Text read it.
        const WORD first = Word();
        if (first == 0xFFFF) {
            n.isOrdinal = true;
            n.ordinal = Word();
        } else if (first != 0) {
            pos -= 2;
            n.text = Text();
        }
        return n;
    }

    std::vector<unsigned char> Data(std::size_t count) {
        // Comparing with limit - pos rather than pos + count keeps the sum from wrapping; pos
        // never exceeds limit, so the subtraction cannot wrap either.
        if (!ok || count > limit - pos) {
            ok = false;
            return {};
        }
        std::vector<unsigned char> out(bytes + pos, bytes + pos + count);
        pos += count;
        return out;
    }

  private:
    std::uint32_t Bytes(std::size_t count) {
        if (!ok || count > limit - pos) {
            ok = false;
            return 0;
        }
        std::uint32_t value = 0;
        // Little-endian assembly: bytes 0x34 then 0x12 give 0x1234.
        for (std::size_t i = 0; i < count; ++i) value |= std::uint32_t{bytes[pos + i]} << (8 * i);
        pos += count;
        return value;
    }

    const unsigned char* bytes;
    std::size_t limit;
    std::size_t pos = 0;
    bool ok = true;
};

std::optional<DialogTemplate> ReadTemplate(const unsigned char* data, std::size_t size) {
    TemplateReader in(data, size);
    DialogTemplate t;
    const WORD first = in.Word();
    const WORD second = in.Word();
    // An extended template starts with version 1 and signature 0xFFFF; otherwise those two words
    // are the low and high halves of the classic style.
    const bool extended = first == 1 && second == 0xFFFF;
    WORD count = 0;
    if (extended) {
        in.Dword();  // help id
        t.exStyle = in.Dword();
        t.style = in.Dword();
    } else {
        t.style = static_cast<DWORD>(first) | (static_cast<DWORD>(second) << 16);
        t.exStyle = in.Dword();
    }
    // The control count, position and size follow the styles in both layouts.
    count = in.Word();
    t.x = in.Short();
    t.y = in.Short();
    t.cx = in.Short();
    t.cy = in.Short();
    t.menu = in.Name();
    t.className = in.Name();
    t.title = in.Text();
    if ((t.style & DS_SETFONT) != 0) {
        t.hasFont = true;
        t.pointSize = in.Word();
        if (extended) {
            t.weight = in.Word();
            t.italic = in.Byte();
            t.charset = in.Byte();
        }
        t.face = in.Text();
    }
    // The loop stops as soon as a read fails, and the failure then discards the whole template
    // below.
    for (WORD i = 0; i < count && in.Ok(); ++i) {
        // Each control item starts on a 4-byte boundary from the template's start, skipping the
        // padding after the previous item's texts or data.
        in.AlignDword();
        ControlTemplate c;
        if (extended) {
            c.helpId = in.Dword();
            c.exStyle = in.Dword();
            c.style = in.Dword();
        } else {
            c.style = in.Dword();
            c.exStyle = in.Dword();
        }
        c.x = in.Short();
        c.y = in.Short();
        c.cx = in.Short();
        c.cy = in.Short();
        c.id = extended ? in.Dword() : in.Word();
        c.className = in.Name();
        c.title = in.Name();
        // Example: a classic count of 6 reads 4 bytes of creation data and a count of 0 or 1 reads
        // none, while an extended count is the byte count itself.
        const WORD extra = in.Word();
        // The creation data's count includes its own word in classic templates.
        const std::size_t dataSize = extended ? extra : (extra >= 2 ? extra - 2u : 0u);
        c.creationData = in.Data(dataSize);
        t.controls.push_back(std::move(c));
    }
    // A template cut short anywhere yields nothing, never a dialog with fewer controls.
    if (!in.Ok()) return std::nullopt;
    return t;
}

// Predefined class ordinals 0x0080 to 0x0085 map to their class names; any other ordinal gives an
// empty name, which is passed on unchanged to CreateWindowExW.
std::wstring ControlClassName(const NameOrOrdinal& name) {
    if (!name.isOrdinal) return name.text;
    switch (name.ordinal) {
        case 0x0080:
            return L"Button";
        case 0x0081:
            return L"Edit";
        case 0x0082:
            return L"Static";
        case 0x0083:
            return L"ListBox";
        case 0x0084:
            return L"ScrollBar";
        case 0x0085:
            return L"ComboBox";
        default:
            return {};
    }
}

// Position and size are mapped each on its own, as the platform's dialog manager does: a
// control 10 units high is as many pixels high wherever it stands.
RECT DialogUnitsToPixels(short x, short y, short cx, short cy) {
    // Example: x = 3 gives MulDiv(3, 6, 4) = (18 + 2) / 4 = 5, and cx = 3 adds another 5, so right
    // is 10.
    const LONG left = MulDiv(x, kBaseUnitX, 4);
    const LONG top = MulDiv(y, kBaseUnitY, 8);
    return RECT{left, top, left + MulDiv(cx, kBaseUnitX, 4), top + MulDiv(cy, kBaseUnitY, 8)};
}

bool IsSpecialDialogResult(UINT msg) {
    // Messages whose answer is the dialog procedure's return value itself.
    constexpr UINT kCompareItem = 0x0039;
    constexpr UINT kVKeyToItem = 0x002E;
    constexpr UINT kCharToItem = 0x002F;
    constexpr UINT kQueryDragIcon = 0x0037;
    // The range test relies on the WM_CTLCOLOR messages being numbered contiguously from
    // WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC.
    return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == kCompareItem ||
           msg == kVKeyToItem || msg == kCharToItem || msg == kQueryDragIcon ||
           msg == WM_INITDIALOG;
}

// Only the font created from the template is deleted. dialogFont is cleared only while it still
// names that font, so WM_GETFONT never hands back the deleted handle, and a second call returns at
// once because ownedFont is already null.
void ReleaseTemplateFont(Window& w) {
    if (w.ownedFont == nullptr) return;
    DeleteObject(w.ownedFont);
    if (w.dialogFont == w.ownedFont) w.dialogFont = nullptr;
    w.ownedFont = nullptr;
}

HWND CreateFromTemplate(HINSTANCE instance, const unsigned char* data, std::size_t size,
                        HWND parent, DLGPROC proc, LPARAM initParam) {
    const std::optional<DialogTemplate> parsed = ReadTemplate(data, size);
    if (!parsed) return nullptr;
    const DialogTemplate& t = *parsed;

    HFONT font = nullptr;
    if (t.hasFont) {
        LOGFONTW lf{};
        // The negative height asks for a character height. Example: 8 points gives -MulDiv(8, 96,
        // 72) = -(768 + 36) / 72 = -11.
        lf.lfHeight = -MulDiv(t.pointSize, kPixelsPerInch, 72);
        lf.lfWeight = t.weight;
        lf.lfItalic = t.italic;
        lf.lfCharSet = t.charset;
        // lf is zero-filled and at most LF_FACESIZE - 1 characters are copied, so the face name
        // keeps its terminator even when truncated.
        std::wcsncpy(lf.lfFaceName, t.face.c_str(), LF_FACESIZE - 1);
        font = CreateFontIndirectW(&lf);
    }

    RECT r = DialogUnitsToPixels(t.x, t.y, t.cx, t.cy);
    // A top-level dialog's coordinates are taken from the parent's client origin unless
    // DS_ABSALIGN asks for screen coordinates; a child dialog is already placed in its parent's
    // client area.
    if ((t.style & WS_CHILD) == 0 && parent != nullptr && (t.style & DS_ABSALIGN) == 0) {
        POINT origin{0, 0};
        ClientToScreen(parent, &origin);
        OffsetRect(&r, origin.x, origin.y);
    }
    const std::wstring className =
        t.className.isOrdinal || t.className.text.empty() ? L"#32770" : t.className.text;
    // Shown only once WM_INITDIALOG has run, as the platform does.
    const HWND dialog = CreateWindowExW(t.exStyle, className.c_str(), t.title.c_str(),
                                        t.style & ~WS_VISIBLE, r.left, r.top, r.right - r.left,
                                        r.bottom - r.top, parent, nullptr, instance, nullptr);
    // Until the Window record holds the font, it is freed here, so a failed creation does not keep
    // it.
    if (dialog == nullptr) {
        if (font != nullptr) DeleteObject(font);
        return nullptr;
    }
    // These fields are what DefDlgProcW, ReleaseTemplateFont and EndDialog read later.
    Window* w = FindWindowData(dialog);
    w->isDialog = true;
    w->dlgProc = reinterpret_cast<LONG_PTR>(proc);
    w->ownedFont = font;
    w->dialogFont = font;
    if (font != nullptr) SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    HWND firstTabStop = nullptr;
    for (const ControlTemplate& c : t.controls) {
        const std::wstring controlClass = ControlClassName(c.className);
        // An ordinal title goes through MAKEINTRESOURCEW, so the control receives a resource
        // number instead of text.
        const LPCWSTR title =
            c.title.isOrdinal ? MAKEINTRESOURCEW(c.title.ordinal) : c.title.text.c_str();
        const RECT cr = DialogUnitsToPixels(c.x, c.y, c.cx, c.cy);
        // Every control gets WS_EX_NOPARENTNOTIFY, its id as the menu handle, and its creation
        // data as the creation parameter, or null when it has none.
        const HWND control = CreateWindowExW(
            c.exStyle | WS_EX_NOPARENTNOTIFY, controlClass.c_str(), title, c.style, cr.left, cr.top,
            cr.right - cr.left, cr.bottom - cr.top, dialog,
            reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(c.id)), instance,
            c.creationData.empty() ? nullptr : const_cast<unsigned char*>(c.creationData.data()));
        // Creating a control can run code that destroys the dialog, so the loop stops without
        // touching the dialog's handle again.
        if (!IsWindow(dialog)) return nullptr;
        if (control == nullptr) {
            // With DS_NOFAILCREATE a control that fails is skipped; otherwise the dialog and the
            // controls already made are destroyed.
            if ((t.style & DS_NOFAILCREATE) != 0) continue;
            DestroyWindow(dialog);
            return nullptr;
        }
        if (font != nullptr)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // The first enabled tab-stop control in template order becomes the WM_INITDIALOG wParam
        // and the default focus.
        if (firstTabStop == nullptr && (c.style & WS_TABSTOP) != 0 &&
            (c.style & WS_DISABLED) == 0) {
            firstTabStop = control;
        }
    }

    // A nonzero answer asks for the focus to go to firstTabStop; a zero answer leaves the focus
    // wherever the procedure put it.
    const LRESULT focus =
        SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), initParam);
    if (!IsWindow(dialog)) return nullptr;  // the procedure destroyed its dialog
    if (focus != 0 && firstTabStop != nullptr && IsWindow(firstTabStop)) SetFocus(firstTabStop);
    // The dialog was created hidden, so it appears only when the template asked for WS_VISIBLE.
    if ((t.style & WS_VISIBLE) != 0) ShowWindow(dialog, SW_SHOW);
    return dialog;
}

}  // namespace

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM initParam) {
    HRSRC resource = FindResourceW(instance, templateName, RT_DIALOG);
    if (resource == nullptr) return nullptr;
    const auto* data =
        static_cast<const unsigned char*>(LockResource(LoadResource(instance, resource)));
    // SizeofResource bounds the reader, so a truncated resource fails in ReadTemplate instead of
    // being read past its end.
    return CreateFromTemplate(instance, data, SizeofResource(instance, resource), parent, proc,
                              initParam);
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                DLGPROC proc, LPARAM initParam) {
    // A null template returns null before any byte is read.
    if (dialogTemplate == nullptr) return nullptr;
    // A template in memory carries no size: it is read as far as its own counts reach.
    return CreateFromTemplate(instance, reinterpret_cast<const unsigned char*>(dialogTemplate),
                              std::numeric_limits<std::size_t>::max() / 2, parent, proc, initParam);
}

LRESULT DefDlgProcW(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FindWindowData(dialog);
    if (w == nullptr) return 0;
    const auto proc = reinterpret_cast<DLGPROC>(w->dlgProc);
    if (proc != nullptr) {
        const INT_PTR handled = proc(dialog, msg, wParam, lParam);
        // The procedure may have destroyed the dialog, so the record is looked up again before any
        // use.
        w = FindWindowData(dialog);
        // The template's font goes with the dialog whatever the procedure answered.
        if (msg == WM_NCDESTROY && w != nullptr) ReleaseTemplateFont(*w);
        if (handled != 0) {
            if (IsSpecialDialogResult(msg)) return handled;
            // For ordinary messages a handled answer is the value stored in msgResult, or 0 once
            // the dialog is gone.
            return w != nullptr ? w->msgResult : 0;
        }
        if (w == nullptr) return 0;
    }
    switch (msg) {
        // The handle is only recorded; ownedFont is unchanged, so the template font is still the
        // one freed at WM_NCDESTROY.
        case WM_SETFONT:
            w->dialogFont = reinterpret_cast<HFONT>(wParam);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(w->dialogFont);
        case WM_INITDIALOG:
            return 0;
        // Closing becomes a click on IDCANCEL; lParam is the cancel control's handle, or null when
        // the dialog has none.
        case WM_CLOSE:
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
            return 0;
        case WM_NCDESTROY:
            ReleaseTemplateFont(*w);
            return DefWindowProcW(dialog, msg, wParam, lParam);
        default:
            return DefWindowProcW(dialog, msg, wParam, lParam);
    }
}

// The dialog is only hidden, not destroyed; the stored result is what DialogEndResult returns
// afterwards.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    Window* w = FindWindowData(dialog);
    if (w == nullptr) return FALSE;
    w->endResult = result;
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

// Uses the same base units as template layout, mapping each edge on its own. Example: a rect of
// {0, 0, 4, 8} becomes {0, 0, 6, 13}.
BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    Window* w = FindWindowData(dialog);
    if (w == nullptr || !w->isDialog || rect == nullptr) return FALSE;
    rect->left = MulDiv(rect->left, kBaseUnitX, 4);
    rect->right = MulDiv(rect->right, kBaseUnitX, 4);
    rect->top = MulDiv(rect->top, kBaseUnitY, 8);
    rect->bottom = MulDiv(rect->bottom, kBaseUnitY, 8);
    return TRUE;
}

LONG GetDialogBaseUnits() { return MAKELONG(8, 16); }

// FALSE only when no control has this id; the check value is passed through unchanged.
BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND button = GetDlgItem(dialog, id);
    if (button == nullptr) return FALSE;
    SendMessageW(button, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

// Every id from firstId to lastId is sent a state, checkId checked and the rest unchecked; if
// firstId exceeds lastId nothing is sent and TRUE is still returned.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    if (!IsWindow(dialog)) return FALSE;
    for (int id = firstId; id <= lastId; ++id) {
        SendDlgItemMessageW(dialog, id, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED,
                            0);
    }
    return TRUE;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // With isSigned the bits are read as int, so 0xFFFFFFFF is written as "-1" instead of
    // "4294967295".
    const std::wstring text =
        isSigned ? std::to_wstring(static_cast<int>(value)) : std::to_wstring(value);
    return SetDlgItemTextW(dialog, id, text.c_str());
}

// Example: "42 " yields 42 with translated TRUE, "4x" yields 0 with FALSE, and "-1" read unsigned
// fails the range check and yields 0 with FALSE. Empty text returns 0 at once.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated != nullptr) *translated = FALSE;
    wchar_t buffer[64];
    if (GetDlgItemTextW(dialog, id, buffer, 64) == 0) return 0;
    wchar_t* end = nullptr;
    const long long value = std::wcstoll(buffer, &end, 10);
    while (end != nullptr && *end == L' ') ++end;
    // No digits read, or any character left after trailing spaces, counts as not translated.
    if (end == buffer || (end != nullptr && *end != L'\0')) return 0;
    const bool fits = isSigned ? value >= std::numeric_limits<int>::min() &&
                                     value <= std::numeric_limits<int>::max()
                               : value >= 0 && value <= std::numeric_limits<UINT>::max();
    if (!fits) return 0;
    if (translated != nullptr) *translated = TRUE;
    return static_cast<UINT>(value);
}

// -1 when no window record exists; otherwise the value last given to EndDialog.
INT_PTR DialogEndResult(HWND dialog) {
    Window* w = FindWindowData(dialog);
    return w == nullptr ? -1 : w->endResult;
}
