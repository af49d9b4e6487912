// The floor modifier's parameter block: parameter ids (also the persistent format of saved
// scenes), the pattern selector's values and the rollouts.
#pragma once

#include "host/params/paramblock2.h"

namespace plankset {

// Block 0 of every modifier instance.
constexpr BlockID PLANKSET_PARAMS = 0;

// Ids of the block's parameters. Each member bears the parameter's internal name; the three
// parameters without an internal name are UnnamedInt11, UnnamedInt12 and UnnamedFloat48.
// Id 13 does not exist.
enum PlanksetParamId : ParamID {
    Length = 0,
    Length_L = 1,
    Length_R = 2,
    Length_S = 3,
    Width = 4,
    Width_L = 5,
    Width_R = 6,
    Width_S = 7,
    GroutLength = 8,
    GroutWidth = 9,
    Grout_L = 10,
    UnnamedInt11 = 11,
    UnnamedInt12 = 12,
    MaxRotation = 14,
    Rotation_R = 15,
    RotationSpread = 16,
    Offset_X = 17,
    Offset_X_R = 18,
    Offset_X_S = 19,
    Offset_Y = 20,
    Offset_Y_R = 21,
    Offset_Y_S = 22,
    Offset_L = 23,
    Tilt = 24,
    Tilt_R = 25,
    Tilt_S = 26,
    MaxOverlap = 27,
    Scale = 28,
    Seed = 29,
    Direction = 30,
    ObjOffsetX = 31,
    ObjOffsetY = 32,
    MinRowOffset = 33,
    UVChannel = 34,
    FlipU = 35,
    FlipV = 36,
    RandomOffsetU = 37,
    RandomOffsetV = 38,
    DoWeld = 39,
    Weld = 40,
    DoExtrude = 41,
    Extrude = 42,
    DoBevel = 43,
    Bevel = 44,
    BevelL = 45,
    Outline = 46,
    BevelSegments = 47,
    UnnamedFloat48 = 48,
    FloorPattern = 49,
    ChevronAngle = 50,
    HerringboneParallels = 51,
    BasketWeaveSubBoards = 52,
    LiveUpdate = 53,
    ModifierCenter = 54,
    MaxRowOffset = 55,
    RowOffset_L = 56,
    WarnMaxBoard = 57,
};

// Values of FloorPattern. Each is one bit, and the same number is the test flag of that
// pattern's "Board Size" rollout.
enum FloorPatternKind : int {
    Standard = 2,
    Herringbone = 4,
    Chevron = 8,
    BasketWeave = 16,
    Hexagon = 32,
};

// Values of LiveUpdate.
constexpr int LIVE_UPDATE_MANUALLY = 0;
constexpr int LIVE_UPDATE_ALWAYS = 1;

// The rollouts (parameter maps) of the block.
enum PlanksetRollout : MapID {
    RolloutFloorPattern = 0,
    RolloutBoardSizeStandard = 1,
    RolloutBoardSizeHerringbone = 2,
    RolloutBoardSizeChevron = 3,
    RolloutBoardSizeBasketWeave = 4,
    RolloutBoardSizeHexagon = 5,
    RolloutVariationPerBoard = 6,
    RolloutGeneral = 7,
    RolloutUVSettings = 8,
    RolloutWarnings = 9,
    RolloutPresets = 10,
    RolloutUpdate = 11,
    RolloutCredits = 12,
};

// Builds the block description in place; called once, by the library's static initialisation,
// after the class descriptor exists.
ParamBlockDesc2 MakePlanksetParamBlockDesc();

extern ParamBlockDesc2 PlanksetParamBlockDesc;

}  // namespace plankset
