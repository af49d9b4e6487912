#include "host/mesh/mesh_delta.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace {

// Removes the faces whose bits are set (faces beyond the set stay), with their selection bits
// and their map faces, keeping the order of the rest.
void DeleteFaces(Mesh& m, const BitArray& gone) {
    const int numFaces = m.getNumFaces();
    const int marked = std::min(gone.GetSize(), numFaces);
    std::vector<char> keep(static_cast<std::size_t>(numFaces), 1);
    for (int f = 0; f < marked; ++f) keep[static_cast<std::size_t>(f)] = gone[f] ? 0 : 1;

    BitArray faceSel, edgeSel;
    std::size_t next = 0;
    for (std::size_t f = 0; f < keep.size(); ++f) {
        if (keep[f]) m.faces[next++] = m.faces[f];
    }
    const int kept = static_cast<int>(next);
    faceSel.SetSize(kept);
    edgeSel.SetSize(3 * kept);
    int to = 0;
    for (int f = 0; f < numFaces; ++f) {
        if (!keep[static_cast<std::size_t>(f)]) continue;
        if (m.faceSel[f]) faceSel.Set(to);
        for (int e = 0; e < 3; ++e) {
            if (m.edgeSel[3 * f + e]) edgeSel.Set(3 * to + e);
        }
        ++to;
    }
    m.faces.resize(next);
    m.faceSel = faceSel;
    m.edgeSel = edgeSel;
    for (int c = 0; c < m.getNumMaps(); ++c) {
        if (!m.mapSupport(c)) continue;
        std::vector<TVFace>& tf = m.Map(c).tf;
        std::size_t out = 0;
        for (std::size_t f = 0; f < keep.size() && f < tf.size(); ++f) {
            if (keep[f]) tf[out++] = tf[f];
        }
        tf.resize(out);
    }
}

// Removes the vertices whose bits are set, renumbering the faces' corners and keeping the order
// of the rest. No face may use a removed vertex.
void DeleteVerts(Mesh& m, const BitArray& gone) {
    const std::size_t numVerts = m.verts.size();
    std::vector<DWORD> remap(numVerts, 0);
    BitArray vertSel;
    DWORD next = 0;
    for (std::size_t v = 0; v < numVerts; ++v) {
        const int i = static_cast<int>(v);
        if (i < gone.GetSize() && gone[i]) continue;
        remap[v] = next;
        m.verts[next] = m.verts[v];
        ++next;
    }
    vertSel.SetSize(static_cast<int>(next));
    for (std::size_t v = 0; v < numVerts; ++v) {
        const int i = static_cast<int>(v);
        if ((i < gone.GetSize() && gone[i]) || !m.vertSel[i]) continue;
        vertSel.Set(static_cast<int>(remap[v]));
    }
    m.verts.resize(next);
    m.vertSel = vertSel;
    for (Face& face : m.faces) {
        for (DWORD& v : face.v) {
            assert(!(static_cast<int>(v) < gone.GetSize() && gone[static_cast<int>(v)]) &&
                   "a face uses a deleted vertex");
            v = remap[v];
        }
    }
}

}  // namespace

void MeshDelta::InitToMesh(const Mesh& m) {
    inVNum = m.getNumVerts();
    inFNum = m.getNumFaces();
    ClearAllOps();
}

void MeshDelta::ClearAllOps() {
    vClone.ZeroCount();
    fCreate.clear();
    attrSources.clear();
    mapSources.clear();
    defaultMapChannels = 0;
    vSet.clear();
    vMove.clear();
    vRemap.clear();
    caps.reset();
    fRemapVerts.clear();
    fDelete.SetSize(0);
    vDelete.SetSize(0);
}

void MeshDelta::Move(int v, const Point3& offset) { vMove.emplace_back(v, offset); }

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
    Face a{};
    a.setVerts(v[0], v[1], v[2]);
    a.setEdgeVisFlags(1, 1, 0);
    Face b{};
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
        Face f{};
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
    for (const auto& [v, p] : vSet) m.verts[static_cast<std::size_t>(v)] = p;
    for (const auto& [v, offset] : vMove) m.verts[static_cast<std::size_t>(v)] += offset;

    if (!vRemap.empty()) {
        for (std::size_t f = 0; f < oldFaces; ++f) {
            for (DWORD& v : m.faces[f].v) {
                if (v < vRemap.size()) v = vRemap[v];
            }
        }
    }
    const std::vector<int> noCaps;
    const std::vector<int>& capFaces = caps ? caps->faces : noCaps;
    for (int f : capFaces) {
        for (DWORD& v : m.faces[static_cast<std::size_t>(f)].v) {
            if (v < fRemapVerts.size()) v = fRemapVerts[v];
        }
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

    // mapSourceOf[k]: the entry of mapSources for created face k, or -1.
    std::vector<int> mapSourceOf;
    if (!mapSources.empty()) {
        mapSourceOf.assign(fCreate.size(), -1);
        for (std::size_t i = 0; i < mapSources.size(); ++i) {
            mapSourceOf[static_cast<std::size_t>(mapSources[i].created)] = static_cast<int>(i);
        }
    }
    for (int c = 0; c < m.getNumMaps(); ++c) {
        if (!m.mapSupport(c)) continue;
        MeshMap& map = m.Map(c);
        // Map vertex 0 must exist for the map faces that point at it.
        if (map.tv.empty()) map.tv.emplace_back(0.0f, 0.0f, 0.0f);
        map.tf.resize(oldFaces);
        map.tf.reserve(m.faces.size());
        const bool defaults = c >= 1 && c <= defaultMapChannels;
        const std::size_t mapVerts = map.tv.size();
        for (std::size_t k = 0; k < fCreate.size(); ++k) {
            const Face& f = fCreate[k];
            TVFace tf{};
            const int source = mapSourceOf.empty() ? -1 : mapSourceOf[k];
            if (source >= 0 && static_cast<std::size_t>(
                                   mapSources[static_cast<std::size_t>(source)].face) < oldFaces) {
                const MapSource& s = mapSources[static_cast<std::size_t>(source)];
                const TVFace& from = map.tf[static_cast<std::size_t>(s.face)];
                tf.setTVerts(from.t[s.corner[0]], from.t[s.corner[1]], from.t[s.corner[2]]);
            } else if (defaults && f.v[0] < mapVerts && f.v[1] < mapVerts && f.v[2] < mapVerts) {
                tf.setTVerts(f.v[0], f.v[1], f.v[2]);
            }
            map.tf.push_back(tf);
        }
    }

    for (int f : capFaces) m.faceSel.Set(f);
    const bool deletes = !fDelete.IsEmpty() || !vDelete.IsEmpty();
    if (!fDelete.IsEmpty()) DeleteFaces(m, fDelete);
    if (!vDelete.IsEmpty()) DeleteVerts(m, vDelete);
    if (fCreate.empty() && vRemap.empty() && !caps && !deletes) {
        // Only positions changed (a bevel, a move): the faces' corners are as they were.
        m.InvalidateGeomCache();
        return;
    }
    m.InvalidateTopologyCache();
    // The caps keep their indices and, on their new corners, the boundary they had: a later
    // outline or extrusion of the same faces finds it kept.
    if (caps && vRemap.empty() && !deletes) m.KeepSetBoundary(caps);
}
