#include "host/win32/gdi.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <map>
#include <utility>
#include <variant>

#include "host/win32/window.h"
#include "host/win32/window_internal.h"

namespace {

// Each object keeps only its description, which GetObjectW and FontDescription copy back out.
struct FontObject {
    LOGFONTW description;
};
struct BrushObject {
    COLORREF color;
};
struct BitmapObject {
    BITMAP description;
};
using GdiObject = std::variant<FontObject, BrushObject, BitmapObject>;

// A context starts as black text on an opaque white background with nothing selected. The window
// is null for a context from GetDC(nullptr).
struct DeviceContext {
    HWND window = nullptr;
    COLORREF textColor = 0;  // black
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    HFONT font = nullptr;
    HBRUSH brush = nullptr;
    HBITMAP bitmap = nullptr;
};

// Handles of each kind are numbers from their own base, never reused within a process.
constexpr std::uintptr_t kFirstObject = 0x400000;
// The stock and system-brush bases sit below kFirstObject. Each covers 64 slots of 4, that is
// 0x100, so e.g. 0x3F0000 to 0x3F00FC, and neither range can meet a counted object handle.
constexpr std::uintptr_t kFirstStock = 0x3F0000;
constexpr std::uintptr_t kFirstSysBrush = 0x3E0000;
constexpr std::uintptr_t kFirstDc = 0x500000;
// Consecutive handles differ by 4. For example, the third object created gets 0x400008.
constexpr std::uintptr_t kHandleStep = 4;

// liveFonts goes up in CreateFontIndirectW and down in DeleteObject, and only for font entries.
struct Gdi {
    std::map<HGDIOBJ, GdiObject> objects;
    std::map<HDC, DeviceContext> contexts;
    std::uintptr_t nextObject = kFirstObject;
    std::uintptr_t nextDc = kFirstDc;
    std::size_t liveFonts = 0;
    std::vector<TextDrawRecord> textLog;
};

Gdi& State() {
    static Gdi* gdi = new Gdi;  // never destroyed, like the window manager
    return *gdi;
}

// The counter only grows, so a deleted handle is never handed out again and a stale handle finds
// no entry.
HGDIOBJ NewObject(GdiObject object) {
    Gdi& g = State();
    auto* handle = reinterpret_cast<HGDIOBJ>(g.nextObject);
    g.nextObject += kHandleStep;
    g.objects.emplace(handle, std::move(object));
    return handle;
}

// This is a range test, not a lookup. The 64 slots per base hold GetStockObject's indices 0 to 19
// and GetSysColorBrush's 0 to 30.
bool IsStockHandle(HGDIOBJ object) {
    const auto value = reinterpret_cast<std::uintptr_t>(object);
    return (value >= kFirstStock && value < kFirstStock + 64 * kHandleStep) ||
           (value >= kFirstSysBrush && value < kFirstSysBrush + 64 * kHandleStep);
}

// Null for a context that was released or never issued; every setter and getter checks for it.
DeviceContext* Context(HDC dc) {
    auto found = State().contexts.find(dc);
    return found == State().contexts.end() ? nullptr : &found->second;
}

// The platform's standard colours for the few system colours the controls use.
COLORREF SystemColor(int index) {
    switch (index) {
        case COLOR_WINDOW:
            return RGB(255, 255, 255);
        case COLOR_WINDOWTEXT:
        case COLOR_BTNTEXT:
            return RGB(0, 0, 0);
        case COLOR_BTNFACE:
            return RGB(240, 240, 240);
        case COLOR_GRAYTEXT:
            return RGB(109, 109, 109);
        case COLOR_HOTLIGHT:
            return RGB(0, 102, 204);
        default:
            return 0;
    }
}

}  // namespace

// The description is copied by value, so the caller's LOGFONTW may change or go away afterwards.
HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (font == nullptr) return nullptr;
    FontObject object{*font};
    // A face name that fills the array is cut, as the platform reads at most 31 characters.
    object.description.lfFaceName[LF_FACESIZE - 1] = L'\0';
    ++State().liveFonts;
    return static_cast<HFONT>(NewObject(object));
}

