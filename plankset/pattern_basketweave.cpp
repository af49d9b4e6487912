// The Basket Weave floor: a grid of square cells of side Length, each holding
// BasketWeaveSubBoards parallel boards that run the full side of the cell, the boards' direction
// alternating from cell to cell like a checkerboard. Every board has its own displacement,
// rotation and tilt; its base angle (0 or a quarter turn) is stored in `rotations` with the
// random part added.
#include "plankset/board_primitives.h"
#include "plankset/pattern_params.h"
#include "plankset/plankset_mod.h"
#include "plankset/plankset_params.h"

namespace plankset {

namespace {
// Base rotation of a vertical cell, whose boards run along y.
constexpr float kQuarterTurn = 1.5707964f;
}  // namespace

void PlanksetMod::BuildBasketWeavePattern(
    Box3 patternBox, Mesh& boardMesh, std::vector<Point3>& centres, std::vector<float>& rotations,
    std::vector<float>& /*uOffsets*/, std::vector<float>& /*vOffsets*/,
    std::vector<float>& tiltDirections, std::vector<float>& tiltAmounts,
    std::vector<float>& tiltMins, std::vector<float>& tiltExtents) {
    IParamBlock2* pb = pblock;
    const float s = pb->GetFloat(PlanksetParamId::Scale, 0, 0);
    const float L = pb->GetFloat(Length, 0, 0) * s;  // cell side and board length
    const int n = pb->GetInt(BasketWeaveSubBoards, 0, 0);
    const float g = pb->GetFloat(GroutLength, 0, 0) * s;  // the gap in both directions
    const float P = g + L;                                // pitch of the cells
    // Width and pitch of the boards inside a cell; only a cell that holds boards needs them, so
    // a count below 1 neither divides by zero nor overflows in n - 1.
    const float w = n > 0 ? (L - static_cast<float>(n - 1) * g) / static_cast<float>(n) : 0.0f;
    const float q = w + g;
    const float A = pb->GetFloat(MaxOverlap, 0, 0) * s + g;

    const JitterBounds jitterBounds = MakeJitterBounds(ReadJitterParams(pb, s), A, A);

    const BoardVariation variation = ReadBoardVariation(pb, s);

    const Point3 pmin = patternBox.pmin;
    const float W = patternBox.pmax.x - pmin.x;
    const float H = patternBox.pmax.y - pmin.y;
    const float startY = (-L - g) - pb->GetFloat(ObjOffsetY, 0, 0) * s;
    const float limitY = (H + L) + g;
    const float startX = -pb->GetFloat(ObjOffsetX, 0, 0) * s - P;

    MeshDelta edit(boardMesh);
    // Cells without boards (a sub-board count below 1, reachable only from a script or a
    // preset) make an empty floor that draws nothing: skip the walk over the grid, which could
    // be long for nothing. So does a cell pitch of 0 or less (Length and GroutLength both 0, or
    // a negative value from a script), which would never move the rows or cells on.
    if (n > 0 && P > 0.0f) {
        LayoutStep rowStep;
        int k = 0;
        float y = startY;
        for (int r = 0; y < limitY && k < boardLimit; ++r) {
            LayoutStep cellStep;
            float x = startX;
            for (int c = 0; x < W && k < boardLimit; ++c) {
                // Checkerboard: the first cell of the first row is vertical.
                const bool horizontal = (r + c) % 2 != 0;
                const float baseRotation = horizontal ? 0.0f : kQuarterTurn;
                for (int i = 0; i < n && k < boardLimit; ++i) {
                    const float a = static_cast<float>(i) * q;
                    const float b = static_cast<float>(i) * q + w;
                    // jitter.x moves a board along its length, jitter.y across it.
                    const Jitter jitter = DrawBoardJitter(jitterBounds);
                    Point3 p[4];
                    if (horizontal) {
                        const float X0 = (jitter.x + x) + pmin.x;
                        const float Y0 = (jitter.y + y) + pmin.y;
                        p[0] = Point3(X0, Y0 + a, 0.0f);
                        p[1] = Point3(X0 + L, Y0 + a, 0.0f);
                        p[2] = Point3(X0 + L, Y0 + b, 0.0f);
                        p[3] = Point3(X0, Y0 + b, 0.0f);
                    } else {
                        const float X0 = (jitter.y + x) + pmin.x;
                        const float Y0 = (jitter.x + y) + pmin.y;
                        p[0] = Point3(X0 + a, Y0, 0.0f);
                        p[1] = Point3(X0 + b, Y0, 0.0f);
                        p[2] = Point3(X0 + b, Y0 + L, 0.0f);
                        p[3] = Point3(X0 + a, Y0 + L, 0.0f);
                    }
                    const DWORD v = AddQuadBoard(edit, p[0], p[1], p[2], p[3], k);

                    const Point3 centre((((p[0].x + p[1].x) + p[2].x) + p[3].x) * 0.25f,
                                        (((p[0].y + p[1].y) + p[2].y) + p[3].y) * 0.25f, 0.0f);
                    StoreForBoard(centres, k, centre);

                    // The base angle is already in the corners; only the random part turns
                    // the board, but both go into `rotations`.
                    StoreForBoard(rotations, k, baseRotation);
                    const float rot = RandomBoardRotation(
                        variation.maxRotation, variation.minRotation, variation.rotationSpread, L,
                        w, A, A, jitter.y, jitter.x);
                    rotations[static_cast<std::size_t>(k)] =
                        rot + rotations[static_cast<std::size_t>(k)];

                    SetupBoardTilt(edit, centre, v, k, variation.tiltMax, variation.tiltMin,
                                   variation.tiltSkew, tiltDirections, tiltAmounts, tiltMins,
                                   tiltExtents);
                    RotateBoard(edit, v, centre, rot);

                    // U and V offsets: drawn to keep the sequence, never used by this pattern.
                    Rand01();
                    Rand01();
                    ++k;
                }
                if (!cellStep.Advance(x, P)) break;
            }
            if (!rowStep.Advance(y, P)) break;
        }
    }

    edit.CreateDefaultMapFaces(1);
    edit.Apply(boardMesh);
}

}  // namespace plankset
