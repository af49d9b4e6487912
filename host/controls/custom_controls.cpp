/*
 * Implements the four custom control window classes and the interfaces a plug-in uses to drive
 * them. Each window's state is a Control subclass kept in a process-wide map keyed by window. Find
 * creates that state the first time a window procedure or Hand sees the window, and WM_DESTROY
 * erases it. Window procedures turn mouse and key messages into calls on that state, which reports
 * back to the parent with SendMessageW. Once LinkToEdit runs, a spinner and a custom edit point at
 * each other: the spinner writes its formatted value into the edit, and Enter in the edit feeds
 * the parsed text back through the spinner's limits.
 */
#include "host/controls/custom_controls.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <unordered_map>

namespace {

// The enumerator order is also the index into the class-name table in Hand, so the two must stay
// in the same order.
enum class Kind { Spinner, Edit, Button, Swatch };

constexpr WPARAM kEnterKey = 0x0D;  // VK_RETURN

class Control;
// The state of every custom control window, by window. A control's state lives from its first
// message to its WM_DESTROY.
std::unordered_map<HWND, std::unique_ptr<Control>>& Controls() {
    // A function-local static, so it exists before any window procedure runs; each entry owns its
    // control, so erasing an entry deletes it.
    static std::unordered_map<HWND, std::unique_ptr<Control>> controls;
    return controls;
}
// Raised by each successful Hand and lowered by each GiveBack of a non-null pointer; asking twice
// for the same window counts twice.
int outstandingInterfaces = 0;

// Base of the four control states; kind records which subclass was made, so Find can refuse a
// window asked for as the wrong kind before the caller's static_cast.
class Control {
  public:
    Control(HWND w, Kind k) : hwnd(w), kind(k) {}
    virtual ~Control() = default;
    HWND hwnd;
    Kind kind;

  protected:
    // SendMessageW runs the parent's procedure before returning, so the parent sees each
    // notification in the order the control sends it, with lParam carrying the control's window. A
    // control without a parent notifies no one.
    void Notify(UINT msg, WPARAM wParam) {
        if (HWND parent = GetParent(hwnd)) {
            SendMessageW(parent, msg, wParam, reinterpret_cast<LPARAM>(hwnd));
        }
    }
    // The id given at creation (a child window's hMenu argument), cut to the low word it occupies
    // in every notification.
    WORD Id() const { return static_cast<WORD>(GetDlgCtrlID(hwnd)); }
};

class SpinnerControl;

class CustEditControl : public Control, public ICustEdit {
  public:
    explicit CustEditControl(HWND w) : Control(w, Kind::Edit) {}
    HWND GetHwnd() override { return hwnd; }
    void Enable(BOOL onOff) override { EnableWindow(hwnd, onOff); }
    BOOL IsEnabled() override { return IsWindowEnabled(hwnd); }
    void GetText(wchar_t* text, int ct) override { GetWindowTextW(hwnd, text, ct); }
    void SetText(const wchar_t* text) override { SetWindowTextW(hwnd, text ? text : L""); }
    void SetText(int i) override { SetText(std::to_wstring(i).c_str()); }
    void SetText(float f, int precision) override {
        wchar_t buf[64];
        std::swprintf(buf, 64, L"%.*f", precision, static_cast<double>(f));
        SetText(buf);
    }
    // Out-of-range text gives 0 and invalid rather than a wrapped value; in range it rounds half
    // away from zero, so "2.5" gives 3 and "-2.5" gives -3.
    int GetInt(BOOL* valid) override {
        double d = 0.0;
        bool ok = Parse(d) && d >= INT_MIN && d <= INT_MAX;
        if (valid) *valid = ok;
        return ok ? static_cast<int>(std::lround(d)) : 0;
    }
    float GetFloat(BOOL* valid) override {
        double d = 0.0;
        // Rejects numbers a float cannot hold, so "1e39" is invalid instead of becoming infinity.
        bool ok = Parse(d) && std::fabs(d) <= static_cast<double>(FLT_MAX);
        if (valid) *valid = ok;
        return ok ? static_cast<float>(d) : 0.0f;
    }
    // The whole text as one finite number (blanks around it allowed).
    bool Parse(double& d) {
        // Longer text is cut to 255 characters before parsing.
        wchar_t buf[256];
        GetWindowTextW(hwnd, buf, 256);
        wchar_t* end = nullptr;
        // wcstod skips leading blanks itself, and end marks the first character it did not use. So
        // "12abc" stops at 'a' and fails the end test below, while "nan" and "inf" parse but fail
        // isfinite.
        d = std::wcstod(buf, &end);
        if (end == buf) return false;
        while (*end == L' ' || *end == L'\t') ++end;
        return *end == 0 && std::isfinite(d);
    }
    // Enter: the linked spinner takes the text, then the parent hears of it.
    void OnEnter();

