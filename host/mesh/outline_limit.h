// The limit on an inset bevel's outline moves: the outline directions of MeshTempData carry
// every boundary corner the full miter of the inset, which is right for a cap wider than twice
// the inset and whose edges are longer than what the inset takes from them. On a narrower cap
// (a sliver that the clip leaves at a board's end) or along a short edge, full miters carry
// corners across each other: the cap folds, the chamfer faces turn face down and corners land
// outside the cap they came from.
#pragma once

#include "host/base/tab.h"
#include "host/geom/point3.h"
#include "host/mesh/mesh.h"
#include "host/mesh/mesh_temp_data.h"

// Shortens, in place, the outline directions of the vertices of the mesh's selected faces whose
// full move by outline * dirs[v] (outline < 0: an inset) would fold a cap or turn a chamfer face
// over, so that after MeshDelta::Bevel with the same outline every selected face keeps its
// orientation, every chamfer face (the quad between a boundary edge and its moved copy) faces
// out of or along the caps' plane rather than under it, and so no vertex leaves the region of
// the selected faces it started in. A vertex that folds nothing keeps its direction bit for bit;
// one that does gets the largest share of its move that folds nothing near it. An outline of 0
// or more (no inset), or one that is not a number, changes nothing. dirs holds one entry per
// vertex of the mesh, as MeshTempData::OutlineDir gives it.
void LimitOutlineDirs(const Mesh& mesh, float outline, Tab<Point3>& dirs);
// The same for the mesh of temp, with the selected faces and normals temp gathered for its
// tables: the mesh must not have changed since temp made dirs.
void LimitOutlineDirs(MeshTempData& temp, float outline, Tab<Point3>& dirs);

// The same limit with its search run over every selected face, where LimitOutlineDirs first
// sets aside the faces that fold nothing with their full moves and every face joined to them
// only by such faces. Slower, and the same result; kept to check LimitOutlineDirs against.
void LimitOutlineDirsOverEveryFace(const Mesh& mesh, float outline, Tab<Point3>& dirs);
