// The floor modifier's evaluation over parameter sets and small bases: whatever the values
// (out of their ranges, at the limits of single precision, no number at all) and whatever the
// base (tiny, huge, far away, degenerate), an evaluation ends, lays no more boards than its
// limit, and writes no vertex or map vertex that is not finite. A failed check aborts, which the
// fuzzer reports with the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "host/scene/object.h"
#include "host/win32/message_box.h"
#include "plankset/plankset_mod.h"
#include "plankset/plankset_params.h"

namespace {

using namespace plankset;

class FuzzNode : public INode {
  public:
    Matrix3 GetObjectTM(TimeValue, Interval*) override { return Matrix3(); }
    ULONG GetHandle() override { return 1; }
};

// Values that meet the edges of the arithmetic more often than random bits do.
float EdgeValue(FuzzedDataProvider& in) {
    static const float kValues[] = {0.0f,
                                    -0.0f,
                                    1e-30f,
                                    0.001f,
                                    0.05f,
                                    0.5f,
                                    1.0f,
                                    -1.0f,
                                    -0.05f,
                                    2.0f,
                                    10.0f,
                                    70.0f,
                                    100.0f,
                                    1000.0f,
                                    65536.0f,
                                    1e8f,
                                    2147483648.0f,
                                    1e12f,
                                    1.8e19f,
                                    1e30f,
                                    3.4e38f,
                                    -3.4e38f,
                                    std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::quiet_NaN()};
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return in.PickValueInArray(kValues);
        case 1:
            return in.ConsumeFloatingPointInRange(-2.0f, 2.0f);
        case 2:
            return in.ConsumeFloatingPointInRange(-5000.0f, 5000.0f);
        default:
            return in.ConsumeFloatingPoint<float>();
    }
}

const ParamID kFloats[] = {PlanksetParamId::Length,
                           Length_R,
                           Length_S,
                           Width,
                           Width_R,
                           Width_S,
                           GroutLength,
                           GroutWidth,
                           MaxRotation,
                           Rotation_R,
                           RotationSpread,
                           Offset_X,
                           Offset_X_R,
                           Offset_X_S,
                           Offset_Y,
                           Offset_Y_R,
                           Offset_Y_S,
                           Tilt,
                           Tilt_R,
                           Tilt_S,
                           MaxOverlap,
                           Scale,
                           Direction,
                           ObjOffsetX,
                           ObjOffsetY,
                           MinRowOffset,
                           MaxRowOffset,
                           Weld,
                           Extrude,
                           Bevel,
                           Outline,
                           ChevronAngle};
const ParamID kFlags[] = {Length_L,  Width_L, Grout_L,       Offset_L,      RowOffset_L,
                          FlipU,     FlipV,   RandomOffsetU, RandomOffsetV, DoWeld,
                          DoExtrude, DoBevel, BevelL};

// A small base: one of a few shapes, scaled and moved by values from the input.
Mesh Base(FuzzedDataProvider& in) {
    std::vector<Point3> corners;
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:  // a rectangle
            corners = {Point3(0, 0, 0), Point3(5, 0, 0), Point3(5, 4, 0), Point3(0, 4, 0)};
            break;
        case 1:  // an L
            corners = {Point3(0, 0, 0),       Point3(6, 0, 0),    Point3(6, 2.5f, 0),
                       Point3(2.5f, 2.5f, 0), Point3(2.5f, 5, 0), Point3(0, 5, 0)};
            break;
        case 2:  // a triangle
            corners = {Point3(0, 0, 0), Point3(4, 0, 0), Point3(1, 3, 0)};
            break;
        default:  // corners from the input
            for (int i = in.ConsumeIntegralInRange(3, 6); i > 0; --i) {
                corners.emplace_back(in.ConsumeFloatingPointInRange(-10.0f, 10.0f),
                                     in.ConsumeFloatingPointInRange(-10.0f, 10.0f),
                                     in.ConsumeBool() ? 0.0f : EdgeValue(in));
            }
            break;
    }
    const float scale = in.ConsumeBool() ? 100.0f : EdgeValue(in);
    const Point3 shift(in.ConsumeBool() ? 0.0f : EdgeValue(in), 0.0f,
                       in.ConsumeBool() ? 0.0f : EdgeValue(in));
    Mesh m;
    m.setNumVerts(static_cast<int>(corners.size()));
    for (std::size_t i = 0; i < corners.size(); ++i) m.verts[i] = corners[i] * scale + shift;
    m.setNumFaces(static_cast<int>(corners.size()) - 2);
    for (std::size_t f = 0; f + 2 < corners.size(); ++f) {
        m.faces[f].setVerts(0, static_cast<DWORD>(f + 1), static_cast<DWORD>(f + 2));
    }
    return m;
}

