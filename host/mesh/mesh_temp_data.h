// MeshTempData: a cache of per-vertex data derived from a mesh and its face selection, built on
// request and kept until the cache is freed. The tables belong to the cache; a caller may
// overwrite their entries before passing them to an edit (MeshDelta::Bevel).
#pragma once

#include <memory>
#include <vector>

#include "host/base/tab.h"
#include "host/geom/point3.h"
#include "host/mesh/mesh.h"
#include "host/mesh/mesh_topology.h"

class MeshTempData {
  public:
    explicit MeshTempData(Mesh* m = nullptr) : mesh(m) {}
    ~MeshTempData();
    MeshTempData(const MeshTempData&) = delete;
    MeshTempData& operator=(const MeshTempData&) = delete;

    // Points the cache at another mesh and drops every table.
    void SetMesh(Mesh* m);
    // Drops every table; the next request builds it again from the mesh as it is then.
    void freeAll();

    // One direction per vertex of the mesh: the unit mean of the unit normals of the selected
    // faces that use the vertex, 0 for a vertex no selected face uses. This stand-in gives the
    // same table for every extrusion type.
    Tab<Point3>* FaceExtDir(int extrusionType);
    // One direction per vertex of the mesh, in the plane of the selected faces and pointing out
    // of the selected region, scaled so that moving the vertices of the region's boundary by d
    // times their direction moves every boundary edge parallel to itself by d (at a corner the
    // miter vector of its two edges; along a straight run the edge's unit normal). A corner so
    // sharp that its miter would be longer than kMaxMiterLength gets a vector of that length
    // along the corner's bisector. 0 for a vertex not on the boundary. The boundary is made of
    // the edges of selected faces that no other selected face uses; where a vertex has other
    // than one boundary edge in and one out (regions that touch at a vertex), its direction is
    // the unit sum of its boundary edges' normals. This stand-in gives the same table for every
    // extrusion type.
    Tab<Point3>* OutlineDir(int extrusionType);

    // Longest outline direction. A corner's miter grows as 1 / sin(half its angle); past this
    // length (a corner of about 14 degrees, as clipping leaves where an outline meets a board
    // at a shallow angle) an inset would carry the corner far beyond the rest of its cap and
    // show as a spike.
    static constexpr float kMaxMiterLength = 8.0f;

    // Internal to the mesh operations: the mesh, and the selected faces in index order with
    // their unit normals (Mesh::FaceNormal), as the tables are made from them.
    Mesh* GetMesh() const { return mesh; }
    const std::vector<int>& SelectedFaces() {
        GatherSelected();
        return selectedFaces;
    }
    const std::vector<Point3>& SelectedNormals() {
        GatherSelected();
        return selectedNormals;
    }
    // Whether every selected face's unit normal is (0, 0, 1), a zero of either sign in x and y.
    bool SelectedFacesUp() {
        GatherSelected();
        return allUp;
    }
    // The boundary edges of the selected faces (FaceSetBoundary::edges, one entry per entry of
    // SelectedFaces), found once for the outline directions and whatever follows them.
    const std::vector<unsigned char>& SelectedBoundary();

  private:
    // Gathers the selected faces and their unit normals, once for both tables.
    void GatherSelected();
    // Finds the span of the vertices the selected faces use, once, where a table needs it (the
    // caps' short forms do not); after GatherSelected, with a mesh.
    void FindSpan();

    Mesh* mesh;
    std::unique_ptr<Tab<Point3>> faceExtDir;
    std::unique_ptr<Tab<Point3>> outlineDir;
    // The selected faces in index order and their unit normals; valid while gathered is true.
    std::vector<int> selectedFaces;
    std::vector<Point3> selectedNormals;
    // The least and the greatest vertex the selected faces use (low > high when none), valid
    // once spanFound is true: an extrusion's caps use the copies at the end of the vertex
    // list, and the loops over vertices visit only this span.
    DWORD spanLow = 1, spanHigh = 0;
    bool spanFound = false;
    bool gathered = false;
    // Whether every selected face's unit normal is (0, 0, 1) (a zero of either sign in x and
    // y), as a floor's caps lie: the tables then have shorter forms.
    bool allUp = false;
    // The boundary of the selected faces; null until the outline directions need it.
    std::shared_ptr<const mesh_topology::FaceSetBoundary> boundary;
};
