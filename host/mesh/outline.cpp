#include "host/mesh/outline.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace meshbool {

FloatGrid::FloatGrid(float extent) {
    // extent < 2^e, so the floats up to it are spaced 2^(e - 24) or finer.
    int e = 0;
    std::frexp(static_cast<double>(extent), &e);
    toGrid = std::ldexp(1.0, 24 - e);
    unit = std::ldexp(1.0, e - 24);
}

namespace {

// Chains directed edges (from, to ids into points), whose every vertex has as many edges in as
// out, into closed loops, and appends them to out. At a vertex where the boundary touches itself
// any unused outgoing edge does: the winding numbers of the loops are the same whichever is
// taken.
void ChainEdges(const std::vector<IntPoint>& points, const std::vector<std::pair<int, int>>& edges,
                Paths& out) {
    const std::size_t n = points.size();
    std::vector<int> first(n + 1, 0);
    for (const auto& e : edges) ++first[static_cast<std::size_t>(e.first) + 1];
    for (std::size_t i = 0; i < n; ++i) first[i + 1] += first[i];
    std::vector<int> targets(edges.size());
    std::vector<int> cursor(first.begin(), first.end() - 1);
    for (const auto& e : edges) {
        targets[static_cast<std::size_t>(cursor[static_cast<std::size_t>(e.first)]++)] = e.second;
    }
    // cursor[v]: the next unused outgoing edge of v.
    std::copy(first.begin(), first.end() - 1, cursor.begin());
    for (std::size_t s = 0; s < n; ++s) {
        while (cursor[s] < first[s + 1]) {
            Path loop;
            std::size_t v = s;
            bool closed = true;
            for (;;) {
                loop.push_back(points[v]);
                // Every vertex but the start has an unused way out; a broken edge set does not.
                if (cursor[v] == first[v + 1]) {
                    closed = false;
                    break;
                }
                v = static_cast<std::size_t>(targets[static_cast<std::size_t>(cursor[v]++)]);
                if (v == s) break;
            }
            if (closed && loop.size() >= 3) out.push_back(std::move(loop));
        }
    }
}

}  // namespace

Paths OutlineOfTriangles(const std::vector<IntPoint>& points, const std::vector<int>& triangles) {
    // One key per triangle side: the lower id, the higher id, and whether the side runs from the
    // higher to the lower. Sorting gathers the uses of each undirected edge.
    std::vector<std::uint64_t> keys;
    keys.reserve(triangles.size());
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            const auto a = static_cast<std::uint64_t>(triangles[t + k]);
            const auto b = static_cast<std::uint64_t>(triangles[t + (k + 1) % 3]);
            keys.push_back(a < b ? (a << 33) | (b << 1) : (b << 33) | (a << 1) | 1u);
        }
    }
    std::sort(keys.begin(), keys.end());
    std::vector<std::pair<int, int>> edges;
    for (std::size_t i = 0; i < keys.size();) {
        const std::uint64_t edge = keys[i] >> 1;
        int net = 0;
        for (; i < keys.size() && keys[i] >> 1 == edge; ++i) net += (keys[i] & 1u) ? -1 : 1;
        const int lo = static_cast<int>(edge >> 32);
        const int hi = static_cast<int>(edge & 0xFFFFFFFFu);
        for (int k = 0; k < net; ++k) edges.emplace_back(lo, hi);
        for (int k = 0; k < -net; ++k) edges.emplace_back(hi, lo);
    }
    Paths loops;
    ChainEdges(points, edges, loops);
    return loops;
}

