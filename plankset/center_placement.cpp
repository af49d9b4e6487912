#include "plankset/center_placement.h"

#include <cmath>

namespace plankset {
namespace {

bool Finite(float v) { return std::isfinite(v); }

// One axis of the placed box: from the grid point of step size below lo, to hi.
void PlaceAxis(float anchor, float size, float lo, float hi, float& outLo, float& outHi) {
    outHi = hi;
    // A base without extent along the axis has no step to repeat by.
    if (!(size > 0.0f) || !Finite(size) || !Finite(lo)) {
        outLo = lo;
        return;
    }
    // In double precision: the Center may lie many box sizes away.
    const double a = static_cast<double>(anchor), d = static_cast<double>(size);
    const double steps = std::floor((static_cast<double>(lo) - a) / d);
    outLo = static_cast<float>(a + steps * d);
    // Rounding may leave the start a hair above the base; the base must stay covered.
    if (outLo > lo) outLo = lo;
}

}  // namespace

std::optional<Matrix3> PatternPlacement(const Matrix3& modifierCenter) {
    if (modifierCenter.IsIdentity()) return std::nullopt;
    const Point3& x = modifierCenter[0];
    const Point3& y = modifierCenter[1];
    const Point3& t = modifierCenter[3];
    Matrix3 placement;
    placement.SetRow(0, Point3(x.x, x.y, 0.0f));
    placement.SetRow(1, Point3(y.x, y.y, 0.0f));
    placement.SetTrans(Point3(t.x, t.y, 0.0f));
    const float det = x.x * y.y - x.y * y.x;
    const bool usable = Finite(x.x) && Finite(x.y) && Finite(y.x) && Finite(y.y) && Finite(t.x) &&
                        Finite(t.y) && det != 0.0f && Finite(det);
    if (!usable) return Matrix3();
    return placement;
}

Box3 PlacedPatternBox(const Mesh& flatBase, const Box3& identityBox,
                      const Matrix3& patternFromPlane) {
    Box3 box = flatBase.getBoundingBox(&patternFromPlane);
    if (box.IsEmpty()) return box;
    const Point3 size = identityBox.pmax - identityBox.pmin;
    PlaceAxis(identityBox.pmin.x, size.x, box.pmin.x, box.pmax.x, box.pmin.x, box.pmax.x);
    PlaceAxis(identityBox.pmin.y, size.y, box.pmin.y, box.pmax.y, box.pmin.y, box.pmax.y);
    return box;
}

void PlaceBoards(const Matrix3& planeFromPattern, Mesh& boardMesh, std::vector<Point3>& centres,
                 Matrix3& mappingFrame) {
    planeFromPattern.TransformPoints(boardMesh.verts.data(), boardMesh.verts.data(),
                                     boardMesh.getNumVerts(), 12, 12);
    mappingFrame = mappingFrame * planeFromPattern;
    // Mapping undoes the 3x3 part only: the translation, seen in the board frame, goes onto
    // the centres.
    const Point3 shift = Inverse(mappingFrame).VectorTransform(planeFromPattern.GetTrans());
    for (Point3& c : centres) c = c + shift;
}

}  // namespace plankset
