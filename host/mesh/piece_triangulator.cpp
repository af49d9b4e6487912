#include "host/mesh/piece_triangulator.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace meshbool {

int PieceTriangles::PointId(const IntPoint& p) {
    // Pieces hold a few dozen points at most; a scan beats any index.
    for (std::size_t i = points.size(); i-- > 0;) {
        if (points[i] == p) return static_cast<int>(i);
    }
    points.push_back(p);
    return static_cast<int>(points.size()) - 1;
}

namespace {

using Feed = PieceTriangulator::Feed;

// The tessellator's vertex data is the point id plus one: it treats a null pointer from the
// combine callback as a missing vertex.
void* IdToData(int id) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(id) + 1); }
int DataToId(void* data) { return static_cast<int>(reinterpret_cast<std::intptr_t>(data) - 1); }

void GLAPIENTRY OnBegin(GLenum, void*) {}
void GLAPIENTRY OnEnd(void*) {}

// With an edge-flag callback the tessellator gives plain triangles only; the flag in force
// says whether the side from the next corner on lies on the polygon's boundary.
void GLAPIENTRY OnEdgeFlag(GLboolean flag, void* data) {
    static_cast<Feed*>(data)->onOutline = flag != GL_FALSE;
}

void GLAPIENTRY OnVertex(void* vertex, void* data) {
    Feed& feed = *static_cast<Feed*>(data);
    feed.corner[static_cast<std::size_t>(feed.count)] = DataToId(vertex);
    if (feed.onOutline) feed.sides = static_cast<std::uint8_t>(feed.sides | (1u << feed.count));
    if (++feed.count == 3) {
        feed.piece->triangles.push_back(feed.corner);
        feed.piece->sidesOnOutline.push_back(feed.sides);
        feed.count = 0;
        feed.sides = 0;
    }
}

// Strictly simple rings meet only where two of them share a point; the tessellator asks for a
// vertex there, and gets the point that is already in the piece at that grid position.
void GLAPIENTRY OnCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
    Feed& feed = *static_cast<Feed*>(data);
    *out =
        IdToData(feed.piece->PointId(IntPoint(std::llround(coords[0]), std::llround(coords[1]))));
}

void GLAPIENTRY OnError(GLenum, void* data) { static_cast<Feed*>(data)->failed = true; }

template <typename F>
_GLUfuncptr Callback(F* f) {
    // The tessellator takes every callback through the generic function pointer type.
    return reinterpret_cast<_GLUfuncptr>(f);
}

bool Convex(const Path& ring) {
    const std::size_t n = ring.size();
    if (n < 3) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (Cross(ring[i], ring[(i + 1) % n], ring[(i + 2) % n]) <= 0) return false;
    }
    return true;
}

// Reverses a triangle's turn, carrying its outline bits with the sides.
void Flip(std::array<int, 3>& t, std::uint8_t& sides) {
    std::swap(t[1], t[2]);
    const unsigned s = sides;
    sides = static_cast<std::uint8_t>(((s >> 2) & 1u) | (s & 2u) | ((s & 1u) << 2));
}

// Whether b lies strictly between a and c on the line through them (which it is on).
bool Between(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
    return (b.X - a.X) * (c.X - b.X) + (b.Y - a.Y) * (c.Y - b.Y) > 0;
}

// Marks each side of triangles [first, end) that no other triangle of the range shares.
void MarkOutlineSides(PieceTriangles& piece, std::size_t first) {
    const std::size_t end = piece.triangles.size();
    for (std::size_t t = first; t < end; ++t) {
        std::uint8_t sides = 0;
        for (int k = 0; k < 3; ++k) {
            const int a = piece.triangles[t][static_cast<std::size_t>(k)];
            const int b = piece.triangles[t][static_cast<std::size_t>((k + 1) % 3)];
            bool shared = false;
            for (std::size_t u = first; u < end && !shared; ++u) {
                if (u == t) continue;
                const auto& o = piece.triangles[u];
                for (int m = 0; m < 3 && !shared; ++m) {
                    shared = o[static_cast<std::size_t>(m)] == b &&
                             o[static_cast<std::size_t>((m + 1) % 3)] == a;
                }
            }
            if (!shared) sides = static_cast<std::uint8_t>(sides | (1u << k));
        }
        piece.sidesOnOutline[t] = sides;
    }
}

