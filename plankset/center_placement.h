// Where the Center sub-object puts the pattern on the base. The floor always covers the base
// where it lies; the Center moves, turns and scales only the pattern of boards within it.
#pragma once

#include <optional>
#include <vector>

#include "host/geom/box3.h"
#include "host/geom/matrix3.h"
#include "host/mesh/mesh.h"

namespace plankset {

// The Center's placement of the pattern in the base's plane (planeFromPattern), or none for
// the identity Center, which lays the pattern exactly as a floor without a Center. Only the
// part of the Center that stays in the plane counts (x and y of its first two rows and of its
// translation): the rest would lift the pattern off the base. A placement that cannot be undone
// (a zero scale, a value that is no number) places the pattern unmoved.
std::optional<Matrix3> PatternPlacement(const Matrix3& modifierCenter);

// The box the generator lays the pattern over, in the pattern's frame turned by -Direction
// (patternFromPlane includes that turn). It covers the base, and it starts from the corner a
// floor without a Center starts from (identityBox's minimum), moved by whole sizes of that box:
// so the layout keeps its place relative to the Center, and a moved Center moves the pattern.
Box3 PlacedPatternBox(const Mesh& flatBase, const Box3& identityBox,
                      const Matrix3& patternFromPlane);

// Carries the boards from the pattern's frame onto the base (by planeFromPattern) and shifts
// the centres so that board mapping, which undoes mappingFrame's 3x3 part before it measures a
// vertex from its centre, still finds each board in its own frame. mappingFrame is the turn by
// +Direction (or the identity) on entry and includes the placement on return.
void PlaceBoards(const Matrix3& planeFromPattern, Mesh& boardMesh, std::vector<Point3>& centres,
                 Matrix3& mappingFrame);

}  // namespace plankset
