// Boards whose arithmetic overflowed single precision: parameters or bases near the limits of
// a float (a width, a tilt or a shift near 3.4e38, a base beyond 1.8e19) give corners that are
// infinite or no number. The floor leaves such a board out, whole, rather than write a vertex
// that is not finite; its draws were made all the same, so every other board is as it was.
#pragma once

#include "host/mesh/mesh.h"

namespace plankset {

// Removes from the mesh every face of every board (the faces of one material id, the board
// index in 16 bits) that uses a vertex that is not finite, with their map faces and selection
// bits, then the vertices no face uses any more. A mesh whose vertices are all finite is left
// exactly as it is.
void LeaveOutNonFiniteBoards(Mesh& mesh);

}  // namespace plankset
