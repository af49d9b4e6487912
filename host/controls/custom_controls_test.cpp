/*
 * Checks the custom controls through the same messages a user's actions produce. A fixture makes a
 * top-level parent whose window procedure records each control notification in the global heard
 * list. Each test creates child controls under it, drives them with the input helpers or direct
 * messages, and compares the value held, the text shown and the notifications heard. TearDown
 * destroys the parent, which takes the children and their control state with it, and checks that
 * the test handed back every interface it took.
 */
#include "host/controls/custom_controls.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <string>
#include <vector>

#include "host/controls/control_input.h"
#include "host/win32/user_input.h"
#include "host/win32/win32.h"

namespace {

// What the parent of the controls heard: message, low and high word of wParam.
struct Heard {
    UINT msg;
    WORD low;
    WORD high;
};
// Global because ParentProc is a plain callback; each SetUp empties it.
std::vector<Heard> heard;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // CC_SPINNER_CHANGE through CC_COLOR_CHANGE are consecutive (WM_USER + 600 to 603), so one
    // range covers all four, while WM_CUSTEDIT_ENTER sits apart.
    if (msg == WM_COMMAND || (msg >= CC_SPINNER_CHANGE && msg <= CC_COLOR_CHANGE) ||
        msg == WM_CUSTEDIT_ENTER) {
        heard.push_back({msg, LOWORD(wParam), HIWORD(wParam)});
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class CustomControls : public testing::Test {
  protected:
    void SetUp() override {
        InitCustomControls();
        // RegisterClassW fails for a class that is already registered, so the parent class is
        // registered on the first SetUp only.
        static bool registered = false;
        if (!registered) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = ParentProc;
            wc.lpszClassName = L"ControlTestParent";
            ASSERT_NE(RegisterClassW(&wc), 0);
            registered = true;
        }
        parent = CreateWindowExW(0, L"ControlTestParent", L"", WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        heard.clear();
        // Compared in TearDown, so an interface kept by one test fails that test rather than later
        // ones.
        outstandingBefore = OutstandingCustomControlInterfaces();
    }
    void TearDown() override {
        // Destroying the parent destroys its children, and their WM_DESTROY erases their state, so
        // each test starts with new controls even when it reuses ids.
        DestroyWindow(parent);
        EXPECT_EQ(OutstandingCustomControlInterfaces(), outstandingBefore)
            << "every interface handed out is handed back";
    }
    // The id travels as hMenu and becomes the control's dialog id, the low word of its
    // notifications; x only keeps the 40 by 20 controls apart.
    HWND Child(const wchar_t* cls, int id, int x, DWORD style = 0, const wchar_t* text = L"") {
        HWND w = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, 10, 40, 20, parent,
                                 reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr,
                                 nullptr);
        EXPECT_NE(w, nullptr) << "class " << std::wstring(cls).size();
        return w;
    }
    std::wstring TextOf(HWND w) {
        wchar_t buf[128] = {};
        GetWindowTextW(w, buf, 128);
        return buf;
    }
    int Count(UINT msg) const {
        int n = 0;
        for (const Heard& h : heard) n += h.msg == msg;
        return n;
    }

    HWND parent = nullptr;
    int outstandingBefore = 0;
};

TEST(SpinnerText, FormatsByEditType) {
    struct Case {
        float v;
        EditSpinnerType type;
        const wchar_t* text;
    } cases[] = {
        {1000.0f, EDITTYPE_UNIVERSE, L"1000.0"}, {0.05f, EDITTYPE_FLOAT, L"0.05"},
        {20.0f, EDITTYPE_FLOAT, L"20.0"},        {-180.0f, EDITTYPE_FLOAT, L"-180.0"},
        {12345.0f, EDITTYPE_INT, L"12345"},      {2.6f, EDITTYPE_POS_INT, L"3"},
        {0.0004f, EDITTYPE_FLOAT, L"0.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatSpinnerValue(c.v, c.type), c.text) << c.v;
    }
}

TEST_F(CustomControls, InterfacesOnlyForTheirOwnClass) {
    HWND spin = Child(L"SpinnerControl", 11, 50);
    HWND edit = Child(L"CustEdit", 10, 0);
    HWND button = Child(L"CustButton", 12, 100);
    // A standard class with no control state, so the class-name check in Hand refuses it.
    HWND plain = Child(L"Static", 13, 150);
    EXPECT_EQ(GetISpinner(edit), nullptr);
    EXPECT_EQ(GetISpinner(plain), nullptr);
    EXPECT_EQ(GetICustEdit(spin), nullptr);
    EXPECT_EQ(GetICustButton(edit), nullptr);
    EXPECT_EQ(GetISpinner(nullptr), nullptr);
    ISpinnerControl* s = GetISpinner(spin);
    ICustButton* b = GetICustButton(button);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(s->GetHwnd(), spin);
    // Only the two successful Gets count; the five null results did not.
    EXPECT_EQ(OutstandingCustomControlInterfaces(), outstandingBefore + 2);
    ReleaseISpinner(s);
    ReleaseICustButton(b);
}

TEST_F(CustomControls, TypedValueGoesThroughTheSpinnerWithinItsLimits) {
    HWND edit = Child(L"CustEdit", 10, 0);
    HWND spin = Child(L"SpinnerControl", 11, 50);
    ISpinnerControl* s = GetISpinner(spin);
    ASSERT_NE(s, nullptr);
    // Limits set before linking survive LinkToEdit, which only raises the minimum for positive
    // types.
    s->SetLimits(0.0f, 500.0f, FALSE);
    s->LinkToEdit(edit, EDITTYPE_FLOAT);
    s->SetValue(20.0f, FALSE);
    EXPECT_EQ(TextOf(edit), L"20.0");
    EXPECT_TRUE(heard.empty()) << "a value set by code is not announced";

    struct Case {
        const wchar_t* typed;
        float value;  // what the spinner holds afterwards
        const wchar_t* shown;
        int changes;  // CC_SPINNER_CHANGE heard
    } cases[] = {
        {L"250", 250.0f, L"250.0", 1},
        {L" 7.5 ", 7.5f, L"7.5", 1},
        {L"900", 500.0f, L"500.0", 1},  // held at the upper limit
        {L"-3", 0.0f, L"0.0", 1},
        {L"12abc", 0.0f, L"0.0", 0},  // not a number: the edit shows the value again
        {L"nan", 0.0f, L"0.0", 0},
        {L"inf", 0.0f, L"0.0", 0},
        {L"", 0.0f, L"0.0", 0},
    };
    for (const Case& c : cases) {
        heard.clear();
        ASSERT_TRUE(UserTypeAndEnter(edit, c.typed));
        EXPECT_FLOAT_EQ(s->GetFVal(), c.value) << std::wstring(c.typed).size();
        EXPECT_EQ(TextOf(edit), c.shown);
        EXPECT_EQ(Count(CC_SPINNER_CHANGE), c.changes);
        EXPECT_EQ(Count(WM_CUSTEDIT_ENTER), 1) << "the edit reports Enter either way";
    }
    ReleaseISpinner(s);
}

TEST_F(CustomControls, ArrowClicksStepAndAnnounceInOrder) {
    HWND edit = Child(L"CustEdit", 10, 0);
    HWND spin = Child(L"SpinnerControl", 11, 50);
    ISpinnerControl* s = GetISpinner(spin);
    ASSERT_NE(s, nullptr);
    s->LinkToEdit(edit, EDITTYPE_FLOAT);
    // A fixed scale: one click up from 2 gives 2.5, then two clicks down give 1.5.
    s->SetScale(0.5f);
    s->SetValue(2.0f, FALSE);
    ASSERT_TRUE(UserSpin(spin, true));
    EXPECT_FLOAT_EQ(s->GetFVal(), 2.5f);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].msg, CC_SPINNER_BUTTONDOWN);
    EXPECT_EQ(heard[1].msg, CC_SPINNER_CHANGE);
    EXPECT_EQ(heard[1].low, 11);
    EXPECT_EQ(heard[2].msg, CC_SPINNER_BUTTONUP);
    EXPECT_EQ(heard[2].high, TRUE) << "a completed click is not cancelled";
    ASSERT_TRUE(UserSpin(spin, false));
    ASSERT_TRUE(UserSpin(spin, false));
    EXPECT_FLOAT_EQ(s->GetFVal(), 1.5f);

