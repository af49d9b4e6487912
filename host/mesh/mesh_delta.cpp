#include "host/mesh/mesh_delta.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "host/geom/lanes.h"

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
    defaultMapChannels = 0;
    vSet.clear();
    vMove.clear();
    bevelRuns.clear();
    bevelOffsets.clear();
    vRemap.clear();
    caps.reset();
    fRemapVerts.clear();
    copiesByShift = false;
    sideFaces = 0;
    sidesAt = 0;
    fDelete.SetSize(0);
    vDelete.SetSize(0);
}

void MeshDelta::Move(int v, const Point3& offset) {
    FlushBevel();
    vMove.emplace_back(v, offset);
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
    const DWORD mat = static_cast<DWORD>(matID) << FACE_MATID_SHIFT;
    const Face a{{v[0], v[1], v[2]}, smG, mat | EDGE_A | EDGE_B};
    const Face b{{v[0], v[2], v[3]}, smG, mat | EDGE_B | EDGE_C};
    if (orig >= 0) attrSources.emplace_back(CreatedFaces(), orig);
    fCreate.push_back(a);
    if (orig >= 0) attrSources.emplace_back(CreatedFaces(), orig);
    fCreate.push_back(b);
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
    const bool usedBefore = m.EveryVertexKnownUsed();

    // Range inserts grow each array once, however many boards the edit holds.
    if (vClone.Count() > 0) {
        m.verts.insert(m.verts.end(), vClone.data(), vClone.data() + vClone.Count());
    }
    for (const auto& [v, p] : vSet) m.verts[static_cast<std::size_t>(v)] = p;
    for (const auto& [v, offset] : vMove) m.verts[static_cast<std::size_t>(v)] += offset;
    const Point3* offset = bevelOffsets.data();
    for (const VertexRun& run : bevelRuns) {
        lanes::AddPoints(m.verts.data() + run.first, offset, static_cast<std::size_t>(run.count));
        offset += run.count;
    }

    m.faces.reserve(oldFaces + static_cast<std::size_t>(CreatedFaces()));
    const auto sidesGoHere = fCreate.begin() + static_cast<std::ptrdiff_t>(sidesAt);
    m.faces.insert(m.faces.end(), fCreate.begin(), sidesGoHere);
    // The sides are made from the caps' corners before anything renumbers them; without a
    // renumbering the caps take their new corners in the same pass.
    if (caps) AppendSides(m, vRemap.empty());
    if (!vRemap.empty()) {
        for (std::size_t f = 0; f < oldFaces; ++f) {
            for (DWORD& v : m.faces[f].v) {
                if (v < vRemap.size()) v = vRemap[v];
            }
        }
        if (caps) MoveCaps(m);
    }
    m.faces.insert(m.faces.end(), sidesGoHere, fCreate.end());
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
    AppendCreatedMapFaces(m, oldFaces);

    if (caps) {
        for (int f : caps->faces) m.faceSel.Set(f);
    }
    const bool deletes = !fDelete.IsEmpty() || !vDelete.IsEmpty();
    // Every vertex stays used when every corner of the caps is on their boundary (so the sides
    // use the old vertices and the caps the copies) and nothing else is created, renumbered or
    // deleted: when every vertex was used before, or the caps used every one.
    const bool everyVertexUsed =
        caps && copiesByShift && caps->cornersOnBoundary && vRemap.empty() && !deletes &&
        vClone.Count() == static_cast<int>(copyHigh - copyLow + 1u) &&
        (usedBefore || (copyLow == 0 && copyHigh + 1u == static_cast<DWORD>(inVNum)));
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
    if (everyVertexUsed) m.KeepEveryVertexUsed();
}

void MeshDelta::AppendCreatedMapFaces(Mesh& m, std::size_t oldFaces) const {
    for (int c = 0; c < m.getNumMaps(); ++c) {
        if (!m.mapSupport(c)) continue;
        MeshMap& map = m.Map(c);
        // Map vertex 0 must exist for the map faces that point at it.
        if (map.tv.empty()) map.tv.emplace_back(0.0f, 0.0f, 0.0f);
        map.tf.resize(oldFaces);
        map.tf.reserve(m.faces.size());
        const bool defaults = c >= 1 && c <= defaultMapChannels;
        const std::size_t mapVerts = map.tv.size();
        const auto appendFor = [&](std::size_t from, std::size_t to) {
            for (std::size_t k = from; k < to; ++k) {
                const Face& f = fCreate[k];
                TVFace tf{};
                if (defaults && f.v[0] < mapVerts && f.v[1] < mapVerts && f.v[2] < mapVerts) {
                    tf.setTVerts(f.v[0], f.v[1], f.v[2]);
                }
                map.tf.push_back(tf);
            }
        };
        appendFor(0, sidesAt);
        if (caps) {
            // A side's map face takes the map vertices of its cap's corners under its own
            // corners: (i, j, j) and (i, j, i) for the cap's edge i -> j.
            const std::vector<int>& capFaces = caps->faces;
            for (std::size_t k = 0; k < capFaces.size(); ++k) {
                const unsigned edges = caps->edges[k];
                if (edges == 0) continue;
                const TVFace from = map.tf[static_cast<std::size_t>(capFaces[k])];
                for (int i = 0; i < 3; ++i) {
                    if (!(edges & (1u << i))) continue;
                    const int j = (i + 1) % 3;
                    map.tf.emplace_back().setTVerts(from.t[i], from.t[j], from.t[j]);
                    map.tf.emplace_back().setTVerts(from.t[i], from.t[j], from.t[i]);
                }
            }
        }
        appendFor(sidesAt, fCreate.size());
    }
}
