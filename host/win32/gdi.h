// Drawing objects and device contexts. Nothing is drawn: fonts, brushes and bitmaps keep their
// descriptions, device contexts keep their settings, and painting is recorded so that tests
// can see which colour and font a control used.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/win32/win32_types.h"

constexpr int LF_FACESIZE = 32;

struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE DEFAULT_CHARSET = 1;

// Stock objects (GetStockObject).
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// System colours (GetSysColor).
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_HOTLIGHT = 26;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Creates a font from its description; null for a null description.
HFONT CreateFontIndirectW(const LOGFONTW* font);
// Deletes a font, brush or bitmap; FALSE for an unknown handle. Stock objects stay.
BOOL DeleteObject(HGDIOBJ object);
// Copies the object's description (LOGFONTW for a font, BITMAP for a bitmap) into buffer,
// at most size bytes, and returns the bytes copied; with a null buffer, the size needed.
// 0 for an unknown handle.
int GetObjectW(HANDLE object, int size, LPVOID buffer);
HGDIOBJ GetStockObject(int index);
HBRUSH CreateSolidBrush(COLORREF color);
COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

// Device contexts of a window.
HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC dc);
// Sets the text colour and returns the previous one (CLR_INVALID for a bad context).
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
// Selects a font (or brush, bitmap) into the context and returns the previous one of the
// same kind.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
// Starts painting: a context for the window, and the window no longer needs painting.
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* paint);
// Records the text as drawn with the context's colour and font; returns a nominal height.
int DrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format);
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length);

// ---- Test hooks (no platform counterpart) ----

// Fonts created and not yet deleted.
std::size_t LiveFontCount();

// One text drawn through a device context.
struct TextDrawRecord {
    HWND hWnd;  // the context's window
    std::wstring text;
    COLORREF textColor;
    HFONT font;  // null for the context's default font
};
const std::vector<TextDrawRecord>& TextDrawLog();
void ClearTextDrawLog();

// The description of a live font; false when the handle names none.
bool FontDescription(HFONT font, LOGFONTW* out);
