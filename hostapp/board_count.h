// Counting the boards of a finished floor. Material ids have 16 bits, so beyond 65536 boards
// several boards share an id and the ids no longer count them.
#pragma once

#include "host/mesh/mesh.h"

namespace hostapp {

// The number of boards: pieces of faces that carry one material id and are joined through
// shared vertices. A board that the base's outline cuts into two pieces counts twice; boards
// that a weld joins still count apart, as their ids differ.
int CountBoards(const Mesh& mesh);

// Material ids that the faces can tell apart.
constexpr int kMaterialIds = 65536;

}  // namespace hostapp