void OutlineOfFewTriangles(const IntPoint* corners, int triangleCount, Paths& out) {
    constexpr int kFew = 16;
    if (triangleCount > kFew) {
        // Many triangles: give the corners ids and take the general way.
        const auto count = static_cast<std::size_t>(triangleCount) * 3;
        std::vector<IntPoint> points(corners, corners + count);
        auto less = [](const IntPoint& a, const IntPoint& b) {
            return a.X < b.X || (a.X == b.X && a.Y < b.Y);
        };
        std::sort(points.begin(), points.end(), less);
        points.erase(std::unique(points.begin(), points.end()), points.end());
        std::vector<int> ids(count);
        for (std::size_t i = 0; i < count; ++i) {
            ids[i] = static_cast<int>(
                std::lower_bound(points.begin(), points.end(), corners[i], less) - points.begin());
        }
        out = OutlineOfTriangles(points, ids);
        return;
    }
    // Edges point at the corners, so that the table is not filled before it is used.
    struct Edge {
        const IntPoint* a;
        const IntPoint* b;
        bool alive;
    };
    std::array<Edge, 3 * kFew> edges;
    const int n = 3 * triangleCount;
    for (int t = 0; t < triangleCount; ++t) {
        for (int k = 0; k < 3; ++k) {
            edges[static_cast<std::size_t>(3 * t + k)] =
                Edge{&corners[3 * t + k], &corners[3 * t + (k + 1) % 3], true};
        }
    }
    // A side shared by two triangles in opposite directions is inside the region.
    for (int i = 0; i < n; ++i) {
        Edge& e = edges[static_cast<std::size_t>(i)];
        for (int j = i + 1; j < n && e.alive; ++j) {
            Edge& f = edges[static_cast<std::size_t>(j)];
            if (f.alive && *f.a == *e.b && *f.b == *e.a) e.alive = f.alive = false;
        }
    }
    // The loops go into out's paths in turn, whose storage is kept from call to call.
    std::size_t used = 0;
    for (int i = 0; i < n; ++i) {
        Edge& e = edges[static_cast<std::size_t>(i)];
        if (!e.alive) continue;
        e.alive = false;
        if (used == out.size()) out.emplace_back();
        Path& loop = out[used];
        loop.clear();
        loop.push_back(*e.a);
        IntPoint at = *e.b;
        bool closed = true;
        while (at != *e.a) {
            loop.push_back(at);
            int next = -1;
            for (int j = i + 1; j < n && next < 0; ++j) {
                const Edge& f = edges[static_cast<std::size_t>(j)];
                if (f.alive && *f.a == at) next = j;
            }
            // A broken edge set ends the loop unclosed; it is dropped.
            if (next < 0) {
                closed = false;
                break;
            }
            edges[static_cast<std::size_t>(next)].alive = false;
            at = *edges[static_cast<std::size_t>(next)].b;
        }
        if (closed && loop.size() >= 3) ++used;
    }
    out.resize(used);
}

namespace {

// One side of a rectangle: the half-plane where coordinate `axis` is at most (upper) or at
// least (lower) limit.
struct Side {
    int axis;
    bool upper;
    cInt limit;

    bool Beyond(const IntPoint& p) const {
        const cInt c = axis == 0 ? p.X : p.Y;
        return upper ? c > limit : c < limit;
    }
    // p moved onto the line one unit beyond the side, where the detours run.
    IntPoint OntoDetour(IntPoint p) const {
        const cInt line = upper ? limit + 1 : limit - 1;
        (axis == 0 ? p.X : p.Y) = line;
        return p;
    }
};

inline void PushDistinct(Path& path, const IntPoint& p) {
    if (path.empty() || path.back() != p) path.push_back(p);
}

// A run of points beyond the side lies, with the edges between them, in the open half-plane
// beyond it. Replacing the run's inner part by the path first -> onto the detour line -> along it
// -> last closes a curve that stays beyond the side too, so no winding number on the kept side
// changes; the edges from the kept side out to first and last stay whole.
void CutLoopsToSide(const Paths& in, const Side& side, Paths& out) {
    out.clear();
    for (const Path& loop : in) {
        const std::size_t n = loop.size();
        std::size_t start = n;
        bool anyBeyond = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (side.Beyond(loop[i])) {
                anyBeyond = true;
            } else if (start == n) {
                start = i;
            }
        }
        // Wholly beyond: the loop winds around no point of the kept side.
        if (start == n) continue;
        if (!anyBeyond) {
            out.push_back(loop);
            continue;
        }
        Path cut;
        for (std::size_t k = 0; k < n;) {
            const IntPoint& p = loop[(start + k) % n];
            if (!side.Beyond(p)) {
                PushDistinct(cut, p);
                ++k;
                continue;
            }
            // The run cannot wrap: the loop starts on the kept side.
            std::size_t run = 1;
            while (k + run < n && side.Beyond(loop[(start + k + run) % n])) ++run;
            const IntPoint& last = loop[(start + k + run - 1) % n];
            if (run <= 2) {
                PushDistinct(cut, p);
                PushDistinct(cut, last);
            } else {
                PushDistinct(cut, p);
                PushDistinct(cut, side.OntoDetour(p));
                PushDistinct(cut, side.OntoDetour(last));
                PushDistinct(cut, last);
            }
            k += run;
        }
        if (cut.size() >= 2 && cut.front() == cut.back()) cut.pop_back();
        if (cut.size() >= 3) out.push_back(std::move(cut));
    }
}

}  // namespace