BOOL DeleteObject(HGDIOBJ object) {
    if (object == nullptr) return FALSE;
    // Deleting a stock handle succeeds, but it changes nothing and the handle stays usable.
    if (IsStockHandle(object)) return TRUE;
    Gdi& g = State();
    auto found = g.objects.find(object);
    if (found == g.objects.end()) return FALSE;
    if (std::holds_alternative<FontObject>(found->second)) --g.liveFonts;
    g.objects.erase(found);
    return TRUE;
}

// A size smaller than the description copies a prefix. For example, size 8 copies the first 8
// bytes of the LOGFONTW and returns 8. A negative size returns 0.
int GetObjectW(HANDLE object, int size, LPVOID buffer) {
    if (object == nullptr || size < 0) return 0;
    const auto found = State().objects.find(object);
    if (found == State().objects.end()) return 0;
    const void* source = nullptr;
    std::size_t length = 0;
    if (const auto* font = std::get_if<FontObject>(&found->second)) {
        source = &font->description;
        length = sizeof(LOGFONTW);
    } else if (const auto* bitmap = std::get_if<BitmapObject>(&found->second)) {
        source = &bitmap->description;
        length = sizeof(BITMAP);
    } else {
        return 0;  // brushes are described by LOGBRUSH, which nothing here asks for
    }
    // A null buffer asks for the full size, whatever size says.
    if (buffer == nullptr) return static_cast<int>(length);
    const std::size_t copied = std::min(length, static_cast<std::size_t>(size));
    std::memcpy(buffer, source, copied);
    return static_cast<int>(copied);
}

HGDIOBJ GetStockObject(int index) {
    // Index i maps to kFirstStock + 4 × i. For example, SYSTEM_FONT (13) gives 0x3F0034.
    if (index < 0 || index > 19) return nullptr;
    return reinterpret_cast<HGDIOBJ>(kFirstStock +
                                     static_cast<std::uintptr_t>(index) * kHandleStep);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return static_cast<HBRUSH>(NewObject(BrushObject{color}));
}

COLORREF GetSysColor(int index) { return SystemColor(index); }

HBRUSH GetSysColorBrush(int index) {
    // For example, COLOR_BTNFACE (15) gives 0x3E003C.
    if (index < 0 || index > 30) return nullptr;
    return reinterpret_cast<HBRUSH>(kFirstSysBrush +
                                    static_cast<std::uintptr_t>(index) * kHandleStep);
}

// A null window gives a context with no window, while an unknown window gives null. Each call
// issues a new context, which lives until ReleaseDC.
HDC GetDC(HWND hWnd) {
    if (hWnd != nullptr && !IsWindow(hWnd)) return nullptr;
    Gdi& g = State();
    auto dc = reinterpret_cast<HDC>(g.nextDc);
    g.nextDc += kHandleStep;
    DeviceContext context;
    context.window = hWnd;
    g.contexts.emplace(dc, context);
    return dc;
}

// The window argument is ignored. Releasing the same context a second time returns 0.
int ReleaseDC(HWND, HDC dc) { return State().contexts.erase(dc) != 0 ? 1 : 0; }

COLORREF SetTextColor(HDC dc, COLORREF color) {
    DeviceContext* c = Context(dc);
    if (c == nullptr) return CLR_INVALID;
    const COLORREF previous = c->textColor;
    c->textColor = color;
    return previous;
}

COLORREF GetTextColor(HDC dc) {
    DeviceContext* c = Context(dc);
    return c == nullptr ? CLR_INVALID : c->textColor;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    DeviceContext* c = Context(dc);
    if (c == nullptr) return CLR_INVALID;
    const COLORREF previous = c->bkColor;
    c->bkColor = color;
    return previous;
}

int SetBkMode(HDC dc, int mode) {
    DeviceContext* c = Context(dc);
    if (c == nullptr) return 0;
    const int previous = c->bkMode;
    c->bkMode = mode;
    return previous;
}

