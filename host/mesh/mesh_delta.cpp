#include "host/mesh/mesh_delta.h"

#include <cassert>
#include <cstddef>

void MeshDelta::InitToMesh(const Mesh& m) {
    inVNum = m.getNumVerts();
    inFNum = m.getNumFaces();
    ClearAllOps();
}

void MeshDelta::ClearAllOps() {
    vClone.ZeroCount();
    fCreate.clear();
    attrSources.clear();
    defaultMapChannels = 0;
}

DWORD MeshDelta::VCreate(const Point3* p, int num, BitArray* /*sel*/, void* /*vdata*/) {
    const DWORD first = static_cast<DWORD>(inVNum + vClone.Count());
    if (num <= 0) return first;
    if (p) {
        vClone.Append(num, p);
    } else {
        // No positions given: the vertices start at the origin.
        vClone.SetCount(vClone.Count() + num);
    }
    return first;
}

void MeshDelta::FCreateQuad(const DWORD* v, DWORD smG, MtlID matID, int orig) {
    // The diagonal v0-v2 is the hidden edge of both triangles.
    Face a;
    a.setVerts(v[0], v[1], v[2]);
    a.setEdgeVisFlags(1, 1, 0);
    Face b;
    b.setVerts(v[0], v[2], v[3]);
    b.setEdgeVisFlags(0, 1, 1);
    for (Face* f : {&a, &b}) {
        f->setSmGroup(smG);
        f->setMatID(matID);
        if (orig >= 0) attrSources.emplace_back(static_cast<int>(fCreate.size()), orig);
        fCreate.push_back(*f);
    }
}

void MeshDelta::FCreate(const Face& f) { fCreate.push_back(f); }

void MeshDelta::CreatePolygon(Mesh& /*m*/, int deg, const int* v, DWORD smG, MtlID matID) {
    // Fewer than three corners enclose nothing.
    if (deg < 3) return;
    for (int k = 1; k + 1 < deg; ++k) {
        assert(v[0] >= 0 && v[k] >= 0 && v[k + 1] >= 0);
        Face f;
        f.setVerts(static_cast<DWORD>(v[0]), static_cast<DWORD>(v[k]),
                   static_cast<DWORD>(v[k + 1]));
        // Only the polygon's own sides are visible: edge A is a side for the first triangle of
        // the fan, edge C for the last one, edge B always.
        f.setEdgeVisFlags(k == 1, 1, k + 2 == deg);
        f.setSmGroup(smG);
        f.setMatID(matID);
        fCreate.push_back(f);
    }
}

void MeshDelta::CreateDefaultMapFaces(int num) { defaultMapChannels = num; }

void MeshDelta::FillInFaces(Mesh& /*m*/) {}

void MeshDelta::Apply(Mesh& m) {
    assert(m.getNumVerts() == inVNum && m.getNumFaces() == inFNum &&
           "the mesh changed since the edit was started");
    const std::size_t oldFaces = m.faces.size();

    // Range inserts grow each array once, however many boards the edit holds.
    if (vClone.Count() > 0) {
        m.verts.insert(m.verts.end(), vClone.data(), vClone.data() + vClone.Count());
    }
    m.faces.insert(m.faces.end(), fCreate.begin(), fCreate.end());
    for (const auto& [created, orig] : attrSources) {
        if (orig < 0 || static_cast<std::size_t>(orig) >= oldFaces) continue;
        const Face& src = m.faces[static_cast<std::size_t>(orig)];
        Face& dst = m.faces[oldFaces + static_cast<std::size_t>(created)];
        dst.setSmGroup(src.getSmGroup());
        dst.setMatID(src.getMatID());
    }

    const int numVerts = m.getNumVerts();
    const int numFaces = m.getNumFaces();
    m.vertSel.SetSize(numVerts, 1);
    m.faceSel.SetSize(numFaces, 1);
    m.edgeSel.SetSize(3 * numFaces, 1);

    for (int c = 0; c < m.getNumMaps(); ++c) {
        if (!m.mapSupport(c)) continue;
        MeshMap& map = m.Map(c);
        // Map vertex 0 must exist for the map faces that point at it.
        if (map.tv.empty()) map.tv.emplace_back(0.0f, 0.0f, 0.0f);
        map.tf.resize(oldFaces);
        map.tf.reserve(m.faces.size());
        const bool defaults = c >= 1 && c <= defaultMapChannels;
        const std::size_t mapVerts = map.tv.size();
        for (const Face& f : fCreate) {
            TVFace tf;
            if (defaults && f.v[0] < mapVerts && f.v[1] < mapVerts && f.v[2] < mapVerts) {
                tf.setTVerts(f.v[0], f.v[1], f.v[2]);
            }
            map.tf.push_back(tf);
        }
    }
    m.InvalidateGeomCache();
}
