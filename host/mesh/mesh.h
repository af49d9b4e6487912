// Mesh: the host's triangle mesh. Vertices, triangular faces with a smoothing group and a
// 16-bit material id, map channels (0 to 99; channel 1 is the default texture channel),
// vertex/face/edge selections and cached face normals.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "host/base/win_types.h"
#include "host/geom/box3.h"
#include "host/geom/matrix3.h"
#include "host/geom/point3.h"
#include "host/mesh/bitarray.h"

using MtlID = std::uint16_t;
using UVVert = Point3;

constexpr int MAX_MESHMAPS = 100;

namespace mesh_topology {
struct FaceSetBoundary;
}

// Edge visibility bits of Face::flags (edge i joins v[i] and v[(i + 1) % 3]).
constexpr DWORD EDGE_A = 1u << 0;
constexpr DWORD EDGE_B = 1u << 1;
constexpr DWORD EDGE_C = 1u << 2;
constexpr DWORD EDGE_ALL = EDGE_A | EDGE_B | EDGE_C;
// The material id sits in the high 16 bits of Face::flags.
constexpr int FACE_MATID_SHIFT = 16;
constexpr DWORD FACE_MATID_MASK = 0xFFFF0000u;

// Face and TVFace are trivial types (arrays of them are copied and grown as blocks of memory):
// `Face{}` and vector growth give zeros, while `Face f;` holds no value until it is set.
class Face {
  public:
    DWORD v[3];
    DWORD smGroup;
    DWORD flags;

    void setVerts(DWORD a, DWORD b, DWORD c) {
        v[0] = a;
        v[1] = b;
        v[2] = c;
    }
    void setSmGroup(DWORD g) { smGroup = g; }
    DWORD getSmGroup() const { return smGroup; }
    MtlID getMatID() const { return static_cast<MtlID>(flags >> FACE_MATID_SHIFT); }
    void setMatID(MtlID id) {
        flags = (flags & ~FACE_MATID_MASK) | (static_cast<DWORD>(id) << FACE_MATID_SHIFT);
    }
    void setEdgeVisFlags(int va, int vb, int vc) {
        flags = (flags & ~EDGE_ALL) | (va ? EDGE_A : 0u) | (vb ? EDGE_B : 0u) | (vc ? EDGE_C : 0u);
    }
    bool getEdgeVis(int edge) const { return (flags & (1u << edge)) != 0; }
    DWORD getVert(int i) const { return v[i]; }
};

class TVFace {
  public:
    DWORD t[3];
    void setTVerts(DWORD a, DWORD b, DWORD c) {
        t[0] = a;
        t[1] = b;
        t[2] = c;
    }
    DWORD getTVert(int i) const { return t[i]; }
};

static_assert(std::is_trivial_v<Face> && std::is_trivial_v<TVFace>,
              "faces are copied and grown as blocks of memory");

// One map channel: its vertices and one map face per mesh face.
class MeshMap {
  public:
    bool supported = false;
    std::vector<UVVert> tv;
    std::vector<TVFace> tf;
};

class Mesh {
  public:
    std::vector<Point3> verts;
    std::vector<Face> faces;
    BitArray vertSel;
    BitArray faceSel;
    BitArray edgeSel;  // three bits per face

    Mesh();

    // Vertices and faces. Resizing with keep false clears the kept content as well. The
    // selections follow the counts (new bits clear), and so do the map faces of supported
    // channels.
    int getNumVerts() const { return static_cast<int>(verts.size()); }
    int getNumFaces() const { return static_cast<int>(faces.size()); }
    bool setNumVerts(int n, bool keep = false);
    bool setNumFaces(int n, bool keep = false);
    Point3& getVert(int i) { return verts[static_cast<std::size_t>(i)]; }
    const Point3& getVert(int i) const { return verts[static_cast<std::size_t>(i)]; }
    void setVert(int i, const Point3& p) { verts[static_cast<std::size_t>(i)] = p; }
    MtlID getFaceMtlIndex(int f) const { return faces[static_cast<std::size_t>(f)].getMatID(); }

    // Frees everything: vertices, faces, map channels, selections and caches; the mesh is then
    // like a new one.
    void FreeAll();

