#include "tombola/tombola_dlg_proc.h"

#include "host/win32/win32.h"
#include "tombola/tombola_map.h"

namespace tombola {

const wchar_t kLogoWebAddress[] = L"https://tombola.example.com/";

namespace {
constexpr int kManageTexturesButton = 1001;
constexpr int kLogo = 1007;
}  // namespace

INT_PTR TombolaMapDlgProc::DlgProc(TimeValue, IParamMap2*, HWND, UINT msg, WPARAM wParam, LPARAM) {
    if (msg != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
        case kManageTexturesButton:
            if (map) map->ShowListDialog();
            break;
        case kLogo:
            // Every notification of the logo opens the page: a double click opens it twice.
            ShellExecuteW(nullptr, L"open", kLogoWebAddress, nullptr, nullptr, SW_SHOWNORMAL);
            break;
        default:
            break;
    }
    return TRUE;
}

}  // namespace tombola
