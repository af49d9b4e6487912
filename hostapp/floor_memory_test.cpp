#include <gtest/gtest.h>

#include <limits>

#include "host/params/paramblock2.h"
#include "hostapp/floor_command.h"
#include "hostapp/testing/param_block_owner.h"

namespace hostapp {
namespace {

enum TestParam : ParamID { kLength, kWidth, kScale, kWarnMaxBoard };

test_blocks::TestClassDesc testClassDesc(L"FloorMemoryTest", Class_ID(0x4321, 0x8765));
// clang-format off
ParamBlockDesc2 testBlockDesc(
    0, L"params", 0, &testClassDesc, 0,
    kLength, L"Length", TYPE_WORLD, 0, 0, p_default, 1.0f, p_end,
    kWidth, L"Width", TYPE_WORLD, 0, 0, p_default, 1.0f, p_end,
    kScale, L"Scale", TYPE_FLOAT, 0, 0, p_default, 1.0f, p_end,
    kWarnMaxBoard, L"WarnMaxBoard", TYPE_INT, 0, 0, p_default, 1000000, p_end,
    p_end);
// clang-format on

class Owner : public test_blocks::BlockOwner {
  public:
    Owner() : BlockOwner(testBlockDesc) {}
};

// A 100 by 100 square of two triangles: 10,000 boards of 1 by 1.
Mesh Square() {
    Mesh m;
    m.setNumVerts(4);
    m.verts[0] = Point3(0, 0, 0);
    m.verts[1] = Point3(100, 0, 0);
    m.verts[2] = Point3(100, 100, 0);
    m.verts[3] = Point3(0, 100, 0);
    m.setNumFaces(2);
    m.faces[0].setVerts(0, 1, 2);
    m.faces[1].setVerts(0, 2, 3);
    return m;
}

// The memory made ready follows the floor's boards, up to what the board-count warning lets
// through: a floor of tiny boards (or of boards of no size) takes none beyond that.
TEST(FloorMemory, FollowsTheBoardsUpToTheWarningLimit) {
    struct Case {
        float length, width, scale;
        int warnMaxBoard;
        double boards;  // the boards the memory is made ready for
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, 1000000, 10000.0},
        {2.0f, 0.5f, 1.0f, 1000000, 10000.0},
        {1.0f, 1.0f, 0.5f, 1000000, 40000.0},
        {1.0f, 1.0f, 1.0f, 100, 100.0},        // beyond the limit: only the limit's worth
        {1.0f, 1.0f, 1e-30f, 20000, 20000.0},  // boards of 1e-30: not infinite memory
        {1.0f, 1.0f, 1.0f, 0, 0.0},
        {1.0f, 1.0f, 1.0f, -5, 0.0},
        {0.0f, 1.0f, 1.0f, 1000000, 0.0},  // boards of no size: no guess
        {-1.0f, 1.0f, 1.0f, 1000000, 0.0},
        {inf, 1.0f, 1.0f, 1000000, 0.0},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f, 1000000, 0.0},
    };
    const Mesh base = Square();
    const double perBoard = ExpectedEvaluationBytes(*Owner().block, base) / 10000.0;
    ASSERT_GT(perBoard, 0.0);
    for (const Case& c : cases) {
        Owner owner;
        owner.block->SetValue(kLength, 0, c.length);
        owner.block->SetValue(kWidth, 0, c.width);
        owner.block->SetValue(kScale, 0, c.scale);
        owner.block->SetValue(kWarnMaxBoard, 0, c.warnMaxBoard);
        EXPECT_NEAR(ExpectedEvaluationBytes(*owner.block, base) / perBoard, c.boards,
                    c.boards * 1e-6)
            << c.length << " x " << c.width << " at " << c.scale << ", limit " << c.warnMaxBoard;
    }
}

}  // namespace
}  // namespace hostapp