void CutLoopsToRect(const Paths& loops, const GridRect& rect, Paths& out) {
    Paths scratch;
    CutLoopsToSide(loops, Side{0, true, rect.x1}, out);
    CutLoopsToSide(out, Side{0, false, rect.x0}, scratch);
    CutLoopsToSide(scratch, Side{1, true, rect.y1}, out);
    CutLoopsToSide(out, Side{1, false, rect.y0}, scratch);
    out.swap(scratch);
}

int WindingNumber(const Paths& loops, double x, double y) {
    int w = 0;
    for (const Path& loop : loops) {
        const std::size_t n = loop.size();
        for (std::size_t i = 0; i < n; ++i) {
            const IntPoint& a = loop[i];
            const IntPoint& b = loop[i + 1 == n ? 0 : i + 1];
            const auto ay = static_cast<double>(a.Y), by = static_cast<double>(b.Y);
            // Which side of a -> b the point lies on (positive on the left), where the edge
            // crosses the point's row.
            const auto side = [&] {
                const auto ax = static_cast<double>(a.X), bx = static_cast<double>(b.X);
                return (bx - ax) * (y - ay) - (x - ax) * (by - ay);
            };
            if (ay <= y) {
                if (by > y && side() > 0.0) ++w;
            } else if (by <= y && side() < 0.0) {
                --w;
            }
        }
    }
    return w;
}

bool TrianglesFormRect(const IntPoint* corners, int triangleCount, GridRect& rect) {
    if (triangleCount != 2) return false;
    cInt x0 = corners[0].X, x1 = x0, y0 = corners[0].Y, y1 = y0;
    for (int k = 1; k < 6; ++k) {
        x0 = std::min(x0, corners[k].X);
        x1 = std::max(x1, corners[k].X);
        y0 = std::min(y0, corners[k].Y);
        y1 = std::max(y1, corners[k].Y);
    }
    if (x0 == x1 || y0 == y1) return false;
    // Each triangle is three of the four corners; it leaves out one (bit 0: at x1, bit 1: at
    // y1). Two triangles are the rectangle's halves exactly when they leave out opposite ones.
    unsigned seen[2] = {0, 0};
    for (int k = 0; k < 6; ++k) {
        const IntPoint& p = corners[k];
        const bool atX0 = p.X == x0, atX1 = p.X == x1, atY0 = p.Y == y0, atY1 = p.Y == y1;
        if (!(atX0 || atX1) || !(atY0 || atY1)) return false;
        seen[k / 3] |= 1u << ((atX1 ? 1 : 0) | (atY1 ? 2 : 0));
    }
    // Three distinct corners of four each (a positive area rules out a repeated one): a set of
    // four bits less one.
    const auto threeOfFour = [](unsigned s) { return s == 7u || s == 11u || s == 13u || s == 14u; };
    if (!threeOfFour(seen[0]) || !threeOfFour(seen[1])) return false;
    const unsigned missing0 = static_cast<unsigned>(__builtin_ctz(~seen[0] & 0xFu));
    const unsigned missing1 = static_cast<unsigned>(__builtin_ctz(~seen[1] & 0xFu));
    if ((missing0 ^ missing1) != 3) return false;
    rect = GridRect{x0, y0, x1, y1};
    return true;
}

