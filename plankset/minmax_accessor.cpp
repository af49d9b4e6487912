#include "plankset/minmax_accessor.h"

#include <cfloat>

#include "plankset/plankset_params.h"

namespace plankset {
namespace {

// One pair parameter: which partner it is ordered against and where its spinners live.
struct PairRow {
    ParamID id;
    ParamID partner;
    bool isMaximum;  // the plain name; the partner is the minimum
    // Stored as a fraction, shown in percent: the spinner limits are 100 times the values and
    // the open upper end is 100 instead of FLT_MAX.
    bool percent;
    MapID map;
    // The whole row, clamp included, runs only while the Standard "Board Size" rollout is open.
    bool onlyWhileStandardOpen;
    ParamID lock;       // -1: none
    bool isLockMaster;  // with the lock on: the master's spinner gets its full range back
    // The row limits its own spinner before its partner's (the row offsets' maximum only).
    bool ownRangeFirst;
};

constexpr ParamID kNoLock = -1;

// clang-format off
constexpr PairRow kRows[] = {
    {Length,       Length_R,     true,  false, RolloutBoardSizeStandard, true,  Length_L,    true,  false},
    {Length_R,     Length,       false, false, RolloutBoardSizeStandard, true,  Length_L,    false, false},
    {Width,        Width_R,      true,  false, RolloutBoardSizeStandard, true,  Width_L,     true,  false},
    {Width_R,      Width,        false, false, RolloutBoardSizeStandard, true,  Width_L,     false, false},
    {MaxRotation,  Rotation_R,   true,  true,  RolloutVariationPerBoard, false, kNoLock,     false, false},
    {Rotation_R,   MaxRotation,  false, true,  RolloutVariationPerBoard, false, kNoLock,     false, false},
    {Offset_X,     Offset_X_R,   true,  false, RolloutVariationPerBoard, false, kNoLock,     false, false},
    {Offset_X_R,   Offset_X,     false, false, RolloutVariationPerBoard, false, kNoLock,     false, false},
    {Offset_Y,     Offset_Y_R,   true,  false, RolloutVariationPerBoard, false, kNoLock,     false, false},
    {Offset_Y_R,   Offset_Y,     false, false, RolloutVariationPerBoard, false, kNoLock,     false, false},
    {Tilt,         Tilt_R,       true,  false, RolloutVariationPerBoard, false, kNoLock,     false, false},
    {Tilt_R,       Tilt,         false, false, RolloutVariationPerBoard, false, kNoLock,     false, false},
    {MinRowOffset, MaxRowOffset, false, true,  RolloutBoardSizeStandard, true,  RowOffset_L, true,  false},
    {MaxRowOffset, MinRowOffset, true,  true,  RolloutBoardSizeStandard, true,  RowOffset_L, false, true},
};
// clang-format on

const PairRow* FindRow(ParamID id) {
    for (const PairRow& row : kRows) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

}  // namespace

void PlanksetMinMaxAccessor::Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex,
                                 TimeValue t) {
    (void)tabIndex;
    IParamBlock2* pb = owner ? owner->GetParamBlock(0) : nullptr;
    if (!pb) return;
    // Both maps are fetched on every call, whatever the parameter.
    IParamMap2* mapVar = pb->GetMap(RolloutVariationPerBoard);
    IParamMap2* mapStd = pb->GetMap(RolloutBoardSizeStandard);

    const PairRow* row = FindRow(id);
    if (!row) return;
    IParamMap2* map = row->map == RolloutBoardSizeStandard ? mapStd : mapVar;
    if (row->onlyWhileStandardOpen && !mapStd) return;

    const float k = row->percent ? 100.0f : 1.0f;
    const float top = row->percent ? 100.0f : FLT_MAX;

    // With the lock on the modifier copies the master into the partner after the change: the
    // master is not clamped and gets its full range back, the partner is left alone.
    if (row->lock != kNoLock && pb->GetInt(row->lock, 0, 0) != 0) {
        if (row->isLockMaster && map) map->SetRange(row->id, 0.0f, top, 0);
        return;
    }

    // Comparisons with NaN are false, so a NaN on either side passes unchanged.
    if (clampEnabled) {
        const float partner = pb->GetFloat(row->partner, t, 0);
        if (row->isMaximum ? partner > v.f : v.f > partner) v.f = partner;
    }

    if (!map) return;
    // The partner's stored value, read again for the ranges.
    const float partner = pb->GetFloat(row->partner, t, 0);
    if (row->isMaximum) {
        // The minimum may not pass above the new maximum, the maximum not below the minimum.
        if (row->ownRangeFirst) {
            map->SetRange(row->id, k * partner, top, 0);
            map->SetRange(row->partner, 0.0f, k * v.f, 0);
        } else {
            map->SetRange(row->partner, 0.0f, k * v.f, 0);
            map->SetRange(row->id, k * partner, top, 0);
        }
    } else {
        map->SetRange(row->partner, k * v.f, top, 0);
        map->SetRange(row->id, 0.0f, k * partner, 0);
    }
}

}  // namespace plankset
