#include "host/mesh/mn_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testing/fp_trap.h"

namespace {

// Geometry of the reference computations, in double.
struct Vec {
    double x = 0.0, y = 0.0;
};
using Poly = std::vector<Vec>;  // convex, counter-clockwise

double Cross(Vec o, Vec a, Vec b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

double Area(const Poly& p) {
    double a = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec& u = p[i];
        const Vec& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2.0;
}

double Perimeter(const Poly& p) {
    double s = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec& u = p[i];
        const Vec& v = p[(i + 1) % p.size()];
        s += std::hypot(v.x - u.x, v.y - u.y);
    }
    return s;
}

// Sutherland-Hodgman: the part of subject inside the convex, counter-clockwise polygon clip.
Poly ClipConvex(Poly subject, const Poly& clip) {
    for (std::size_t i = 0; i < clip.size() && !subject.empty(); ++i) {
        const Vec a = clip[i], b = clip[(i + 1) % clip.size()];
        Poly out;
        for (std::size_t k = 0; k < subject.size(); ++k) {
            const Vec p = subject[k], q = subject[(k + 1) % subject.size()];
            const double sp = Cross(a, b, p), sq = Cross(a, b, q);
            if (sp >= 0.0) out.push_back(p);
            if ((sp >= 0.0) != (sq >= 0.0)) {
                const double t = sp / (sp - sq);
                out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
            }
        }
        subject = std::move(out);
    }
    return subject;
}

double SegmentDistance(Vec p, Vec a, Vec b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool SegmentsCross(Vec a, Vec b, Vec c, Vec d) {
    const double d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

double SegmentSegmentDistance(Vec a, Vec b, Vec c, Vec d) {
    if (SegmentsCross(a, b, c, d)) return 0.0;
    return std::min({SegmentDistance(a, c, d), SegmentDistance(b, c, d), SegmentDistance(c, a, b),
                     SegmentDistance(d, a, b)});
}

// A deterministic generator for the random cases (xorshift64*).
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    double Uniform(double lo, double hi) {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        const std::uint64_t r = s * 0x2545F4914F6CDD1Dull;
        return lo + (hi - lo) * static_cast<double>(r >> 11) / 9007199254740992.0;
    }

  private:
    std::uint64_t s;
};

// A base: triangles on shared vertices, and its outline as segments, known from the shape it
// was built from (not from the triangles).
struct Base {
    std::vector<Vec> verts;
    std::vector<std::array<int, 3>> tris;  // counter-clockwise
    std::vector<std::pair<Vec, Vec>> outline;

    int Vertex(Vec v) {
        verts.push_back(v);
        return static_cast<int>(verts.size()) - 1;
    }
    std::array<Vec, 3> Tri(std::size_t i) const {
        return {verts[static_cast<std::size_t>(tris[i][0])],
                verts[static_cast<std::size_t>(tris[i][1])],
                verts[static_cast<std::size_t>(tris[i][2])]};
    }
};

// Every coordinate goes through float first, so that the reference sees the values the
// boolean sees.
double F(double v) { return static_cast<double>(static_cast<float>(v)); }
Vec F(Vec v) { return {F(v.x), F(v.y)}; }

Base RectangleBase(double x0, double y0, double x1, double y1) {
    Base b;
    const int a = b.Vertex(F({x0, y0})), c = b.Vertex(F({x1, y0})), d = b.Vertex(F({x1, y1})),
              e = b.Vertex(F({x0, y1}));
    b.tris = {{a, c, d}, {a, d, e}};
    for (int i = 0; i < 4; ++i)
        b.outline.emplace_back(b.verts[static_cast<std::size_t>(i)],
                               b.verts[static_cast<std::size_t>((i + 1) % 4)]);
    return b;
}

// A base of cells (two triangles each, shared vertices) where filled(i, j) holds, on an n-by-n
// grid of side `cell` from the origin.
template <typename Filled>
Base CellBase(int n, double cell, Filled filled) {
    Base b;
    std::map<std::pair<int, int>, int> ids;
    auto at = [&](int i, int j) {
        auto [it, isNew] = ids.emplace(std::make_pair(i, j), 0);
        if (isNew) it->second = b.Vertex(F({i * cell, j * cell}));
        return it->second;
    };
    auto in = [&](int i, int j) { return i >= 0 && j >= 0 && i < n && j < n && filled(i, j); };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (!in(i, j)) continue;
            const int a = at(i, j), c = at(i + 1, j), d = at(i + 1, j + 1), e = at(i, j + 1);
            // Alternate the diagonals, as a mesher might.
            if ((i + j) % 2 == 0) {
                b.tris.push_back({a, c, d});
                b.tris.push_back({a, d, e});
            } else {
                b.tris.push_back({a, c, e});
                b.tris.push_back({c, d, e});
            }
            const Vec p0 = F({i * cell, j * cell}), p1 = F({(i + 1) * cell, j * cell}),
                      p2 = F({(i + 1) * cell, (j + 1) * cell}), p3 = F({i * cell, (j + 1) * cell});
            if (!in(i, j - 1)) b.outline.emplace_back(p0, p1);
            if (!in(i + 1, j)) b.outline.emplace_back(p1, p2);
            if (!in(i, j + 1)) b.outline.emplace_back(p2, p3);
            if (!in(i - 1, j)) b.outline.emplace_back(p3, p0);
        }
    }
    return b;
}

// An L of 10 by 10 cells less the upper right 6 by 6, with two square holes: concave, with
// holes, made of many small triangles.
Base LWithHoles(double cell) {
    return CellBase(10, cell, [](int i, int j) {
        if (i >= 4 && j >= 4) return false;
        if (i >= 1 && i <= 2 && j >= 6 && j <= 7) return false;
        if (i >= 6 && i <= 7 && j == 1) return false;
        return true;
    });
}

// A disk of `sectors` sectors and `rings` rings about (cx, cy): a fan at the centre and quads
// (two triangles) outside it.
Base Disk(double cx, double cy, double radius, int sectors, int rings) {
    Base b;
    const int centre = b.Vertex(F({cx, cy}));
    std::vector<std::vector<int>> ring(static_cast<std::size_t>(rings));
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < sectors; ++s) {
            const double a = 2.0 * std::numbers::pi * s / sectors;
            const double rr = radius * (r + 1) / rings;
            ring[static_cast<std::size_t>(r)].push_back(
                b.Vertex(F({cx + rr * std::cos(a), cy + rr * std::sin(a)})));
        }
    }
    auto id = [&](int r, int s) {
        return ring[static_cast<std::size_t>(r)][static_cast<std::size_t>(s % sectors)];
    };
    for (int s = 0; s < sectors; ++s) b.tris.push_back({centre, id(0, s), id(0, s + 1)});
    for (int r = 1; r < rings; ++r) {
        for (int s = 0; s < sectors; ++s) {
            b.tris.push_back({id(r - 1, s), id(r, s), id(r, s + 1)});
            b.tris.push_back({id(r - 1, s), id(r, s + 1), id(r - 1, s + 1)});
        }
    }
    for (int s = 0; s < sectors; ++s) {
        b.outline.emplace_back(b.verts[static_cast<std::size_t>(id(rings - 1, s))],
                               b.verts[static_cast<std::size_t>(id(rings - 1, s + 1))]);
    }
    return b;
}