// Stock handles have no table entry, so their kind comes from the handle: the two stock fonts
// select as fonts and every other stock handle as a brush. For table entries the variant decides,
// and anything that is not a font or a brush goes into the bitmap slot. Returns the previous
// object of that kind, or null if there was none.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* c = Context(dc);
    if (c == nullptr || object == nullptr) return nullptr;
    const auto found = State().objects.find(object);
    if (found == State().objects.end()) {
        // Stock fonts and brushes select like any other of their kind.
        if (!IsStockHandle(object)) return nullptr;
        const auto value = reinterpret_cast<std::uintptr_t>(object);
        const bool isFont =
            value == reinterpret_cast<std::uintptr_t>(GetStockObject(SYSTEM_FONT)) ||
            value == reinterpret_cast<std::uintptr_t>(GetStockObject(DEFAULT_GUI_FONT));
        if (isFont) return std::exchange(c->font, static_cast<HFONT>(object));
        return std::exchange(c->brush, static_cast<HBRUSH>(object));
    }
    if (std::holds_alternative<FontObject>(found->second)) {
        return std::exchange(c->font, static_cast<HFONT>(object));
    }
    if (std::holds_alternative<BrushObject>(found->second)) {
        return std::exchange(c->brush, static_cast<HBRUSH>(object));
    }
    return std::exchange(c->bitmap, static_cast<HBITMAP>(object));
}

// Each paint gets a fresh context, and EndPaint releases it. rcPaint is always the whole client
// area.
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* paint) {
    HDC dc = GetDC(hWnd);
    if (dc == nullptr) return nullptr;
    // Painting validates the window; there is nothing to erase.
    if (paint != nullptr) {
        *paint = PAINTSTRUCT{};
        paint->hdc = dc;
        GetClientRect(hWnd, &paint->rcPaint);
    }
    win32_internal::MarkPainted(hWnd);
    return dc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* paint) {
    if (paint == nullptr) return FALSE;
    return ReleaseDC(hWnd, paint->hdc);
}

int DrawTextW(HDC dc, LPCWSTR text, int length, LPRECT, UINT) {
    DeviceContext* c = Context(dc);
    if (c == nullptr || text == nullptr) return 0;
    // A negative length means the text is terminated. For example, -1 with L"Hi" records 2
    // characters.
    const std::size_t n = length < 0 ? std::wcslen(text) : static_cast<std::size_t>(length);
    // The colour and font are captured at draw time, so a later SetTextColor does not alter
    // records already logged.
    State().textLog.push_back(
        TextDrawRecord{c->window, std::wstring(text, n), c->textColor, c->font});
    return 8;  // a nominal line height
}

BOOL TextOutW(HDC dc, int, int, LPCWSTR text, int length) {
    // Unlike DrawTextW, a negative length is not read as terminated text here; it fails.
    if (length < 0) return FALSE;
    return DrawTextW(dc, text, length, nullptr, 0) != 0 ? TRUE : FALSE;
}

std::size_t LiveFontCount() { return State().liveFonts; }

const std::vector<TextDrawRecord>& TextDrawLog() { return State().textLog; }
void ClearTextDrawLog() { State().textLog.clear(); }

// With a null out, this only tests whether the handle is a live font. Brushes and bitmaps give
// false.
bool FontDescription(HFONT font, LOGFONTW* out) {
    const auto found = State().objects.find(font);
    if (found == State().objects.end()) return false;
    const auto* object = std::get_if<FontObject>(&found->second);
    if (object == nullptr) return false;
    if (out != nullptr) *out = object->description;
    return true;
}

namespace win32_internal {

// bmBits stays null because no pixels are stored. For example, width 2 at 24 bits per pixel gives
// ((48 + 15) / 16) × 2 = 6 bytes per row.
HBITMAP CreateBitmapObject(LONG width, LONG height, WORD bitsPerPixel) {
    BITMAP description{};
    description.bmWidth = width;
    description.bmHeight = height;
    description.bmPlanes = 1;
    description.bmBitsPixel = bitsPerPixel;
    // Rows are padded to whole 16-bit words in a device-dependent bitmap.
    description.bmWidthBytes = ((width * bitsPerPixel + 15) / 16) * 2;
    return static_cast<HBITMAP>(NewObject(BitmapObject{description}));
}

}  // namespace win32_internal
