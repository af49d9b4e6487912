// TombolaMapDlgProc: the code behind the map's rollout. The map makes one on the host's heap
// each time its rollout opens; it deletes itself when the host lets it go.
#pragma once

#include "host/params/paramblock2.h"

namespace tombola {

class TombolaMap;

class TombolaMapDlgProc : public ParamMap2UserDlgProc, public MaxHeapOperators {
  public:
    explicit TombolaMapDlgProc(TombolaMap* m) : map(m) {}
    // The rollout's controls are all bound to parameters; nothing more is handled yet.
    INT_PTR DlgProc(TimeValue, IParamMap2*, HWND, UINT, WPARAM, LPARAM) override { return FALSE; }
    void DeleteThis() override { delete this; }
    void SetThing(ReferenceTarget* m) override;

    TombolaMap* GetMap() const { return map; }

  private:
    TombolaMap* map;
};

}  // namespace tombola