    // The spinner linked to this edit, not owned. LinkToEdit sets it, and the spinner's destructor
    // or a relink clears it, so OnEnter only follows a live link.
    SpinnerControl* spinner = nullptr;
};

class SpinnerControl : public Control, public ISpinnerControl {
  public:
    explicit SpinnerControl(HWND w) : Control(w, Kind::Spinner) {}
    ~SpinnerControl() override;
    HWND GetHwnd() override { return hwnd; }
    void Enable(BOOL onOff) override { EnableWindow(hwnd, onOff); }
    BOOL IsEnabled() override { return IsWindowEnabled(hwnd); }
    float GetFVal() override { return static_cast<float>(value); }
    int GetIVal() override { return static_cast<int>(std::lround(value)); }
    void SetAutoScale(BOOL on) override { autoScale = on != 0; }
    void SetScale(float s) override {
        // The automatic scale is asked for with its own value too.
        autoScale = s == SPIN_AUTOSCALE || !(s > 0.0f);
        if (!autoScale) scale = s;
    }
    void SetValue(float v, int notify) override { Set(static_cast<double>(v), notify); }
    // Integers are held exactly, beyond the 24 bits of a float.
    void SetValue(int v, int notify) override { Set(static_cast<double>(v), notify); }
    void SetLimits(float mn, float mx, int limitCurValue) override {
        Limits(static_cast<double>(mn), static_cast<double>(mx), limitCurValue);
    }
    void SetLimits(int mn, int mx, int limitCurValue) override {
        Limits(static_cast<double>(mn), static_cast<double>(mx), limitCurValue);
    }
    float GetFMin() override { return static_cast<float>(lowLimit); }
    float GetFMax() override { return static_cast<float>(highLimit); }
    void LinkToEdit(HWND hEdit, EditSpinnerType type) override;