Mesh BaseMesh(const Base& b, bool clockwise = false) {
    Mesh m;
    m.setNumVerts(static_cast<int>(b.verts.size()));
    for (std::size_t i = 0; i < b.verts.size(); ++i) {
        m.verts[i] =
            Point3(static_cast<float>(b.verts[i].x), static_cast<float>(b.verts[i].y), 0.0f);
    }
    m.setNumFaces(static_cast<int>(b.tris.size()));
    for (std::size_t i = 0; i < b.tris.size(); ++i) {
        const auto& t = b.tris[i];
        if (clockwise) {
            m.faces[i].setVerts(static_cast<DWORD>(t[0]), static_cast<DWORD>(t[2]),
                                static_cast<DWORD>(t[1]));
        } else {
            m.faces[i].setVerts(static_cast<DWORD>(t[0]), static_cast<DWORD>(t[1]),
                                static_cast<DWORD>(t[2]));
        }
        m.faces[i].setMatID(7);
    }
    return m;
}

// Boards as the floor's pattern makes them: each convex polygon on its own vertices, a fan of
// triangles carrying the board's index as material id and a smoothing group of its own.
Mesh BoardMesh(const std::vector<Poly>& boards) {
    Mesh m;
    std::vector<Point3> verts;
    std::vector<Face> faces;
    for (std::size_t b = 0; b < boards.size(); ++b) {
        const auto first = static_cast<DWORD>(verts.size());
        for (const Vec& v : boards[b])
            verts.emplace_back(static_cast<float>(v.x), static_cast<float>(v.y), 0.0f);
        for (std::size_t k = 1; k + 1 < boards[b].size(); ++k) {
            Face f{};
            f.setVerts(first, first + static_cast<DWORD>(k), first + static_cast<DWORD>(k + 1));
            f.setMatID(static_cast<MtlID>(b));
            f.setSmGroup(1u << (b % 32));
            f.setEdgeVisFlags(k == 1, 1, k + 2 == boards[b].size());
            faces.push_back(f);
        }
    }
    m.setNumVerts(static_cast<int>(verts.size()));
    std::copy(verts.begin(), verts.end(), m.verts.begin());
    m.setNumFaces(static_cast<int>(faces.size()));
    std::copy(faces.begin(), faces.end(), m.faces.begin());
    return m;
}

Poly Rect(double x0, double y0, double x1, double y1) {
    return {F({x0, y0}), F({x1, y0}), F({x1, y1}), F({x0, y1})};
}

// Rectangular boards of length by width with a gap between them, in rows turned by angle about
// centre and shifted by (u, v) along and across the rows, covering the square of half-side
// reach about centre.
std::vector<Poly> BoardRows(Vec centre, double reach, double length, double width, double gap,
                            double angle, double u, double v) {
    std::vector<Poly> boards;
    const double c = std::cos(angle), s = std::sin(angle);
    auto place = [&](double x, double y) {
        return F({centre.x + x * c - y * s, centre.y + x * s + y * c});
    };
    const double r = reach * std::numbers::sqrt2;
    for (double y = -r + v; y < r; y += width + gap) {
        // Every other row shifted by half a board, like a running bond.
        const double shift = std::fmod(std::fabs(y) / (width + gap), 2.0) < 1.0 ? 0.0 : length / 2;
        for (double x = -r + u + shift; x < r; x += length + gap) {
            boards.push_back({place(x, y), place(x + length, y), place(x + length, y + width),
                              place(x, y + width)});
        }
    }
    return boards;
}

Poly Hexagon(Vec centre, double radius, double angle) {
    Poly p;
    for (int k = 0; k < 6; ++k) {
        const double a = angle + std::numbers::pi / 3 * k;
        p.push_back(F({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)}));
    }
    return p;
}

Mesh Intersect(const Mesh& boards, const Mesh& base) {
    MNMesh a(boards), b(base);
    a.PrepForBoolean();
    b.PrepForBoolean();
    MNMesh r;
    EXPECT_TRUE(r.MakeBoolean(a, b, MESHBOOL_INTERSECTION));
    Mesh out;
    r.OutToTri(out);
    return out;
}

Vec At(const Mesh& m, DWORD v) {
    return {static_cast<double>(m.verts[v].x), static_cast<double>(m.verts[v].y)};
}

double FaceArea(const Mesh& m, const Face& f) {
    return Cross(At(m, f.v[0]), At(m, f.v[1]), At(m, f.v[2])) / 2.0;
}

// The base's triangles bucketed on a grid, for point and box queries.
class BaseIndex {
  public:
    explicit BaseIndex(const Base& b) : base(b) {
        lo = hi = b.verts.empty() ? Vec{} : b.verts[0];
        for (const Vec& v : b.verts) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y)};
        }
        cell = std::max(hi.x - lo.x, hi.y - lo.y) / kCells + 1e-9;
        buckets.resize(kCells * kCells);
        for (std::size_t t = 0; t < b.tris.size(); ++t) {
            const auto tri = b.Tri(t);
            ForCells(Box(tri.data(), 3), [&](std::size_t c) { buckets[c].push_back(t); });
        }
    }
    // The triangles whose boxes meet the box of pts.
    std::vector<std::size_t> Near(const Vec* pts, std::size_t n) const {
        std::vector<std::size_t> found;
        ForCells(Box(pts, n), [&](std::size_t c) {
            found.insert(found.end(), buckets[c].begin(), buckets[c].end());
        });
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }
    // Distance from p to the nearest base triangle (0 inside one); beyond a cell it is only
    // known to be large.
    double Distance(Vec p) const {
        auto inside = [&](std::size_t t) {
            const auto tri = base.Tri(t);
            return Cross(tri[0], tri[1], p) >= 0 && Cross(tri[1], tri[2], p) >= 0 &&
                   Cross(tri[2], tri[0], p) >= 0;
        };
        for (std::size_t t : Near(&p, 1)) {
            if (inside(t)) return 0.0;
        }
        double best = 1e300;
        const Vec pad[2] = {{p.x - cell, p.y - cell}, {p.x + cell, p.y + cell}};
        for (std::size_t t : Near(pad, 2)) {
            const auto tri = base.Tri(t);
            for (std::size_t k = 0; k < 3; ++k) {
                best = std::min(best, SegmentDistance(p, tri[k], tri[(k + 1) % 3]));
            }
        }
        return best;
    }

  private:
    static constexpr std::size_t kCells = 64;
    std::pair<Vec, Vec> Box(const Vec* pts, std::size_t n) const {
        Vec a = pts[0], b = pts[0];
        for (std::size_t i = 1; i < n; ++i) {
            a = {std::min(a.x, pts[i].x), std::min(a.y, pts[i].y)};
            b = {std::max(b.x, pts[i].x), std::max(b.y, pts[i].y)};
        }
        return {a, b};
    }
    template <typename Visit>
    void ForCells(std::pair<Vec, Vec> box, Visit visit) const {
        auto idx = [&](double v, double o) {
            return static_cast<std::size_t>(
                std::clamp((v - o) / cell, 0.0, static_cast<double>(kCells - 1)));
        };
        for (std::size_t i = idx(box.first.x, lo.x); i <= idx(box.second.x, lo.x); ++i) {
            for (std::size_t j = idx(box.first.y, lo.y); j <= idx(box.second.y, lo.y); ++j)
                visit(i * kCells + j);
        }
    }
    const Base& base;
    Vec lo, hi;
    double cell = 1.0;
    std::vector<std::vector<std::size_t>> buckets;
};

