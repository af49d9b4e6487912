/*
 * Copies the pattern parameters out of the param block into plain structs for the builders.
 * ReadStandardSteps also turns the box size and object offsets into where the Standard walk starts
 * and ends, so a builder calls it once before its loops.
 */
#include "plankset/pattern_params.h"

#include "plankset/plankset_params.h"

namespace plankset {

JitterParams ReadJitterParams(IParamBlock2* pb, float s) {
    JitterParams jp;
    jp.s = s;
    // Offsets are kept unscaled; the scale travels with them in jp.s.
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

StandardSteps ReadStandardSteps(IParamBlock2* pb, float s, const Box3& box) {
    StandardSteps st;
    st.maxW = pb->GetFloat(Width, 0, 0) * s;
    // With Width_L set, both widths are equal, so every row is equally wide.
    st.minW = pb->GetInt(Width_L, 0, 0) ? st.maxW : pb->GetFloat(Width_R, 0, 0) * s;
    st.maxL = pb->GetFloat(Length, 0, 0) * s;
    st.minL = pb->GetInt(Length_L, 0, 0) ? st.maxL : pb->GetFloat(Length_R, 0, 0) * s;
    st.widthSkew = pb->GetFloat(Width_S, 0, 0);
    st.lengthSkew = pb->GetFloat(Length_S, 0, 0);
    st.gl = pb->GetFloat(GroutLength, 0, 0) * s;
    st.gw = pb->GetInt(Grout_L, 0, 0) ? st.gl : pb->GetFloat(GroutWidth, 0, 0) * s;
    // Step of a full-length board plus its grout: Length 100, GroutLength 2, Scale 1 gives P =
    // 102.
    st.P = st.gl + st.maxL;
    const float boxW = box.pmax.x - box.pmin.x;
    const float boxH = box.pmax.y - box.pmin.y;
    st.startY = (-st.maxW - st.gw) + pb->GetFloat(ObjOffsetY, 0, 0) * (-s);
    st.limitY = (boxH + st.maxW) + st.gw;
    // One pitch left of the box, less the scaled offset: ObjOffsetX 5, s 2, P 102 gives -10 - 102
    // = -112.
    st.startX = pb->GetFloat(ObjOffsetX, 0, 0) * (-s) - st.P;
    // The limit passes the box's right edge by the same pitch, so boards cross both edges.
    st.limitX = boxW + st.P;
    return st;
}

}  // namespace plankset
