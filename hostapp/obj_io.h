// Wavefront OBJ in and out: reading a base mesh, and writing a floor with one group per board
// and the texture coordinates of one map channel.
#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>

#include "host/mesh/mesh.h"

namespace hostapp {

// Reads the vertices and faces of an OBJ text into mesh (replacing what it held). Only `v`
// and `f` lines count: a polygon is cut into triangles that face its way, a convex one fanned
// from its first corner, a concave one (an L-shaped room drawn as one face) along its outline
// (the polygon's own sides visible, the diagonals hidden); indices may be negative (counted back
// from the last vertex read) and may carry texture and normal indices (`v/vt/vn`, `v//vn`),
// which are dropped; every other line is ignored. Faces get material id 0 and smoothing group
// 0. A malformed or non-finite number, an index outside the vertices read so far, a face of fewer
// than three corners, a polygon whose sides cross or a text without faces is an error: false,
// with "name:line: what" in error (control bytes of the file shown as \xHH). A UTF-8
// byte-order mark at the start is skipped.
bool ReadObj(std::istream& in, const std::string& name, Mesh& mesh, std::string& error);
// ReadObj from the file at path; an unreadable file is an error too.
bool ReadObjFile(const std::string& path, Mesh& mesh, std::string& error);

// The number of distinct material ids among the mesh's faces: the board count of a floor.
int CountMaterialIds(const Mesh& mesh);

// Writes mesh as OBJ: a comment line, every vertex, then the faces grouped by material id in
// ascending order (`g board_<id>`, faces in mesh order within a group). When map channel
// uvChannel is supported and has one map face per face, its map vertices follow the vertices
// as `vt u v` and each face corner carries its map index. Every float is written in the
// shortest form that reads back to the same bits. The text is formatted on every core in
// blocks of lines, at most one block per core held at once; progress, when given, hears the
// fraction of lines placed after each block, one call at a time, rising to 1.
void WriteObj(std::ostream& out, const Mesh& mesh, int uvChannel,
              const std::function<void(double)>& progress = {});
// WriteObj into the file at path (created or emptied); an error names the file as name. The
// file's pages are filled on every core through a mapping where the system gives one. Before
// that, the heap's free memory goes back to the system (ReleaseFreeHeap), which makes those
// pages from memory just used rather than fresh memory.
bool WriteObjFile(const std::string& path, const std::string& name, const Mesh& mesh, int uvChannel,
                  std::string& error, const std::function<void(double)>& progress = {});

}  // namespace hostapp
