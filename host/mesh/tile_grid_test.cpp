#include "host/mesh/tile_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace meshbool {
namespace {

// An L with a square hole, counter-clockwise outside, clockwise hole.
Paths LWithHole() {
    return {
        {IntPoint(0, 0), IntPoint(400, 0), IntPoint(400, 200), IntPoint(200, 200),
         IntPoint(200, 400), IntPoint(0, 400)},
        {IntPoint(50, 50), IntPoint(50, 120), IntPoint(120, 120), IntPoint(120, 50)},
    };
}

GridRect BoundsOf(const Paths& loops) {
    GridRect bounds;
    for (const Path& loop : loops) {
        for (const IntPoint& p : loop) bounds.Add(p);
    }
    return bounds;
}

// Whatever rectangle is asked about, a rectangle called inside has every point inside the
// loops and one called outside has none; and over a few tiles both answers come up.
TEST(TileGrid, InsideAndOutsideAreNeverWrong) {
    const Paths loops = LWithHole();
    const GridRect bounds = BoundsOf(loops);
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

// A rectangle's answer is what the tiles it covers answer together, with the outside beyond the
// grid: over rectangles reaching past each side of the grid, ending on its first and last units,
// and inside it, at tile sizes that fit the grid evenly or not.
TEST(TileGrid, ARectangleAnswersForTheTilesItCovers) {
    const Paths loops = LWithHole();
    const GridRect bounds = BoundsOf(loops);
    std::mt19937 rng(5);
    for (const cInt tile : {cInt{1}, cInt{9}, cInt{50}, cInt{401}}) {
        const TileGrid grid(loops, bounds, tile);
        // The grid's last unit in x and y.
        const cInt gx1 = bounds.x0 + ((bounds.x1 - bounds.x0) / tile + 1) * tile - 1;
        const cInt gy1 = bounds.y0 + ((bounds.y1 - bounds.y0) / tile + 1) * tile - 1;
        const std::vector<cInt> xs = {bounds.x0 - 30, bounds.x0 - 1, bounds.x0, bounds.x0 + 1,
                                      tile,           2 * tile + 3,  gx1 - 1,   gx1,
                                      gx1 + 1,        gx1 + 40};
        const std::vector<cInt> ys = {bounds.y0 - 7, bounds.y0 - 1, bounds.y0, bounds.y0 + 1,
                                      tile - 1,      3 * tile,      gy1 - 1,   gy1,
                                      gy1 + 1,       gy1 + 2 * tile};
        std::vector<GridRect> rects;
        for (std::size_t a = 0; a < xs.size(); ++a) {
            for (std::size_t b = a; b < xs.size(); ++b) {
                const std::size_t c = rng() % ys.size(), d = rng() % ys.size();
                rects.push_back({xs[a], std::min(ys[c], ys[d]), xs[b], std::max(ys[c], ys[d])});
            }
        }
        // All at once, grown or not, the same answers.
        for (const cInt grow : {cInt{0}, cInt{1}, cInt{5}}) {
            std::vector<TileGrid::State> all(rects.size() + 1, TileGrid::kEdge);
            grid.ClassifyAll(rects.data(), rects.size(), grow, all.data());
            for (std::size_t i = 0; i < rects.size(); ++i)
                EXPECT_EQ(all[i], grid.Classify(rects[i].Grown(grow)))
                    << "tile " << tile << " " << i;
            EXPECT_EQ(all.back(), TileGrid::kEdge);  // nothing past the last
        }
        for (const GridRect& r : rects) {
            const TileGrid::State state = grid.Classify(r);
            if (r.x1 < bounds.x0 || r.y1 < bounds.y0 || r.x0 > gx1 || r.y0 > gy1) {
                EXPECT_EQ(state, TileGrid::kOutside);
                continue;
            }
            bool anyInside = false,
                 anyOutside = r.x0 < bounds.x0 || r.y0 < bounds.y0 || r.x1 > gx1 || r.y1 > gy1;
            bool anyEdge = false;
            for (int c = grid.Column(r.x0); c <= grid.Column(r.x1); ++c) {
                for (int w = grid.Row(r.y0); w <= grid.Row(r.y1); ++w) {
                    const cInt tx = bounds.x0 + c * tile, ty = bounds.y0 + w * tile;
                    switch (grid.Classify({tx, ty, tx + tile - 1, ty + tile - 1})) {
                        case TileGrid::kInside:
                            anyInside = true;
                            break;
                        case TileGrid::kOutside:
                            anyOutside = true;
                            break;
                        case TileGrid::kEdge:
                            anyEdge = true;
                            break;
                    }
                }
            }
            const TileGrid::State expected = anyEdge || (anyInside && anyOutside) ? TileGrid::kEdge
                                             : anyInside ? TileGrid::kInside
                                                         : TileGrid::kOutside;
            EXPECT_EQ(state, expected)
                << "tile " << tile << " rect " << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1;
        }
    }
}

}  // namespace
}  // namespace meshbool