// The area of board over the base, summed over the base's (non-overlapping) triangles.
double ReferenceArea(const Poly& board, const Base& base, const BaseIndex& index) {
    double a = 0.0;
    for (std::size_t t : index.Near(board.data(), board.size())) {
        const auto tri = base.Tri(t);
        a += Area(ClipConvex(board, Poly(tri.begin(), tri.end())));
    }
    return a;
}

double Extent(const Base& base, const std::vector<Poly>& boards) {
    double e = 0.0;
    for (const Vec& v : base.verts) e = std::max({e, std::fabs(v.x), std::fabs(v.y)});
    for (const Poly& p : boards) {
        for (const Vec& v : p) e = std::max({e, std::fabs(v.x), std::fabs(v.y)});
    }
    return e;
}

// Boards whose every point lies inside the base, farther than margin from its outline.
std::vector<bool> WellInside(const std::vector<Poly>& boards, const Base& base,
                             const BaseIndex& index, double margin) {
    std::vector<bool> inside(boards.size(), false);
    for (std::size_t b = 0; b < boards.size(); ++b) {
        const Poly& p = boards[b];
        bool ok = true;
        Vec lo = p[0], hi = p[0];
        for (const Vec& v : p) {
            ok = ok && index.Distance(v) == 0.0;
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y)};
        }
        for (const auto& [a, c] : base.outline) {
            if (!ok) break;
            if (std::max(a.x, c.x) < lo.x - margin || std::min(a.x, c.x) > hi.x + margin ||
                std::max(a.y, c.y) < lo.y - margin || std::min(a.y, c.y) > hi.y + margin) {
                continue;
            }
            for (std::size_t k = 0; k < p.size() && ok; ++k) {
                ok = SegmentSegmentDistance(a, c, p[k], p[(k + 1) % p.size()]) > margin;
            }
        }
        inside[b] = ok;
    }
    return inside;
}

// Checks everything the boolean promises for boards over a base:
// - every vertex at z = 0 and over the base, every triangle counter-clockwise with area > 0;
// - each board's area is the area of its part over the base (boards wholly off it are gone);
// - within each board the sides used once form closed loops, and each lies on the board's or
//   the base's outline (no crack inside a board);
// - boards well inside come out as they went in.
// Returns the area of each material id.
// wholeToo: further boards that must come out unchanged (those along the outline from inside).
std::map<int, double> ExpectValidIntersection(const Mesh& result, const std::vector<Poly>& boards,
                                              const Base& base,
                                              const std::vector<bool>& wholeToo = {}) {
    const BaseIndex index(base);
    const double extent = Extent(base, boards);
    const double tol = 2e-6 * extent;
    std::map<int, double> area;
    std::map<int, std::vector<const Face*>> facesOf;
    int badVerts = 0, badFaces = 0;
    for (std::size_t v = 0; v < result.verts.size(); ++v) {
        const Point3& p = result.verts[v];
        if (p.z != 0.0f ||
            index.Distance({static_cast<double>(p.x), static_cast<double>(p.y)}) > tol)
            ++badVerts;
    }
    EXPECT_EQ(badVerts, 0) << "vertices off the base or off z = 0";
    for (const Face& f : result.faces) {
        const double a = FaceArea(result, f);
        if (!(a > 0.0)) ++badFaces;
        area[f.getMatID()] += a;
        facesOf[f.getMatID()].push_back(&f);
    }
    EXPECT_EQ(badFaces, 0) << "triangles of no area or turning clockwise";

    std::vector<bool> inside = WellInside(boards, base, index, 1e-3 * extent);
    for (std::size_t b = 0; b < wholeToo.size(); ++b) inside[b] = inside[b] || wholeToo[b];
    int wrongArea = 0, openLoops = 0, innerSides = 0, changed = 0;
    for (std::size_t b = 0; b < boards.size(); ++b) {
        const Poly& board = boards[b];
        const double expected = ReferenceArea(board, base, index);
        const auto it = area.find(static_cast<int>(b));
        const double got = it == area.end() ? 0.0 : it->second;
        if (std::fabs(got - expected) > 4.0 * tol * Perimeter(board) + 1e-12 * extent * extent) {
            ++wrongArea;
            ADD_FAILURE() << "board " << b << ": area " << got << ", expected " << expected;
        }
        if (expected == 0.0) {
            EXPECT_TRUE(it == area.end()) << "board " << b << " lies off the base but is kept";
        }
        const auto& faces = facesOf[static_cast<int>(b)];
        // Sides used once within the board.
        std::map<std::pair<DWORD, DWORD>, int> sides;
        for (const Face* f : faces) {
            for (int k = 0; k < 3; ++k) ++sides[{f->v[k], f->v[(k + 1) % 3]}];
        }
        std::map<DWORD, int> balance;
        for (const auto& [side, count] : sides) {
            if (sides.count({side.second, side.first})) continue;
            balance[side.first] += count;
            balance[side.second] -= count;
            // A point just right of an outline side is off the board or off the base.
            const Vec a = At(result, side.first), c = At(result, side.second);
            const double len = std::hypot(c.x - a.x, c.y - a.y);
            if (len < 1e-4 * extent) continue;
            const double d = std::min(0.01 * len, 1e-3 * extent);
            const Vec probe{(a.x + c.x) / 2 + d * (c.y - a.y) / len,
                            (a.y + c.y) / 2 - d * (c.x - a.x) / len};
            bool onBoard = true;
            for (std::size_t k = 0; k < board.size(); ++k)
                onBoard = onBoard && Cross(board[k], board[(k + 1) % board.size()], probe) > 0.0;
            if (onBoard && index.Distance(probe) == 0.0) ++innerSides;
        }
        for (const auto& [vertex, n] : balance) {
            if (n != 0) ++openLoops;
        }
        if (inside[b]) {
            // The board's own triangles, corner for corner.
            const std::size_t fanSize = board.size() - 2;
            bool same = faces.size() == fanSize;
            std::set<DWORD> used;
            for (std::size_t k = 0; same && k < fanSize; ++k) {
                const Face& f = *faces[k];
                const Vec expect[3] = {board[0], board[k + 1], board[k + 2]};
                for (int c = 0; c < 3; ++c) {
                    used.insert(f.v[c]);
                    same = same && result.verts[f.v[c]].x == static_cast<float>(expect[c].x) &&
                           result.verts[f.v[c]].y == static_cast<float>(expect[c].y);
                }
                same = same && f.getSmGroup() == (1u << (b % 32));
            }
            if (!same || used.size() != board.size()) ++changed;
        }
    }
    EXPECT_EQ(wrongArea, 0);
    EXPECT_EQ(openLoops, 0) << "vertices where a board's outline does not close";
    EXPECT_EQ(innerSides, 0) << "outline sides inside a board's kept part";
    EXPECT_EQ(changed, 0) << "boards wholly inside that did not come out unchanged";
    return area;
}

