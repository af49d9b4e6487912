// A modifier instance made through the class descriptor, with helpers to set its parameters
// as the host would.
#pragma once

#include <gtest/gtest.h>

#include "host/scene/object.h"
#include "plankset/minmax_accessor.h"
#include "plankset/plankset_mod.h"
#include "plankset/plankset_params.h"

namespace plankset::testing {

// The node a modifier is evaluated for: at the world origin, unturned.
class OriginNode : public INode {
  public:
    Matrix3 GetObjectTM(TimeValue, Interval*) override { return Matrix3(); }
    ULONG GetHandle() override { return 1; }
};

// While it lives, pair parameters are stored as given, as a preset load writes them, so that a
// test can set a pair in either order, or crossed.
class ClampingOff {
  public:
    ClampingOff() { theMinMaxAccessor.DisableClamping(); }
    ~ClampingOff() { theMinMaxAccessor.EnableClamping(); }
    ClampingOff(const ClampingOff&) = delete;
    ClampingOff& operator=(const ClampingOff&) = delete;
};

class ModifierFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        mod = static_cast<PlanksetMod*>(GetPlanksetModDesc()->Create(FALSE));
        ASSERT_NE(mod, nullptr);
        ASSERT_NE(mod->pblock, nullptr);
    }
    void TearDown() override {
        if (mod) mod->DeleteThis();
    }
    void Set(ParamID id, float v) { mod->pblock->SetValue(id, 0, v, 0); }
    void SetInt(ParamID id, int v) { mod->pblock->SetValue(id, 0, v, 0); }
    float GetF(ParamID id) { return mod->pblock->GetFloat(id, 0, 0); }
    int GetI(ParamID id) { return mod->pblock->GetInt(id, 0, 0); }

    PlanksetMod* mod = nullptr;
};

}  // namespace plankset::testing
