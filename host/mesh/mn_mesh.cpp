#include "host/mesh/mn_mesh.h"

#include <utility>

#include "host/mesh/boolean_clip.h"

namespace {

// Only the vertices and faces of a triangle mesh come over.
void TakeFacesOf(const Mesh& from, Mesh& to) {
    to = Mesh();
    to.verts = from.verts;
    to.faces = from.faces;
    const int numFaces = to.getNumFaces();
    to.VertSel().SetSize(to.getNumVerts());
    to.FaceSel().SetSize(numFaces);
    to.EdgeSel().SetSize(3 * numFaces);
}

}  // namespace

MNMesh::MNMesh() = default;
MNMesh::MNMesh(const Mesh& from) { TakeFacesOf(from, tri); }
MNMesh::~MNMesh() = default;

void MNMesh::SetFromTri(const Mesh& from) {
    TakeFacesOf(from, tri);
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

// A copy of the whole mesh, so that out keeps the room it has for what comes next.
void MNMesh::OutToTri(Mesh& out) const { out = tri; }
