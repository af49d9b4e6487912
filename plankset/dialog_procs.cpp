#include "plankset/dialog_procs.h"

#include "host/controls/custom_controls.h"
#include "host/win32/win32.h"
#include "plankset/hyperlink.h"
#include "plankset/plankset_mod.h"
#include "plankset/plankset_params.h"

namespace plankset {

const wchar_t kMakerWebAddress[] = L"https://plankset.example.com/";

namespace {

// Control ids of the rollouts.
constexpr int kSaveButton = 1059;
constexpr int kLoadButton = 1060;
constexpr int kUpdateButton = 1058;
constexpr int kCreditsLink = 1073;

// A partner row: the spinner's and the edit's dialog item.
struct LockRow {
    int spinner;
    int edit;
};

// Enables (or greys) the row's spinner, then its edit; an item the dialog lacks, or one that
// is not such a control, is skipped. Interfaces are handed back as the host asks.
void EnableRow(HWND hWnd, const LockRow& row, BOOL on) {
    if (ISpinnerControl* spin = GetISpinner(GetDlgItem(hWnd, row.spinner))) {
        spin->Enable(on);
        ReleaseISpinner(spin);
    }
    if (ICustEdit* edit = GetICustEdit(GetDlgItem(hWnd, row.edit))) {
        edit->Enable(on);
        ReleaseICustEdit(edit);
    }
}

// The modifier that holds the rollout's block, or null.
PlanksetMod* OwnerOf(IParamMap2* map) {
    IParamBlock2* pb = map ? map->GetParamBlock() : nullptr;
    return pb ? dynamic_cast<PlanksetMod*>(pb->GetOwner()) : nullptr;
}

}  // namespace

void UpdateStandardSizeLocks(IParamBlock2* pblock, HWND hWnd) {
    if (!pblock) return;
    struct Lock {
        ParamID lock;
        LockRow row;
    };
    static const Lock kLocks[] = {{Length_L, {1529, 1528}},
                                  {Width_L, {1532, 1531}},
                                  {Grout_L, {1535, 1534}},
                                  {BevelL, {1547, 1546}},
                                  {RowOffset_L, {1550, 1551}}};
    for (const Lock& l : kLocks) EnableRow(hWnd, l.row, pblock->GetInt(l.lock, 0, 0) == 0);
}

void UpdateVariationLocks(IParamBlock2* pblock, HWND hWnd) {
    if (!pblock) return;
    static const LockRow kRows[] = {{1034, 1033}, {1036, 1035}, {1038, 1037}};
    BOOL on = pblock->GetInt(Offset_L, 0, 0) == 0;
    for (const LockRow& r : kRows) EnableRow(hWnd, r, on);
}

INT_PTR StandardSizeDlgProc::DlgProc(TimeValue, IParamMap2* map, HWND hWnd, UINT msg, WPARAM,
                                     LPARAM) {
    if (msg == WM_INITDIALOG && map) UpdateStandardSizeLocks(map->GetParamBlock(), hWnd);
    return FALSE;
}

void StandardSizeDlgProc::Update(TimeValue, Interval&, IParamMap2* pmap) {
    if (pmap) UpdateStandardSizeLocks(pmap->GetParamBlock(), pmap->GetHWnd());
}

INT_PTR VariationPerBoardDlgProc::DlgProc(TimeValue, IParamMap2* map, HWND hWnd, UINT msg, WPARAM,
                                          LPARAM) {
    if (msg == WM_INITDIALOG && map) UpdateVariationLocks(map->GetParamBlock(), hWnd);
    return FALSE;
}

void VariationPerBoardDlgProc::Update(TimeValue, Interval&, IParamMap2* pmap) {
    if (pmap) UpdateVariationLocks(pmap->GetParamBlock(), pmap->GetHWnd());
}

INT_PTR SaveLoadIniFileDlgProc::DlgProc(TimeValue, IParamMap2* map, HWND, UINT msg, WPARAM wParam,
                                        LPARAM) {
    if (msg != WM_COMMAND) return FALSE;
    PlanksetMod* mod = OwnerOf(map);
    if (!mod) return FALSE;
    switch (LOWORD(wParam)) {
        case kSaveButton:
            mod->SavePreset();
            break;
        case kLoadButton:
            mod->LoadPreset();
            break;
        default:
            break;
    }
    return FALSE;
}

// The per-board random U and V offsets only act on boards of the Standard generator, which
// every pattern value but Herringbone, Chevron, Basket Weave and Hexagon builds: for those
// four the two check boxes of the "UV Settings" rollout are greyed, so that the user sees
// they do nothing. The presets rollout itself has nothing that depends on the pattern.
void SaveLoadIniFileDlgProc::Update(TimeValue, Interval&, IParamMap2* pmap) {
    IParamBlock2* pb = pmap ? pmap->GetParamBlock() : nullptr;
    if (!pb) return;
    IParamMap2* uv = pb->GetMap(RolloutUVSettings);
    if (!uv) return;
    int pattern = pb->GetInt(FloorPattern, 0, 0);
    BOOL standard = pattern != Herringbone && pattern != Chevron && pattern != BasketWeave &&
                    pattern != Hexagon;
    uv->Enable(RandomOffsetU, standard);
    uv->Enable(RandomOffsetV, standard);
}

INT_PTR ToggleUpdateDlgProc::DlgProc(TimeValue, IParamMap2* map, HWND, UINT msg, WPARAM wParam,
                                     LPARAM) {
    if (msg != WM_COMMAND) return FALSE;
    PlanksetMod* mod = OwnerOf(map);
    if (!mod) return FALSE;
    if (LOWORD(wParam) == kUpdateButton) {
        // An empty cache makes the next evaluation build the floor, even while LiveUpdate
        // asks to reuse it.
        mod->FreeCaches();
        mod->NotifyDependents(FOREVER, PART_GEOM, REFMSG_CHANGE, NOTIFY_ALL, TRUE, nullptr);
    }
    return FALSE;
}

INT_PTR CreditsDlgProc::DlgProc(TimeValue, IParamMap2*, HWND hWnd, UINT msg, WPARAM wParam,
                                LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            // The "Floor Pattern" rollout, served here too, has no link to convert.
            if (HWND link = GetDlgItem(hWnd, kCreditsLink)) HyperlinkFromStatic(link);
            return FALSE;
        case WM_COMMAND:
            if (LOWORD(wParam) != kCreditsLink) return FALSE;
            ShellExecuteW(hWnd, L"open", kMakerWebAddress, nullptr, nullptr, SW_SHOWNORMAL);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace plankset