    // The automatic scale follows the value's magnitude.
    s->SetScale(SPIN_AUTOSCALE);
    s->SetValue(1000.0f, FALSE);
    UserSpin(spin, true);
    // At 1000 the automatic step is 10 to the power floor(log10(1000)) - 1, which is 100.
    EXPECT_FLOAT_EQ(s->GetFVal(), 1100.0f);
    ReleaseISpinner(s);
}

TEST_F(CustomControls, IntegerSpinnerHoldsEveryIntExactly) {
    HWND edit = Child(L"CustEdit", 10, 0);
    HWND spin = Child(L"SpinnerControl", 11, 50);
    ISpinnerControl* s = GetISpinner(spin);
    ASSERT_NE(s, nullptr);
    // The int overload reaches the double limits unchanged; through a float, this limit would
    // become 2147483648.
    s->SetLimits(0, 2147483647, FALSE);
    s->LinkToEdit(edit, EDITTYPE_INT);
    s->SetValue(2147483647, FALSE);
    EXPECT_EQ(s->GetIVal(), 2147483647);
    EXPECT_EQ(TextOf(edit), L"2147483647");
    // 2^24 + 1 has no float representation, but the double value keeps it exactly.
    UserTypeAndEnter(edit, L"16777217");  // not a float
    EXPECT_EQ(s->GetIVal(), 16777217);
    UserTypeAndEnter(edit, L"-5");
    // Below the lower limit 0, so clamped.
    EXPECT_EQ(s->GetIVal(), 0);
    ReleaseISpinner(s);
}