double Total(const std::map<int, double>& area) {
    double t = 0.0;
    for (const auto& [m, a] : area) t += a;
    return t;
}

Base Transformed(const Base& b, double angle, Vec shift) {
    Base t = b;
    const double c = std::cos(angle), s = std::sin(angle);
    auto move = [&](Vec v) {
        return F({v.x * c - v.y * s + shift.x, v.x * s + v.y * c + shift.y});
    };
    for (Vec& v : t.verts) v = move(v);
    for (auto& [a, e] : t.outline) {
        a = move(a);
        e = move(e);
    }
    return t;
}

std::vector<Poly> Transformed(std::vector<Poly> boards, double angle, Vec shift) {
    const double c = std::cos(angle), s = std::sin(angle);
    for (Poly& p : boards) {
        for (Vec& v : p) v = F({v.x * c - v.y * s + shift.x, v.x * s + v.y * c + shift.y});
    }
    return boards;
}

// --- Random cases -------------------------------------------------------------------------------

struct RandomCase {
    const char* name;
    Base (*makeBase)(Rng&);
    double boardLength, boardWidth;
    std::uint64_t seeds;  // the reference area costs most on the disk's many triangles
};

Base RandomRectangle(Rng& rng) {
    return RectangleBase(rng.Uniform(-5, 0), rng.Uniform(-5, 0), rng.Uniform(8, 20),
                         rng.Uniform(6, 15));
}
Base RandomL(Rng& rng) {
    const double cell = rng.Uniform(1.5, 2.5);
    Base b = LWithHoles(cell);
    return Transformed(b, 0.0, {rng.Uniform(-3, 3), rng.Uniform(-3, 3)});
}
// 1052 + 9 * 2 * 1052 = 19988 triangles.
Base RandomDisk(Rng& rng) {
    return Disk(rng.Uniform(-2, 2), rng.Uniform(-2, 2), rng.Uniform(8, 12), 1052, 10);
}

class RandomBoards : public testing::TestWithParam<RandomCase> {};

TEST_P(RandomBoards, KeepExactlyThePartsOverTheBase) {
    ScopedFpTrap trap;
    const RandomCase& c = GetParam();
    for (std::uint64_t seed = 1; seed <= c.seeds; ++seed) {
        SCOPED_TRACE(seed);
        Rng rng(seed);
        const Base base = c.makeBase(rng);
        const BaseIndex index(base);
        const double angle = rng.Uniform(0, std::numbers::pi);
        std::vector<Poly> boards =
            BoardRows({rng.Uniform(0, 4), rng.Uniform(0, 4)}, 24.0, c.boardLength, c.boardWidth,
                      rng.Uniform(0.0, 0.1), angle, rng.Uniform(0, 1), rng.Uniform(0, 1));
        const Mesh result = Intersect(BoardMesh(boards), BaseMesh(base));
        const auto area = ExpectValidIntersection(result, boards, base);

        // The whole floor covers what the boards cover of the base.
        double expected = 0.0;
        for (const Poly& b : boards) expected += ReferenceArea(b, base, index);
        EXPECT_NEAR(Total(area), expected, 1e-6 * expected);

        // Moved and turned, the same boards keep the same areas.
        const double turn = rng.Uniform(0, 2 * std::numbers::pi);
        const Vec shift{rng.Uniform(-50, 50), rng.Uniform(-50, 50)};
        const auto movedBoards = Transformed(boards, turn, shift);
        const Base movedBase = Transformed(base, turn, shift);
        const auto movedArea = ExpectValidIntersection(
            Intersect(BoardMesh(movedBoards), BaseMesh(movedBase)), movedBoards, movedBase);
        ASSERT_EQ(movedArea.size(), area.size());
        for (const auto& [m, a] : area)
            EXPECT_NEAR(movedArea.at(m), a, 1e-4 * (1.0 + a)) << "board " << m;
    }
}

INSTANTIATE_TEST_SUITE_P(
    MNMeshBoolean, RandomBoards,
    testing::Values(RandomCase{"Rectangle", RandomRectangle, 3.0, 0.5, 6},
                    RandomCase{"LWithHolesOfManyTriangles", RandomL, 2.5, 0.4, 6},
                    RandomCase{"Disk20kTriangles", RandomDisk, 2.0, 0.4, 3}),
    [](const testing::TestParamInfo<RandomCase>& param) { return std::string(param.param.name); });

TEST(MNMeshBoolean, HexagonBoardsOverAnLWithHoles) {
    ScopedFpTrap trap;
    const Base base = LWithHoles(2.0);
    std::vector<Poly> boards;
    const double r = 0.7;
    for (int i = -2; i < 22; ++i) {
        for (int j = -2; j < 22; ++j) {
            const Vec c{i * 1.5 * r, (j + (i % 2) * 0.5) * std::sqrt(3.0) * r};
            boards.push_back(Hexagon(c, r * 0.97, 0.0));
        }
    }
    ExpectValidIntersection(Intersect(BoardMesh(boards), BaseMesh(base)), boards, base);
}

TEST(MNMeshBoolean, BoardOverScatteredCells) {
    // Cells that touch at corners, leave holes and line up many points: the board's kept part
    // is a polygon with holes and points in a line, which the tessellator can close into
    // triangles of no area that must not reach the result.
    ScopedFpTrap trap;
    for (int pattern = 0; pattern < 5; ++pattern) {
        SCOPED_TRACE(pattern);
        const Base base =
            CellBase(8, 1.0, [&](int i, int j) { return (i * 7 + j * 3 + pattern) % 5 > 1; });
        const std::vector<Poly> boards = {Rect(0.5, 0.5, 7.5, 7.5), Rect(-1, 3.25, 9, 3.75)};
        ExpectValidIntersection(Intersect(BoardMesh(boards), BaseMesh(base)), boards, base);
    }
}

// --- Exact contact ------------------------------------------------------------------------------

struct ContactCase {
    const char* name;
    Base base;
    std::vector<Poly> boards;
    std::vector<double> areas;  // exact area of each board's kept part
};

