// PlanksetMinMaxAccessor: keeps the seven min/max pairs of the floor modifier ordered and the
// spinners of a pair from crossing. The host calls it whenever one of the fourteen pair
// parameters is about to be set, from whatever path the write comes.
#pragma once

#include "host/params/paramblock2.h"

namespace plankset {

class PlanksetMinMaxAccessor : public PBAccessor {
  public:
    constexpr PlanksetMinMaxAccessor() = default;
    ~PlanksetMinMaxAccessor() override = default;

    // May raise a maximum to its minimum or lower a minimum to its maximum (while clamping is
    // enabled), and re-limits the pair's spinners when their rollout is open.
    void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
    // The object is static: the host never deletes it.
    void DeleteThis() override {}

    void EnableClamping() { clampEnabled = true; }
    void DisableClamping() { clampEnabled = false; }
    bool ClampingEnabled() const { return clampEnabled; }

  private:
    // While false, Set leaves the value alone and only adjusts the spinner ranges. Shared by
    // every instance: the preset loader switches it off around its writes.
    bool clampEnabled = true;
};

// The one accessor, named by the fourteen parameters of the block description.
extern PlanksetMinMaxAccessor theMinMaxAccessor;

}  // namespace plankset
