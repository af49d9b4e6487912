// The host's custom controls: spinner ("SpinnerControl"), custom edit ("CustEdit"), custom
// button ("CustButton") and colour swatch ("ColorSwatch"), registered as window classes so
// that the dialog builder creates them from a template by class name. A plug-in reaches a
// control through its interface (GetISpinner, GetICustEdit, GetICustButton,
// GetIColorSwatch), which it hands back with the matching Release call.
#pragma once

#include "host/geom/color.h"
#include "host/params/param_types.h"
#include "host/win32/win32.h"

// Notifications the custom controls send to their parent window.
// Spinner: wParam low word the spinner's id, high word TRUE while the mouse drags; lParam the
// spinner's window.
constexpr UINT CC_SPINNER_CHANGE = WM_USER + 600;
constexpr UINT CC_SPINNER_BUTTONDOWN = WM_USER + 601;
// High word of wParam FALSE when the change was cancelled.
constexpr UINT CC_SPINNER_BUTTONUP = WM_USER + 602;
// Colour swatch: wParam low word the swatch's id; lParam the swatch's window.
constexpr UINT CC_COLOR_CHANGE = WM_USER + 603;
// Custom edit, when the user presses Enter: wParam the edit's id, lParam its window.
constexpr UINT WM_CUSTEDIT_ENTER = WM_USER + 685;

// Custom button notifications in the high word of WM_COMMAND's wParam.
constexpr WORD BN_BUTTONDOWN = 0x0500;
constexpr WORD BN_BUTTONUP = 0x0501;

enum CustButType { CBT_PUSH, CBT_CHECK };

// What every custom control interface offers.
class ICustomControl {
  public:
    virtual ~ICustomControl() = default;
    virtual HWND GetHwnd() = 0;
    // Enables the control (FALSE greys it: it ignores the mouse and the keyboard).
    virtual void Enable(BOOL onOff = TRUE) = 0;
    virtual void Disable() { Enable(FALSE); }
    virtual BOOL IsEnabled() = 0;
};

class ISpinnerControl : public ICustomControl {
  public:
    virtual float GetFVal() = 0;
    virtual int GetIVal() = 0;
    // The step of one click; SetAutoScale makes it follow the value's magnitude.
    virtual void SetAutoScale(BOOL on = TRUE) = 0;
    virtual void SetScale(float s) = 0;
    // Sets the value, held within the limits; notify sends CC_SPINNER_CHANGE to the parent.
    virtual void SetValue(float v, int notify) = 0;
    virtual void SetValue(int v, int notify) = 0;
    // Sets the limits; limitCurValue brings the current value within them.
    virtual void SetLimits(float min, float max, int limitCurValue = TRUE) = 0;
    virtual void SetLimits(int min, int max, int limitCurValue = TRUE) = 0;
    virtual float GetFMin() = 0;
    virtual float GetFMax() = 0;
    // Shows the value in the custom edit hEdit, formatted by type; Enter in the edit sets it.
    virtual void LinkToEdit(HWND hEdit, EditSpinnerType type) = 0;
};

class ICustEdit : public ICustomControl {
  public:
    virtual void GetText(wchar_t* text, int ct) = 0;
    virtual void SetText(const wchar_t* text) = 0;
    virtual void SetText(int i) = 0;
    virtual void SetText(float f, int precision = 3) = 0;
    // The text as a number; valid (when given) says whether the whole text was one.
    virtual int GetInt(BOOL* valid = nullptr) = 0;
    virtual float GetFloat(BOOL* valid = nullptr) = 0;
};

class ICustButton : public ICustomControl {
  public:
    virtual void SetType(CustButType type) = 0;
    virtual void SetCheck(BOOL checked) = 0;
    virtual BOOL IsChecked() = 0;
    virtual void SetText(const wchar_t* text) = 0;
};

class IColorSwatch : public ICustomControl {
  public:
    virtual COLORREF GetColor() = 0;
    virtual Color GetAColor() = 0;
    // Sets the colour; notify sends CC_COLOR_CHANGE to the parent.
    virtual COLORREF SetColor(COLORREF c, int notify = FALSE) = 0;
    virtual Color SetColor(const Color& c, int notify = FALSE) = 0;
};

// Registers the four window classes (once per process; later calls do nothing).
void InitCustomControls();

// The interface of a custom control window, null when the window is not one of that kind.
// Every interface handed out is given back with the matching Release call.
ISpinnerControl* GetISpinner(HWND hCtrl);
void ReleaseISpinner(ISpinnerControl* s);
ICustEdit* GetICustEdit(HWND hCtrl);
void ReleaseICustEdit(ICustEdit* e);
ICustButton* GetICustButton(HWND hCtrl);
void ReleaseICustButton(ICustButton* b);
IColorSwatch* GetIColorSwatch(HWND hCtrl);
void ReleaseIColorSwatch(IColorSwatch* c);

// Interfaces handed out and not yet given back (so that a test can prove none is kept).
int OutstandingCustomControlInterfaces();

// The text a spinner's edit shows for value v with the edit type: integers plainly, other
// numbers with up to three decimals and at least one ("1000.0", "0.05").
std::wstring FormatSpinnerValue(double v, EditSpinnerType type);