// Turns the triangles [first, end) counter-clockwise and removes those of zero area. The
// tessellator can close three points in a line into a triangle; its middle point then lies on
// the long side, which the neighbour across that side also has. Splitting that neighbour at the
// middle point and dropping the flat triangle keeps the triangles sharing their sides.
void Normalise(PieceTriangles& piece, std::size_t first) {
    auto area = [&](const std::array<int, 3>& t) {
        return Cross(piece.points[static_cast<std::size_t>(t[0])],
                     piece.points[static_cast<std::size_t>(t[1])],
                     piece.points[static_cast<std::size_t>(t[2])]);
    };
    bool anyFlat = false;
    for (std::size_t t = first; t < piece.triangles.size(); ++t) {
        const std::int64_t a = area(piece.triangles[t]);
        if (a < 0) Flip(piece.triangles[t], piece.sidesOnOutline[t]);
        if (a == 0) anyFlat = true;
    }
    if (!anyFlat) return;
    // Every split removes one flat triangle or makes a flat one from a neighbour in a line with
    // it, so the count of rounds is bounded by the triangles there are.
    for (std::size_t round = 0; round < 4 * piece.triangles.size() + 4; ++round) {
        std::size_t flat = piece.triangles.size();
        for (std::size_t t = first; t < piece.triangles.size() && flat == piece.triangles.size();
             ++t) {
            if (area(piece.triangles[t]) == 0) flat = t;
        }
        if (flat == piece.triangles.size()) break;
        const std::array<int, 3> f = piece.triangles[flat];
        int middle = -1, p = -1, q = -1;
        for (int k = 0; k < 3; ++k) {
            const int a = f[static_cast<std::size_t>((k + 2) % 3)];
            const int b = f[static_cast<std::size_t>(k)];
            const int c = f[static_cast<std::size_t>((k + 1) % 3)];
            if (Between(piece.points[static_cast<std::size_t>(a)],
                        piece.points[static_cast<std::size_t>(b)],
                        piece.points[static_cast<std::size_t>(c)])) {
                middle = b;
                p = a;
                q = c;
            }
        }
        std::size_t neighbour = piece.triangles.size();
        int across = -1;
        for (std::size_t u = first; u < piece.triangles.size() && middle >= 0; ++u) {
            if (u == flat) continue;
            const auto& o = piece.triangles[u];
            const bool hasP = std::find(o.begin(), o.end(), p) != o.end();
            const bool hasQ = std::find(o.begin(), o.end(), q) != o.end();
            if (!hasP || !hasQ) continue;
            for (int id : o) {
                if (id != p && id != q) across = id;
            }
            neighbour = u;
            break;
        }
        if (neighbour < piece.triangles.size()) {
            std::array<std::array<int, 3>, 2> halves{{{p, middle, across}, {middle, q, across}}};
            piece.triangles[neighbour] = halves[0];
            piece.triangles[flat] = halves[1];
            for (std::size_t t : {neighbour, flat}) {
                if (area(piece.triangles[t]) < 0)
                    std::swap(piece.triangles[t][1], piece.triangles[t][2]);
            }
        } else {
            // Nothing across the long side: the flat triangle covers no area and joins nothing.
            piece.triangles.erase(piece.triangles.begin() + static_cast<std::ptrdiff_t>(flat));
            piece.sidesOnOutline.erase(piece.sidesOnOutline.begin() +
                                       static_cast<std::ptrdiff_t>(flat));
        }
    }
    // Whatever could not be split is dropped; the outline bits follow the new sides.
    for (std::size_t t = piece.triangles.size(); t-- > first;) {
        if (area(piece.triangles[t]) == 0) {
            piece.triangles.erase(piece.triangles.begin() + static_cast<std::ptrdiff_t>(t));
            piece.sidesOnOutline.erase(piece.sidesOnOutline.begin() +
                                       static_cast<std::ptrdiff_t>(t));
        }
    }
    MarkOutlineSides(piece, first);
}

}  // namespace

