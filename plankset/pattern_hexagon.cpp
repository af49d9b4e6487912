// The Hexagon floor: regular pointy-top hexagons of circumradius Length, in rows whose odd
// members are shifted by half a tile, each tile GroutLength from its six neighbours. Every tile
// is a board with its own displacement, rotation and tilt. Unlike the quad patterns, each tile
// goes into the mesh at once, and its tilt and rotation work on the mesh's own vertices.
#include "plankset/board_primitives.h"
#include "plankset/pattern_params.h"
#include "plankset/plankset_mod.h"
#include "plankset/plankset_params.h"

namespace plankset {

namespace {
// cos 30 degrees: half the width of a tile per unit of circumradius, and the share of the gap
// that separates two rows along y.
constexpr float kCos30 = 0.8660254f;
}  // namespace

void PlanksetMod::BuildHexagonPattern(Box3 patternBox, Mesh& boardMesh,
                                      std::vector<Point3>& centres, std::vector<float>& rotations,
                                      std::vector<float>& /*uOffsets*/,
                                      std::vector<float>& /*vOffsets*/,
                                      std::vector<float>& tiltDirections,
                                      std::vector<float>& tiltAmounts, std::vector<float>& tiltMins,
                                      std::vector<float>& tiltExtents) {
    IParamBlock2* pb = pblock;
    const float s = pb->GetFloat(PlanksetParamId::Scale, 0, 0);
    const float R = pb->GetFloat(Length, 0, 0) * s;  // circumradius
    const float h = R * kCos30;                      // centre to the middle of a vertical edge
    const float g = pb->GetFloat(GroutLength, 0, 0) * s;
    const float A = pb->GetFloat(MaxOverlap, 0, 0) * s + g;

    const JitterBounds jitterBounds = MakeJitterBounds(ReadJitterParams(pb, s), A, A);

    const BoardVariation variation = ReadBoardVariation(pb, s);
    // Stored whenever the parameter is not 0, so a rotation at or below the "off" threshold
    // stores zeros (and a value that is not a number stores as well).
    const bool storeRotation = variation.maxRotation != 0.0f;

    // The outline relative to the centre, counter-clockwise from the bottom vertex.
    const Point3 outline[6] = {Point3(0.0f, -R, 0.0f),     Point3(h, -R * 0.5f, 0.0f),
                               Point3(h, R * 0.5f, 0.0f),  Point3(0.0f, R, 0.0f),
                               Point3(-h, R * 0.5f, 0.0f), Point3(-h, -R * 0.5f, 0.0f)};

    const Point3 pmin = patternBox.pmin;
    const float W = patternBox.pmax.x - pmin.x;
    const float H = patternBox.pmax.y - pmin.y;
    const float objX = pb->GetFloat(ObjOffsetX, 0, 0) * s;
    const float startY = (-R - g) - pb->GetFloat(ObjOffsetY, 0, 0) * s;
    const float limitY = (R + H) + g;
    const float rowPitch = (R * 0.5f + R) + g * kCos30;
    const float evenStartX = -objX - h;
    // Odd rows sit half a tile (and half a gap) further left.
    const float oddStartX = (-objX - h) - (g * 0.5f + h);
    const float limitX = (h + W) + g;
    const float tilePitch = (h + h) + g;

    // A row or tile pitch of 0 or less (Length and GroutLength both 0, or a negative value from
    // a script) would never move the rows or tiles on: the floor stays empty and draws nothing.
    const bool canLay = rowPitch > 0.0f && tilePitch > 0.0f;
    LayoutStep rowStep;
    int k = 0;
    float y = startY;
    for (int r = 0; canLay && y < limitY && k < boardLimit; ++r) {
        LayoutStep tileStep;
        float x = r % 2 != 0 ? oddStartX : evenStartX;
        while (x < limitX && k < boardLimit) {
            const Jitter jitter = DrawBoardJitter(jitterBounds);
            const Point3 c((pmin.x + x) + jitter.x, (pmin.y + y) + jitter.y, 0.0f);
            Point3 p[6];
            for (int j = 0; j < 6; ++j) p[j] = outline[j] + c;
            const DWORD v = AddHexagonBoard(boardMesh, p, k);
            StoreForBoard(centres, k, c);

            const float rot = RandomBoardRotation(variation.maxRotation, variation.minRotation,
                                                  variation.rotationSpread, 2.0f * R, 2.0f * R, A,
                                                  A, jitter.y, jitter.x);
            if (storeRotation) StoreForBoard(rotations, k, rot);

            SetupBoardTiltOnMesh(boardMesh, c, v, k, variation.tiltMax, variation.tiltMin,
                                 variation.tiltSkew, tiltDirections, tiltAmounts, tiltMins,
                                 tiltExtents);
            RotateHexagonBoard(boardMesh, v, c, rot);

            // U and V offsets: drawn to keep the sequence, never used by this pattern.
            Rand01();
            Rand01();
            ++k;
            if (!tileStep.Advance(x, tilePitch)) break;
        }
        if (!rowStep.Advance(y, rowPitch)) break;
    }
}

}  // namespace plankset
