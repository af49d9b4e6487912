#include "host/mesh/tile_grid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace meshbool {

TileGrid::TileGrid(const Paths& loops, const GridRect& bounds, cInt tileSize)
    : x0(bounds.x0), y0(bounds.y0), size(std::max<cInt>(tileSize, 1)) {
    nx = static_cast<int>((bounds.x1 - bounds.x0) / size) + 1;
    ny = static_cast<int>((bounds.y1 - bounds.y0) / size) + 1;
    gx1 = x0 + static_cast<cInt>(nx) * size - 1;
    gy1 = y0 + static_cast<cInt>(ny) * size - 1;
    state.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), kOutside);
    for (const Path& loop : loops) {
        for (std::size_t i = 0; i < loop.size(); ++i)
            MarkEdge(loop[i], loop[(i + 1) % loop.size()]);
    }
    ClassifyByWinding(loops);
    // Counts over every rectangle of tiles from the grid's corner: edge tiles in the low 32
    // bits, inside tiles in the high ones. Differences of these sums count any rectangle of
    // tiles exactly, a borrow between the halves included (the counts it ends with are whole).
    stride = static_cast<std::size_t>(nx) + 1;
    sums.assign(stride * (static_cast<std::size_t>(ny) + 1), 0);
    for (std::size_t j = 0; j < static_cast<std::size_t>(ny); ++j) {
        std::uint64_t row = 0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(nx); ++i) {
            const std::uint8_t t = state[j * static_cast<std::size_t>(nx) + i];
            row += t == kEdge ? 1u : t == kInside ? std::uint64_t{1} << 32 : 0u;
            sums[(j + 1) * stride + i + 1] = sums[j * stride + i + 1] + row;
        }
    }
}

void TileGrid::ClassifyAll(const GridRect* boxes, std::size_t n, cInt grow, State* out) const {
    // The grid's values in locals: the states written could otherwise be any of them.
    const View view = Look();
    for (std::size_t i = 0; i < n; ++i) out[i] = view.Classify(boxes[i].Grown(grow));
}

void TileGrid::MarkEdge(const IntPoint& a, const IntPoint& b) {
    const cInt xlo = std::min(a.X, b.X), xhi = std::max(a.X, b.X);
    const int c0 = Column(xlo - 1), c1 = Column(xhi + 1);
    for (int c = c0; c <= c1; ++c) {
        // The part of the edge over column c, the column widened by one unit on each side.
        const cInt sx0 = std::max(xlo, x0 + c * size - 1);
        const cInt sx1 = std::min(xhi, x0 + (c + 1) * size + 1);
        if (sx0 > sx1) continue;
        double ya = static_cast<double>(a.Y), yb = static_cast<double>(b.Y);
        if (a.X != b.X) {
            const double slope = static_cast<double>(b.Y - a.Y) / static_cast<double>(b.X - a.X);
            ya = static_cast<double>(a.Y) + static_cast<double>(sx0 - a.X) * slope;
            yb = static_cast<double>(a.Y) + static_cast<double>(sx1 - a.X) * slope;
        }
        // Rounded outwards and widened by one unit, so the division's rounding cannot miss a row.
        const int r0 = Row(static_cast<cInt>(std::floor(std::min(ya, yb))) - 1);
        const int r1 = Row(static_cast<cInt>(std::ceil(std::max(ya, yb))) + 1);
        for (int r = r0; r <= r1; ++r) {
            state[static_cast<std::size_t>(r) * static_cast<std::size_t>(nx) +
                  static_cast<std::size_t>(c)] = kEdge;
        }
    }
}

void TileGrid::ClassifyByWinding(const Paths& loops) {
    // Tiles without edges take the winding number at their centre. Along the horizontal line
    // through a row's centres, the winding number left of every crossing is 0 and drops by the
    // crossing's direction (+1 upwards) at each crossing passed.
    const cInt half = size / 2;
    const auto rows = static_cast<std::size_t>(ny);
    std::vector<std::size_t> first(rows + 1, 0);
    auto forEachCrossing = [&](auto&& visit) {
        for (const Path& loop : loops) {
            for (std::size_t i = 0; i < loop.size(); ++i) {
                const IntPoint& a = loop[i];
                const IntPoint& b = loop[(i + 1) % loop.size()];
                if (a.Y == b.Y) continue;
                // Rows whose centre line y satisfies min <= y < max.
                const cInt lo = std::min(a.Y, b.Y), hi = std::max(a.Y, b.Y);
                const cInt j0 = std::max<cInt>(CeilDiv(lo - y0 - half, size), 0);
                const cInt j1 = std::min<cInt>(CeilDiv(hi - y0 - half, size) - 1, ny - 1);
                for (cInt j = j0; j <= j1; ++j) visit(static_cast<std::size_t>(j), a, b);
            }
        }
    };
    forEachCrossing([&](std::size_t j, const IntPoint&, const IntPoint&) { ++first[j + 1]; });
    for (std::size_t j = 0; j < rows; ++j) first[j + 1] += first[j];
    std::vector<std::pair<double, int>> crossings(first[rows]);
    std::vector<std::size_t> fill(first.begin(), first.end() - 1);
    forEachCrossing([&](std::size_t j, const IntPoint& a, const IntPoint& b) {
        const auto y = static_cast<double>(y0 + static_cast<cInt>(j) * size + half);
        const double x = static_cast<double>(a.X) + (y - static_cast<double>(a.Y)) *
                                                        static_cast<double>(b.X - a.X) /
                                                        static_cast<double>(b.Y - a.Y);
        crossings[fill[j]++] = {x, b.Y > a.Y ? 1 : -1};
    });
    for (std::size_t j = 0; j < rows; ++j) {
        auto begin = crossings.begin() + static_cast<std::ptrdiff_t>(first[j]);
        auto end = crossings.begin() + static_cast<std::ptrdiff_t>(first[j + 1]);
        std::sort(begin, end);
        int winding = 0;
        auto next = begin;
        for (int i = 0; i < nx; ++i) {
            const auto x = static_cast<double>(x0 + static_cast<cInt>(i) * size + half);
            for (; next != end && next->first < x; ++next) winding -= next->second;
            std::uint8_t& s = state[j * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i)];
            if (s != kEdge) s = winding > 0 ? kInside : kOutside;
        }
    }
}

}  // namespace meshbool
