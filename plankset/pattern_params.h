// The parameters every pattern generator reads the same way: the jitter, rotation and tilt of
// each board. All are read at time 0; lengths are multiplied by Scale, fractions and skews are
// used as stored.
#pragma once

#include "host/params/paramblock2.h"
#include "plankset/board_primitives.h"

namespace plankset {

// The random rotation and tilt of every board.
struct BoardVariation {
    float maxRotation = 0.0f;     // MaxRotation, a fraction of the rotation that still fits
    float minRotation = 0.0f;     // Rotation_R
    float rotationSpread = 0.0f;  // RotationSpread
    float tiltMax = 0.0f;         // Tilt x Scale
    float tiltMin = 0.0f;         // Tilt_R x Scale
    float tiltSkew = 0.0f;        // Tilt_S
};

// The sizes and the walk of the Standard pattern's rows and boards over a box, lengths at Scale.
// Shared by the generator and the count of the boards it lays, so both walk the same steps.
struct StandardSteps {
    float maxW, minW;             // row widths: Width, and Width_R unless locked
    float maxL, minL;             // board lengths: Length, and Length_R unless locked
    float widthSkew, lengthSkew;  // Width_S, Length_S
    float gl, gw;                 // grout along a row and between rows
    float P;                      // pitch of full-length boards along a row
    float startY, limitY;         // where the rows start and end, from the box's corner
    float startX, limitX;         // likewise for the boards of a row
};

// s is the Scale parameter.
JitterParams ReadJitterParams(IParamBlock2* pb, float s);
BoardVariation ReadBoardVariation(IParamBlock2* pb, float s);
StandardSteps ReadStandardSteps(IParamBlock2* pb, float s, const Box3& box);

}  // namespace plankset
