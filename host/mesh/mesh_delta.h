// MeshDelta: an edit of a mesh that is recorded first and applied with Apply. Vertices created
// by the edit are numbered after the mesh's own: the first created vertex gets the index
// mesh.getNumVerts() (as the mesh was when the edit was made), and their positions stay
// readable and writable in vClone, the edit's created-vertex table, until Apply. On an empty
// mesh a created vertex's index is therefore also its index in vClone. Besides creating
// vertices and faces, an edit welds vertices, extrudes faces and moves vertices (the bevel);
// every operation is recorded against the mesh as it was when the edit started.
#pragma once

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "host/base/tab.h"
#include "host/base/win_types.h"
#include "host/mesh/bitarray.h"
#include "host/mesh/mesh.h"
#include "host/mesh/mesh_topology.h"

// An allocator whose vectors grow without clearing the new entries (a resize leaves them
// unset): for arrays whose every new entry is written at once.
template <class T>
struct OverwrittenAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = OverwrittenAllocator<U>;
    };
    OverwrittenAllocator() = default;
    template <class U>
    OverwrittenAllocator(const OverwrittenAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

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
    int outFNum() const { return inFNum + CreatedFaces(); }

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

    // Merges the vertices of the set that lie nearer to each other than threshold (Euclidean
    // distance, strictly less), transitively: each group becomes its lowest-numbered vertex,
    // placed at the group's mean; the others are deleted. Faces left with two equal corners
    // are deleted with their map faces. Returns whether anything is welded. A threshold that
    // is not above 0 welds nothing.
    bool WeldByThreshold(Mesh& m, const BitArray& verts, float threshold);
    // Extrudes the faces of the set: every vertex they use gets a new vertex at the same
    // position, and the faces (the caps) move onto the new vertices, keeping their indices,
    // and are selected. Every edge on the boundary of the set (used by one face of the set
    // only) gets a quad of two side triangles joining it to its copy, facing away from the
    // set, with the material id and smoothing group of its cap and, in every supported map
    // channel, the map vertices of its cap's corners. The side faces follow the existing
    // faces, in the order of their caps and edges, and come before faces created later in the
    // edit. One extrusion per edit. edgeList is not used here and must be null. The caps and
    // sides are written at Apply from the caps' corners and map faces, which must not change
    // until then.
    void ExtrudeFaces(Mesh& m, const BitArray& faces, void* edgeList = nullptr);
    // Moves every vertex v of the set by outline * odir[v] + height * hdir[v]. A null table,
    // or a vertex beyond its end, contributes nothing.
    void Bevel(Mesh& m, const BitArray& verts, float outline, Tab<Point3>* odir, float height,
               Tab<Point3>* hdir);
    // Moves vertex v (of the mesh or created by this edit) by offset at Apply.
    void Move(int v, const Point3& offset);

    // Writes the edit into m, which must still have the vertex and face counts it had when the
    // edit started, in this order: appends the created vertices; sets and moves vertices;
    // gives faces their new corners; appends the created faces (their selection bits clear)
    // and one map face per created face in every supported channel (the map vertices the
    // face copies from its source, else on map vertex 0 unless CreateDefaultMapFaces covers
    // the channel; unsupported channels are not touched); selects the faces the edit selects;
    // deletes faces (with their map faces and selection bits) and then vertices (renumbering
    // the faces' corners, keeping the order of the rest). Drops the mesh's geometry caches.
    // The edit itself stays as it was.
    void Apply(Mesh& m);

  private:
    // Faces created so far, the extrusion's sides included.
    int CreatedFaces() const { return static_cast<int>(fCreate.size()) + sideFaces; }
    // Turns a recorded bevel into plain moves, so that a later move or bevel adds after it.
    void FlushBevel();
    // The parts of Apply that write the extrusion.
    void AppendSides(Mesh& m, bool moveCaps) const;
    void MoveCaps(Mesh& m) const;
    void AppendCreatedMapFaces(Mesh& m, std::size_t oldFaces) const;

    int inVNum = 0;
    int inFNum = 0;
    // Created faces other than the extrusion's sides, which go between fCreate[sidesAt - 1]
    // and fCreate[sidesAt].
    std::vector<Face> fCreate;
    // (created face, mesh face) pairs of the faces that take their attributes from a face;
    // created faces count the sides.
    std::vector<std::pair<int, int>> attrSources;
    // The highest texture channel that gets default map faces at Apply; 0 for none.
    int defaultMapChannels = 0;
    // (vertex, position) pairs set at Apply, before the moves.
    std::vector<std::pair<int, Point3>> vSet;
    // (vertex, offset) pairs added at Apply.
    std::vector<std::pair<int, Point3>> vMove;
    // The last bevel, added at Apply after vMove: the runs of consecutive vertices it moves,
    // in increasing order, and their offsets one after the other. Kept apart from vMove to
    // save a vertex index per move (a bevel of an extrusion's caps is one run); empty for none.
    struct VertexRun {
        int first;
        int count;
    };
    std::vector<VertexRun> bevelRuns;
    std::vector<Point3, OverwrittenAllocator<Point3>> bevelOffsets;
    // Where each mesh vertex goes in the corners of the mesh's faces; empty for no change.
    std::vector<DWORD> vRemap;
    // The caps of an extrusion (caps->faces) and their boundary: mesh faces that take their
    // corners through fRemapVerts (indexed by mesh vertex) or copyShift, after vRemap, and become
    // selected. Null for none. Each boundary edge of a cap gets two side faces at Apply: sideFaces
    // in all, created after sidesAt of fCreate's faces.
    std::shared_ptr<const mesh_topology::FaceSetBoundary> caps;
    std::vector<DWORD> fRemapVerts;
    // Instead of fRemapVerts when the caps use every vertex from copyLow to copyHigh: the copy
    // of such a vertex v is v + copyShift.
    bool copiesByShift = false;
    DWORD copyLow = 0;
    DWORD copyHigh = 0;
    DWORD copyShift = 0;
    int sideFaces = 0;
    std::size_t sidesAt = 0;
    // Mesh faces and vertices to delete; empty for none.
    BitArray fDelete;
    BitArray vDelete;
};
