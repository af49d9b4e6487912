// A modifier instance that lays one pattern: sets the pattern's parameters as the host would,
// builds its floor from a seed as the evaluation does, reads the boards back and compares them
// with a reference layout.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "host/geom/box3.h"
#include "host/mesh/mesh.h"
#include "host/runtime/runtime_rand.h"
#include "plankset/board_set.h"
#include "plankset/plankset_params.h"
#include "plankset/testing/modifier_fixture.h"
#include "plankset/testing/pattern_params.h"
#include "plankset/testing/polygon_geometry.h"
#include "plankset/testing/reference_draws.h"

namespace plankset::testing {

template <FloorPatternKind kPattern>
class PatternFixture : public ModifierFixture {
  protected:
    // A board is a quad of two triangles; a hexagon tile a fan of four.
    static constexpr int kCorners = kPattern == Hexagon ? 6 : 4;
    static constexpr int kFacesPerBoard = kPattern == Hexagon ? 4 : 2;
    using Outline = Polygon<kCorners>;
    using ReferenceBoard = RefBoard<kCorners>;

    struct LockSetting {
        ParamID lock;
        bool on;
    };

    // Sets a pattern's parameters as a preset load would: clamping off, so that the ranges may
    // come crossed; its locks and the offset lock off first, so that setting a master does not
    // overwrite its partner, then the pattern's own values (setOwnValues()) and the common ones,
    // then the locks as given, the offset lock last.
    template <typename SetOwnValues>
    void ApplyParams(const CommonPatternParams& p, std::initializer_list<LockSetting> ownLocks,
                     SetOwnValues setOwnValues) {
        ClampingOff unclamped;
        for (const LockSetting& l : ownLocks) SetInt(l.lock, 0);
        SetInt(Offset_L, 0);
        setOwnValues();
        Set(MaxRotation, p.maxRotation), Set(Rotation_R, p.rotationR);
        Set(RotationSpread, p.rotationSpread);
        Set(Offset_X, p.offX), Set(Offset_X_R, p.offXR), Set(Offset_X_S, p.offXS);
        Set(Offset_Y, p.offY), Set(Offset_Y_R, p.offYR), Set(Offset_Y_S, p.offYS);
        Set(Tilt, p.tilt), Set(Tilt_R, p.tiltR), Set(Tilt_S, p.tiltS);
        Set(MaxOverlap, p.overlap), Set(Scale, p.scale);
        Set(ObjOffsetX, p.objX), Set(ObjOffsetY, p.objY);
        for (const LockSetting& l : ownLocks) SetInt(l.lock, l.on);
        SetInt(Offset_L, p.offLock);
    }

    // Options that the tile patterns (Basket Weave, Hexagon) must ignore: on, or away from their
    // defaults, so that a stray use shows.
    void SetOptionsTheTilesIgnore() {
        SetInt(RandomOffsetU, 1), SetInt(RandomOffsetV, 1);
        Set(Width, 37), SetInt(Grout_L, 0), Set(GroutWidth, 9);
    }

    // Lays the pattern over box into mesh and boards, both emptied first, with the runtime
    // generator seeded as the evaluation seeds it.
    void Build(const Box3& box, std::uint32_t seed) {
        mesh.FreeAll();
        boards = BoardSet();
        runtime::srand(seed);
        BoardSet& b = boards;
        if constexpr (kPattern == Standard) {
            mod->BuildStandardPattern(box, mesh, b.centres, b.rotations, b.tiltDirections,
                                      b.tiltAmounts, b.tiltMins, b.tiltExtents, b.uOffsets,
                                      b.vOffsets);
        } else if constexpr (kPattern == Herringbone) {
            mod->BuildHerringbonePattern(box, mesh, b.centres, b.rotations, b.tiltDirections,
                                         b.tiltAmounts, b.tiltMins, b.tiltExtents);
        } else if constexpr (kPattern == Chevron) {
            mod->BuildChevronPattern(box, mesh, b.centres, b.rotations, b.tiltDirections,
                                     b.tiltAmounts, b.tiltMins, b.tiltExtents, b.uOffsets,
                                     b.vOffsets);
        } else if constexpr (kPattern == BasketWeave) {
            mod->BuildBasketWeavePattern(box, mesh, b.centres, b.rotations, b.uOffsets, b.vOffsets,
                                         b.tiltDirections, b.tiltAmounts, b.tiltMins,
                                         b.tiltExtents);
        } else {
            static_assert(kPattern == Hexagon);
            mod->BuildHexagonPattern(box, mesh, b.centres, b.rotations, b.uOffsets, b.vOffsets,
                                     b.tiltDirections, b.tiltAmounts, b.tiltMins, b.tiltExtents);
        }
    }