    // Shared by both SetValue overloads, the arrows and typed text. An integer spinner rounds
    // first, then the value is clamped to the limits and the edit redrawn. notify is the only way
    // this sends CC_SPINNER_CHANGE, so a value set by code stays silent unless asked.
    void Set(double v, int notify) {
        if (!std::isfinite(v)) return;  // a control never shows what is not a number
        value = Limited(IsInt() ? std::round(v) : v);
        Show();
        if (notify) SendNotify(CC_SPINNER_CHANGE, FALSE);
    }
    void Limits(double mn, double mx, int limitCurValue) {
        if (!(mn <= mx)) return;  // reversed or not-a-number limits are refused
        lowLimit = mn;
        highLimit = mx;
        // Bringing the value within the new limits redraws the edit but sends no
        // CC_SPINNER_CHANGE.
        if (limitCurValue) {
            value = Limited(value);
            Show();
        }
    }
    // One click of an arrow.
    void Step(bool up) {
        double step = Step();
        // Sends nothing itself: SpinnerProc sends BUTTONDOWN before this call and CHANGE after it.
        // With scale 0.5 and value 2, an up click gives 2.5.
        Set(up ? value + step : value - step, FALSE);
    }
    // The step of one click: with the automatic scale a tenth of the value's decimal
    // magnitude (1000 steps by 100, 70 by 1, 0.2 by 0.01), at least 0.001, and at least 1 for
    // an integer spinner.
    double Step() const {
        double s = static_cast<double>(scale);
        if (autoScale) {
            double mag = std::fabs(value);
            // A value of 0 has no logarithm, so it steps by 0.1.
            s = mag > 0.0 ? std::pow(10.0, std::floor(std::log10(mag)) - 1.0) : 0.1;
            s = std::fmax(s, 0.001);
        }
        // For an integer spinner the step is rounded and raised to at least 1; otherwise the
        // automatic 0.1 at value 0 would round to 0 and the arrows would never move.
        return IsInt() ? std::fmax(1.0, std::round(s)) : s;
    }
    // The edit's text typed by the user: taken when it is a number, else the edit shows the
    // value again.
    bool TakeEditText() {
        if (!edit) return false;
        double d = 0.0;
        if (!edit->Parse(d)) {
            // Puts the formatted current value back over the rejected text, so the edit never
            // shows something the spinner does not hold.
            Show();
            return false;
        }
        // A parsed number counts as taken even when clamping changes it: "900" with limits 0 to
        // 500 leaves 500 and returns true, so the caller still announces a change.
        Set(d, FALSE);
        return true;
    }
    void Show() {
        // SetText only calls SetWindowTextW, and Enter is handled only for WM_CHAR and WM_KEYDOWN,
        // so showing a value cannot feed back into TakeEditText.
        if (edit) edit->SetText(FormatSpinnerValue(value, editType).c_str());
    }
    WPARAM MakeWParam(BOOL high) const {
        // Low word the control id, high word the flag: id 11 with TRUE gives 0x0001000B.
        return static_cast<WPARAM>(Id()) | (static_cast<WPARAM>(high & 0xFFFF) << 16);
    }
    void SendNotify(UINT msg, BOOL high) { Notify(msg, MakeWParam(high)); }

    CustEditControl* edit = nullptr;
    // Set by a left press on the spinner and cleared by the release, so a release that did not
    // start here sends no BUTTONUP.
    bool pressed = false;

  private:
    bool IsInt() const { return editType == EDITTYPE_INT || editType == EDITTYPE_POS_INT; }
    double Limited(double v) const { return std::fmin(highLimit, std::fmax(lowLimit, v)); }

    // All arithmetic works on this double, and the getters convert only when read.
    double value = 0.0;
    // A float spinner's limits are the float range, so that every value it holds is a float.
    double lowLimit = -static_cast<double>(FLT_MAX), highLimit = static_cast<double>(FLT_MAX);
    // The step per click, used only while autoScale is off.
    float scale = 0.1f;
    bool autoScale = true;
    // Chooses the rounding in Set and Step and the text format in Show; only LinkToEdit changes
    // it.
    EditSpinnerType editType = EDITTYPE_FLOAT;

