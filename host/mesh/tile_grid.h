// The tile grid of the flat boolean: square tiles over an outline's box, each known to hold
// outline edges, or to lie wholly inside or wholly outside the region the outline bounds. A
// board whose box covers only inside tiles is kept whole and one over only outside tiles is
// dropped, both without clipping.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/mesh/outline.h"

namespace meshbool {

class TileGrid {
  public:
    enum State : std::uint8_t { kOutside = 0, kInside = 1, kEdge = 2 };

    // Lays tiles of side tileSize (at least 1) from the low corner of bounds, enough to cover
    // it, and classifies them against loops, which bounds must contain. A tile is an edge tile
    // when an edge passes within one unit of it.
    TileGrid(const Paths& loops, const GridRect& bounds, cInt tileSize);

    // kInside when every point of r is inside the region, kOutside when every point is outside,
    // kEdge when r may reach an edge (or, conservatively, both sides). Inline: one call per
    // board.
    State Classify(const GridRect& r) const { return Look().Classify(r); }
    // out[i] = Classify(boxes[i].Grown(grow)) for each of the n boxes, in one pass that keeps
    // the grid at hand.
    void ClassifyAll(const GridRect* boxes, std::size_t n, cInt grow, State* out) const;

    // The column and row holding x and y, clamped to the grid. Inline: Classify takes four per
    // board.
    int Column(cInt x) const {
        return static_cast<int>(std::clamp<cInt>(FloorDiv(x - x0, size), 0, nx - 1));
    }
    int Row(cInt y) const {
        return static_cast<int>(std::clamp<cInt>(FloorDiv(y - y0, size), 0, ny - 1));
    }

  private:
    // What Classify reads of the grid, by value.
    struct View {
        cInt x0, y0, gx1, gy1, size;
        std::size_t lastColumn, lastRow, stride;
        const std::uint64_t* sums;
        State Classify(const GridRect& r) const;
    };
    View Look() const {
        return View{x0,
                    y0,
                    gx1,
                    gy1,
                    size,
                    static_cast<std::size_t>(nx) - 1,
                    static_cast<std::size_t>(ny) - 1,
                    stride,
                    sums.data()};
    }
    // a / b rounded down, for b > 0.
    static cInt FloorDiv(cInt a, cInt b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
    static cInt CeilDiv(cInt a, cInt b) { return -FloorDiv(-a, b); }
    void MarkEdge(const IntPoint& a, const IntPoint& b);
    void ClassifyByWinding(const Paths& loops);

    cInt x0 = 0, y0 = 0;  // low corner of tile (0, 0)
    cInt size = 1;        // side of a tile in grid units
    int nx = 1, ny = 1;
    cInt gx1 = 0, gy1 = 0;            // the high corner of the last tile
    std::size_t stride = 2;           // nx + 1: a row of sums
    std::vector<std::uint8_t> state;  // row by row, nx per row
    // sums[j * (nx + 1) + i]: edge and inside tiles below row j and left of column i.
    std::vector<std::uint64_t> sums;
};

inline TileGrid::State TileGrid::View::Classify(const GridRect& r) const {
    if (r.x1 < x0 || r.y1 < y0 || r.x0 > gx1 || r.y0 > gy1) return kOutside;
    // Beyond the grid lies nothing of the region. r meets the grid, so each side's tile is found
    // without a division where r reaches past the grid, and by one of a number not below 0,
    // within the grid, where it does not.
    const bool belowX = r.x0<x0, belowY = r.y0<y0, aboveX = r.x1> gx1, aboveY = r.y1> gy1;
    bool anyOutside = belowX || belowY || aboveX || aboveY;
    const auto tile = [this](cInt d) { return static_cast<std::size_t>(d / size); };
    const std::size_t c0 = belowX ? 0 : tile(r.x0 - x0);
    const std::size_t c1 = (aboveX ? lastColumn : tile(r.x1 - x0)) + 1;
    const std::size_t r0 = belowY ? 0 : tile(r.y0 - y0);
    const std::size_t r1 = (aboveY ? lastRow : tile(r.y1 - y0)) + 1;
    const std::uint64_t* const low = sums + r0 * stride;
    const std::uint64_t* const high = sums + r1 * stride;
    const std::uint64_t count = high[c1] - low[c1] - high[c0] + low[c0];
    if (static_cast<std::uint32_t>(count) != 0) return kEdge;
    const std::uint64_t inside = count >> 32;
    const bool anyInside = inside > 0;
    if (inside < (c1 - c0) * (r1 - r0)) anyOutside = true;
    if (anyInside && anyOutside) return kEdge;
    return anyInside ? kInside : kOutside;
}

}  // namespace meshbool
