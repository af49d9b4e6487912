#include "hostapp/obj_polygon.h"

#include <GL/glu.h>

#include <cstdint>

namespace hostapp {

namespace {

struct Vec {
    double x, y, z;
};

double D(float v) { return static_cast<double>(v); }

Vec Sub(const Point3& a, const Point3& b) {
    return {D(a.x) - D(b.x), D(a.y) - D(b.y), D(a.z) - D(b.z)};
}
Vec Cross(const Vec& a, const Vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The polygon's area vector (Newell's method, in double precision): it points to the side the
// polygon faces, and is zero for a polygon of no area.
Vec AreaNormal(const std::vector<Point3>& p) {
    Vec n{0, 0, 0};
    const std::size_t count = p.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Point3& a = p[i];
        const Point3& b = p[(i + 1) % count];
        n.x += (D(a.y) - D(b.y)) * (D(a.z) + D(b.z));
        n.y += (D(a.z) - D(b.z)) * (D(a.x) + D(b.x));
        n.z += (D(a.x) - D(b.x)) * (D(a.y) + D(b.y));
    }
    return n;
}

// Every corner turns the same way about n (a straight corner counts as either): a fan from
// the first corner then covers the polygon.
bool Convex(const std::vector<Point3>& p, const Vec& n) {
    const std::size_t count = p.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Vec e0 = Sub(p[(i + 1) % count], p[i]);
        const Vec e1 = Sub(p[(i + 2) % count], p[(i + 1) % count]);
        if (Dot(Cross(e0, e1), n) < 0.0) return false;
    }
    return true;
}

// All corners on one line through the first.
bool OnOneLine(const std::vector<Point3>& p) {
    Vec d{0, 0, 0};
    for (const Point3& q : p) {
        const Vec e = Sub(q, p[0]);
        if (Dot(e, e) > Dot(d, d)) d = e;
    }
    for (const Point3& q : p) {
        const Vec c = Cross(d, Sub(q, p[0]));
        if (Dot(c, c) != 0.0) return false;
    }
    return true;
}

void Fan(std::size_t count, std::vector<PolygonTriangle>& out) {
    const std::size_t last = count - 1;
    for (std::size_t k = 1; k < last; ++k) {
        out.push_back({{0, k, k + 1}, {k == 1, true, k + 1 == last}});
    }
}

// What the tessellator's callbacks write to while one polygon is fed.
struct Feed {
    const std::vector<Point3>* corners = nullptr;
    std::vector<PolygonTriangle>* out = nullptr;
    std::array<std::size_t, 3> corner{};
    std::array<bool, 3> onOutline{};
    int count = 0;         // corners of the current triangle received so far
    bool edgeFlag = true;  // the flag in force: the side from the next corner lies on the outline
    bool crosses = false;  // the tessellator had to make a new vertex
    bool failed = false;
};

void* IndexToData(std::size_t i) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(i)); }
std::size_t DataToIndex(void* d) {
    return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(d));
}

void GLAPIENTRY OnBegin(GLenum, void*) {}
void GLAPIENTRY OnEnd(void*) {}
void GLAPIENTRY OnEdgeFlag(GLboolean flag, void* data) {
    static_cast<Feed*>(data)->edgeFlag = flag != GL_FALSE;
}
void GLAPIENTRY OnVertex(void* vertex, void* data) {
    Feed& feed = *static_cast<Feed*>(data);
    const std::size_t k = static_cast<std::size_t>(feed.count);
    feed.corner[k] = DataToIndex(vertex);
    feed.onOutline[k] = feed.edgeFlag;
    if (++feed.count == 3) {
        feed.out->push_back({feed.corner, feed.onOutline});
        feed.count = 0;
    }
}
// The tessellator asks for a new vertex where sides cross or corners coincide. A corner that
// lies exactly where another does is that corner; any other new vertex means the polygon
// crosses itself, which a face cannot.
void GLAPIENTRY OnCombine(GLdouble coords[3], void* vertexData[4], GLfloat weights[4], void** out,
                          void* data) {
    Feed& feed = *static_cast<Feed*>(data);
    for (int i = 0; i < 4; ++i) {
        if (!vertexData[i] || weights[i] == 0.0f) continue;
        const Point3& p = (*feed.corners)[DataToIndex(vertexData[i])];
        if (D(p.x) == coords[0] && D(p.y) == coords[1] && D(p.z) == coords[2]) {
            *out = vertexData[i];
            return;
        }
    }
    feed.crosses = true;
    *out = vertexData[0];
}
void GLAPIENTRY OnError(GLenum, void* data) { static_cast<Feed*>(data)->failed = true; }

template <typename F>
_GLUfuncptr Callback(F* f) {
    // The tessellator takes every callback through the generic function pointer type.
    return reinterpret_cast<_GLUfuncptr>(f);
}

// Twice the area of triangle t seen along n.
double Area(const std::vector<Point3>& p, const PolygonTriangle& t, const Vec& n) {
    return Dot(Cross(Sub(p[t.corner[1]], p[t.corner[0]]), Sub(p[t.corner[2]], p[t.corner[0]])), n);
}

