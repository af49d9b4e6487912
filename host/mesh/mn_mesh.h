// MNMesh: the host's poly mesh, as the floor modifier uses it: made from a triangle mesh,
// prepared for a boolean, combined with another by MakeBoolean, and written back as triangles.
// It holds the vertices and faces (with their flags, smoothing groups and material ids); map
// channels, selections and caches of the triangle mesh are not carried over.
#pragma once

#include "host/mesh/mesh.h"

// Boolean operation types of MakeBoolean.
constexpr int MESHBOOL_UNION = 1;
constexpr int MESHBOOL_INTERSECTION = 2;
constexpr int MESHBOOL_DIFFERENCE = 3;

class MNMesh {
  public:
    MNMesh();
    explicit MNMesh(const Mesh& from);
    ~MNMesh();
    MNMesh(const MNMesh&) = delete;
    MNMesh& operator=(const MNMesh&) = delete;

    // Replaces the content with the faces of a triangle mesh.
    void SetFromTri(const Mesh& from);
    // Makes the mesh ready to be an operand of MakeBoolean.
    void PrepForBoolean();
    // Makes this mesh the result of combining a and b. For the intersection of flat faces
    // lying in one plane (z = 0), the result holds exactly the parts of a's faces that lie
    // over b's faces, each keeping the material id and smoothing group of its face of a.
    // Returns false when the operation could not be carried out.
    bool MakeBoolean(MNMesh& a, MNMesh& b, int type, void* progress = nullptr);
    // Writes the faces into out as triangles, replacing its content: out then holds these
    // vertices and faces, selections of their sizes with nothing selected, and no map channel.
    void OutToTri(Mesh& out) const;

    // The triangle mesh the poly mesh holds, as OutToTri writes it.
    const Mesh& Tri() const { return tri; }

  private:
    Mesh tri;
    bool preparedForBoolean = false;
};
