// Triangles for the kept part of a cut board: a fan where the part is one convex polygon, the
// GLU tessellator where it is not (concave, or with holes). Every triangle of a piece refers to
// the piece's shared list of distinct points, so the piece's outline is its only boundary.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/mesh/outline.h"

struct GLUtesselator;

namespace meshbool {

// The triangles of one piece, in grid coordinates.
struct PieceTriangles {
    std::vector<IntPoint> points;               // distinct
    std::vector<std::array<int, 3>> triangles;  // ids into points, counter-clockwise
    std::vector<std::uint8_t> sidesOnOutline;   // per triangle: bit k when its side from
                                                // corner k to corner k + 1 lies on the outline
    void Clear() {
        points.clear();
        triangles.clear();
        sidesOnOutline.clear();
    }
    // The id of p, added when it is new.
    int PointId(const IntPoint& p);
};

// Adds the triangles PieceTriangulator::Add gives for the rectangle r (of positive area) as
// RectContour gives it: the fan over its four corners, without building the ring.
void AddRectTriangles(const GridRect& r, PieceTriangles& piece);

class PieceTriangulator {
  public:
    PieceTriangulator();
    ~PieceTriangulator();
    PieceTriangulator(const PieceTriangulator&) = delete;
    PieceTriangulator& operator=(const PieceTriangulator&) = delete;

    // Adds to piece triangles covering the polygon outer less its holes: strictly simple rings
    // as the clipper gives them (outer counter-clockwise, holes clockwise, no repeated end
    // point), none of them touching another. Every triangle has positive area. Returns false
    // when the tessellator reported an error; the polygon then adds no triangle.
    bool Add(const Path& outer, const std::vector<const Path*>& holes, PieceTriangles& piece);

    // What the tessellator callbacks write to while a polygon is fed.
    struct Feed {
        PieceTriangles* piece = nullptr;
        std::array<int, 3> corner{};
        std::uint8_t sides = 0;
        int count = 0;          // corners of the current triangle received so far
        bool onOutline = true;  // the edge flag in force
        bool failed = false;
    };

  private:
    void Fan(const Path& ring, PieceTriangles& piece);
    bool Tessellate(const Path& outer, const std::vector<const Path*>& holes,
                    PieceTriangles& piece);

    GLUtesselator* tess = nullptr;
    std::vector<std::array<double, 3>> coords;  // must outlive a polygon's feeding
    Feed feed;
};

}  // namespace meshbool
