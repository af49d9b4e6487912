// The Chevron floor: rows of parallelogram boards with vertical ends, whose long edges are
// tilted by ChevronAngle, alternately falling and rising along the row so that neighbours meet
// in a zigzag. The boards have one size; each gets its own displacement, rotation and tilt, and
// draws texture offsets whose range is zero for boards of that one size.
#include <cmath>

#include "plankset/board_primitives.h"
#include "plankset/pattern_params.h"
#include "plankset/plankset_mod.h"
#include "plankset/plankset_params.h"

namespace plankset {

namespace {

// The random texture offset of a board as long (or as wide) as the nominal size: a range of
// (nominal - size) / 2 / nominal around 0, which is 0 here; one draw. A board of size 0 (or of
// no finite size) has no range at all, 0/0: it gets the offset 0 rather than a value that is
// not a number.
float FixedSizeOffset(float size) {
    if (size == 0.0f || !std::isfinite(size)) {
        Rand01();  // the draw is made all the same
        return 0.0f;
    }
    const float Z = (size - size) * 0.5f / size;
    return RandomInRange(-Z, Z);
}

}  // namespace

void PlanksetMod::BuildChevronPattern(Box3 patternBox, Mesh& boardMesh,
                                      std::vector<Point3>& centres, std::vector<float>& rotations,
                                      std::vector<float>& tiltDirections,
                                      std::vector<float>& tiltAmounts, std::vector<float>& tiltMins,
                                      std::vector<float>& tiltExtents, std::vector<float>& uOffsets,
                                      std::vector<float>& vOffsets) {
    IParamBlock2* pb = pblock;
    const float s = pb->GetFloat(PlanksetParamId::Scale, 0, 0);
    // Within its range (-80 to 80 degrees) the angle has cos a > 0.
    const float a = pb->GetFloat(ChevronAngle, 0, 0);
    const float sa = std::sin(a);
    const float ca = std::cos(a);
    const float Ws = pb->GetFloat(Width, 0, 0) * s;
    // The long edges are shorter than Length by what the slanted ends take, so that a board
    // measures Length from tip to tip along its axis.
    const float g = pb->GetFloat(Length, 0, 0) * s - std::tan(a) * Ws;
    const float rise = sa * g;  // how much higher one end of a board sits than the other
    const float cg = ca * g;    // x extent of a board
    const float hv = Ws / ca;   // height of a board's vertical ends
    const float gl = pb->GetFloat(GroutLength, 0, 0) * s;
    const float rowGrout = pb->GetInt(Grout_L, 0, 0) ? pb->GetFloat(GroutLength, 0, 0) * s
                                                     : pb->GetFloat(GroutWidth, 0, 0) * s;
    const float gwv = rowGrout / ca;  // vertical gap between rows
    const float overlap = pb->GetFloat(MaxOverlap, 0, 0) * s;
    const float allowanceX = overlap + gl;
    const float allowanceY = overlap + gwv;

    const JitterBounds jitterBounds =
        MakeJitterBounds(ReadJitterParams(pb, s), allowanceX, allowanceY);

    const BoardVariation variation = ReadBoardVariation(pb, s);
    const bool offsetU = pb->GetInt(RandomOffsetU, 0, 0) != 0;
    const bool offsetV = pb->GetInt(RandomOffsetV, 0, 0) != 0;

    const Point3 pmin = patternBox.pmin;
    const float boxW = patternBox.pmax.x - pmin.x;
    const float boxH = patternBox.pmax.y - pmin.y;
    const float startY = ((-Ws - gwv) - rise) + pb->GetFloat(ObjOffsetY, 0, 0) * (-s);
    const float limitY = (boxH + Ws) + gwv;
    const float xStep = gl + cg;
    const float startX = pb->GetFloat(ObjOffsetX, 0, 0) * (-s) - xStep;
    const float limitX = boxW + xStep;
    const float rowStep = gwv + hv;

    MeshDelta edit(boardMesh);
    // A board or row step of 0 or less (a long edge g of 0 or less without enough gap, a width
    // of 0 without row grout, an angle beyond the range from a script) would never carry its
    // loop past the limit: lay nothing then. Every layout that ends by itself keeps its boards
    // and draws, also one whose boards have no long edge (g <= 0) but a gap wide enough to move
    // the row on.
    const bool canLay = !(xStep <= 0.0f) && !(rowStep <= 0.0f);
    LayoutStep rowAdvance;
    int i = 0;
    float rowY = startY;
    while (canLay && limitY > rowY && i < boardLimit) {
        float x = startX;
        int b = 0;  // the first board of every row is an even board, falling to the right
        LayoutStep boardAdvance;

        while (limitX > x && i < boardLimit) {
            // jitter.x moves the board along its own axis, jitter.y vertically.
            const Jitter jitter = DrawBoardJitter(jitterBounds);
            const bool even = (b & 1) == 0;
            // A is the rise of the right end, B that of the left end.
            float dy, A, B;
            if (even) {
                dy = jitter.y - jitter.x * sa;
                A = 0.0f;
                B = rise;
            } else {
                dy = jitter.x * sa + jitter.y;
                A = rise;
                B = 0.0f;
            }
            const float yb = dy + rowY;
            const float xb = ca * jitter.x + x;

            const float X0 = xb + pmin.x;
            const float X1 = (xb + cg) + pmin.x;
            const Point3 p0(X0, (yb + B) + pmin.y, 0.0f);
            const Point3 p1(X1, (yb + A) + pmin.y, 0.0f);
            const Point3 p2(X1, ((yb + hv) + A) + pmin.y, 0.0f);
            const Point3 p3(X0, ((yb + hv) + B) + pmin.y, 0.0f);
            const DWORD v = AddQuadBoard(edit, p0, p1, p2, p3, i);
            ++b;

            const Point3 c((((p0.x + p1.x) + p2.x) + p3.x) * 0.25f,
                           (((p0.y + p1.y) + p2.y) + p3.y) * 0.25f, 0.0f);
            StoreForBoard(centres, i, c);

            // One draw each whether the offset is wanted or not.
            if (offsetU) {
                StoreForBoard(uOffsets, i, FixedSizeOffset(g));
            } else {
                Rand01();
            }
            if (offsetV) {
                StoreForBoard(vOffsets, i, FixedSizeOffset(Ws));
            } else {
                Rand01();
            }

            // Base angle: the direction of the long edges, counter-clockwise from +X.
            StoreForBoard(rotations, i, even ? -a : a);
            const float rot = RandomBoardRotation(variation.maxRotation, variation.minRotation,
                                                  variation.rotationSpread, g, Ws, allowanceY,
                                                  allowanceX, jitter.y, jitter.x);
            rotations[static_cast<std::size_t>(i)] = rot + rotations[static_cast<std::size_t>(i)];

            SetupBoardTilt(edit, c, v, i, variation.tiltMax, variation.tiltMin, variation.tiltSkew,
                           tiltDirections, tiltAmounts, tiltMins, tiltExtents);
            // Only the random part: the base angle is already in the corners.
            RotateBoard(edit, v, c, rot);
            ++i;

            if (!boardAdvance.Advance(x, xStep)) break;
        }

        if (!rowAdvance.Advance(rowY, rowStep)) break;
    }

    edit.CreateDefaultMapFaces(1);
    edit.Apply(boardMesh);
}

}  // namespace plankset