std::vector<ContactCase> ContactCases() {
    std::vector<ContactCase> cases;
    {
        // Unit boards on the unit grid over [0, 8] x [0, 4], one ring of them outside: boards
        // along the outline from inside are whole, those touching it from outside are gone.
        ContactCase c{"BoardEdgesAlongBaseEdges", RectangleBase(0, 0, 8, 4), {}, {}};
        for (int i = -1; i < 9; ++i) {
            for (int j = -1; j < 5; ++j) {
                c.boards.push_back(Rect(i, j, i + 1, j + 1));
                c.areas.push_back(i >= 0 && i < 8 && j >= 0 && j < 4 ? 1.0 : 0.0);
            }
        }
        cases.push_back(std::move(c));
    }
    {
        // Boards straddling the outline by half, edges shared with each other.
        ContactCase c{"HalvesAlongTheOutline", RectangleBase(0, 0, 4, 4), {}, {}};
        for (int i = 0; i < 4; ++i) {
            c.boards.push_back(Rect(i, -0.5, i + 1, 0.5));
            c.areas.push_back(0.5);
            c.boards.push_back(Rect(3.5, i, 4.5, i + 1));
            c.areas.push_back(0.5);
        }
        cases.push_back(std::move(c));
    }
    {
        // An L whose inner corner (2, 2) lies on board edges and inside a board.
        ContactCase c{"BaseCornerOnBoardEdges",
                      CellBase(4, 1.0, [](int i, int j) { return i < 2 || j < 2; }),
                      {},
                      {}};
        c.boards = {Rect(1, 2, 3, 3), Rect(1.5, 1, 2.5, 2), Rect(1, 1, 3, 3), Rect(2, 0.5, 3.5, 2),
                    Rect(0.5, 0.5, 2, 2)};
        c.areas = {1.0, 1.0, 3.0, 2.25, 2.25};
        cases.push_back(std::move(c));
    }
    {
        ContactCase c{"BoardExactlyCoversTheBase", RectangleBase(-1.5, 2.25, 6.75, 5), {}, {}};
        c.boards = {Rect(-1.5, 2.25, 6.75, 5)};
        c.areas = {8.25 * 2.75};
        cases.push_back(std::move(c));
    }
    {
        // One board over an L with two holes: a cut piece with holes.
        ContactCase c{"BoardOverHoles", LWithHoles(1.0), {}, {}};
        c.boards = {Rect(0.5, 0.5, 9.5, 9.5)};
        c.areas = {9.0 * 3.5 + 3.5 * 5.5 - 4.0 - 2.0};
        cases.push_back(std::move(c));
    }
    {
        // A base triangle inside a board: the board keeps exactly the triangle.
        Base b;
        b.tris = {{b.Vertex(F({0.3, 0.1})), b.Vertex(F({0.9, 0.2})), b.Vertex(F({0.5, 0.8}))}};
        for (int k = 0; k < 3; ++k)
            b.outline.emplace_back(b.verts[static_cast<std::size_t>(k)],
                                   b.verts[static_cast<std::size_t>((k + 1) % 3)]);
        ContactCase c{"BaseInsideABoard", b, {Rect(0, 0, 1, 1)}, {}};
        c.areas = {std::fabs(Cross(b.verts[0], b.verts[1], b.verts[2])) / 2.0};
        cases.push_back(std::move(c));
    }
    return cases;
}

TEST(MNMeshBoolean, ExactContact) {
    ScopedFpTrap trap;
    for (const ContactCase& c : ContactCases()) {
        SCOPED_TRACE(c.name);
        std::vector<bool> whole;
        for (std::size_t b = 0; b < c.boards.size(); ++b)
            whole.push_back(c.areas[b] == Area(c.boards[b]));
        const Mesh result = Intersect(BoardMesh(c.boards), BaseMesh(c.base));
        const auto area = ExpectValidIntersection(result, c.boards, c.base, whole);
        for (std::size_t b = 0; b < c.boards.size(); ++b) {
            const auto it = area.find(static_cast<int>(b));
            EXPECT_NEAR(it == area.end() ? 0.0 : it->second, c.areas[b], 1e-12) << "board " << b;
            if (c.areas[b] == 0.0) {
                EXPECT_TRUE(it == area.end()) << "board " << b;
            }
        }
    }
}

TEST(MNMeshBoolean, CutPointsAtBaseVerticesKeepTheBasePositions) {
    // The base's corners inside a board are vertices of the result, at the base's own floats.
    const ContactCase c = ContactCases().back();
    const Mesh result = Intersect(BoardMesh(c.boards), BaseMesh(c.base));
    ASSERT_EQ(result.getNumVerts(), 3);
    std::set<std::pair<float, float>> got, expected;
    for (const Point3& p : result.verts) got.emplace(p.x, p.y);
    for (const Vec& v : c.base.verts)
        expected.emplace(static_cast<float>(v.x), static_cast<float>(v.y));
    EXPECT_EQ(got, expected);
}

TEST(MNMeshBoolean, BoardsAlongTheOutlineKeepEdgeVisibilityAndAttributes) {
    const ContactCase c = ContactCases()[1];
    const Mesh result = Intersect(BoardMesh(c.boards), BaseMesh(c.base));
    for (const Face& f : result.faces) {
        EXPECT_EQ(f.getSmGroup(), 1u << (f.getMatID() % 32));
        // A half board is a rectangle: two triangles, four visible sides, one hidden diagonal.
    }
    std::map<int, int> visible;
    for (const Face& f : result.faces) {
        for (int k = 0; k < 3; ++k) visible[f.getMatID()] += f.getEdgeVis(k) ? 1 : 0;
    }
    for (const auto& [m, n] : visible) EXPECT_EQ(n, 4) << "board " << m;
}

// --- Base variants ------------------------------------------------------------------------------

bool SameMesh(const Mesh& a, const Mesh& b) {
    if (a.verts.size() != b.verts.size() || a.faces.size() != b.faces.size()) return false;
    for (std::size_t i = 0; i < a.verts.size(); ++i) {
        if (a.verts[i] != b.verts[i]) return false;
    }
    for (std::size_t i = 0; i < a.faces.size(); ++i) {
        const Face& f = a.faces[i];
        const Face& g = b.faces[i];
        if (f.v[0] != g.v[0] || f.v[1] != g.v[1] || f.v[2] != g.v[2] || f.flags != g.flags ||
            f.smGroup != g.smGroup) {
            return false;
        }
    }
    return true;
}

// Whether the two meshes hold the same bits: every coordinate, index, flag and group.
bool SameBits(const Mesh& a, const Mesh& b) {
    return a.verts.size() == b.verts.size() && a.faces.size() == b.faces.size() &&
           std::memcmp(a.verts.data(), b.verts.data(), a.verts.size() * sizeof(Point3)) == 0 &&
           std::memcmp(a.faces.data(), b.faces.data(), a.faces.size() * sizeof(Face)) == 0;
}

struct LayoutCase {
    std::string name;
    void (*arrange)(Mesh& boards);  // changes the plain layout of boards A, B, C
};

