// MNMesh: the host's poly mesh, as the floor modifier uses it: made from a triangle mesh,
// prepared for a boolean, combined with another by MakeBoolean, and written back as triangles.
#pragma once

#include <memory>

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
    // Writes the faces into out as triangles, replacing its content.
    void OutToTri(Mesh& out) const;

    // The triangle mesh the poly mesh holds.
    const Mesh& Tri() const { return tri; }

  private:
    Mesh tri;
    bool preparedForBoolean = false;
};
