// The parameters every pattern generator reads alike, in stored units: the random variation per
// board (turn, displacement, tilt), the overlap a board may take, and the scale and shift of the
// layout. Each pattern's test extends it with the sizes that pattern reads.
#pragma once

namespace plankset::testing {

struct CommonPatternParams {
    float maxRotation = 0, rotationR = 0, rotationSpread = 0.5f;
    float offX = 0, offXR = 0, offXS = 0.5f, offY = 0, offYR = 0, offYS = 0.5f;
    bool offLock = true;
    float tilt = 0, tiltR = 0, tiltS = 0.5f;
    float overlap = 0, scale = 1, objX = 0, objY = 0;
};

// Every common parameter away from its default, each to a value of its own, so that a
// parameter read in place of another shows.
inline void VaryCommonParams(CommonPatternParams& p) {
    p.maxRotation = 0.5f, p.rotationR = 0.2f, p.rotationSpread = 0.3f;
    p.offX = 2, p.offXR = 0.5f, p.offXS = 0.4f, p.offY = 1.5f, p.offYR = 0.2f, p.offYS = 0.7f;
    p.offLock = false;
    p.tilt = 2, p.tiltR = 0.5f, p.tiltS = 0.6f;
    p.overlap = 3, p.scale = 1.5f, p.objX = 30, p.objY = 12;
}

// One case of a table: a name for the trace and the parameters.
template <typename Params>
struct NamedCase {
    const char* name;
    Params params;
};

}  // namespace plankset::testing
