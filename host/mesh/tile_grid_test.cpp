#include "host/mesh/tile_grid.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace meshbool {
namespace {

// Whatever rectangle is asked about, a rectangle called inside has every point inside the
// loops and one called outside has none; and over a few tiles both answers come up.
TEST(TileGrid, InsideAndOutsideAreNeverWrong) {
    // An L with a square hole, counter-clockwise outside, clockwise hole.
    const Paths loops = {
        {IntPoint(0, 0), IntPoint(400, 0), IntPoint(400, 200), IntPoint(200, 200),
         IntPoint(200, 400), IntPoint(0, 400)},
        {IntPoint(50, 50), IntPoint(50, 120), IntPoint(120, 120), IntPoint(120, 50)},
    };
    GridRect bounds;
    for (const Path& loop : loops) {
        for (const IntPoint& p : loop) bounds.Add(p);
    }
    std::mt19937 rng(3);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (const cInt tile : {cInt{7}, cInt{25}, cInt{64}}) {
        const TileGrid grid(loops, bounds, tile);
        std::array<int, 3> seen{};
        for (int trial = 0; trial < 3000; ++trial) {
            const cInt x0 = pick(-40, 440), y0 = pick(-40, 440);
            const GridRect r{x0, y0, x0 + pick(0, 160), y0 + pick(0, 160)};
            const TileGrid::State state = grid.Classify(r);
            ++seen[state];
            if (state == TileGrid::kEdge) continue;
            // Points half a unit off the grid, on no edge, every few units over r.
            for (cInt x = r.x0; x < r.x1; x += 3) {
                for (cInt y = r.y0; y < r.y1; y += 3) {
                    const int w = WindingNumber(loops, static_cast<double>(x) + 0.5,
                                                static_cast<double>(y) + 0.5);
                    ASSERT_EQ(w > 0, state == TileGrid::kInside)
                        << "tile " << tile << " rect " << r.x0 << "," << r.y0 << " " << r.x1 << ","
                        << r.y1 << " at " << x << "," << y;
                }
            }
        }
        for (int n : seen) EXPECT_GT(n, 100) << "tile " << tile;
    }
}

}  // namespace
}  // namespace meshbool
