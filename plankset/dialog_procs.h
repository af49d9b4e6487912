// The code behind the modifier's rollouts beyond the automatic controls: greying the partner
// of a switched-on lock, the preset buttons, the "Update" button and the web link of the
// credits. One static object of each class serves the rollouts that name it.
#pragma once

#include "host/params/paramblock2.h"

namespace plankset {

// The "Board Size" rollouts of all five patterns.
class StandardSizeDlgProc : public ParamMap2UserDlgProc {
  public:
    ~StandardSizeDlgProc() override = default;
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    // Static objects: the host never deletes them.
    void DeleteThis() override {}
    void Update(TimeValue t, Interval& valid, IParamMap2* pmap) override;
};

// The "Variation Per Board" rollout.
class VariationPerBoardDlgProc : public ParamMap2UserDlgProc {
  public:
    ~VariationPerBoardDlgProc() override = default;
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override {}
    void Update(TimeValue t, Interval& valid, IParamMap2* pmap) override;
};

// The "Save/Load Presets" rollout.
class SaveLoadIniFileDlgProc : public ParamMap2UserDlgProc {
  public:
    ~SaveLoadIniFileDlgProc() override = default;
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override {}
    void Update(TimeValue t, Interval& valid, IParamMap2* pmap) override;
};

// The "Update" rollout.
class ToggleUpdateDlgProc : public ParamMap2UserDlgProc {
  public:
    ~ToggleUpdateDlgProc() override = default;
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override {}
    void Update(TimeValue, Interval&, IParamMap2*) override {}
};

// The "Floor Pattern" and the "Credits" rollouts.
class CreditsDlgProc : public ParamMap2UserDlgProc {
  public:
    ~CreditsDlgProc() override = default;
    INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override {}
    void Update(TimeValue, Interval&, IParamMap2*) override {}
};

extern StandardSizeDlgProc theStandardSizeDlgProc;
extern VariationPerBoardDlgProc theVariationPerBoardDlgProc;
extern SaveLoadIniFileDlgProc theSaveLoadIniFileDlgProc;
extern ToggleUpdateDlgProc theToggleUpdateDlgProc;
extern CreditsDlgProc theCreditsDlgProc;

// The maker's home page, opened by the credits link.
extern const wchar_t kMakerWebAddress[];

// Enables the partner rows of the "Board Size" locks while the lock is off and greys them
// while it is on; rows the dialog lacks are skipped.
void UpdateStandardSizeLocks(IParamBlock2* pblock, HWND hWnd);
// The same for the y rows of the "Variation Per Board" rollout under Offset_L.
void UpdateVariationLocks(IParamBlock2* pblock, HWND hWnd);

}  // namespace plankset
