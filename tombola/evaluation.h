// The pieces of the per-point evaluation that stand on their own.
#pragma once

namespace tombola {

// A skewed offset in [-1, 1] from the skew x and a uniform random value r in [0, 1]: -1 for x
// below 0.00001, +1 for x above 0.99999, else 2 * v - 1 where v runs linearly from 0 at r = 0
// through x at r = 1 - x to 1 at r = 1. So a fraction 1 - x of all draws falls below 2x - 1.
float SkewedOffset(float x, float r);

// The generator seed of a key: k = key * seed, then k * (k * k * 15731 + 789221), all in 32-bit
// integers that wrap on overflow, taken as unsigned.
unsigned int KeyHash(int key, int seed);

// The map channel whose third coordinate carries a tile id.
constexpr int TileIdMapChannel = 99;

}  // namespace tombola