    // Face normals: buildNormals computes the unit normal of every face, getFaceNormal returns
    // it. Any change of geometry or topology through InvalidateGeomCache drops them.
    void buildNormals();
    bool normalsBuilt() const { return normalsValid; }
    const Point3& getFaceNormal(int f) const { return faceNormals[static_cast<std::size_t>(f)]; }
    // (v1 - v0) x (v2 - v1), scaled to unit length when normalize is true.
    Point3 FaceNormal(int f, bool normalize = false) const;
    // The mean of the face's three vertices.
    Point3 FaceCenter(int f) const;
    // The box of all vertices, each transformed by tm when given.
    Box3 getBoundingBox(const Matrix3* tm = nullptr) const;

    // Drop what is derived from the vertices' positions (the face normals), or also what is
    // derived from the faces' corners. A caller that changes vertices or faces directly calls
    // the one that fits before the next operation that may use the caches.
    void InvalidateGeomCache();
    void InvalidateTopologyCache();

    // Internal to the mesh operations: the boundary of a set of faces, which an extrusion
    // finds and keeps for the outline directions and a following extrusion of the same set;
    // null when none is kept. Dropped by InvalidateTopologyCache.
    const std::shared_ptr<const mesh_topology::FaceSetBoundary>& KeptSetBoundary() const {
        return setBoundary;
    }
    void KeepSetBoundary(std::shared_ptr<const mesh_topology::FaceSetBoundary> boundary) {
        setBoundary = std::move(boundary);
    }
    // Internal to the mesh operations: that every vertex is used by a face, as an extrusion
    // that shows it keeps it (with the vertex and face counts it holds for), so that
    // DeleteIsoVerts finds nothing to remove without a look. Dropped by
    // InvalidateTopologyCache.
    bool EveryVertexKnownUsed() const {
        return everyVertexUsed && usedCounts[0] == verts.size() && usedCounts[1] == faces.size();
    }
    void KeepEveryVertexUsed() {
        everyVertexUsed = true;
        usedCounts[0] = verts.size();
        usedCounts[1] = faces.size();
    }

    // Map channels.
    int getNumMaps() const { return static_cast<int>(maps.size()); }
    // Makes channels 0..n-1 exist (supported or not); with keep false they are emptied.
    void setNumMaps(int n, bool keep = false);
    bool mapSupport(int mp) const;
    // Switches a channel on (creating it with one map face per face, all on map vertex 0 of a
    // one-vertex channel) or off (freeing it).
    void setMapSupport(int mp, bool support = true);
    // The map vertices and faces of a supported channel; on an unsupported or absent channel the
    // count is 0 and the setters do nothing. New entries are zero; oldCt is not used here.
    int getNumMapVerts(int mp) const;
    void setNumMapVerts(int mp, int n, bool keep = false);
    void setNumMapFaces(int mp, int n, bool keep = false, int oldCt = 0);
    // Null when the channel is absent or unsupported.
    UVVert* mapVerts(int mp);
    TVFace* mapFaces(int mp);
    MeshMap& Map(int mp) { return maps[static_cast<std::size_t>(mp)]; }
    const MeshMap& Map(int mp) const { return maps[static_cast<std::size_t>(mp)]; }

    // Selections, writable.
    BitArray& VertSel() { return vertSel; }
    BitArray& FaceSel() { return faceSel; }
    BitArray& EdgeSel() { return edgeSel; }

    // Removes vertices that no face uses, renumbering the faces' vertex indices (kept vertices
    // keep their order and their selection bits). Map channels are not touched.
    void DeleteIsoVerts();
    // Gives channel mp a planar mapping of the vertices' x and y over the mesh's box (one map
    // vertex per vertex, u and v from 0 to 1, w = 0; a flat extent maps to 0), with map faces
    // equal to the faces' vertex indices. Switches the channel on.
    void MakeMapPlanar(int mp);

  private:
    std::vector<MeshMap> maps;
    std::vector<Point3> faceNormals;
    bool normalsValid = false;
    std::shared_ptr<const mesh_topology::FaceSetBoundary> setBoundary;
    bool everyVertexUsed = false;
    std::size_t usedCounts[2] = {0, 0};
};

// The planar mapping of Mesh::MakeMapPlanar, one vertex at a time; the mesh writes the common
// case (every vertex finite, a box with a finite extent both ways) in a loop of its own, which
// gives the same values.
namespace planar_map {
// What the box's extent allows: a ratio along x and y, and taken in float.
struct Extent {
    explicit Extent(const Box3& box);
    Point3 size;
    bool spanX;
    bool spanY;
    bool finite;
};
// The map vertex of p in the box of the mesh's finite vertices.
UVVert Coordinate(const Point3& p, const Box3& box, const Extent& extent);
}  // namespace planar_map
