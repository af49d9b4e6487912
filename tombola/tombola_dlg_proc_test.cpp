// The texture map's rollout as a user meets it: opened by CreateParamDlg, its button and logo
// clicked through the platform's messages.
#include "tombola/tombola_dlg_proc.h"

#include <gtest/gtest.h>

#include "host/controls/control_input.h"
#include "host/controls/custom_controls.h"
#include "host/win32/user_input.h"
#include "host/win32/win32.h"
#include "tombola/testing/map_fixture.h"

namespace tombola {
namespace {

// Each test starts with the rollout open: SetUp makes it through CreateParamDlg and finds its
// window through the block's map, and TearDown checks that deleting the dialog leaves no window
// behind.
class TombolaRollout : public testing::MapFixture {
  protected:
    void SetUp() override {
        MapFixture::SetUp();
        // The log is shared across tests, so it is emptied here and every size the tests check
        // counts only their own calls.
        ClearShellExecuteLog();
        // Counted before the dialog exists, so TearDown's comparison catches any window the
        // rollout leaves once it is deleted.
        windowsBefore = LiveWindowCount();
        dlg = map->CreateParamDlg(nullptr, nullptr);
        ASSERT_NE(dlg, nullptr);
        IParamMap2* pmap = pb->GetMap(TOMBOLA_ROLLOUT);
        ASSERT_NE(pmap, nullptr);
        rollout = pmap->GetHWnd();
        ASSERT_NE(rollout, nullptr) << "template 114 builds";
    }
    void TearDown() override {
        // The dialog goes before the window count is compared and before MapFixture::TearDown
        // deletes the map it points to.
        if (dlg) dlg->DeleteThis();
        EXPECT_EQ(LiveWindowCount(), windowsBefore);
        MapFixture::TearDown();
    }
    HWND Item(int id) { return GetDlgItem(rollout, id); }

    ParamDlg* dlg = nullptr;
    HWND rollout = nullptr;
    std::size_t windowsBefore = 0;
};

TEST_F(TombolaRollout, LogoOpensThePageOncePerCommand) {
    HWND logo = Item(1007);
    ASSERT_NE(logo, nullptr);
    UserClickWindow(logo);
    ASSERT_EQ(ShellExecuteLog().size(), 1u);
    const ShellExecuteRecord& r = ShellExecuteLog()[0];
    EXPECT_EQ(r.owner, nullptr);
    EXPECT_EQ(r.operation, L"open");
    EXPECT_EQ(r.file, kLogoWebAddress);
    EXPECT_TRUE(r.nullParameters);
    EXPECT_TRUE(r.nullDirectory);
    EXPECT_EQ(r.showCommand, SW_SHOWNORMAL);
    // A double click: the static reports it as one more command, which opens the page again.
    SendMessageW(rollout, WM_COMMAND, MAKEWPARAM(1007, STN_DBLCLK), reinterpret_cast<LPARAM>(logo));
    EXPECT_EQ(ShellExecuteLog().size(), 2u);
}

TEST_F(TombolaRollout, ManageTexturesOpensNoPageAndEveryCommandIsHandled) {
    // CreateParamDlg installed a new TombolaMapDlgProc on the descriptor's first map definition,
    // so the procedure is taken from there and called directly.
    auto* proc = dynamic_cast<TombolaMapDlgProc*>(TombolaMapParamBlockDesc.GetMapDef(0)->dlgProc);
    ASSERT_NE(proc, nullptr);
    IParamMap2* pmap = pb->GetMap(TOMBOLA_ROLLOUT);
    EXPECT_EQ(proc->DlgProc(0, pmap, rollout, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0), TRUE);
    // DlgProc has no case for 1006, yet it still returns TRUE because every WM_COMMAND counts as
    // handled.
    EXPECT_EQ(proc->DlgProc(0, pmap, rollout, WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED), 0), TRUE);
    // A message other than WM_COMMAND is refused with FALSE before LOWORD(wParam) is read.
    EXPECT_EQ(proc->DlgProc(0, pmap, rollout, WM_INITDIALOG, 0, 0), FALSE);
    EXPECT_TRUE(ShellExecuteLog().empty());
    UserClickWindow(Item(1001));
    EXPECT_TRUE(ShellExecuteLog().empty());
}

TEST_F(TombolaRollout, ControlsShowAndSetTheParameters) {
    wchar_t text[32] = {};
    GetWindowTextW(Item(1015), text, 32);
    EXPECT_STREQ(text, L"12345");
    UserTypeAndEnter(Item(1015), L"200000");
    EXPECT_EQ(pb->GetInt(param::seed, 0), 99999) << "held in the seed's range";
    UserClickWindow(Item(1003));
    EXPECT_EQ(pb->GetInt(param::rnd_by, 0), 1);
    UserClickWindow(Item(1082));
    EXPECT_EQ(pb->GetInt(param::use_color, 0), 1);
    UserTypeAndEnter(Item(1512), L"90");
    // 90 × π / 180 = 1.5707964 radians, checked within 1e-6.
    EXPECT_NEAR(pb->GetFloat(param::rotate, 0), 1.5707964f, 1e-6f)
        << "degrees shown, radians stored";
}

}  // namespace
}  // namespace tombola
