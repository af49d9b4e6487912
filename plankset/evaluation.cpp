// The evaluation of the modifier: from the base mesh in the pipeline to the floor that replaces
// it. Steps run in a fixed order; the seeding and every random draw after it follow one
// sequence, so the same Seed and parameters give the same floor.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "host/refs/suspend.h"
#include "host/runtime/runtime_rand.h"
#include "host/win32/message_box.h"
#include "plankset/board_primitives.h"
#include "plankset/board_set.h"
#include "plankset/center_placement.h"
#include "plankset/finite_boards.h"
#include "plankset/pattern_params.h"
#include "plankset/plankset_mod.h"
#include "plankset/plankset_params.h"

namespace plankset {

namespace {

// Faces whose unit normals' dot product with face 0's falls below this (about 18.19 degrees
// apart) make the base not flat.
constexpr double kCoplanarDot = 0.95;

const wchar_t kCoplanarCaption[] = L"Input Mesh Warning";
const wchar_t kCoplanarText[] =
    L"Invalid input mesh detected.\nPlankset requires a coplanar base object, continue?";
const wchar_t kBoardCountCaption[] = L"Pattern Creation Warning";
const wchar_t kBoardCountText[] =
    L"More boards created than specified in Max Boards.\nEither raise the maximum, or make the "
    L"boards larger\nOK to continue, or Cancel creating floor?";

bool AskUser(const wchar_t* text, const wchar_t* caption) {
    return MessageBoxW(GetCOREInterface()->GetMainHWnd(), text, caption,
                       MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

// The rotation that turns face 0's unit normal n onto +Z. For n = +Z the axis vanishes and the
// angle is 0: the identity. For n = -Z the axis vanishes too; a half turn about X then turns
// the plane over without mirroring it.
Matrix3 RotationOntoZ(const Point3& n) {
    float theta = std::acos(n % Point3::ZAxis);
    Point3 axis = Normalize(n ^ Point3::ZAxis);
    if (axis == Point3::Origin && n.z < 0.0f) axis = Point3::XAxis;
    Matrix3 r;
    r.SetAngleAxis(axis, theta);
    return r;
}

// The board limit of one evaluation: far more boards than the warning limit or, after OK, than
// the estimate, so that every floor the warning lets through (and the boards its margins add
// around the box) is laid whole, while a layout the estimate cannot see stops long before it
// fills the memory. At least kRunawayFactor times 100 boards, whatever the warning limit.
constexpr double kRunawayFactor = 100.0;
constexpr double kLeastRunawayBase = 100.0;

int RunawayBoardLimit(int warnMaxBoard, double estimate, int ceiling) {
    double base = std::max(static_cast<double>(warnMaxBoard), kLeastRunawayBase);
    if (estimate > base) base = estimate;
    const double limit = kRunawayFactor * base;
    return limit < static_cast<double>(ceiling) ? static_cast<int>(limit) : ceiling;
}

// The board-count warning also shows when the boards a Standard floor lays (below) exceed this
// many times the larger of the warning limit and 100, though the estimate of nominal boards is
// within the limit: a floor that size is far beyond the limit, while every floor the estimate
// lets through whose own count is near it still shows no warning.
constexpr double kFarBeyondFactor = 10.0;

// How many boards Standard lays, over its draws: the rows its loop walks (the box with the
// margins and the start that ObjOffsetY adds) by the mean row step, times the boards of a row
// (likewise along x) by the mean board step. The estimate of nominal boards over the box alone
// misses boards of random lengths or rows of random widths that are mostly far below the
// nominal size (Length_R 0.001 with Length_S 0 lays hundreds of thousands of boards where it
// counts a few), and rows that start far before the box. Infinite where a mean step is 0 or
// less or is not a number, while the loop has a way to walk: the layout drifts back, stalls or
// has no number.
double StandardBoardsLaid(IParamBlock2* pb, float s, const Box3& box) {
    const auto [maxW, minW, maxL, minL, widthSkew, lengthSkew, gl, gw, P, startY, limitY, startX,
                limitX] = ReadStandardSteps(pb, s, box);
    const auto count = [](double span, double step) {
        if (!(span > 0.0)) return span <= 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
        return step > 0.0 ? span / step : std::numeric_limits<double>::infinity();
    };
    const double rowStep =
        (minW == maxW ? static_cast<double>(maxW) : MeanSkewed(minW, maxW, widthSkew)) +
        static_cast<double>(gw);
    const double boardStep =
        (minL == maxL ? static_cast<double>(maxL) : MeanSkewed(minL, maxL, lengthSkew)) +
        static_cast<double>(gl);
    const double rows = count(static_cast<double>(limitY) - static_cast<double>(startY), rowStep);
    const double perRow =
        count(static_cast<double>(limitX) - static_cast<double>(startX), boardStep);
    // No rows, or rows without boards, lay nothing, however the other count came out.
    return rows == 0.0 || perRow == 0.0 ? 0.0 : rows * perRow;
}

// How many boards the other patterns lay when ObjOffsetX or ObjOffsetY moves their start before
// the box: the estimate's count over the area walked, the box widened by the offsets (each
// generator starts that far further back). Offsets of 0 or below walk no more than the box.
double OffsetBoardsLaid(IParamBlock2* pb, float s, const Box3& box, float uScale, float vScale) {
    const double before[2] = {static_cast<double>(pb->GetFloat(ObjOffsetX, 0, 0) * s),
                              static_cast<double>(pb->GetFloat(ObjOffsetY, 0, 0) * s)};
    if (!(before[0] > 0.0) && !(before[1] > 0.0)) return 0.0;
    const double w = static_cast<double>(box.pmax.x - box.pmin.x) + std::max(before[0], 0.0);
    const double h = static_cast<double>(box.pmax.y - box.pmin.y) + std::max(before[1], 0.0);
    return w * h / (static_cast<double>(uScale) * static_cast<double>(vScale));
}

// Scales a face's corners down by 2^-64 (exactly, but for parts below 1e-19 that cannot
// matter beside corners this large) so that its edges, their cross product and its length stay
// within single precision.
constexpr float kLargeFaceScale = 0x1p-64f;

// Face 0's unit normal. Where the cross product of its edges or its length overflows single
// precision (corners beyond about 1.8e19), the corners are scaled down first, which turns no
// direction; a face that still gives no finite normal (a corner not finite) gives none (0).
Point3 UnitFaceNormal(const Mesh& mesh, int f) {
    const Point3 n = mesh.FaceNormal(f, true);
    if (Finite(n)) return n;
    const Face& face = mesh.faces[static_cast<std::size_t>(f)];
    const Point3 v0 = mesh.verts[face.v[0]] * kLargeFaceScale;
    const Point3 v1 = mesh.verts[face.v[1]] * kLargeFaceScale;
    const Point3 v2 = mesh.verts[face.v[2]] * kLargeFaceScale;
    const Point3 scaled = ((v1 - v0) ^ (v2 - v1)).Normalize();
    return Finite(scaled) ? scaled : Point3::Origin;
}

// Face 0's centre; where the sum of its corners overflows, the mean of the thirds.
Point3 FaceCentre(const Mesh& mesh, int f) {
    const Point3 c = mesh.FaceCenter(f);
    if (Finite(c)) return c;
    const Face& face = mesh.faces[static_cast<std::size_t>(f)];
    return mesh.verts[face.v[0]] / 3.0f + mesh.verts[face.v[1]] / 3.0f +
           mesh.verts[face.v[2]] / 3.0f;
}

}  // namespace

bool HasNonCoplanarFaces(Mesh& mesh) {
    if (!mesh.normalsBuilt()) mesh.buildNormals();
    if (!mesh.normalsBuilt()) return true;
    if (mesh.getNumFaces() == 0) return false;
    const Point3 n0 = mesh.getFaceNormal(0);
    for (int i = 1; i < mesh.getNumFaces(); ++i) {
        const Point3& ni = mesh.getFaceNormal(i);
        float dot = ni.x * n0.x + ni.y * n0.y;
        dot = dot + ni.z * n0.z;
        if (kCoplanarDot > static_cast<double>(dot)) return true;
    }
    return false;
}

void FlattenMesh(Mesh& mesh) {
    for (Point3& v : mesh.verts) v.z = 0.0f;
}

void PlanksetMod::ModifyObject(TimeValue t, ModContext& mc, ObjectState* os, INode* node) {
    SuspendAll suspend(false, false, false, false, false, false, false, false);

    auto* tri = os ? dynamic_cast<TriObject*>(os->obj) : nullptr;
    if (!tri || !pblock) return;
    Mesh& mesh = tri->GetMesh();

    // Coplanarity gate: asked once per instance, and final once answered.
    if (!inputChecked) {
        if (inputAccepted == 0) return;
        if (HasNonCoplanarFaces(mesh) && !AskUser(kCoplanarText, kCoplanarCaption)) {
            inputAccepted = 0;
            return;
        }
        inputChecked = true;
    }

    runtime::srand(static_cast<unsigned>(pblock->GetInt(Seed, 0, 0)));
    if (mesh.getNumFaces() == 0) return;

    // Plane frame: face 0's plane turned onto XY, then the Center sub-object's transform.
    Point3 n = UnitFaceNormal(mesh, 0);
    // A face 0 of zero area has no normal (it normalises to the zero vector), which would make
    // R a mere scale by cos(acos(0)) and the plane pass through the object's origin: take such
    // a base as facing +Z, in the plane through face 0 parallel to XY.
    if (n == Point3::Origin) n = Point3::ZAxis;
    const Matrix3 R = RotationOntoZ(n);
    const Point3 c = FaceCentre(mesh, 0);
    const float d = n % c;
    const Point3 planeOrigin(n.x * d, n.y * d, n.z * d);
    const Matrix3 C = pblock->GetMatrix3(ModifierCenter, 0, 0);
    // A Center other than the identity places the pattern, never the floor: the base keeps its
    // own plane frame, and the boards are laid in the Center's frame and carried onto it.
    const std::optional<Matrix3> planeFromPattern = PatternPlacement(C);
    const Matrix3 planeFrame = planeFromPattern ? R : R * C;

    if (cachedMesh.getNumVerts() > 0 && pblock->GetInt(LiveUpdate, 0, 0) == LIVE_UPDATE_MANUALLY) {
        mesh = cachedMesh;
        return;
    }

    planeFrame.TransformPoints(mesh.verts.data(), mesh.verts.data(), mesh.getNumVerts(), 12, 12);
    FlattenMesh(mesh);

    BoardSet boards;

    // Pattern box: the flattened base seen in pattern space, widened by the centre's offset.
    const float direction = pblock->GetFloat(Direction, 0, 0);
    std::optional<Matrix3> directionRotation;
    if (direction != 0.0f) {  // NaN counts as not 0
        directionRotation.emplace();
        directionRotation->SetAngleAxis(Point3::ZAxis, -direction);
    }
    Box3 patternBox = mesh.getBoundingBox(directionRotation ? &*directionRotation : nullptr);
    if (planeFromPattern) {
        const Matrix3 patternFromPlane =
            Inverse(*planeFromPattern) * (directionRotation ? *directionRotation : Matrix3());
        patternBox = PlacedPatternBox(mesh, patternBox, patternFromPlane);
    }
    const Point3 T = planeFrame.GetTrans();
    if (T.x > 0.0f) {
        patternBox.pmax.x += T.x;
    } else {
        patternBox.pmin.x += T.x;
    }
    if (T.y > 0.0f) {
        patternBox.pmax.y += T.y;
    } else {
        patternBox.pmin.y += T.y;
    }

    // Board-count estimate against the warning limit, before any board is made.
    const int pattern = pblock->GetInt(FloorPattern, 0, 0);
    const float s = pblock->GetFloat(PlanksetParamId::Scale, t, 0);
    const float length = pblock->GetFloat(Length, t, 0);
    float uScale = length * s;
    float vScale = pblock->GetFloat(Width, t, 0) * s;
    if (pattern == BasketWeave) {
        const int subBoards = pblock->GetInt(BasketWeaveSubBoards, t, 0);
        // The grout is not scaled here.
        vScale = subBoards >= 2 ? length * s / static_cast<float>(subBoards) -
                                      pblock->GetFloat(GroutLength, 0, 0) * 0.5f
                                : length * s;
    } else if (pattern == Hexagon) {
        uScale = 2.0f * length * s;
        vScale = uScale;
    }
    float estimate = (patternBox.pmax.y - patternBox.pmin.y) *
                     (patternBox.pmax.x - patternBox.pmin.x) / (vScale * uScale);
    // A board of no size or of negative size (a length or scale of 0, -0 or below) gives no
    // number, or one below 0, or -infinity: none of them is a count of boards, and the floor
    // they stand for has no end. Such an estimate counts as infinite, so the warning shows.
    if (!(estimate >= 0.0f)) estimate = std::numeric_limits<float>::infinity();
    const int warnMaxBoard = pblock->GetInt(WarnMaxBoard, 0, 0);
    const bool standard = pattern != Herringbone && pattern != Chevron && pattern != BasketWeave &&
                          pattern != Hexagon;
    const double laid = standard ? StandardBoardsLaid(pblock, s, patternBox)
                                 : OffsetBoardsLaid(pblock, s, patternBox, uScale, vScale);
    const bool farBeyond = !(
        laid <= kFarBeyondFactor * std::max(static_cast<double>(warnMaxBoard), kLeastRunawayBase));
    const bool warned = estimate > static_cast<float>(warnMaxBoard) || farBeyond;
    if (warned && !AskUser(kBoardCountText, kBoardCountCaption)) {
        // A base whose turn into the plane overflowed keeps only what stayed finite.
        LeaveOutNonFiniteBoards(mesh);
        return;
    }
    // After OK every board counted is laid; a count of no end (a layout that drifts back)
    // leaves the limit where the estimate puts it.
    boardLimit = RunawayBoardLimit(warnMaxBoard,
                                   warned && std::isfinite(laid)
                                       ? std::max(laid, static_cast<double>(estimate))
                                       : static_cast<double>(estimate),
                                   boardCeiling);

    Mesh boardMesh;
    switch (pattern) {
        case Herringbone:
            BuildHerringbonePattern(patternBox, boardMesh, boards.centres, boards.rotations,
                                    boards.tiltDirections, boards.tiltAmounts, boards.tiltMins,
                                    boards.tiltExtents);
            break;
        case Chevron:
            BuildChevronPattern(patternBox, boardMesh, boards.centres, boards.rotations,
                                boards.tiltDirections, boards.tiltAmounts, boards.tiltMins,
                                boards.tiltExtents, boards.uOffsets, boards.vOffsets);
            break;
        case BasketWeave:
            BuildBasketWeavePattern(patternBox, boardMesh, boards.centres, boards.rotations,
                                    boards.uOffsets, boards.vOffsets, boards.tiltDirections,
                                    boards.tiltAmounts, boards.tiltMins, boards.tiltExtents);
            break;
        case Hexagon:
            BuildHexagonPattern(patternBox, boardMesh, boards.centres, boards.rotations,
                                boards.uOffsets, boards.vOffsets, boards.tiltDirections,
                                boards.tiltAmounts, boards.tiltMins, boards.tiltExtents);
            break;
        default:  // Standard, and every value that selects no other pattern
            BuildStandardPattern(patternBox, boardMesh, boards.centres, boards.rotations,
                                 boards.tiltDirections, boards.tiltAmounts, boards.tiltMins,
                                 boards.tiltExtents, boards.uOffsets, boards.vOffsets);
            break;
    }

    // Turn the boards back into the plane frame. The centres are only shifted: board mapping
    // turns the vertices back by the direction before it measures them from their centre.
    // Subtracting +0 leaves every float as it is (-0 too), so a frame without translation (the
    // usual case) needs no pass over the boards for it.
    const bool shifted =
        std::bit_cast<std::uint32_t>(T.x) != 0u || std::bit_cast<std::uint32_t>(T.y) != 0u;
    if (shifted) {
        for (Point3& v : boardMesh.verts) {
            v.x -= T.x;
            v.y -= T.y;
        }
    }
    if (directionRotation) {
        directionRotation->SetAngleAxis(Point3::ZAxis, direction);
        directionRotation->TransformPoints(boardMesh.verts.data(), boardMesh.verts.data(),
                                           boardMesh.getNumVerts(), 12, 12);
    }
    if (shifted) {
        for (Point3& centre : boards.centres) {
            centre.x -= T.x;
            centre.y -= T.y;
        }
    }

    // What board mapping undoes to find each board in its own frame.
    std::optional<Matrix3> mappingFrame = directionRotation;
    if (planeFromPattern) {
        mappingFrame.emplace(directionRotation ? *directionRotation : Matrix3());
        PlaceBoards(*planeFromPattern, boardMesh, boards.centres, *mappingFrame);
    }
    // Boards whose corners overflowed go before the clip, which needs finite coordinates.
    LeaveOutNonFiniteBoards(boardMesh);

    FinishBoards(t, mc, os, node, mesh, boardMesh, s);
    MapBoards(mesh, uScale, vScale, boards.centres, boards.rotations, boards.tiltDirections,
              boards.tiltAmounts, boards.tiltMins, boards.tiltExtents, boards.uOffsets,
              boards.vOffsets, mappingFrame ? &*mappingFrame : nullptr);

    // Back to object space.
    Matrix3 B = Inverse(planeFrame);
    B.SetTrans(planeOrigin);
    B.TransformPoints(mesh.verts.data(), mesh.verts.data(), mesh.getNumVerts(), 12, 12);
    // And those that overflowed since: in the extrusion, the tilt or the way back.
    LeaveOutNonFiniteBoards(mesh);
    mesh.InvalidateGeomCache();

    cachedMesh = mesh;
}

}  // namespace plankset
