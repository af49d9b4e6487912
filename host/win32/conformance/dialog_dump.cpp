#include "host/win32/conformance/dialog_dump.h"

#include <cstdio>
#include <cwctype>

namespace {

const wchar_t* const kCustomClasses[] = {L"CustEdit", L"SpinnerControl", L"CustButton",
                                         L"ColorSwatch"};

std::string Quoted(const std::wstring& text) {
    std::string out = "\"";
    for (wchar_t c : text) {
        switch (c) {
            case L'"':
                out += "\\\"";
                break;
            case L'\\':
                out += "\\\\";
                break;
            case L'\n':
                out += "\\n";
                break;
            case L'\r':
                out += "\\r";
                break;
            case L'\t':
                out += "\\t";
                break;
            default:
                out += Utf8(std::wstring(1, c));
        }
    }
    return out + "\"";
}

// The number of dialog units that MapDialogRect turns into px pixels: the inverse of the one
// mapping the dialog manager uses for positions and sizes alike (each value on its own).
std::string ToDialogUnits(HWND dialog, LONG px, bool horizontal) {
    RECT unit{0, 0, 4, 8};
    MapDialogRect(dialog, &unit);
    const LONG base = horizontal ? unit.right : unit.bottom;
    const LONG per = horizontal ? 4 : 8;
    if (base <= 0) return "?";
    const LONG guess = px * per / base;
    for (LONG d = guess - 2; d <= guess + 2; ++d) {
        RECT r{0, 0, d, d};
        MapDialogRect(dialog, &r);
        if ((horizontal ? r.right : r.bottom) == px) return std::to_string(d);
    }
    // Built piece by piece: GCC 12 gives a false -Wrestrict on "literal" + std::string.
    std::string unmatched = "?";
    unmatched += std::to_string(px);
    unmatched += "px";
    return unmatched;
}

std::string Hex(unsigned long value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08lx", value);
    return buffer;
}

std::wstring Upper(const wchar_t* text) {
    std::wstring out(text);
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return out;
}

std::string DumpControl(HWND dialog, HWND control) {
    wchar_t cls[64] = L"";
    GetClassNameW(control, cls, 64);
    const std::wstring className = Upper(cls);  // class names compare without case

    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    // A drop-down combo box makes its window as high as its edit field, which depends on the
    // font rather than on the template, and the height the template gives it (that of the
    // open list) cannot be read back from the window: it is left out.
    const bool dropDown = className == L"COMBOBOX";

    const auto style = static_cast<unsigned long>(GetWindowLongPtrW(control, GWL_STYLE));
    std::string shown;
    if (className == L"STATIC" && (style & SS_TYPEMASK) == SS_BITMAP) {
        // A picture's window text only names its resource: what counts is the bitmap shown.
        BITMAP bm{};
        auto image =
            reinterpret_cast<HBITMAP>(SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
        if (image && GetObjectW(image, sizeof bm, &bm) != 0)
            shown =
                "<bitmap " + std::to_string(bm.bmWidth) + "x" + std::to_string(bm.bmHeight) + ">";
        else
            shown = "<no bitmap>";
    } else {
        wchar_t text[512] = L"";
        GetWindowTextW(control, text, 512);
        shown = Quoted(text);
    }

    return "  " + std::to_string(GetDlgCtrlID(control)) + " " + Utf8(className) + " " + Hex(style) +
           " " + ToDialogUnits(dialog, r.left, true) + " " + ToDialogUnits(dialog, r.top, false) +
           " " + ToDialogUnits(dialog, r.right - r.left, true) + " " +
           (dropDown ? std::string("*") : ToDialogUnits(dialog, r.bottom - r.top, false)) + " " +
           shown + "\n";
}

INT_PTR CALLBACK SilentDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

}  // namespace

std::string Utf8(const std::wstring& text) {
    std::string out;
    for (wchar_t wc : text) {
        auto c = static_cast<unsigned long>(wc) & 0xFFFFu;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void RegisterPlainCustomControls(HINSTANCE module) {
    for (const wchar_t* name : kCustomClasses) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = module;
        wc.lpszClassName = name;
        RegisterClassW(&wc);  // a second registration fails harmlessly
    }
}

std::string DumpStrings(HINSTANCE module, int lastId) {
    std::string out;
    for (int id = 0; id <= lastId; ++id) {
        wchar_t buffer[512];
        if (LoadStringW(module, static_cast<UINT>(id), buffer, 512) > 0)
            out += "string " + std::to_string(id) + " " + Quoted(buffer) + "\n";
    }
    return out;
}

std::string DumpDialogs(HINSTANCE module, HWND parent, const std::vector<int>& templateIds) {
    std::string out;
    for (int id : templateIds) {
        HWND dialog = CreateDialogParamW(module, MAKEINTRESOURCEW(id), parent, SilentDialogProc, 0);
        if (!dialog) {
            out += "dialog " + std::to_string(id) + " missing\n";
            continue;
        }
        RECT client{};
        GetClientRect(dialog, &client);
        out += "dialog " + std::to_string(id) + " " + ToDialogUnits(dialog, client.right, true) +
               " " + ToDialogUnits(dialog, client.bottom, false) + "\n";
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            out += DumpControl(dialog, c);
        DestroyWindow(dialog);
    }
    return out;
}