    // Boards in the mesh, counted by their vertices.
    int MeshBoardCount() const { return mesh.getNumVerts() / kCorners; }
    // Boards the generator stored a centre for.
    int BoardCount() const { return static_cast<int>(boards.centres.size()); }
    const Point3& Corner(int board, int k) const {
        return mesh.verts[static_cast<std::size_t>(kCorners * board + k)];
    }
    Outline BoardOutline(int board) const {
        Outline o;
        for (int c = 0; c < kCorners; ++c) o.x[c] = Corner(board, c).x, o.y[c] = Corner(board, c).y;
        return o;
    }

    // The mesh and the centres hold as many boards as the reference lays.
    void AssertCountsMatch(std::size_t referenceBoards) {
        const auto corners = static_cast<std::size_t>(kCorners);
        const auto faces = static_cast<std::size_t>(kFacesPerBoard);
        ASSERT_EQ(static_cast<std::size_t>(mesh.getNumVerts()), corners * referenceBoards);
        ASSERT_EQ(static_cast<std::size_t>(mesh.getNumFaces()), faces * referenceBoards);
        ASSERT_EQ(boards.centres.size(), referenceBoards);
    }

    // Board b as the reference lays it: its corners bit for bit (to 1e-3 and flat when it took a
    // random turn: the modifier turns through the host's matrix, the reference by the plain
    // formula, and the two round differently), its centre, its index as the material id of its
    // faces, and its tilt when the reference tilts it. Call through ASSERT_NO_FATAL_FAILURE.
    void AssertBoardMatches(std::size_t b, const ReferenceBoard& r) {
        SCOPED_TRACE(::testing::Message() << "board " << b);
        for (int k = 0; k < kCorners; ++k) {
            const Point3& got = Corner(static_cast<int>(b), k);
            if (r.randomTurn == 0.0f) {
                ASSERT_EQ(got, r.corners[k]) << "corner " << k;
            } else {
                ASSERT_NEAR(got.x, r.corners[k].x, 1e-3f) << "corner " << k;
                ASSERT_NEAR(got.y, r.corners[k].y, 1e-3f) << "corner " << k;
                ASSERT_EQ(got.z, 0.0f) << "corner " << k;
            }
        }
        ASSERT_EQ(boards.centres[b], r.centre);
        for (int f = 0; f < kFacesPerBoard; ++f) {
            const std::size_t face =
                static_cast<std::size_t>(kFacesPerBoard) * b + static_cast<std::size_t>(f);
            ASSERT_EQ(mesh.faces[face].getMatID(), static_cast<MtlID>(b)) << "face " << f;
        }
        if (r.tilt.tilted) {
            ASSERT_LT(b, boards.tiltDirections.size());
            ASSERT_LT(b, boards.tiltAmounts.size());
            ASSERT_LT(b, boards.tiltMins.size());
            ASSERT_LT(b, boards.tiltExtents.size());
            ASSERT_EQ(boards.tiltDirections[b], r.tilt.direction);
            ASSERT_EQ(boards.tiltAmounts[b], r.tilt.amount);
            ASSERT_NEAR(boards.tiltMins[b], r.tilt.min, 1e-3f);
            ASSERT_NEAR(boards.tiltExtents[b], r.tilt.extent, 1e-3f);
        }
    }

    // The floor against the reference's boards: at least minBoards of them, so that the
    // comparison means something, the same counts, and every board as AssertBoardMatches says.
    template <typename Board>
    void AssertBoardsMatch(const std::vector<Board>& reference, std::size_t minBoards) {
        ASSERT_GT(reference.size(), minBoards);
        ASSERT_NO_FATAL_FAILURE(AssertCountsMatch(reference.size()));
        for (std::size_t b = 0; b < reference.size(); ++b) {
            ASSERT_NO_FATAL_FAILURE(AssertBoardMatches(b, reference[b]));
        }
    }

    // Every board stores its rotation: its base angle plus its random turn.
    template <typename Board>
    void AssertRotationsMatch(const std::vector<Board>& reference) {
        ASSERT_EQ(boards.rotations.size(), reference.size());
        for (std::size_t b = 0; b < reference.size(); ++b) {
            ASSERT_EQ(boards.rotations[b], reference[b].rotation) << "board " << b;
        }
    }

    // Each of the four tilt vectors holds count entries.
    void AssertTiltsStored(std::size_t count) {
        ASSERT_EQ(boards.tiltDirections.size(), count);
        ASSERT_EQ(boards.tiltAmounts.size(), boards.tiltDirections.size());
        ASSERT_EQ(boards.tiltMins.size(), boards.tiltDirections.size());
        ASSERT_EQ(boards.tiltExtents.size(), boards.tiltDirections.size());
    }

    // Nothing laid and nothing drawn: the runtime generator is where seed started it.
    void ExpectEmptyWithoutDraws(std::uint32_t seed) {
        EXPECT_EQ(mesh.getNumFaces(), 0);
        EXPECT_TRUE(boards.centres.empty());
        EXPECT_EQ(runtime::rand(), NextOutputAfter(seed, 0));
    }

    Mesh mesh;
    BoardSet boards;
};

}  // namespace plankset::testing
