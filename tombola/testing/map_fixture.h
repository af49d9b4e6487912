// A texture map made through the class descriptor, stand-in sub-textures and nodes, and
// helpers to set parameters and fill the sub-texture table as a script would.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "host/scene/object.h"
#include "host/scene/shade_context.h"
#include "host/scene/texmap.h"
#include "tombola/library.h"
#include "tombola/tombola_map.h"
#include "tombola/tombola_params.h"

namespace tombola::testing {

// A sub-texture of one flat colour and one perturbation, counting what the host asks of it.
class FlatTexmap : public Texmap {
  public:
    explicit FlatTexmap(AColor c, const wchar_t* slotName = L"") : color(c) {
        SetName(WStr(slotName));
    }
    Class_ID ClassID() override { return Class_ID(0x7e570001, 0); }
    AColor EvalColor(ShadeContext&) override {
        ++evalCount;
        return color;
    }
    Point3 EvalNormalPerturb(ShadeContext&) override { return perturb; }
    void Update(TimeValue t, Interval& valid) override {
        ++updateCount;
        lastUpdateTime = t;
        valid &= validity;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
    ReferenceTarget* Clone(RemapDir&) override { return new FlatTexmap(color); }

    AColor color;
    Point3 perturb{};
    Interval validity = FOREVER;  // what Update narrows the caller's validity to
    int evalCount = 0;
    int updateCount = 0;
    TimeValue lastUpdateTime = -1;
};

// A material that uses a map, as the host's materials do: through a reference.
class TestMaterial : public MtlBase {
  public:
    explicit TestMaterial(Texmap* m) { ReplaceReference(0, m, FALSE); }
    ~TestMaterial() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return map; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
    // Takes the map off, leaving it alive (the caller holds it).
    void TakeMapOff() { ReplaceReference(0, nullptr, FALSE); }

  protected:
    void SetReference(int, RefTargetHandle t) override { map = t; }

  private:
    ReferenceTarget* map = nullptr;
};

// A scene node with a fixed handle.
class TestNode : public INode {
  public:
    explicit TestNode(ULONG h) : handle(h) {}
    Matrix3 GetObjectTM(TimeValue, Interval*) override { return Matrix3(); }
    ULONG GetHandle() override { return handle; }
    ULONG handle;
};

class MapFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        map = static_cast<TombolaMap*>(GetTombolaMapDesc()->Create(FALSE));
        ASSERT_NE(map, nullptr);
        pb = map->pblock;
        ASSERT_NE(pb, nullptr);
    }
    void TearDown() override {
        if (map) map->DeleteThis();
        GetCOREInterface()->SetTime(0);
    }

    void Set(ParamID id, float v) { pb->SetValue(id, 0, v, 0); }
    void SetInt(ParamID id, int v) { pb->SetValue(id, 0, v, 0); }
    // Puts textures into submaps as a script does: the table grows, then each entry is set.
    // The block takes them over.
    void SetSubmaps(const std::vector<Texmap*>& maps) {
        pb->SetCount(param::submaps, static_cast<int>(maps.size()));
        for (std::size_t i = 0; i < maps.size(); ++i) {
            pb->SetValue(param::submaps, 0, maps[i], static_cast<int>(i));
        }
    }
    // Sets the probability and switch of entry i (the tables must be long enough).
    void SetEntry(int i, int probability, bool on = true) {
        pb->SetValue(param::probability, 0, probability, i);
        pb->SetValue(param::submap_on, 0, on ? 1 : 0, i);
    }
    void Update(TimeValue t = 0) {
        Interval valid = FOREVER;
        map->Update(t, valid);
    }
    // The colour of a point of material id mtlNum, seen afresh.
    AColor ColorOf(int mtlNum) {
        sc.ClearCache();
        sc.mtlNum = mtlNum;
        return map->EvalColor(sc);
    }

    TombolaMap* map = nullptr;
    IParamBlock2* pb = nullptr;
    ShadeContext sc;
};

}  // namespace tombola::testing
