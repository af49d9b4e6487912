// Board mapping's two fast forms. Each serves the common case of a finished floor and stands
// beside a general form that serves every mesh with the same result, bit for bit:
// - the faces taken in runs of one board whose vertices lie apart from every earlier run's
//   (else the general pass that finds the lowest group of each vertex), and within that, a
//   finished board's blocks of faces (its caps, its sides) each in one step (else face by face);
// - a board's vertices taken four at a time in the lanes of one vector, when all four are
//   finite and the tilt takes all or none of them (else one at a time); and within that, a
//   board's runs in the mesh's three sections (the outline's and its two copies) taken together,
//   its values read once for the three (else section by section; always so with a direction).
// Both are on; the tests switch them off to compare the results of the two forms.
#pragma once

namespace plankset::board_mapping {

struct Forms {
    bool facesApart = true;
    bool boardBlocks = true;
    bool fourVertices = true;
    bool boardSections = true;
};

// The forms MapBoards uses; for tests.
Forms& FormsInUse();

}  // namespace plankset::board_mapping