// Boards laid one after another are found in one pass; other layouts take the general way.
// Both must give the same result: the layout is checked against itself with a face of no
// area slipped between the last board's faces, which sends everything the general way and
// changes nothing else.
TEST(MNMeshBoolean, BoardsInRunsGiveWhatTheGeneralWayGives) {
    const Mesh base = BaseMesh(RectangleBase(0, 0, 10, 10));
    // A and B cross the base's side at x = 10 (A at a slant, B square to it); C lies inside.
    const Mesh plain = BoardMesh(
        {Hexagon({10.0, 2.0}, 1.5, 0.3), Rect(8, 4, 12, 5), Hexagon({5.0, 5.0}, 1.0, 0.0)});
    const DWORD firstOfC = 10;
    const std::size_t facesOfA = 4, facesOfB = 2;
    const std::vector<LayoutCase> cases = {
        {"in runs", [](Mesh&) {}},
        {"a later face joins A and C",
         [](Mesh& m) {
             for (Face& f : m.faces) {
                 f.setMatID(3);
                 f.setSmGroup(1);
             }
             Face join = m.faces[0];
             join.setVerts(0, firstOfC, firstOfC + 2);
             m.faces.push_back(join);
             m.setNumFaces(static_cast<int>(m.faces.size()), true);
         }},
        {"A's faces apart",
         [](Mesh& m) { std::swap(m.faces[facesOfA - 1], m.faces[facesOfA + facesOfB - 1]); }},
        {"A's faces with two material ids", [](Mesh& m) { m.faces[facesOfA - 1].setMatID(9); }},
        {"A's faces with two smoothing groups",
         [](Mesh& m) { m.faces[facesOfA - 1].setSmGroup(4); }},
    };
    for (const LayoutCase& c : cases) {
        Mesh boards = plain;
        c.arrange(boards);
        Mesh general = boards;
        Face flat = general.faces.back();
        flat.setVerts(firstOfC, firstOfC, firstOfC + 1);
        general.faces.insert(general.faces.end() - 1, flat);
        general.setNumFaces(static_cast<int>(general.faces.size()), true);

        const Mesh fast = Intersect(boards, base);
        EXPECT_GT(fast.getNumFaces(), 8) << c.name;
        EXPECT_TRUE(SameBits(fast, Intersect(general, base))) << c.name;
    }
}

// The same boards with their vertices renumbered: vertex v goes to to[v] in a mesh of count
// vertices (the rest unused, at no number).
Mesh Renumbered(const Mesh& m, const std::vector<DWORD>& to, std::size_t count) {
    Mesh out = m;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    out.setNumVerts(static_cast<int>(count));
    std::fill(out.verts.begin(), out.verts.end(), Point3(nan, nan, nan));
    for (std::size_t v = 0; v < m.verts.size(); ++v) out.verts[to[v]] = m.verts[v];
    for (Face& f : out.faces) {
        for (DWORD& v : f.v) v = to[v];
    }
    return out;
}

// Boards whose vertices are ranges of their own, first used in order (as the patterns make
// them), are found and written by ranges; every other layout goes the former ways. Each layout
// must give what the general way gives, bit for bit: the general way is forced as above, by a
// face of no area slipped between the last board's faces.
struct RangeLayout {
    std::string name;
    std::function<void(Mesh&)> arrange;  // changes the boards' plain layout
};

TEST(MNMeshBoolean, BoardsByRangesGiveWhatTheGeneralWayGives) {
    const Base base = LWithHoles(2.0);
    for (const double angle : {0.0, 0.3}) {
        std::vector<Poly> boardPolys = BoardRows({5, 5}, 24.0, 2.0, 0.45, 0.05, angle, 0.2, 0.1);
        // Boards of more than two faces: their later faces join the board one by one.
        boardPolys.push_back(Hexagon({3.0, 3.0}, 0.4, 0.1));
        boardPolys.push_back(Hexagon({20.0, 6.0}, 0.6, 0.0));
        const Mesh plain = BoardMesh(boardPolys);
        const std::size_t nv = plain.verts.size();
        const std::size_t quads = boardPolys.size() - 2;
        std::vector<RangeLayout> cases = {
            {"as the patterns make them", [](Mesh&) {}},
            {"a board's corners named from another one",
             [](Mesh& m) {
                 Face& f = m.faces[6];
                 f.setVerts(f.v[1], f.v[2], f.v[0]);
             }},
            {"a quad's second face first", [](Mesh& m) { std::swap(m.faces[6], m.faces[7]); }},
            {"each quad's faces with two material ids",
             [quads](Mesh& m) {
                 for (std::size_t q = 0; q < quads; ++q) m.faces[2 * q + 1].setMatID(9999);
             }},
            {"each quad's faces with two smoothing groups",
             [quads](Mesh& m) {
                 for (std::size_t q = 0; q < quads; ++q) m.faces[2 * q + 1].setSmGroup(1u << 31);
             }},
            {"a corner's z at no number, which is not looked at",
             [](Mesh& m) { m.verts[13].z = std::numeric_limits<float>::infinity(); }},
            {"a quad's face of no area",
             [](Mesh& m) { m.verts[14] = m.verts[12] + (m.verts[13] - m.verts[12]) * 0.5f; }},
            {"a face whose corner is missing",
             [](Mesh& m) { m.faces[7].v[2] = static_cast<DWORD>(m.verts.size()); }},
            {"a face joining two boards", [](Mesh& m) { m.faces[7].v[2] = 1; }},
        };
        // Each corner of a board over the base at no number in x or y: its faces are left out.
        std::size_t middle = 0;  // the first vertex of a board well inside the base
        while (middle / 4 + 1 < quads &&
               !std::all_of(boardPolys[middle / 4].begin(), boardPolys[middle / 4].end(),
                            [](const Vec& v) { return v.x > 1 && v.x < 7 && v.y > 1 && v.y < 7; }))
            middle += 4;
        for (std::size_t k = 0; k < 4; ++k) {
            for (const bool inX : {true, false}) {
                cases.push_back(
                    {"corner " + std::to_string(k) + (inX ? " x" : " y") + " at no number",
                     [middle, k, inX](Mesh& m) {
                         Point3& p = m.verts[middle + k];
                         (inX ? p.x : p.y) = std::numeric_limits<float>::quiet_NaN();
                     }});
            }
        }
        // A board square to the axes is settled from its sides; one of no width or height, or
        // reaching infinity, is not usable whatever its shape.
        const float inf = std::numeric_limits<float>::infinity();
        const auto sides = [middle](std::string name, bool inX, std::function<float(float)> to) {
            return RangeLayout{
                std::move(name), [middle, inX, to](Mesh& m) {
                    // x: corners 1 and 2 (the far side); y: corners 2 and 3.
                    for (const std::size_t k : inX ? std::array<std::size_t, 2>{1, 2}
                                                   : std::array<std::size_t, 2>{2, 3}) {
                        Point3& p = m.verts[middle + k];
                        (inX ? p.x : p.y) = to(inX ? p.x : p.y);
                    }
                }};
        };
        const auto near = [&plain, middle](bool inX) {
            const Point3& p = plain.verts[middle];
            return inX ? p.x : p.y;
        };
        cases.push_back(sides("a board of no length", true, [x = near(true)](float) { return x; }));
        cases.push_back(
            sides("a board of no width", false, [y = near(false)](float) { return y; }));
        cases.push_back(
            sides("a board reaching infinity in x", true, [inf](float) { return inf; }));
        cases.push_back(
            sides("a board reaching -infinity in y", false, [inf](float) { return -inf; }));
        // Each quad drawn from its opposite corner: its box's low corner is its third one.
        cases.push_back({"each quad's corners moved two on", [quads](Mesh& m) {
                             for (std::size_t q = 0; q < quads; ++q) {
                                 std::rotate(m.verts.begin() + 4 * q, m.verts.begin() + 4 * q + 2,
                                             m.verts.begin() + 4 * q + 4);
                             }
                         }});
        cases.push_back({"a board's side at +0 and -0", [middle](Mesh& m) {
                             m.verts[middle].x = 0.0f;
                             m.verts[middle + 3].x = -0.0f;
                         }});
        // Corners off the plane come out on it.
        cases.push_back({"every corner at z 3", [](Mesh& m) {
                             for (Point3& p : m.verts) p.z = 3.0f;
                         }});
        cases.push_back({"a board's last corner a step off its side", [middle](Mesh& m) {
                             Point3& p = m.verts[middle + 3];
                             p.x = std::nextafter(p.x, -std::numeric_limits<float>::infinity());
                         }});
        // Renumberings of the vertices.
        auto renumber = [&](auto&& to, std::size_t count) {
            return [to, count](Mesh& m) {
                std::vector<DWORD> map(m.verts.size());
                for (std::size_t v = 0; v < map.size(); ++v) map[v] = to(static_cast<DWORD>(v));
                m = Renumbered(m, map, count);
            };
        };
        cases.push_back(
            {"an unused vertex after every third board",
             renumber([quads](DWORD v) { return v + std::min<DWORD>(v / 4, quads) / 3 + 1; },
                      nv + quads / 3 + 1)});
        cases.push_back({"the quads' vertex ranges in reverse order",
                         renumber(
                             [quads](DWORD v) {
                                 const DWORD b = v / 4;
                                 return b < quads ? static_cast<DWORD>(4 * (quads - 1 - b) + v % 4)
                                                  : v;
                             },
                             nv)});
        cases.push_back(
            {"each quad's corners turned one on",
             renumber([quads](DWORD v) { return v / 4 < quads ? 4 * (v / 4) + (v + 1) % 4 : v; },
                      nv)});
        cases.push_back({"each quad's second and third corners swapped in number",
                         renumber(
                             [quads](DWORD v) {
                                 const DWORD k = v % 4;
                                 return v / 4 < quads && (k == 1 || k == 2) ? v - k + 3 - k : v;
                             },
                             nv)});
        for (const RangeLayout& c : cases) {
            Mesh boards = plain;
            c.arrange(boards);
            Mesh general = boards;
            Face flat = general.faces.back();
            flat.setVerts(flat.v[0], flat.v[0], flat.v[1]);
            general.faces.insert(general.faces.end() - 1, flat);
            general.setNumFaces(static_cast<int>(general.faces.size()), true);

            const Mesh fast = Intersect(boards, BaseMesh(base));
            // Boards kept whole, cut and dropped.
            EXPECT_GT(fast.getNumFaces(), 100) << c.name;
            EXPECT_LT(fast.getNumFaces(), boards.getNumFaces()) << c.name;
            EXPECT_TRUE(SameBits(fast, Intersect(general, BaseMesh(base))))
                << c.name << " at " << angle;
        }
    }
}