namespace {

// A straight run of the loops' outline parallel to an axis: the line x = at (axis 0) or y = at
// (axis 1), and whether the region holds the part of a rectangle below it (coordinate less
// than at) and above it.
struct StraightEdge {
    int axis = 0;
    cInt at = 0;
    bool below = false, above = false;
};

// The edges of the loops that meet rect (bounds included), when they are one straight run
// parallel to an axis: consecutive edges of one loop along one line in one direction (the
// clipper takes them as one edge), running past rect at both ends. False when the loops meet
// rect in any other way.
bool FindStraightEdge(const Paths& loops, const GridRect& rect, StraightEdge& edge) {
    // The run's edges: where each starts and ends along the line, and which edge of which loop
    // it is.
    struct Piece {
        cInt from, to;
        std::size_t loop, index;
    };
    constexpr int kMaxPieces = 8;
    std::array<Piece, kMaxPieces> run;
    int count = 0;
    edge.axis = -1;
    for (std::size_t l = 0; l < loops.size(); ++l) {
        const Path& loop = loops[l];
        const std::size_t n = loop.size();
        for (std::size_t i = 0; i < n; ++i) {
            const IntPoint& a = loop[i];
            const IntPoint& b = loop[i + 1 == n ? 0 : i + 1];
            if (std::max(a.X, b.X) < rect.x0 || std::min(a.X, b.X) > rect.x1 ||
                std::max(a.Y, b.Y) < rect.y0 || std::min(a.Y, b.Y) > rect.y1) {
                continue;
            }
            if (count == kMaxPieces) return false;
            if (edge.axis < 0) {
                if (a.X == b.X && a.Y != b.Y) {
                    edge.axis = 0;
                    edge.at = a.X;
                } else if (a.Y == b.Y && a.X != b.X) {
                    edge.axis = 1;
                    edge.at = a.Y;
                } else {
                    return false;
                }
            }
            const bool onLine = edge.axis == 0 ? a.X == edge.at && b.X == edge.at
                                               : a.Y == edge.at && b.Y == edge.at;
            if (!onLine) return false;
            run[static_cast<std::size_t>(count++)] =
                Piece{edge.axis == 0 ? a.Y : a.X, edge.axis == 0 ? b.Y : b.X, l, i};
        }
    }
    if (count == 0) return false;
    // One direction, each piece the next edge of its loop after the one before.
    const bool up = run[0].to > run[0].from;
    // In order along the run (a few pieces: by insertion).
    for (int k = 1; k < count; ++k) {
        const Piece p = run[static_cast<std::size_t>(k)];
        int m = k;
        for (; m > 0; --m) {
            const cInt before = run[static_cast<std::size_t>(m - 1)].from;
            if (up ? before < p.from : before > p.from) break;
            run[static_cast<std::size_t>(m)] = run[static_cast<std::size_t>(m - 1)];
        }
        run[static_cast<std::size_t>(m)] = p;
    }
    for (int k = 0; k < count; ++k) {
        const Piece& p = run[static_cast<std::size_t>(k)];
        if ((p.to > p.from) != up || p.to == p.from) return false;
        if (k == 0) continue;
        const Piece& before = run[static_cast<std::size_t>(k - 1)];
        const std::size_t n = loops[before.loop].size();
        if (p.loop != before.loop || p.index != (before.index + 1 == n ? 0 : before.index + 1)) {
            return false;
        }
    }
    // It must run past rect at both ends: its ends then lie outside rect, so no other edge
    // of its loop reaches in beside it.
    const cInt runLo = up ? run[0].from : run[static_cast<std::size_t>(count - 1)].to;
    const cInt runHi = up ? run[static_cast<std::size_t>(count - 1)].to : run[0].from;
    if (runLo >= (edge.axis == 0 ? rect.y0 : rect.x0) ||
        runHi <= (edge.axis == 0 ? rect.y1 : rect.x1)) {
        return false;
    }
    const cInt lo = edge.axis == 0 ? rect.x0 : rect.y0;
    const cInt hi = edge.axis == 0 ? rect.x1 : rect.y1;
    // The region on each side of the line within rect, from the winding number half a unit off
    // it: no grid point and so no edge is there, as the run is all of the outline in rect. The
    // short step across the run is across it alone, which adds one to the winding number on its
    // left and so gives the other side.
    const double across =
        edge.axis == 0 ? static_cast<double>(rect.y0) + 0.5 : static_cast<double>(rect.x0) + 0.5;
    const bool aboveInRect = edge.at < hi;
    const double along = static_cast<double>(edge.at) + (aboveInRect ? 0.5 : -0.5);
    const int here =
        edge.axis == 0 ? WindingNumber(loops, along, across) : WindingNumber(loops, across, along);
    // Left of a run up the line x = at is below it; left of one along y = at, above.
    const int belowMinusAbove = (edge.axis == 0) == up ? 1 : -1;
    const int belowWinding = aboveInRect ? here + belowMinusAbove : here;
    const int aboveWinding = aboveInRect ? here : here - belowMinusAbove;
    edge.below = edge.at > lo && belowWinding > 0;
    edge.above = aboveInRect && aboveWinding > 0;
    return true;
}

}  // namespace

