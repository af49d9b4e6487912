// Board finishing: the boards, turned back into the working plane and still flat, are clipped
// to the base, optionally welded, given their thickness and their chamfer; then the vertices
// no face uses go and map channel 1 gets a planar mapping. Finishing makes no random draw.
#include "plankset/finishing.h"

#include <algorithm>
#include <cstring>

#include "host/mesh/mesh_delta.h"
#include "host/mesh/mesh_temp_data.h"
#include "host/mesh/mn_mesh.h"
#include "host/mesh/outline_limit.h"
#include "plankset/plankset_mod.h"
#include "plankset/plankset_params.h"

namespace plankset {

namespace {

// The host's extrusion type whose outline directions lie in the faces' own plane.
constexpr int kExtrusionType = 1;

// Sets n points to value, four at a time (one 48-byte copy of a four-point pattern).
void FillPoints(Point3* points, int n, const Point3& value) {
    const Point3 four[4] = {value, value, value, value};
    int i = 0;
    for (; i + 4 <= n; i += 4) std::memcpy(points + i, four, sizeof four);
    for (; i < n; ++i) points[i] = value;
}

}  // namespace

void IntersectMeshes(Mesh& result, const Mesh& first, const Mesh& second) {
    MNMesh a(first);
    MNMesh b(second);
    a.PrepForBoolean();
    b.PrepForBoolean();
    MNMesh intersection;
    // Whatever the boolean leaves, success or not, replaces the result.
    intersection.MakeBoolean(a, b, MESHBOOL_INTERSECTION, nullptr);
    intersection.OutToTri(result);
}

void ExtrudeAndBevelFaces(Mesh& mesh, BitArray faces, float height, float outline,
                          Point3 direction) {
    faces.SetSize(mesh.getNumFaces(), 1);
    mesh.FaceSel() = faces;

    // The caps land on new vertices at the old positions; nothing moves yet.
    MeshDelta extrusion(mesh);
    extrusion.ExtrudeFaces(mesh, faces, nullptr);
    extrusion.Apply(mesh);

    // Exactly zero amounts only add the extrusion's topology.
    if (mesh.getNumVerts() == 0 || (height == 0.0f && outline == 0.0f)) return;

    // The caps' vertices, from the selection the extrusion left.
    const int numVerts = mesh.getNumVerts();
    BitArray capVerts(numVerts);
    const BitArray& selected = mesh.FaceSel();
    // The caps come first (they keep their indices; the sides follow): the walk ends at the
    // last selected face.
    int remaining = selected.NumberSet();
    const Face* meshFaces = mesh.faces.data();
    const int numFaces = std::min(mesh.getNumFaces(), selected.GetSize());
    for (int f = 0; f < numFaces && remaining > 0; ++f) {
        if (!selected[f]) continue;
        --remaining;
        for (DWORD v : meshFaces[f].v) {
            if (v < static_cast<DWORD>(numVerts)) capVerts.Set(static_cast<int>(v));
        }
    }

    MeshDelta bevel(mesh);
    MeshTempData temp(&mesh);
    // Every vertex rises along the one direction, whatever the faces' own normals.
    Tab<Point3>* heightDirs = temp.FaceExtDir(kExtrusionType);
    FillPoints(heightDirs->data(), heightDirs->Count(), direction);
    Tab<Point3>* outlineDirs = temp.OutlineDir(kExtrusionType);
    // Caps narrower than the inset, or with edges shorter than it, take less than the full
    // miter so that they do not fold.
    LimitOutlineDirs(temp, outline, *outlineDirs);
    bevel.Bevel(mesh, capVerts, outline, outlineDirs, height, heightDirs);
    bevel.Apply(mesh);
}

void PlanksetMod::FinishBoards(TimeValue t, ModContext& mc, ObjectState* os, INode* node,
                               Mesh& mesh, const Mesh& boardMesh, float s) {
    IParamBlock2* pb = pblock;

    // The host's clip-volume modifier prepares the base in os, whose mesh is `mesh`.
    if (ClipVolumeModifier) ClipVolumeModifier->ModifyObject(t, mc, os, node);

    IntersectMeshes(mesh, boardMesh, mesh);

    // The weld threshold is a distance in the scene, not a board measure: Scale leaves it.
    if (pb->GetInt(DoWeld, 0, 0)) {
        MeshDelta weld;
        weld.InitToMesh(mesh);
        BitArray allVerts(mesh.getNumVerts());
        allVerts.SetAll();
        weld.WeldByThreshold(mesh, allVerts, pb->GetFloat(Weld, 0, 0));
        weld.Apply(mesh);
    }

    // Every face as it is now; the extrusions below add faces beyond this set, so after the
    // first one it selects exactly that extrusion's caps.
    BitArray faceSet(mesh.getNumFaces());
    faceSet.SetAll();
    // Three edges per face, whatever size the boolean's output left the set at.
    mesh.EdgeSel().SetSize(3 * mesh.getNumFaces(), 1);
    mesh.EdgeSel().SetAll();

    const Point3 up = Point3::ZAxis;
    if (pb->GetInt(DoExtrude, 0, 0)) {
        ExtrudeAndBevelFaces(mesh, faceSet, pb->GetFloat(Extrude, 0, 0) * s, 0.0f, up);
    }
    if (pb->GetInt(DoBevel, 0, 0)) {
        const float bevel = pb->GetFloat(Bevel, 0, 0);
        // With BevelL the chamfer steps in as far as it rises.
        const float outline = pb->GetInt(BevelL, 0, 0) ? bevel : pb->GetFloat(Outline, 0, 0);
        // The outline directions point out of the caps: a negative amount insets them.
        ExtrudeAndBevelFaces(mesh, faceSet, bevel * s, -(outline * s), up);
    }

    mesh.DeleteIsoVerts();
    mesh.MakeMapPlanar(1);
}

}  // namespace plankset