TEST(MNMeshBoolean, BaseWindingAndDegenerateTrianglesDoNotMatter) {
    ScopedFpTrap trap;
    Rng rng(42);
    const Base base = LWithHoles(2.0);
    const std::vector<Poly> boards = BoardRows({5, 5}, 24.0, 2.0, 0.45, 0.05, 0.3, 0.2, 0.1);
    const Mesh boardMesh = BoardMesh(boards);
    const Mesh reference = Intersect(boardMesh, BaseMesh(base));
    ExpectValidIntersection(reference, boards, base);

    // Facing -Z: every triangle wound clockwise.
    EXPECT_TRUE(SameMesh(Intersect(boardMesh, BaseMesh(base, true)), reference));

    // Every other triangle flipped.
    Mesh mixed = BaseMesh(base);
    for (std::size_t i = 0; i < mixed.faces.size(); i += 2)
        std::swap(mixed.faces[i].v[1], mixed.faces[i].v[2]);
    EXPECT_TRUE(SameMesh(Intersect(boardMesh, mixed), reference));

    // Degenerate triangles: a repeated corner, three corners in a line either way round; and,
    // below, triangles whose corners are separate vertices at equal positions.
    Mesh extra = BaseMesh(base);
    const int n = extra.getNumVerts();
    extra.setNumVerts(n + 3, true);
    extra.verts[static_cast<std::size_t>(n)] = Point3(1.0f, 1.0f, 0.0f);
    extra.verts[static_cast<std::size_t>(n + 1)] = Point3(2.0f, 2.0f, 0.0f);
    extra.verts[static_cast<std::size_t>(n + 2)] = Point3(3.0f, 3.0f, 0.0f);
    const int f = extra.getNumFaces();
    extra.setNumFaces(f + 3, true);
    extra.faces[static_cast<std::size_t>(f)].setVerts(0, 0, 1);
    extra.faces[static_cast<std::size_t>(f + 1)].setVerts(
        static_cast<DWORD>(n), static_cast<DWORD>(n + 1), static_cast<DWORD>(n + 2));
    extra.faces[static_cast<std::size_t>(f + 2)].setVerts(
        static_cast<DWORD>(n + 2), static_cast<DWORD>(n), static_cast<DWORD>(n + 1));
    EXPECT_TRUE(SameMesh(Intersect(boardMesh, extra), reference));

    Mesh separate;
    separate.setNumVerts(3 * static_cast<int>(base.tris.size()));
    separate.setNumFaces(static_cast<int>(base.tris.size()));
    for (std::size_t t = 0; t < base.tris.size(); ++t) {
        const auto tri = base.Tri(t);
        for (std::size_t k = 0; k < 3; ++k) {
            separate.verts[3 * t + k] =
                Point3(static_cast<float>(tri[k].x), static_cast<float>(tri[k].y), 0.0f);
        }
        separate.faces[t].setVerts(static_cast<DWORD>(3 * t), static_cast<DWORD>(3 * t + 1),
                                   static_cast<DWORD>(3 * t + 2));
    }
    EXPECT_TRUE(SameMesh(Intersect(boardMesh, separate), reference));
}

TEST(MNMeshBoolean, EmptyOperandsGiveAnEmptyResult) {
    const Mesh base = BaseMesh(RectangleBase(0, 0, 4, 4));
    const Mesh boards = BoardMesh({Rect(1, 1, 2, 2)});
    const Mesh empty;
    for (const auto& [a, b] :
         {std::pair{&empty, &base}, std::pair{&boards, &empty}, std::pair{&empty, &empty}}) {
        const Mesh result = Intersect(*a, *b);
        EXPECT_EQ(result.getNumVerts(), 0);
        EXPECT_EQ(result.getNumFaces(), 0);
    }
    // A base of degenerate triangles only covers nothing.
    Mesh flat = base;
    for (Point3& p : flat.verts) p.y = 0.0f;
    EXPECT_EQ(Intersect(boards, flat).getNumFaces(), 0);
}

