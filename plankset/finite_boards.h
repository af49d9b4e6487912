// Boards whose arithmetic overflowed single precision: parameters or bases near the limits of
// a float (a width, a tilt or a shift near 3.4e38, a base beyond 1.8e19) give corners that are
// infinite or no number. The floor leaves such a board out, whole, rather than write a vertex
// that is not finite; its draws were made all the same, so every other board is as it was.
#pragma once

#include <cmath>

#include "host/geom/point3.h"
#include "host/mesh/mesh.h"

namespace plankset {

// Whether all three coordinates are finite.
inline bool Finite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Removes from the mesh every face of every board (the faces of one material id, the board
// index in 16 bits) that uses a vertex that is not finite, with their map faces and selection
// bits, then the vertices and map vertices no face uses any more. A mesh whose vertices are all
// finite is left exactly as it is.
void LeaveOutNonFiniteBoards(Mesh& mesh);

}  // namespace plankset