RectCut CutRectByStraightEdge(const Paths& loops, const GridRect& rect, GridRect& kept) {
    StraightEdge edge;
    if (!FindStraightEdge(loops, rect, edge)) return RectCut::kUnsure;
    const bool below = edge.below, above = edge.above;
    if (below && above) return RectCut::kUnsure;
    if (!below && !above) return RectCut::kNothing;
    kept = rect;
    cInt& end = edge.axis == 0 ? (below ? kept.x1 : kept.x0) : (below ? kept.y1 : kept.y0);
    end = below ? std::min(end, edge.at) : std::max(end, edge.at);
    if (kept.x0 == rect.x0 && kept.x1 == rect.x1 && kept.y0 == rect.y0 && kept.y1 == rect.y1) {
        return RectCut::kAll;
    }
    return RectCut::kPart;
}

namespace {

// The clipper's rounding of a double to the grid: half away from zero.
cInt ClipperRound(double v) {
    return v < 0.0 ? static_cast<cInt>(v - 0.5) : static_cast<cInt>(v + 0.5);
}

// An edge that is not horizontal as the clipper sweeps it: from its end of larger y (bot) to
// the other (top), with its change in x per unit of y.
struct SweptEdge {
    IntPoint bot, top;
    double dx;

    SweptEdge(const IntPoint& a, const IntPoint& b)
        : bot(a.Y >= b.Y ? a : b),
          top(a.Y >= b.Y ? b : a),
          dx(static_cast<double>(top.X - bot.X) / static_cast<double>(top.Y - bot.Y)) {}

    // Its x on the scan line y, where the clipper places it and where it meets a horizontal
    // edge.
    cInt XAt(cInt y) const {
        return y == top.Y ? top.X : bot.X + ClipperRound(dx * static_cast<double>(y - bot.Y));
    }
    // The y where it crosses the vertical line x, as the clipper rounds the crossing (dx not 0).
    cInt YAtVertical(cInt x) const {
        const double b = static_cast<double>(bot.Y) - static_cast<double>(bot.X) / dx;
        return ClipperRound(static_cast<double>(x) / dx + b);
    }
};

// Whether every point of the ring lies strictly left of each of its edges: a strictly convex,
// counter-clockwise ring without repeated or collinear points.
bool StrictlyConvex(const Path& ring) {
    const std::size_t n = ring.size();
    if (n < 3) return false;
    if (n <= 4) {
        // Left turns at every corner add up to one whole turn when there are at most four.
        for (std::size_t i = 0, j = 1, k = 2; i < n; ++i, j = k, k = k + 1 == n ? 0 : k + 1) {
            if (Cross(ring[i], ring[j], ring[k]) <= 0) return false;
        }
        return true;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const IntPoint& a = ring[i];
        const IntPoint& b = ring[i + 1 == n ? 0 : i + 1];
        for (std::size_t k = 2; k < n; ++k) {
            if (Cross(a, b, ring[(i + k) % n]) <= 0) return false;
        }
    }
    return true;
}

}  // namespace