TEST(MNMeshBoolean, BoardFacesWithAMissingOrNonFiniteCornerAreSkipped) {
    ScopedFpTrap trap;
    const Mesh base = BaseMesh(RectangleBase(0, 0, 4, 4));
    // Boards 0 to 2 lie inside the base; then each gets one bad corner in turn.
    const Mesh good = BoardMesh({Rect(0.5, 0.5, 1, 1), Rect(1.5, 1.5, 2, 2), Rect(2.5, 2.5, 3, 3)});
    ASSERT_EQ(Intersect(good, base).getNumFaces(), 6);
    struct Case {
        const char* name;
        float x;
        bool dangling;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c : {Case{"infinite", inf, false}, Case{"minus infinite", -inf, false},
                          Case{"not a number", std::numeric_limits<float>::quiet_NaN(), false},
                          Case{"missing", 0.0f, true}}) {
        Mesh boards = good;
        // The first face of board 1 (faces 2 and 3) loses its corner v[1].
        if (c.dangling) {
            boards.faces[2].v[1] = static_cast<DWORD>(boards.verts.size()) + 7;
        } else {
            boards.verts[boards.faces[2].v[1]].x = c.x;
        }
        const Mesh result = Intersect(boards, base);
        // Board 1 keeps at most its other face; boards 0 and 2 come out whole.
        std::set<MtlID> ids;
        for (const Face& f : result.faces) ids.insert(f.getMatID());
        EXPECT_TRUE(ids.count(0) && ids.count(2)) << c.name;
        EXPECT_LE(result.getNumFaces(), 5) << c.name;
        for (const Point3& p : result.verts) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.name;
        }
    }
}

// The poly mesh carries the vertices and faces of the triangle mesh it is made from, and
// nothing else: what it writes back has them bit for bit, selections of their sizes with
// nothing selected, and no map channel.
TEST(MNMesh, CarriesVerticesAndFacesOnly) {
    Mesh from = BoardMesh({Rect(0, 0, 2, 1), Hexagon({5.0, 5.0}, 1.0, 0.2)});
    from.setMapSupport(1);
    from.VertSel().SetAll();
    from.FaceSel().Set(1);
    MNMesh made(from);
    MNMesh set;
    set.SetFromTri(BoardMesh({Rect(0, 0, 1, 1)}));
    set.SetFromTri(from);
    for (const MNMesh* poly : {&made, &set}) {
        Mesh out = BoardMesh({Rect(0, 0, 1, 1)});
        out.setMapSupport(1);
        poly->OutToTri(out);
        EXPECT_TRUE(SameBits(out, from));
        EXPECT_EQ(out.VertSel().GetSize(), from.getNumVerts());
        EXPECT_EQ(out.VertSel().NumberSet(), 0);
        EXPECT_EQ(out.FaceSel().GetSize(), from.getNumFaces());
        EXPECT_EQ(out.FaceSel().NumberSet(), 0);
        EXPECT_EQ(out.EdgeSel().GetSize(), 3 * from.getNumFaces());
        EXPECT_FALSE(out.mapSupport(0));
        EXPECT_FALSE(out.mapSupport(1));
    }
}

TEST(MNMeshBoolean, OtherOperationsAreNotCarriedOut) {
    MNMesh a(BoardMesh({Rect(1, 1, 2, 2)})), b(BaseMesh(RectangleBase(0, 0, 4, 4)));
    a.PrepForBoolean();
    b.PrepForBoolean();
    for (int type : {MESHBOOL_UNION, MESHBOOL_DIFFERENCE, 0}) {
        MNMesh r;
        EXPECT_FALSE(r.MakeBoolean(a, b, type));
        EXPECT_EQ(r.Tri().getNumFaces(), 0);
    }
}

TEST(MNMeshBoolean, ResultMayReplaceAnOperand) {
    const Mesh base = BaseMesh(RectangleBase(0, 0, 4, 4));
    MNMesh a(BoardMesh({Rect(3, 3, 5, 5)})), b(base);
    a.PrepForBoolean();
    b.PrepForBoolean();
    EXPECT_TRUE(a.MakeBoolean(a, b, MESHBOOL_INTERSECTION));
    Mesh out;
    a.OutToTri(out);
    double area = 0.0;
    for (const Face& f : out.faces) area += FaceArea(out, f);
    EXPECT_EQ(area, 1.0);
}

}  // namespace

namespace {

// The part of a convex polygon within the axis-aligned rectangle, in double.
Poly ClipToRect(Poly p, Vec lo, Vec hi) {
    auto cut = [&](auto inside, auto crossing) {
        Poly out;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Vec a = p[i], b = p[(i + 1) % p.size()];
            if (inside(a)) out.push_back(a);
            if (inside(a) != inside(b)) out.push_back(crossing(a, b));
        }
        p = out;
    };
    auto atX = [](double x) {
        return [x](Vec a, Vec b) { return Vec{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    auto atY = [](double y) {
        return [y](Vec a, Vec b) { return Vec{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    cut([&](Vec v) { return v.x >= lo.x; }, atX(lo.x));
    cut([&](Vec v) { return v.x <= hi.x; }, atX(hi.x));
    cut([&](Vec v) { return v.y >= lo.y; }, atY(lo.y));
    cut([&](Vec v) { return v.y <= hi.y; }, atY(hi.y));
    return p;
}

}  // namespace

// Boards far longer than the room (a length of 1e9 over a room of 5000 x 4000), and the whole
// scene scaled anywhere within single precision: every row over the room is kept, each with
// exactly its part over the room.
TEST(MNMeshBoolean, EveryScaleKeepsExactlyThePartsOverTheBase) {
    ScopedFpTrap trap;
    struct Case {
        double length;
        int scaleExponent;
    };
    // Turned boards up to 1e12 long: beyond about 2^29 times the room, the double arithmetic
    // of the cut itself runs out of digits where a turned board crosses the room's square.
    const std::vector<Case> cases = {{1e4, 0},    {1e9, 0},   {2147483648.0, 0}, {1e12, 0},
                                     {1e6, -100}, {1e6, -40}, {1e6, 40},         {1e6, 90}};
    for (const Case& c : cases) {
        for (double angle : {0.0, 0.5235988}) {
            SCOPED_TRACE(::testing::Message() << "length " << c.length << ", scale 2^"
                                              << c.scaleExponent << ", angle " << angle);
            const double k = std::ldexp(1.0, c.scaleExponent);
            std::vector<Poly> boards =
                BoardRows({0, 0}, 3200, c.length, 70, 0.2, angle, -c.length / 2, 0);
            for (Poly& p : boards) {
                for (Vec& v : p) v = F({v.x * k, v.y * k});
            }
            const Vec lo = F({-2500 * k, -2000 * k}), hi = F({2500 * k, 2000 * k});
            Base base;
            base.verts = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
            base.tris = {{0, 1, 2}, {0, 2, 3}};
            const Mesh out = Intersect(BoardMesh(boards), BaseMesh(base));

            std::map<int, double> kept;
            for (const Face& f : out.faces) kept[f.getMatID()] += FaceArea(out, f);
            int over = 0;
            double expected = 0.0;
            for (std::size_t b = 0; b < boards.size(); ++b) {
                const Poly part = ClipToRect(boards[b], lo, hi);
                const double a = Area(part);
                if (a <= 0.0) continue;
                ++over;
                expected += a;
                // New points of a cut lie on the grid, whose unit is the float step at the
                // room's corners: each side of the part may move by half of it.
                const double step = 2500 * k * std::ldexp(1.0, -23);
                ASSERT_NEAR(kept[static_cast<int>(b)], a, 1e-6 * a + Perimeter(part) * step)
                    << "board " << b;
            }
            EXPECT_EQ(static_cast<int>(kept.size()), over);
            EXPECT_NEAR(Total(kept), expected, 1e-6 * expected);
        }
    }
}
