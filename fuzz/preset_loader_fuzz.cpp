// The preset loader on arbitrary bytes: whatever a preset file holds, loading it into a modifier
// must neither crash nor read or write out of bounds, and must leave clamping switched on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "plankset/minmax_accessor.h"
#include "plankset/plankset_mod.h"
#include "plankset/plankset_params.h"
#include "plankset/presets.h"

namespace {

plankset::PlanksetMod* Instance() {
    static auto* mod =
        static_cast<plankset::PlanksetMod*>(plankset::GetPlanksetModDesc()->Create(FALSE));
    return mod;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plankset::PlanksetMod* mod = Instance();
    if (!mod || !mod->pblock) std::abort();
    // Half the inputs load with the Standard and Variation rollouts open, as from the panel.
    const bool open = size > 0 && (data[0] & 1);
    if (open) {
        mod->pblock->OpenMap(plankset::RolloutBoardSizeStandard);
        mod->pblock->OpenMap(plankset::RolloutVariationPerBoard);
    }
    plankset::ApplyPresetText(*mod, reinterpret_cast<const char*>(data), size);
    if (!plankset::theMinMaxAccessor.ClampingEnabled()) std::abort();
    // What was loaded saves again.
    if (plankset::PresetText(*mod).empty()) std::abort();
    mod->pblock->CloseAllMaps();
    return 0;
}