    friend class CustEditControl;
};

SpinnerControl::~SpinnerControl() {
    // The edit can outlive the spinner, and clearing its back pointer stops a later Enter from
    // calling into freed state.
    if (edit) edit->spinner = nullptr;
}

void SpinnerControl::LinkToEdit(HWND hEdit, EditSpinnerType type) {
    // Relinking first detaches the previous edit, so two edits never both point here.
    if (edit) edit->spinner = nullptr;
    // GetICustEdit hands out only state of kind Edit, which is a CustEditControl, so the cast
    // holds. It also creates that state if the edit has had no message yet. A window that is not a
    // custom edit gives null, and the spinner then shows nothing.
    edit = static_cast<CustEditControl*>(GetICustEdit(hEdit));
    if (edit) {
        ReleaseICustEdit(edit);  // the link is the host's own, not a plug-in's interface
        edit->spinner = this;
    }
    editType = type;
    // Positive types raise the lower limit to 0 but never lower a minimum already above it; the
    // upper limit stays.
    if (type == EDITTYPE_POS_INT || type == EDITTYPE_POS_FLOAT) lowLimit = std::fmax(lowLimit, 0.0);
    // The held value is brought into line with the new type and limits at once: 2.6 becomes 3 for
    // an integer edit.
    value = Limited(IsInt() ? std::round(value) : value);
    Show();
}

void CustEditControl::OnEnter() {
    // The spinner's change is sent first, and only when the text was a number; the Enter
    // notification then goes out in every case.
    if (spinner && spinner->TakeEditText()) spinner->SendNotify(CC_SPINNER_CHANGE, FALSE);
    Notify(WM_CUSTEDIT_ENTER, Id());
}

class CustButtonControl : public Control, public ICustButton {
  public:
    explicit CustButtonControl(HWND w) : Control(w, Kind::Button) {
        // A template asks for check mode with the check box style.
        LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
        // The low four style bits hold the button type.
        LONG_PTR type = style & 0xF;
        if (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX) mode = CBT_CHECK;
    }
    HWND GetHwnd() override { return hwnd; }
    void Enable(BOOL onOff) override {
        EnableWindow(hwnd, onOff);
        // A press in progress when the button is greyed is dropped, so a later release cannot
        // complete it.
        if (!onOff) pressed = false;
    }
    BOOL IsEnabled() override { return IsWindowEnabled(hwnd); }
    void SetType(CustButType type) override { mode = type; }
    void SetCheck(BOOL c) override { checked = c != 0; }
    BOOL IsChecked() override { return checked; }
    void SetText(const wchar_t* text) override { SetWindowTextW(hwnd, text ? text : L""); }

    // A press and release over the button: one click, one WM_COMMAND.
    void Click() {
        if (mode == CBT_CHECK) checked = !checked;
        // The check flips before the parent hears BN_CLICKED, so a parent that reads IsChecked in
        // its WM_COMMAND handler sees the new state.
        Notify(WM_COMMAND, static_cast<WPARAM>(Id()) | (static_cast<WPARAM>(BN_CLICKED) << 16));
    }

