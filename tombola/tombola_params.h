// The texture map's parameter block: parameter ids (also the persistent format of saved
// scenes), the values of the choice parameters, and the block description.
#pragma once

#include "host/params/paramblock2.h"

namespace tombola {

// Block 0 of every map.
constexpr BlockID TOMBOLA_PARAMS = 0;

// The ids live in their own namespace: the map keeps copies of several parameters in fields of
// the same names, and an id must never be mistaken for such a field.
namespace param {
// Ids of the block's parameters; each member bears the parameter's internal name.
enum TombolaMapParamId : ParamID {
    submaps = 0,
    all_gamma = 1,
    all_hue = 2,
    all_sat = 3,
    rnd_gamma = 4,
    rnd_hue = 5,
    rnd_sat = 6,
    occ_gamma = 7,
    occ_hue = 8,
    occ_sat = 9,
    rnd_by = 10,
    seed = 11,
    blur = 12,
    filtering = 13,
    sub_color = 14,
    use_color = 15,
    submap_on = 16,
    probability = 17,
    rotate = 18,
};
}  // namespace param

// Values of rnd_by: which key picks the sub-texture.
enum RandomizeBy : int {
    RandomizeByMaterialId = 0,
    RandomizeByObject = 1,
    RandomizeByTile = 2,
};

// Values of filtering, written unchanged into the filtering choice of Bitmap sub-textures.
enum FilteringMode : int {
    FilteringPyramidal = 0,
    FilteringSummedArea = 1,
    FilteringNone = 2,
};

// The one rollout of the block.
constexpr MapID TOMBOLA_ROLLOUT = 0;

// Builds the block description in place; called once, by the library's static initialisation,
// after the class descriptor exists.
ParamBlockDesc2 MakeTombolaMapParamBlockDesc();

extern ParamBlockDesc2 TombolaMapParamBlockDesc;

}  // namespace tombola
