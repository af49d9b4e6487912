// MeshDelta: an edit of a mesh that is recorded first and applied with Apply. Vertices created
// by the edit are numbered after the mesh's own: the first created vertex gets the index
// mesh.getNumVerts() (as the mesh was when the edit was made), and their positions stay
// readable and writable in vClone, the edit's created-vertex table, until Apply. On an empty
// mesh a created vertex's index is therefore also its index in vClone.
#pragma once

#include <utility>
#include <vector>

#include "host/base/tab.h"
#include "host/base/win_types.h"
#include "host/mesh/bitarray.h"
#include "host/mesh/mesh.h"

class MeshDelta {
  public:
    // Positions of the vertices this edit creates, in creation order.
    Tab<Point3> vClone;

    MeshDelta() = default;
    explicit MeshDelta(const Mesh& m) { InitToMesh(m); }
    // Starts an empty edit of m.
    void InitToMesh(const Mesh& m);
    void ClearAllOps();

    // Number of vertices and faces the mesh will have after Apply.
    int outVNum() const { return inVNum + vClone.Count(); }
    int outFNum() const { return inFNum + static_cast<int>(fCreate.size()); }

    // Creates num vertices at p; returns the index of the first. sel and vdata are not used
    // here and must be null.
    DWORD VCreate(const Point3* p, int num = 1, BitArray* sel = nullptr, void* vdata = nullptr);
    // Creates the triangles of a quad v[0..3] as (v0, v1, v2) and (v0, v2, v3), the diagonal
    // hidden; orig is the mesh face whose smoothing group and material id the two triangles
    // take at Apply (instead of smG and matID), -1 for none.
    void FCreateQuad(const DWORD* v, DWORD smG = 0, MtlID matID = 0, int orig = -1);
    // Creates one triangle.
    void FCreate(const Face& f);
    // Creates a convex polygon of deg corners v[0..deg-1] as a fan of deg - 2 triangles
    // (v0, vk, vk+1) from v[0]: the polygon's sides visible, the diagonals hidden. The vertices
    // must already be in m; fewer than three corners create nothing.
    void CreatePolygon(Mesh& m, int deg, const int* v, DWORD smG = 0, MtlID matID = 0);
    // Gives the created faces default map faces in the texture channels 1..num that Apply finds
    // supported: each such map face repeats the face's three vertex indices when all three are
    // map vertices of the channel, and is (0, 0, 0) otherwise.
    void CreateDefaultMapFaces(int num = 1);
    // Completes the edit against m (nothing is missing in the edits this stand-in records).
    void FillInFaces(Mesh& m);
    // Writes the edit into m, which must still have the vertex and face counts it had when the
    // edit started: appends the created vertices and faces (their selection bits clear) and one
    // map face per created face in every supported channel, on map vertex 0 unless
    // CreateDefaultMapFaces covers the channel; unsupported channels are not touched. Drops the
    // mesh's geometry caches. The edit itself stays as it was.
    void Apply(Mesh& m);

  private:
    int inVNum = 0;
    int inFNum = 0;
    std::vector<Face> fCreate;
    // (index in fCreate, mesh face) pairs of the faces that take their attributes from a face.
    std::vector<std::pair<int, int>> attrSources;
    // The highest texture channel that gets default map faces at Apply; 0 for none.
    int defaultMapChannels = 0;
};
