#include "host/mesh/mn_mesh.h"

#include "host/mesh/boolean_clip.h"

MNMesh::MNMesh() = default;
MNMesh::MNMesh(const Mesh& from) : tri(from) {}
MNMesh::~MNMesh() = default;

void MNMesh::SetFromTri(const Mesh& from) {
    tri = from;
    preparedForBoolean = false;
}

// The boolean reads the faces as they are, so preparing only records that it was asked for.
void MNMesh::PrepForBoolean() { preparedForBoolean = true; }

bool MNMesh::MakeBoolean(MNMesh& a, MNMesh& b, int type, void* /*progress*/) {
    // Only the intersection of flat meshes is carried out; the result is built aside, so this
    // mesh may be one of the operands.
    Mesh result;
    const bool ok = type == MESHBOOL_INTERSECTION && meshbool::IntersectFlat(a.tri, b.tri, result);
    tri = std::move(result);
    preparedForBoolean = false;
    return ok;
}

void MNMesh::OutToTri(Mesh& out) const { out = tri; }
