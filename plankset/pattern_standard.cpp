// The Standard floor: rows of rectangular boards whose length runs along +X, stacked along +Y.
// Each row has its own random width and start offset; each board its own random length,
// displacement, texture offsets, rotation and tilt.
#include <cmath>

#include "plankset/board_primitives.h"
#include "plankset/pattern_params.h"
#include "plankset/plankset_mod.h"
#include "plankset/plankset_params.h"

namespace plankset {

namespace {
constexpr float kOffThreshold = 0.00001f;
}  // namespace

void PlanksetMod::BuildStandardPattern(Box3 patternBox, Mesh& boardMesh,
                                       std::vector<Point3>& centres, std::vector<float>& rotations,
                                       std::vector<float>& tiltDirections,
                                       std::vector<float>& tiltAmounts,
                                       std::vector<float>& tiltMins,
                                       std::vector<float>& tiltExtents,
                                       std::vector<float>& uOffsets, std::vector<float>& vOffsets) {
    IParamBlock2* pb = pblock;
    const float s = pb->GetFloat(PlanksetParamId::Scale, 0, 0);
    const auto [maxW, minW, maxL, minL, widthSkew, lengthSkew, gl, gw, P, startY, limitY, startX,
                limitX] = ReadStandardSteps(pb, s, patternBox);
    const bool rowOffsetLock = pb->GetInt(RowOffset_L, 0, 0) != 0;
    const float rowMin = pb->GetFloat(MinRowOffset, 0, 0);
    const float rowMax = rowOffsetLock ? rowMin : pb->GetFloat(MaxRowOffset, 0, 0);
    const float G = (rowMax + rowMin) * 0.5f;  // mean row offset
    const float overlap = pb->GetFloat(MaxOverlap, 0, 0) * s;
    const float allowanceX = overlap + gl;
    const float allowanceY = overlap + gw;

    const JitterBounds jitterBounds =
        MakeJitterBounds(ReadJitterParams(pb, s), allowanceX, allowanceY);

    const BoardVariation variation = ReadBoardVariation(pb, s);
    const bool rotationOn = variation.maxRotation > kOffThreshold;
    const bool offsetU = pb->GetInt(RandomOffsetU, 0, 0) != 0;
    const bool offsetV = pb->GetInt(RandomOffsetV, 0, 0) != 0;

    const Point3 pmin = patternBox.pmin;

    // A loop ends when its position reaches its limit. Steps of 0 (zero widths or lengths
    // without grout) are fine as long as a later draw can move the loop on: such a layout ends
    // by itself, and lays every board its steps give. Once not even the largest step the draws
    // can give moves the position (no step above 0, or none that changes it in single
    // precision), the loop would never end: it stops there.
    const float largestRowStep = LargestSkewed(minW, maxW, widthSkew) + gw;
    const float largestBoardStep = LargestSkewed(minL, maxL, lengthSkew) + gl;

    // Each board stores its centre, and its offsets and rotation when they are on, in board
    // order: into vectors that start empty that is an append, which saves the index checks of
    // a store by board.
    const bool appending =
        centres.empty() && rotations.empty() && uOffsets.empty() && vOffsets.empty();
    const auto store = [appending](auto& v, int board, const auto& value) {
        if (appending) {
            v.push_back(value);
        } else {
            StoreForBoard(v, board, value);
        }
    };

    MeshDelta edit(boardMesh);
    int J = 0;
    int i = 0;
    float rowY = startY;
    // A spread beyond its range (from a preset) can step backwards often enough that the rows
    // or boards drift back for ever; those layouts meet the board limit (every row starts left
    // of the box, so it lays a board), and so does a row that would never end.
    while (limitY > rowY && i < boardLimit && J < boardLimit) {
        const float Lw = RandomSkewed(minW, maxW, widthSkew);
        const float dev = rowOffsetLock ? 0.0f : RandomInRange(rowMin, rowMax) - G;
        // fmodf keeps the sign of its first argument: the row starts between -P and P from
        // startX.
        float x = std::fmod((static_cast<float>(J) * G + dev) * (-P), P) + startX;

        while (limitX > x && i < boardLimit) {
            const float Q = RandomSkewed(minL, maxL, lengthSkew);
            const Jitter jitter = DrawBoardJitter(jitterBounds);
            const float dx = x - jitter.x;
            const float dy = rowY - jitter.y;

            const float x0 = pmin.x + dx;
            const float x1 = (dx + Q) + pmin.x;
            const float y0 = pmin.y + dy;
            const float y1 = (dy + Lw) + pmin.y;
            const DWORD v = AddQuadBoard(edit, Point3(x0, y0, 0.0f), Point3(x1, y0, 0.0f),
                                         Point3(x1, y1, 0.0f), Point3(x0, y1, 0.0f), i);

            const Point3 c((Q * 0.5f + dx) + pmin.x, pmin.y + (dy + Lw * 0.5f), 0.0f);
            store(centres, i, c);

            // One draw each whether the offset is wanted or not.
            if (offsetU) {
                const float Zu = (maxL - Q) * 0.5f / maxL;
                store(uOffsets, i, RandomInRange(-Zu, Zu));
            } else {
                Rand01();
            }
            if (offsetV) {
                const float Zv = (maxW - Lw) * 0.5f / maxW;
                store(vOffsets, i, RandomInRange(-Zv, Zv));
            } else {
                Rand01();
            }

            const float rot = RandomBoardRotation(variation.maxRotation, variation.minRotation,
                                                  variation.rotationSpread, Q, Lw, allowanceY,
                                                  allowanceX, jitter.y, jitter.x);
            if (rotationOn) store(rotations, i, rot);

            SetupBoardTilt(edit, c, v, i, variation.tiltMax, variation.tiltMin, variation.tiltSkew,
                           tiltDirections, tiltAmounts, tiltMins, tiltExtents);
            RotateBoard(edit, v, c, rot);

            ++i;
            x = x + (Q + gl);
            if (!(x + largestBoardStep > x)) break;
        }

        ++J;  // every row counts, also one that got no board
        rowY = rowY + (Lw + gw);
        if (!(rowY + largestRowStep > rowY)) break;
    }

    edit.CreateDefaultMapFaces(1);
    edit.Apply(boardMesh);
}

}  // namespace plankset
