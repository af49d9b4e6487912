#include "plankset/pattern_params.h"

#include "plankset/plankset_params.h"

namespace plankset {

JitterParams ReadJitterParams(IParamBlock2* pb, float s) {
    JitterParams jp;
    jp.s = s;
    jp.offsetX = pb->GetFloat(Offset_X, 0, 0);
    jp.offsetXR = pb->GetFloat(Offset_X_R, 0, 0);
    jp.offsetXS = pb->GetFloat(Offset_X_S, 0, 0);
    jp.offsetY = pb->GetFloat(Offset_Y, 0, 0);
    jp.offsetYR = pb->GetFloat(Offset_Y_R, 0, 0);
    jp.offsetYS = pb->GetFloat(Offset_Y_S, 0, 0);
    jp.offsetLock = pb->GetInt(Offset_L, 0, 0) != 0;
    return jp;
}

BoardVariation ReadBoardVariation(IParamBlock2* pb, float s) {
    BoardVariation v;
    v.maxRotation = pb->GetFloat(MaxRotation, 0, 0);
    v.minRotation = pb->GetFloat(Rotation_R, 0, 0);
    v.rotationSpread = pb->GetFloat(RotationSpread, 0, 0);
    v.tiltMax = pb->GetFloat(Tilt, 0, 0) * s;
    v.tiltMin = pb->GetFloat(Tilt_R, 0, 0) * s;
    v.tiltSkew = pb->GetFloat(Tilt_S, 0, 0);
    return v;
}

}  // namespace plankset