RectCut CutConvexByStraightEdge(const Path& ring, const Paths& loops, Path& kept) {
    constexpr std::size_t kMaxRing = 8;
    if (ring.size() > kMaxRing || !StrictlyConvex(ring)) return RectCut::kUnsure;
    GridRect box;
    for (const IntPoint& p : ring) box.Add(p);
    StraightEdge edge;
    if (!FindStraightEdge(loops, box, edge)) return RectCut::kUnsure;
    const auto along = [&](const IntPoint& p) { return edge.axis == 0 ? p.X : p.Y; };
    // A corner on the line leaves the clipper choices this does not follow. Without one, the
    // box's extreme corners lie on either side: the line cuts the ring.
    for (const IntPoint& p : ring) {
        if (along(p) == edge.at) return RectCut::kUnsure;
    }
    if (edge.below && edge.above) return RectCut::kUnsure;
    if (!edge.below && !edge.above) return RectCut::kNothing;
    const auto keeps = [&](const IntPoint& p) {
        return edge.below ? along(p) < edge.at : along(p) > edge.at;
    };
    // The clipper places every edge on the scan lines through all the points it is given, and
    // finds where an edge crosses a vertical line from where the two stand on those lines. Where
    // the edge rounds onto the line on one of them, it takes the crossing from that scan line
    // rather than from the rounded crossing itself: left to it.
    const auto onScanLineAt = [&](const SweptEdge& e, const IntPoint& v) {
        return v.Y > e.top.Y && v.Y < e.bot.Y && e.XAt(v.Y) == edge.at;
    };
    const auto roundsOntoLine = [&](const SweptEdge& e) {
        for (const IntPoint& v : ring) {
            if (onScanLineAt(e, v)) return true;
        }
        for (const Path& loop : loops) {
            for (const IntPoint& v : loop) {
                if (onScanLineAt(e, v)) return true;
            }
        }
        return false;
    };
    kept.clear();
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const IntPoint& p = ring[i];
        const IntPoint& q = ring[i + 1 == n ? 0 : i + 1];
        if (keeps(p)) kept.push_back(p);
        if (keeps(p) == keeps(q)) continue;
        if (edge.axis == 1) {
            kept.emplace_back(SweptEdge(p, q).XAt(edge.at), edge.at);
        } else if (p.Y == q.Y) {
            kept.emplace_back(edge.at, p.Y);
        } else {
            const SweptEdge e(p, q);
            if (roundsOntoLine(e)) return RectCut::kUnsure;
            kept.emplace_back(edge.at, e.YAtVertical(edge.at));
        }
    }
    // The clipper drops repeated and collinear points, and a part that rounded into any other
    // shape goes on to its general way.
    if (!StrictlyConvex(kept)) return RectCut::kUnsure;
    // The clipper's ring ends at its lowest point. Two lowest points are the ends of the line
    // along the part's foot, of which it ends at the one of higher x; where the part's foot is
    // any other level edge, which of its ends the clipper takes depends on how it came there.
    std::size_t last = 0;
    bool level = false;
    for (std::size_t i = 1; i < kept.size(); ++i) {
        const IntPoint& p = kept[i];
        const IntPoint& m = kept[last];
        if (p.Y < m.Y) {
            last = i;
            level = false;
        } else if (p.Y == m.Y) {
            level = true;
            if (p.X > m.X) last = i;
        }
    }
    if (level && !(edge.axis == 1 && edge.above && kept[last].Y == edge.at)) {
        return RectCut::kUnsure;
    }
    std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(last + 1), kept.end());
    return RectCut::kPart;
}

Path RectContour(const GridRect& r) {
    return Path{IntPoint(r.x1, r.y1), IntPoint(r.x0, r.y1), IntPoint(r.x0, r.y0),
                IntPoint(r.x1, r.y0)};
}

}  // namespace meshbool
