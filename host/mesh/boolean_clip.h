// The intersection behind MNMesh::MakeBoolean for flat meshes: boards cut to the base.
#pragma once

#include <span>

#include "host/mesh/mesh.h"

namespace meshbool {

// The vertices and faces of a mesh, all the intersection reads of it.
struct FlatMesh {
    std::span<const Point3> verts;
    std::span<const Face> faces;
};

// Sets result to the parts of the boards' faces that lie over the base's faces, both meshes
// taken flat at z = 0 (z is ignored). A board is a set of faces that share vertices and carry
// one material id and smoothing group. A board wholly over the base comes out as it was (the
// same triangles on its own vertices); a cut board comes out as counter-clockwise triangles of
// positive area on vertices shared within the board, keeping its material id and smoothing
// group; a board wholly off the base is dropped. The base's faces may turn either way (each is
// taken counter-clockwise), overlap, and be degenerate (skipped). Faces with a missing or
// non-finite corner are skipped in both meshes. Output vertices have z = 0; the result has no
// map channels. Returns false, with an empty result, when the clipping failed.
bool IntersectFlat(const FlatMesh& boards, const FlatMesh& base, Mesh& result);
inline bool IntersectFlat(const Mesh& boards, const Mesh& base, Mesh& result) {
    return IntersectFlat(FlatMesh{boards.verts, boards.faces}, FlatMesh{base.verts, base.faces},
                         result);
}

}  // namespace meshbool
