// Dialogs built from templates: the extended template layout (as the resource compiler
// writes it), creation of a dialog and its controls, the default dialog procedure, dialog
// units and the button helpers.
#pragma once

#include "host/win32/win32_types.h"

// ---- Dialog styles ----
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// The fixed head of a classic template. An extended template starts with the version 1 and
// the signature 0xFFFF instead and is read from its bytes; both are what LockResource gives
// for a dialog resource.
#pragma pack(push, 2)
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
};
#pragma pack(pop)
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;

// Creates a modeless dialog from the template named templateName in the module's resources
// (see CreateDialogIndirectParamW); null when there is no such template.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc,
                        LPARAM initParam);
// Creates a modeless dialog from a template in memory (classic or extended): the font, the
// dialog window (class "#32770" unless the template names one), WM_SETFONT, every control by
// class name with WM_SETFONT, then WM_INITDIALOG to proc with the first tab stop and
// initParam. Null when the template is malformed, a control's class is unknown, or the
// dialog was destroyed during WM_INITDIALOG.
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                DLGPROC proc, LPARAM initParam);
// The dialog windows' procedure: hands every message to the dialog procedure first; a
// handled message's result comes from DWLP_MSGRESULT (or is the procedure's own return value
// for WM_INITDIALOG, the WM_CTLCOLOR* messages and a few more); unhandled ones get the
// default handling (the dialog's font, WM_CLOSE as IDCANCEL).
LRESULT DefDlgProcW(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// Marks a dialog as ended with a result and hides it; FALSE for a bad window.
BOOL EndDialog(HWND dialog, INT_PTR result);

// Converts a rectangle from dialog units of the dialog's font into pixels.
BOOL MapDialogRect(HWND dialog, LPRECT rect);
// Pixels per 4 horizontal (low word) and per 8 vertical (high word) dialog units of the
// system font.
LONG GetDialogBaseUnits();

// Sets a button's check state (BM_SETCHECK).
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
// A button's check state (BM_GETCHECK); 0 when there is no such item.
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks the button checkId and unchecks the others from firstId to lastId.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);

// ---- Test hooks (no platform counterpart) ----

// The result given to EndDialog; -1 while the dialog has not ended.
INT_PTR DialogEndResult(HWND dialog);
