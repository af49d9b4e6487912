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

// s is the Scale parameter.
JitterParams ReadJitterParams(IParamBlock2* pb, float s);
BoardVariation ReadBoardVariation(IParamBlock2* pb, float s);

}  // namespace plankset
