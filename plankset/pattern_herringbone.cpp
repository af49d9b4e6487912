// The Herringbone floor: boards of one length and width laid at +45 and -45 degrees in
// alternating columns, each column holding HerringboneParallels boards side by side. Each board
// gets its own displacement along and across its length, rotation and tilt; there are no random
// lengths, widths, row offsets or texture offsets.
#include "plankset/board_primitives.h"
#include "plankset/pattern_params.h"
#include "plankset/plankset_mod.h"
#include "plankset/plankset_params.h"

namespace plankset {

namespace {
// cos 45 degrees in single precision: the x and y share of a length laid at 45 degrees.
constexpr float kDiagonal = 0.70710677f;
// The direction of a board's long edges, counter-clockwise from +X: +45 degrees in an even
// column, -45 degrees in an odd one.
constexpr float kEvenAngle = 0.7853982f;
constexpr float kOddAngle = -0.7853982f;
}  // namespace

void PlanksetMod::BuildHerringbonePattern(
    Box3 patternBox, Mesh& boardMesh, std::vector<Point3>& centres, std::vector<float>& rotations,
    std::vector<float>& tiltDirections, std::vector<float>& tiltAmounts,
    std::vector<float>& tiltMins, std::vector<float>& tiltExtents) {
    IParamBlock2* pb = pblock;
    const float s = pb->GetFloat(PlanksetParamId::Scale, 0, 0);
    const float k = kDiagonal;
    const float Ls = pb->GetFloat(Length, 0, 0) * s;
    const float Ws = pb->GetFloat(Width, 0, 0) * s;
    const int n = pb->GetInt(HerringboneParallels, 0, 0);
    const float nf = static_cast<float>(n);
    const float Ld = Ls * k;  // x and y extent of a board's length at 45 degrees
    const float Wd = Ws * k;  // the same for its width
    // The one gap of this pattern, between boards in every direction.
    const float gl = pb->GetFloat(GroutLength, 0, 0) * s;
    const float gd = gl * k;
    const float step = gd + Wd;     // from one board of a column to the next, in x and in y
    const float colStep = gd + Ld;  // from one column to the next, in x
    const float rowStep = ((gl + Ws) * nf) / k;
    const float overlap = pb->GetFloat(MaxOverlap, 0, 0) * s;
    const float allowanceX = overlap + gl;
    const float allowanceY = overlap + gl;

    const JitterBounds jitterBounds =
        MakeJitterBounds(ReadJitterParams(pb, s), allowanceX, allowanceY);

    const BoardVariation variation = ReadBoardVariation(pb, s);

    const Point3 pmin = patternBox.pmin;
    const float boxW = patternBox.pmax.x - pmin.x;
    const float boxH = patternBox.pmax.y - pmin.y;
    const float startY = ((-Ws - gl) - Ld) + pb->GetFloat(ObjOffsetY, 0, 0) * (-s);
    const float limitY = (Ws + (nf * step + boxH)) + gl;
    const float startX = pb->GetFloat(ObjOffsetX, 0, 0) * (-s) - (gl + Ls);
    const float limitX = nf * step + boxW;

    MeshDelta edit(boardMesh);
    // A row or column step of 0 or less (no length, or no width, and no gap; or a parallel
    // count below 1 from a script) would never carry its loop past the limit: lay nothing then.
    // Either loop runs no pass at all in every layout that would end, so nothing else changes.
    // A count below 1 lays nothing either, also where a negative width turns the row step
    // positive: its columns hold no boards, so the board limit would never end the walk.
    const bool stepsAdvance = n >= 1 && !(rowStep <= 0.0f) && !(colStep <= 0.0f);
    LayoutStep rowAdvance;
    int i = 0;
    float rowY = startY;
    while (stepsAdvance && limitY > rowY && i < boardLimit) {
        float x = startX;
        int K = 0;  // column parity restarts with every row: its first column is even
        LayoutStep columnAdvance;

        while (limitX > x && i < boardLimit) {
            const bool odd = (K & 1) != 0;
            const float N = static_cast<float>(odd ? -1 : 1) * step;

            for (int b = 0; b < n && i < boardLimit; ++b) {
                const float bf = static_cast<float>(b);
                const float V = x - bf * step;
                const float Y0 = bf * N + rowY;

                // jitter.x moves the board along its length, jitter.y across it.
                const Jitter jitter = DrawBoardJitter(jitterBounds);
                const float Rd = jitter.x * k;
                const float Sd = jitter.y * k;

                Point3 p[4];
                if (!odd) {
                    // Along (1, 1).
                    const float xA = V + (Rd - Sd);
                    const float yA = Y0 + (Rd + Sd);
                    p[0] = Point3(xA, yA + Wd, 0.0f);
                    p[1] = Point3(xA + Wd, yA, 0.0f);
                    p[2] = Point3((xA + Ld) + Wd, yA + Ld, 0.0f);
                    p[3] = Point3(xA + Ld, (yA + Ld) + Wd, 0.0f);
                } else {
                    // Along (1, -1), the whole column gd lower.
                    const float xB = V + (Rd + Sd);
                    const float yB = (Y0 - gd) + (Sd - Rd);
                    p[0] = Point3(xB + Wd, yB + Ld, 0.0f);
                    p[1] = Point3(xB, (yB + Ld) - Wd, 0.0f);
                    p[2] = Point3(xB + Ld, yB - Wd, 0.0f);
                    p[3] = Point3((xB + Ld) + Wd, yB, 0.0f);
                }
                // The box's corner comes last, so that the shape is computed near 0.
                for (Point3& q : p) {
                    q.x = q.x + pmin.x;
                    q.y = q.y + pmin.y;
                }
                const DWORD v = AddQuadBoard(edit, p[0], p[1], p[2], p[3], i);

                const Point3 c((((p[0].x + p[1].x) + p[2].x) + p[3].x) * 0.25f,
                               (((p[0].y + p[1].y) + p[2].y) + p[3].y) * 0.25f, 0.0f);
                StoreForBoard(centres, i, c);

                // Every board stores its angle: the base angle alone when rotation is off.
                StoreForBoard(rotations, i, odd ? kOddAngle : kEvenAngle);
                const float rot = RandomBoardRotation(variation.maxRotation, variation.minRotation,
                                                      variation.rotationSpread, Ls, Ws, allowanceY,
                                                      allowanceX, jitter.y, jitter.x);
                rotations[static_cast<std::size_t>(i)] =
                    rot + rotations[static_cast<std::size_t>(i)];

                SetupBoardTilt(edit, c, v, i, variation.tiltMax, variation.tiltMin,
                               variation.tiltSkew, tiltDirections, tiltAmounts, tiltMins,
                               tiltExtents);
                // Only the random part: the base angle is already in the corners.
                RotateBoard(edit, v, c, rot);
                ++i;
            }

            ++K;
            if (!columnAdvance.Advance(x, colStep)) break;
        }

        if (!rowAdvance.Advance(rowY, rowStep)) break;
    }

    edit.CreateDefaultMapFaces(1);
    edit.Apply(boardMesh);
}

}  // namespace plankset