TEST_F(CustomControls, GreyedControlsIgnoreTheUser) {
    HWND edit = Child(L"CustEdit", 10, 0);
    HWND spin = Child(L"SpinnerControl", 11, 50);
    HWND button = Child(L"CustButton", 12, 100, BS_AUTOCHECKBOX, L"L");
    ISpinnerControl* s = GetISpinner(spin);
    ICustEdit* e = GetICustEdit(edit);
    ICustButton* b = GetICustButton(button);
    ASSERT_TRUE(s && e && b);
    s->LinkToEdit(edit, EDITTYPE_FLOAT);
    s->SetValue(3.0f, FALSE);
    // Greyed through each interface in turn; both the spinner's window and the edit report it.
    s->Enable(FALSE);
    e->Disable();
    b->Enable(FALSE);
    EXPECT_FALSE(IsWindowEnabled(spin));
    EXPECT_FALSE(e->IsEnabled());

    EXPECT_FALSE(UserTypeAndEnter(edit, L"9"));
    EXPECT_FALSE(UserSpin(spin, true));
    // A greyed button takes no press, so this click neither checks it nor sends WM_COMMAND.
    UserClickWindow(button);
    // SendMessageW delivers to a disabled window anyway, so only the IsWindowEnabled check in
    // CustEditProc keeps this from reaching the spinner.
    SendMessageW(edit, WM_KEYDOWN, 0x0D, 0);  // Enter reaching a greyed field anyway
    EXPECT_FLOAT_EQ(s->GetFVal(), 3.0f);
    EXPECT_FALSE(b->IsChecked());
    EXPECT_TRUE(heard.empty());

    s->Enable(TRUE);
    EXPECT_TRUE(s->IsEnabled());
    // Re-enabling restores the arrows at once, and exactly one change is heard because everything
    // before it was ignored.
    EXPECT_TRUE(UserSpin(spin, true));
    EXPECT_EQ(Count(CC_SPINNER_CHANGE), 1);
    ReleaseISpinner(s);
    ReleaseICustEdit(e);
    ReleaseICustButton(b);
}

TEST_F(CustomControls, ButtonClickSendsOneCommandAndTogglesOnlyInCheckMode) {
    // BS_AUTOCHECKBOX in the style puts the button in check mode at creation, while BS_PUSHBUTTON
    // leaves push mode.
    HWND check = Child(L"CustButton", 12, 100, BS_AUTOCHECKBOX, L"L");
    HWND push = Child(L"CustButton", 13, 150, BS_PUSHBUTTON, L"Save");
    ICustButton* c = GetICustButton(check);
    ICustButton* p = GetICustButton(push);
    ASSERT_TRUE(c && p);
    EXPECT_FALSE(c->IsChecked());
    UserClickWindow(check);
    EXPECT_TRUE(c->IsChecked()) << "the check box style asks for check mode";
    UserClickWindow(push);
    EXPECT_FALSE(p->IsChecked());
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].msg, WM_COMMAND);
    EXPECT_EQ(heard[0].low, 12);
    EXPECT_EQ(heard[1].low, 13);

    // Pressed over the button, released away from it: no click.
    heard.clear();
    // (5, 5) lies inside the 40 by 20 button and (300, 300) outside it, so the release clears the
    // press without clicking.
    SendMessageW(check, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(check, WM_LBUTTONUP, 0, MAKELPARAM(300, 300));
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(c->IsChecked());

    // Switching to push mode keeps the current check, which later clicks no longer change.
    c->SetType(CBT_PUSH);
    UserClickWindow(check);
    EXPECT_TRUE(c->IsChecked()) << "push mode leaves the check alone";
    EXPECT_EQ(Count(WM_COMMAND), 1);
    ReleaseICustButton(c);
    ReleaseICustButton(p);
}

TEST_F(CustomControls, ReversedOrNaNLimitsAreRefused) {
    HWND spin = Child(L"SpinnerControl", 11, 50);
    ISpinnerControl* s = GetISpinner(spin);
    ASSERT_NE(s, nullptr);
    s->SetLimits(0.0f, 10.0f, FALSE);
    // Reversed limits and a NaN minimum both fail mn <= mx and leave 0 to 10 in place, even with
    // limitCurValue set.
    s->SetLimits(5.0f, 1.0f, TRUE);
    s->SetLimits(std::numeric_limits<float>::quiet_NaN(), 1.0f, TRUE);
    EXPECT_EQ(s->GetFMin(), 0.0f);
    EXPECT_EQ(s->GetFMax(), 10.0f);
    // A NaN value is dropped before the notify flag is looked at, so it is not announced.
    s->SetValue(std::numeric_limits<float>::quiet_NaN(), TRUE);
    EXPECT_EQ(s->GetFVal(), 0.0f);
    // Clamped to the maximum 10 and announced: the one CC_SPINNER_CHANGE counted below.
    s->SetValue(42.0f, TRUE);
    EXPECT_EQ(s->GetFVal(), 10.0f);
    EXPECT_EQ(Count(CC_SPINNER_CHANGE), 1);
    ReleaseISpinner(s);
}

}  // namespace
