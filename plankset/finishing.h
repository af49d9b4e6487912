// Board finishing: the flat boards of a pattern, clipped to the base, become the boards of the
// floor (welded, extruded, bevelled). The two building blocks are exposed for tests.
#pragma once

#include "host/geom/point3.h"
#include "host/mesh/bitarray.h"
#include "host/mesh/mesh.h"

namespace plankset {

// Sets result to the parts of first that lie over second, through the host's poly-mesh
// boolean intersection. result may be second itself: both operands are copied first.
void IntersectMeshes(Mesh& result, const Mesh& first, const Mesh& second);

// Extrudes the faces of the set (resized to the mesh's faces, new bits clear) in place: they
// become caps on new vertices, joined to their old outline by side faces, and stay selected.
// Unless height and outline are both exactly 0, the caps' vertices then move by height along
// direction and by outline along the host's outline directions, which point out of the
// selected region (a negative outline insets the caps).
void ExtrudeAndBevelFaces(Mesh& mesh, BitArray faces, float height, float outline,
                          Point3 direction);

}  // namespace plankset
