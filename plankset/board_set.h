// BoardSet: the per-board data of one evaluation, which a pattern generator fills and board
// mapping reads. Every vector is indexed by board index (the running number of a board in the
// order the generator made it; the board's faces carry it, truncated to 16 bits, as material
// id). `centres` has one entry per board; every other vector is either complete or left short
// (empty when the generator stores nothing for that field), and board mapping uses a vector
// only when it has at least as many entries as `centres`.
#pragma once

#include <cstddef>
#include <vector>

#include "host/geom/point3.h"

namespace plankset {

struct BoardSet {
    std::vector<Point3> centres;        // centre of the board (z = 0), in pattern space
    std::vector<float> rotations;       // rotation about Z, radians
    std::vector<float> tiltDirections;  // direction of the tilt, radians
    std::vector<float> tiltAmounts;     // height of the tilt
    std::vector<float> tiltMins;        // smallest x of the corners seen in the tilt direction
    std::vector<float> tiltExtents;     // x range of the corners seen in the tilt direction
    std::vector<float> uOffsets;        // random offset added to the board's U coordinates
    std::vector<float> vOffsets;        // random offset added to the board's V coordinates
};

// The rare paths of StoreForBoard: a board stored out of order, or a vector that must grow.
template <typename T>
[[gnu::noinline]] void StoreForBoardSlow(std::vector<T>& v, std::size_t i, const T& value) {
    if (v.size() == i) {
        v.push_back(value);
        return;
    }
    if (v.size() < i) v.resize(i + 1);
    v[i] = value;
}

// Board-indexed store: grows v to board + 1 entries (new entries 0) when it is shorter, then
// sets entry board.
template <typename T>
inline void StoreForBoard(std::vector<T>& v, int board, const T& value) {
    auto i = static_cast<std::size_t>(board);
    // Boards are mostly stored in order: the next one is appended, mostly within the capacity.
    if (v.size() == i && i < v.capacity()) {
        v.push_back(value);
        return;
    }
    StoreForBoardSlow(v, i, value);
}

}  // namespace plankset