PieceTriangulator::PieceTriangulator() {}

PieceTriangulator::~PieceTriangulator() {
    if (tess != nullptr) gluDeleteTess(tess);
}

void AddRectTriangles(const GridRect& r, PieceTriangles& piece) {
    const int a = piece.PointId(IntPoint(r.x1, r.y1));
    const int b = piece.PointId(IntPoint(r.x0, r.y1));
    const int c = piece.PointId(IntPoint(r.x0, r.y0));
    const int d = piece.PointId(IntPoint(r.x1, r.y0));
    piece.triangles.push_back({a, b, c});
    piece.sidesOnOutline.push_back(1u | 2u);
    piece.triangles.push_back({a, c, d});
    piece.sidesOnOutline.push_back(2u | 4u);
}

bool PieceTriangulator::Add(const Path& outer, const std::vector<const Path*>& holes,
                            PieceTriangles& piece) {
    if (holes.empty() && Convex(outer)) {
        Fan(outer, piece);
        return true;
    }
    return Tessellate(outer, holes, piece);
}

void PieceTriangulator::Fan(const Path& ring, PieceTriangles& piece) {
    const std::size_t n = ring.size();
    const int apex = piece.PointId(ring[0]);
    int previous = piece.PointId(ring[1]);
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const int next = piece.PointId(ring[k + 1]);
        piece.triangles.push_back({apex, previous, next});
        // The first side is the ring's first edge only in the first triangle, the last only in
        // the last one; the middle side always is.
        piece.sidesOnOutline.push_back(
            static_cast<std::uint8_t>((k == 1 ? 1u : 0u) | 2u | (k + 2 == n ? 4u : 0u)));
        previous = next;
    }
}

bool PieceTriangulator::Tessellate(const Path& outer, const std::vector<const Path*>& holes,
                                   PieceTriangles& piece) {
    if (tess == nullptr) {
        tess = gluNewTess();
        if (tess == nullptr) return false;
        gluTessCallback(tess, GLU_TESS_BEGIN_DATA, Callback(&OnBegin));
        gluTessCallback(tess, GLU_TESS_END_DATA, Callback(&OnEnd));
        gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, Callback(&OnEdgeFlag));
        gluTessCallback(tess, GLU_TESS_VERTEX_DATA, Callback(&OnVertex));
        gluTessCallback(tess, GLU_TESS_COMBINE_DATA, Callback(&OnCombine));
        gluTessCallback(tess, GLU_TESS_ERROR_DATA, Callback(&OnError));
        // Rings nest as outer, hole, island: odd winding is inside whatever their turn.
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
        gluTessNormal(tess, 0.0, 0.0, 1.0);
    }
    std::size_t total = outer.size();
    for (const Path* hole : holes) total += hole->size();
    // The tessellator keeps pointers to the coordinates until the polygon ends.
    coords.clear();
    coords.reserve(total);
    const std::size_t first = piece.triangles.size();
    feed = Feed{};
    feed.piece = &piece;
    gluTessBeginPolygon(tess, &feed);
    auto contour = [&](const Path& ring) {
        gluTessBeginContour(tess);
        for (const IntPoint& p : ring) {
            coords.push_back({static_cast<double>(p.X), static_cast<double>(p.Y), 0.0});
            gluTessVertex(tess, coords.back().data(), IdToData(piece.PointId(p)));
        }
        gluTessEndContour(tess);
    };
    contour(outer);
    for (const Path* hole : holes) contour(*hole);
    gluTessEndPolygon(tess);
    if (feed.failed || feed.count != 0) {
        piece.triangles.resize(first);
        piece.sidesOnOutline.resize(first);
        return false;
    }
    Normalise(piece, first);
    return true;
}

}  // namespace meshbool