// The largest board limit of an evaluation here (a warning limit of 100 gives 10000).
constexpr int kCeiling = 500;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "evaluation_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // Both warnings are answered by the input. After OK to the board-count warning a floor
    // may have as many boards as its estimate says, so the ceiling of every board limit is
    // lowered to keep each input quick; the limits below it, and the floors of boards of no
    // size that only an OK reaches, are tried all the same.
    const bool acceptBase = in.ConsumeBool();
    const bool acceptBoards = in.ConsumeBool();
    SetMessageBoxHandler([acceptBase, acceptBoards](const MessageBoxRecord& box) {
        return (box.caption == L"Input Mesh Warning" ? acceptBase : acceptBoards) ? IDOK : IDCANCEL;
    });

    auto* mod = static_cast<PlanksetMod*>(GetPlanksetModDesc()->Create(FALSE));
    mod->boardCeiling = kCeiling;
    IParamBlock2* pb = mod->pblock;
    static const int kPatterns[] = {Standard, Herringbone, Chevron, BasketWeave, Hexagon, 0, 3};
    pb->SetValue(FloorPattern, 0, in.PickValueInArray(kPatterns), 0);
    // A small warning limit keeps the board limit (and each run) small.
    pb->SetValue(WarnMaxBoard, 0, in.ConsumeIntegralInRange(0, 100), 0);
    pb->SetValue(Seed, 0, in.ConsumeIntegral<int>(), 0);
    static const int kCounts[] = {1, 2, 3, 7, 100, 0, -1, 65536, 2147483647};
    pb->SetValue(HerringboneParallels, 0, in.PickValueInArray(kCounts), 0);
    pb->SetValue(BasketWeaveSubBoards, 0, in.PickValueInArray(kCounts), 0);
    for (int n = in.ConsumeIntegralInRange(0, 12); n > 0; --n) {
        pb->SetValue(in.PickValueInArray(kFloats), 0, EdgeValue(in), 0);
    }
    for (int n = in.ConsumeIntegralInRange(0, 6); n > 0; --n) {
        pb->SetValue(in.PickValueInArray(kFlags), 0, in.ConsumeBool() ? 1 : 0, 0);
    }
    static const int kChannels[] = {1, 0, 2, 99, 100, -1};
    pb->SetValue(UVChannel, 0, in.PickValueInArray(kChannels), 0);

    TriObject object;
    object.mesh = Base(in);
    const std::vector<Point3> input = object.mesh.verts;
    ObjectState os(&object);
    ModContext mc;
    FuzzNode node;
    mod->ModifyObject(0, mc, &os, &node);

    const Mesh& out = object.mesh;
    // A base that passes unchanged (refused, or without faces) is not the plug-in's writing.
    const bool unchanged =
        out.verts.size() == input.size() &&
        std::memcmp(out.verts.data(), input.data(), input.size() * sizeof(Point3)) == 0;
    for (const Point3& p : unchanged ? std::vector<Point3>() : out.verts) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            Fail("a vertex that is not finite");
        }
    }
    // Nor a map vertex, in any channel the plug-in wrote (the base brings none).
    for (int mp = 0; mp < out.getNumMaps(); ++mp) {
        if (!out.mapSupport(mp)) continue;
        for (const UVVert& uv : out.Map(mp).tv) {
            if (!std::isfinite(uv.x) || !std::isfinite(uv.y) || !std::isfinite(uv.z)) {
                std::fprintf(stderr, "channel %d: (%g, %g, %g)\n", mp, static_cast<double>(uv.x),
                             static_cast<double>(uv.y), static_cast<double>(uv.z));
                Fail("a map vertex that is not finite");
            }
        }
    }
    // No runaway: the boards laid stay within the limit the evaluation set.
    std::set<MtlID> boards;
    for (const Face& f : out.faces) boards.insert(f.getMatID());
    if (static_cast<int>(boards.size()) > mod->boardLimit) Fail("more boards than the limit");

    mod->DeleteThis();
    SetMessageBoxHandler(nullptr);
    // The log of message boxes would grow with every input: the fuzzer would take that for a
    // leak and scan the heap after each one.
    ClearMessageBoxLog();
    return 0;
}