// The tessellator may give a triangle of no area where a corner lies on a diagonal (the inner
// corner of an L on the line between its neighbours). Such a triangle (p, q, r), with r on the
// side from p to q, is folded into the triangle (q, p, s) across that side, which is split at
// r into (q, r, s) and (r, p, s): the same area, every side still shared, none of no area.
void RemoveFlatTriangles(const std::vector<Point3>& corners, const Vec& n,
                         std::vector<PolygonTriangle>& tris) {
    for (std::size_t guard = 0; guard < tris.size() * 4; ++guard) {
        std::size_t flat = tris.size();
        for (std::size_t i = 0; i < tris.size() && flat == tris.size(); ++i) {
            if (Area(corners, tris[i], n) <= 0.0) flat = i;
        }
        if (flat == tris.size()) return;
        // The longest side of the flat triangle is the one the third corner lies on.
        PolygonTriangle t = tris[flat];
        std::size_t k = 0;
        double longest = -1.0;
        for (std::size_t e = 0; e < 3; ++e) {
            const Vec d = Sub(corners[t.corner[(e + 1) % 3]], corners[t.corner[e]]);
            if (Dot(d, d) > longest) longest = Dot(d, d), k = e;
        }
        const std::size_t p = t.corner[k], q = t.corner[(k + 1) % 3], r = t.corner[(k + 2) % 3];
        const bool qrOut = t.onOutline[(k + 1) % 3], rpOut = t.onOutline[(k + 2) % 3];
        std::size_t other = tris.size(), m = 0;
        for (std::size_t j = 0; j < tris.size() && other == tris.size(); ++j) {
            for (std::size_t e = 0; e < 3; ++e) {
                if (j != flat && tris[j].corner[e] == q && tris[j].corner[(e + 1) % 3] == p) {
                    other = j, m = e;
                }
            }
        }
        // On the outline: nothing lies across, and the flat triangle simply goes.
        if (other == tris.size()) {
            tris.erase(tris.begin() + static_cast<std::ptrdiff_t>(flat));
            continue;
        }
        const PolygonTriangle o = tris[other];
        const std::size_t s = o.corner[(m + 2) % 3];
        const bool psOut = o.onOutline[(m + 1) % 3], sqOut = o.onOutline[(m + 2) % 3];
        tris[flat] = {{q, r, s}, {qrOut, false, sqOut}};
        tris[other] = {{r, p, s}, {rpOut, psOut, false}};
    }
}

// Owns one tessellator for the duration of a polygon.
class Tessellator {
  public:
    Tessellator() : tess(gluNewTess()) {}
    ~Tessellator() {
        if (tess) gluDeleteTess(tess);
    }
    Tessellator(const Tessellator&) = delete;
    Tessellator& operator=(const Tessellator&) = delete;
    GLUtesselator* get() const { return tess; }

  private:
    GLUtesselator* tess;
};

}  // namespace

PolygonResult TriangulatePolygon(const std::vector<Point3>& corners,
                                 std::vector<PolygonTriangle>& out) {
    out.clear();
    const std::size_t count = corners.size();
    if (count < 3) return PolygonResult::kFailed;
    const Vec n = AreaNormal(corners);
    // A polygon whose parts cancel out to no area without lying on one line crosses itself.
    if (count > 3 && Dot(n, n) == 0.0 && !OnOneLine(corners)) return PolygonResult::kCrossesItself;
    // A triangle, a convex polygon and one on a line (which has no inside to find) are fanned.
    if (count == 3 || Dot(n, n) == 0.0 || Convex(corners, n)) {
        Fan(count, out);
        return PolygonResult::kTriangles;
    }

    Tessellator tess;
    if (!tess.get()) return PolygonResult::kFailed;
    gluTessCallback(tess.get(), GLU_TESS_BEGIN_DATA, Callback(&OnBegin));
    gluTessCallback(tess.get(), GLU_TESS_END_DATA, Callback(&OnEnd));
    // With an edge-flag callback the tessellator gives separate triangles only.
    gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, Callback(&OnEdgeFlag));
    gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, Callback(&OnVertex));
    gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, Callback(&OnCombine));
    gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, Callback(&OnError));
    gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    // Seen from the side the polygon faces, so the triangles turn as the polygon does.
    gluTessNormal(tess.get(), n.x, n.y, n.z);

    // The tessellator keeps pointers to the coordinates until the polygon ends.
    std::vector<std::array<GLdouble, 3>> coords(count);
    Feed feed;
    feed.corners = &corners;
    feed.out = &out;
    gluTessBeginPolygon(tess.get(), &feed);
    gluTessBeginContour(tess.get());
    for (std::size_t i = 0; i < count; ++i) {
        coords[i] = {D(corners[i].x), D(corners[i].y), D(corners[i].z)};
        gluTessVertex(tess.get(), coords[i].data(), IndexToData(i));
    }
    gluTessEndContour(tess.get());
    gluTessEndPolygon(tess.get());

    if (feed.crosses || feed.failed || feed.count != 0) {
        out.clear();
        return feed.crosses ? PolygonResult::kCrossesItself : PolygonResult::kFailed;
    }
    // Each triangle faces the polygon's way; the tessellator's turn is checked, not assumed.
    for (PolygonTriangle& t : out) {
        if (Area(corners, t, n) < 0.0) {
            std::swap(t.corner[1], t.corner[2]);
            // Sides 0 (0-1) and 2 (2-0) trade places; side 1 stays between the same corners.
            std::swap(t.onOutline[0], t.onOutline[2]);
        }
    }
    RemoveFlatTriangles(corners, n, out);
    return PolygonResult::kTriangles;
}

}  // namespace hostapp
