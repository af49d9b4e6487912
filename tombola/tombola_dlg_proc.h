// TombolaMapDlgProc: the code behind the map's rollout: the "Manage Textures" button and the
// logo. The map makes one on the host's heap each time its rollout opens; it deletes itself
// when the host lets it go.
#pragma once

#include "host/params/paramblock2.h"

namespace tombola {

class TombolaMap;

// The web page that a click on the logo opens.
extern const wchar_t kLogoWebAddress[];

class TombolaMapDlgProc : public ParamMap2UserDlgProc, public MaxHeapOperators {
  public:
    explicit TombolaMapDlgProc(TombolaMap* m) : map(m) {}
    // WM_COMMAND from the button opens the list dialog, from the logo the web page; every
    // WM_COMMAND counts as handled.
    INT_PTR DlgProc(TimeValue t, IParamMap2* pmap, HWND hWnd, UINT msg, WPARAM wParam,
                    LPARAM lParam) override;
    void DeleteThis() override { delete this; }
    void SetThing(ReferenceTarget* m) override;

    TombolaMap* GetMap() const { return map; }

  private:
    TombolaMap* map;
};

}  // namespace tombola