    CustButType mode = CBT_PUSH;
    bool checked = false;
    bool pressed = false;
};

class ColorSwatchControl : public Control, public IColorSwatch {
  public:
    explicit ColorSwatchControl(HWND w) : Control(w, Kind::Swatch) {}
    HWND GetHwnd() override { return hwnd; }
    void Enable(BOOL onOff) override { EnableWindow(hwnd, onOff); }
    BOOL IsEnabled() override { return IsWindowEnabled(hwnd); }
    COLORREF GetColor() override {
        auto byte = [](float f) {
            // Each channel is clamped to 0..1 and scaled to a byte with rounding: 0.5 gives
            // lround(127.5) = 128.
            return static_cast<COLORREF>(std::lround(std::fmin(1.0f, std::fmax(0.0f, f)) * 255.0f));
        };
        // COLORREF order: red in the low byte, blue in the third.
        return byte(color.r) | (byte(color.g) << 8) | (byte(color.b) << 16);
    }
    Color GetAColor() override { return color; }
    COLORREF SetColor(COLORREF c, int notify) override {
        COLORREF old = GetColor();
        // Each byte maps to a float by dividing by 255, so 0xFF becomes 1.0, and a COLORREF comes
        // back unchanged from GetColor.
        SetColor(Color(static_cast<float>(c & 0xFF) / 255.0f,
                       static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                       static_cast<float>((c >> 16) & 0xFF) / 255.0f),
                 notify);
        return old;
    }
    Color SetColor(const Color& c, int notify) override {
        Color old = color;
        color = c;
        // The colour is stored whether or not notify is set; only the parent message depends on
        // it.
        if (notify) Notify(CC_COLOR_CHANGE, Id());
        return old;
    }
    Color color{0.0f, 0.0f, 0.0f};
};

std::unique_ptr<Control> Make(HWND hwnd, Kind kind) {
    switch (kind) {
        case Kind::Spinner:
            return std::make_unique<SpinnerControl>(hwnd);
        case Kind::Edit:
            return std::make_unique<CustEditControl>(hwnd);
        case Kind::Button:
            return std::make_unique<CustButtonControl>(hwnd);
        case Kind::Swatch:
            return std::make_unique<ColorSwatchControl>(hwnd);
    }
    // Reached only for a value outside the enum.
    return nullptr;
}

// The control of window hwnd when it is of that kind, made on first use.
Control* Find(HWND hwnd, Kind kind, bool create) {
    if (!hwnd) return nullptr;
    auto& all = Controls();
    auto it = all.find(hwnd);
    // A window keeps the kind it was first made with, so asking for another kind gives null
    // instead of a wrong cast.
    if (it != all.end()) return it->second->kind == kind ? it->second.get() : nullptr;
    if (!create) return nullptr;
    // The lookup above has already returned for an existing key, so emplace always inserts here.
    return all.emplace(hwnd, Make(hwnd, kind)).first->second.get();
}

template <typename T>
T* FindAs(HWND hwnd, Kind kind, bool create) {
    return static_cast<T*>(Find(hwnd, kind, create));
}

// The common tail of the four window procedures: the state goes with the window.
LRESULT Common(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Erasing deletes the state, so each window procedure must make this its last use of the
    // control pointer.
    if (msg == WM_DESTROY) Controls().erase(hwnd);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool InClient(HWND hwnd, LPARAM lParam) {
    RECT r{};
    GetClientRect(hwnd, &r);
    // The coordinates are cast to short because a release outside the window can carry a negative
    // x or y: 0xFFFB reads as -5, which falls outside the rectangle.
    POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    return PtInRect(&r, p) != 0;
}

LRESULT CALLBACK SpinnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // WM_DESTROY does not create state for a window never seen, since Common would erase it at
    // once.
    auto* s = FindAs<SpinnerControl>(hwnd, Kind::Spinner, msg != WM_DESTROY);
    if (!s) return Common(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_LBUTTONDOWN: {
            // A disabled control hears no mouse: Windows does not deliver it.
            if (!IsWindowEnabled(hwnd)) return 0;
            RECT r{};
            GetClientRect(hwnd, &r);
            // The upper half means up: on a 20-pixel-high spinner, a y below 10 steps up.
            bool up = static_cast<short>(HIWORD(lParam)) < (r.bottom - r.top) / 2;
            s->pressed = true;
            s->SendNotify(CC_SPINNER_BUTTONDOWN, FALSE);
            s->Step(up);
            // Each click is announced in this order: BUTTONDOWN, then CHANGE after the step, then
            // BUTTONUP on release.
            s->SendNotify(CC_SPINNER_CHANGE, FALSE);
            return 0;
        }
        case WM_LBUTTONUP:
            if (!s->pressed) return 0;
            s->pressed = false;
            // High word TRUE tells the parent the change was not cancelled.
            s->SendNotify(CC_SPINNER_BUTTONUP, TRUE);
            return 0;
        default:
            return Common(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK CustEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* e = FindAs<CustEditControl>(hwnd, Kind::Edit, msg != WM_DESTROY);
    if (!e) return Common(hwnd, msg, wParam, lParam);
    // Enter in either message form is swallowed with 0, even on a greyed edit, so it never reaches
    // DefWindowProcW.
    if ((msg == WM_CHAR || msg == WM_KEYDOWN) && wParam == kEnterKey) {
        if (IsWindowEnabled(hwnd)) e->OnEnter();
        return 0;
    }
    return Common(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK CustButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* b = FindAs<CustButtonControl>(hwnd, Kind::Button, msg != WM_DESTROY);
    if (!b) return Common(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_LBUTTONDOWN:
            // A greyed button records no press, so its release cannot click.
            if (IsWindowEnabled(hwnd)) b->pressed = true;
            return 0;
        case WM_LBUTTONUP:
            // Released away from the button: no click.
            if (b->pressed && InClient(hwnd, lParam)) {
                b->pressed = false;
                b->Click();
            }
            // Cleared on every release, clicked or not.
            b->pressed = false;
            return 0;
        case BM_CLICK:
            // BM_CLICK skips the press and release tracking but still respects the greyed state.
            if (IsWindowEnabled(hwnd)) b->Click();
            return 0;
        case BM_GETCHECK:
            return b->checked ? BST_CHECKED : BST_UNCHECKED;
        case BM_SETCHECK:
            // Any value other than BST_CHECKED, including BST_INDETERMINATE, clears the check, and
            // this sends no WM_COMMAND.
            b->checked = wParam == BST_CHECKED;
            return 0;
        default:
            return Common(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK ColorSwatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The swatch handles no message itself; this call only makes its state exist so that
    // GetIColorSwatch finds it.
    FindAs<ColorSwatchControl>(hwnd, Kind::Swatch, msg != WM_DESTROY);
    return Common(hwnd, msg, wParam, lParam);
}

template <typename I, typename T>
I* Hand(HWND hwnd, Kind kind) {
    // Only a window of the control's class has the control (the class names are the host's).
    auto* c = FindAs<T>(hwnd, kind, false);
    if (!c) {
        wchar_t cls[64] = {};
        // No state yet, so the window's class name decides whether it may have a control of this
        // kind.
        if (!hwnd || !GetClassNameW(hwnd, cls, 64)) return nullptr;
        static const wchar_t* const kNames[] = {L"SpinnerControl", L"CustEdit", L"CustButton",
                                                L"ColorSwatch"};
        if (std::wcscmp(cls, kNames[static_cast<int>(kind)]) != 0) return nullptr;
        c = FindAs<T>(hwnd, kind, true);
    }
    ++outstandingInterfaces;
    return c;
}

void GiveBack(const void* p) {
    // Null is never counted, so releasing the null result of a failed Get leaves the count as it
    // was.
    if (p) --outstandingInterfaces;
}

}  // namespace

void InitCustomControls() {
    static bool done = false;
    // Guards the four registrations, so later calls return at once.
    if (done) return;
    done = true;
    struct Class {
        const wchar_t* name;
        WNDPROC proc;
    };
    const Class classes[] = {{L"SpinnerControl", SpinnerProc},
                             {L"CustEdit", CustEditProc},
                             {L"CustButton", CustButtonProc},
                             {L"ColorSwatch", ColorSwatchProc}};
    for (const Class& c : classes) {
        // Only the procedure and the name are set, and each procedure passes unhandled messages to
        // DefWindowProcW.
        WNDCLASSW wc{};
        wc.lpfnWndProc = c.proc;
        wc.lpszClassName = c.name;
        RegisterClassW(&wc);
    }
}

ISpinnerControl* GetISpinner(HWND h) {
    return Hand<ISpinnerControl, SpinnerControl>(h, Kind::Spinner);
}
void ReleaseISpinner(ISpinnerControl* s) { GiveBack(s); }
ICustEdit* GetICustEdit(HWND h) { return Hand<ICustEdit, CustEditControl>(h, Kind::Edit); }
void ReleaseICustEdit(ICustEdit* e) { GiveBack(e); }
ICustButton* GetICustButton(HWND h) {
    return Hand<ICustButton, CustButtonControl>(h, Kind::Button);
}
void ReleaseICustButton(ICustButton* b) { GiveBack(b); }
IColorSwatch* GetIColorSwatch(HWND h) {
    return Hand<IColorSwatch, ColorSwatchControl>(h, Kind::Swatch);
}
void ReleaseIColorSwatch(IColorSwatch* c) { GiveBack(c); }

int OutstandingCustomControlInterfaces() { return outstandingInterfaces; }

std::wstring FormatSpinnerValue(double v, EditSpinnerType type) {
    wchar_t buf[64];
    if (type == EDITTYPE_INT || type == EDITTYPE_POS_INT) {
        // Integer types round half away from zero, so 2.6 prints as 3.
        std::swprintf(buf, 64, L"%ld", std::lround(v));
        return buf;
    }
    std::swprintf(buf, 64, L"%.3f", v);
    std::wstring s = buf;
    // Trailing zeros go, one decimal stays.
    while (s.size() > 2 && s.back() == L'0' && s[s.size() - 2] != L'.') s.pop_back();
    return s;
}
