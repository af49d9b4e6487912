// Tables, texture references, colours and animated values of parameter blocks.
#include <gtest/gtest.h>

#include <vector>

#include "host/params/animate.h"
#include "host/params/paramblock2.h"
#include "host/scene/texmap.h"

namespace {

// Owner, a ReferenceMaker, has the tables descriptor build its block from tablesParams and records
// each message it hears together with the block's LastNotifyParamID, or -2 while it holds no
// block. The tests check table lengths and defaults, the messages SetCount and SetValue send, how
// texture entries become references of the block and are released, cloning through a RemapDir, and
// keyed values set under ScopedAnimate. Tex raises a shared counter when it is destroyed, so a
// test can see exactly when the block lets a texture go.
enum : ParamID {
    maps = 0,
    flags = 1,
    weights = 2,
    amount = 3,
    count = 4,
    tint = 5,
    mode = 6,
    more = 7
};

class TablesClassDesc : public ClassDesc2 {
  public:
    int IsPublic() override { return 0; }
    void* Create(BOOL) override { return nullptr; }
    const wchar_t* ClassName() override { return L"Tables"; }
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(0x7ab1e5, 1); }
    const wchar_t* Category() override { return L""; }
};
TablesClassDesc tablesDesc;
// The description holds this colour's address as the tint default, so it must outlive
// tablesParams.
const Color kTint(0.25f, 0.5f, 0.75f);

// clang-format off
ParamBlockDesc2 tablesParams(
    0, L"tables", 0, &tablesDesc, P_AUTO_CONSTRUCT, 0,
    maps, L"maps", TYPE_TEXMAP_TAB, 0, P_VARIABLE_SIZE, 0, p_end,
    flags, L"flags", TYPE_BOOL_TAB, 0, P_VARIABLE_SIZE, 0, p_default, 1, p_end,
    weights, L"weights", TYPE_INT_TAB, 2, P_VARIABLE_SIZE, 0, p_default, 3, p_end,
    amount, L"amount", TYPE_FLOAT, P_ANIMATABLE, 0, p_default, 1.0, p_end,
    count, L"count", TYPE_INT, P_ANIMATABLE, 0, p_default, 4, p_end,
    tint, L"tint", TYPE_RGBA, P_ANIMATABLE, 0, p_default, &kTint, p_end,
    mode, L"mode", TYPE_INT, 0, 0, p_default, 0, p_end,
    more, L"more", TYPE_TEXMAP_TAB, 1, P_VARIABLE_SIZE, 0, p_end,
    p_end);
// clang-format on

// A texture that reports its deletion.
class Tex : public Texmap {
  public:
    // With no counter given, a deletion is not counted.
    explicit Tex(int* deaths = nullptr) : deathCount(deaths) {}
    ~Tex() override {
        if (deathCount) ++*deathCount;
    }
    AColor EvalColor(ShadeContext&) override { return AColor(1, 1, 1, 1); }
    Point3 EvalNormalPerturb(ShadeContext&) override { return Point3(); }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
    // A clone shares its original's counter, so the death of a clone counts too.
    ReferenceTarget* Clone(RemapDir&) override { return new Tex(deathCount); }
    int* deathCount;
};

// The block's owner, recording the messages it hears.
class Owner : public ReferenceMaker {
  public:
    Owner() { tablesDesc.MakeAutoParamBlocks(this); }
    ~Owner() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return pb; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message,
                               BOOL) override {
        // -2 marks a message heard before SetReference has stored a block.
        heard.push_back({message, pb ? pb->LastNotifyParamID() : -2});
        return REF_SUCCEED;
    }
    struct Heard {
        RefMessage message;
        int id;
        bool operator==(const Heard& o) const { return message == o.message && id == o.id; }
    };
    IParamBlock2* pb = nullptr;
    std::vector<Heard> heard;

  protected:
    // A target that is not a parameter block leaves pb null.
    void SetReference(int, RefTargetHandle t) override { pb = dynamic_cast<IParamBlock2*>(t); }
};

TEST(ParamTables, StartAtTheirInitialLengthWithDefaults) {
    Owner o;
    EXPECT_EQ(o.pb->Count(maps), 0);
    // The number after each table's type is its starting length: maps 0, weights 2 and more 1.
    // Each weights entry takes the default 3.
    EXPECT_EQ(o.pb->Count(weights), 2);
    EXPECT_EQ(o.pb->GetInt(weights, 0, 1), 3);
    EXPECT_EQ(o.pb->Count(more), 1);
    EXPECT_EQ(o.pb->GetTexmap(more, 0, 0), nullptr);
    // A count is only kept for tables. A plain parameter or an unknown id gives 0.
    EXPECT_EQ(o.pb->Count(amount), 0);  // not a table
    EXPECT_EQ(o.pb->Count(99), 0);
    EXPECT_EQ(o.pb->GetColor(tint), kTint);
}

TEST(ParamTables, SetCountGrowsWithDefaultsAndReportsOnlyRealChanges) {
    Owner o;
    o.pb->SetValue(flags, 0, 1, 0);  // no entry yet
    // Growing from 0 to 3 fills each new entry with the default 1.
    EXPECT_EQ(o.pb->SetCount(flags, 3), TRUE);
    EXPECT_EQ(o.pb->GetInt(flags, 0, 2), 1);
    o.pb->SetValue(flags, 0, 0, 1);
    EXPECT_EQ(o.pb->GetInt(flags, 0, 1), 0);
    o.heard.clear();
    o.pb->SetCount(flags, 3);  // same length: silent
    EXPECT_TRUE(o.heard.empty());
    o.pb->SetCount(flags, 1);
    o.pb->SetCount(flags, 2);
    // Cutting to 1 dropped entry 1, which held 0, and growing back refills it with the default 1.
    EXPECT_EQ(o.pb->GetInt(flags, 0, 1), 1);  // the default again
    o.pb->ZeroCount(flags);
    EXPECT_EQ(o.pb->Count(flags), 0);
    const Owner::Heard structure{REFMSG_SUBANIM_STRUCTURE_CHANGED, flags};
    // One structure message each for SetCount(1), SetCount(2) and ZeroCount. The earlier SetValue
    // was heard before the clear.
    EXPECT_EQ(o.heard, (std::vector<Owner::Heard>{structure, structure, structure}));
    EXPECT_EQ(o.pb->LastNotifyParamID(), -1);
    // A plain parameter has no count to change.
    EXPECT_EQ(o.pb->SetCount(amount, 2), FALSE);
}

TEST(ParamTables, TexturesAreReferencesOfTheBlock) {
    Owner o;
    int deaths = 0;
    auto* a = new Tex(&deaths);
    auto* b = new Tex(&deaths);
    auto* c = new Tex(&deaths);
    o.pb->SetCount(maps, 2);
    o.heard.clear();
    o.pb->SetValue(maps, 0, a, 0);
    // Storing a texture sends a change message followed by a structure message, both naming maps.
    EXPECT_EQ(o.heard, (std::vector<Owner::Heard>{{REFMSG_CHANGE, maps},
                                                  {REFMSG_SUBANIM_STRUCTURE_CHANGED, maps}}));
    o.pb->SetValue(maps, 0, b, 1);
    o.pb->SetValue(more, 0, c, 0);
    // References run over the texture tables in declaration order.
    ASSERT_EQ(o.pb->NumRefs(), 3);
    EXPECT_EQ(o.pb->GetReference(0), a);
    EXPECT_EQ(o.pb->GetReference(1), b);
    EXPECT_EQ(o.pb->GetReference(2), c);
    EXPECT_EQ(a->Dependents(), (std::vector<ReferenceMaker*>{o.pb}));
    EXPECT_EQ(o.pb->GetTexmap(maps, 0, 1), b);
    // An index at or beyond the table's length gives null.
    EXPECT_EQ(o.pb->GetTexmap(maps, 0, 2), nullptr);

    // Replacing an entry releases the texture it held; cutting the table releases the rest.
    o.pb->SetValue(maps, 0, nullptr, 0);
    EXPECT_EQ(deaths, 1);
    o.pb->SetCount(maps, 0);
    EXPECT_EQ(deaths, 2);
    // Cutting maps to 0 frees b, and the references are numbered again, so c moves from 2 to 0.
    EXPECT_EQ(o.pb->NumRefs(), 1);
    EXPECT_EQ(o.pb->GetReference(0), c);
}

TEST(ParamTables, ATextureDeletedElsewhereLeavesAnEmptyEntryAndTellsTheOwnerAsSetValueDoes) {
    Owner o;
    auto* a = new Tex();
    o.pb->SetCount(maps, 2);
    o.pb->SetValue(maps, 0, a, 1);
    o.heard.clear();
    // Deleting a elsewhere, not through the block, must still clear its entry.
    a->DeleteThis();
    EXPECT_EQ(o.pb->GetTexmap(maps, 0, 1), nullptr);
    EXPECT_EQ(o.pb->GetReference(0), nullptr);
    // The same messages as the block's own SetValue of a texture: an owner that keeps a copy
    // of the table rebuilds it at once instead of holding the freed address.
    EXPECT_EQ(o.heard, (std::vector<Owner::Heard>{{REFMSG_CHANGE, maps},
                                                  {REFMSG_SUBANIM_STRUCTURE_CHANGED, maps}}));
    // The notifying parameter is reset to -1 once the messages have been sent.
    EXPECT_EQ(o.pb->LastNotifyParamID(), -1);
}

TEST(ParamTables, ABlockLetsItsTexturesGoWhenItDies) {
    int deaths = 0;
    {
        Owner o;
        o.pb->SetCount(maps, 1);
        o.pb->SetValue(maps, 0, new Tex(&deaths), 0);
    }
    // The owner's DeleteAllRefs drops the block, and the block drops its only texture.
    EXPECT_EQ(deaths, 1);
}

TEST(ParamTables, ACloneRefersToClonesOfTheTextures) {
    Owner o;
    int deaths = 0;
    auto* a = new Tex(&deaths);
    o.pb->SetCount(maps, 2);
    o.pb->SetValue(maps, 0, a, 0);
    o.pb->SetValue(maps, 0, a, 1);  // the same texture twice
    o.pb->SetValue(weights, 0, 9, 1);
    RemapDir& remap = NewRemapDir();
    // The remap directory lets a texture that appears twice be cloned only once.
    auto* copy = static_cast<IParamBlock2*>(o.pb->Clone(remap));
    EXPECT_EQ(copy->GetInt(weights, 0, 1), 9);
    Texmap* cloned = copy->GetTexmap(maps, 0, 0);
    EXPECT_NE(cloned, nullptr);
    EXPECT_NE(cloned, a);
    EXPECT_EQ(copy->GetTexmap(maps, 0, 1), cloned);  // cloned once, shared as before
    copy->DeleteThis();
    // Deleting the copy deletes the texture clone, counted by the shared counter. a lives on
    // because the original block still holds it.
    EXPECT_EQ(deaths, 1);  // the clone went with its block; a stays
    EXPECT_EQ(o.pb->GetTexmap(maps, 0, 0), a);
}

TEST(ParamTables, ColoursAndRadioValues) {
    Owner o;
    o.pb->SetValue(tint, 0, Color(1, 0, 0), 0);
    EXPECT_EQ(o.pb->GetColor(tint), Color(1, 0, 0));
    Color c;
    Interval valid = FOREVER;
    // Asking for a colour from a float parameter fails with FALSE.
    EXPECT_EQ(o.pb->GetValue(amount, 0, c, valid), FALSE);  // not a colour
}

TEST(AnimatedParams, OutsideAnimateModeAValueHoldsForAllTime) {
    Owner o;
    // With no animate mode the value is set for all time, not as a key at 50.
    o.pb->SetValue(amount, 50, 2.0f, 0);
    Interval valid = FOREVER;
    float v = 0.0f;
    o.pb->GetValue(amount, 500, v, valid);
    EXPECT_EQ(v, 2.0f);
    EXPECT_EQ(valid, FOREVER);
}

TEST(AnimatedParams, FloatKeysInterpolateLinearly) {
    Owner o;
    {
        ScopedAnimate animate;
        // Keys end up at 0 (value 1), 100 (3) and 200 (3).
        o.pb->SetValue(amount, 100, 3.0f, 0);  // a first key at 0 keeps the old value 1
        o.pb->SetValue(amount, 200, 3.0f, 0);
    }
    EXPECT_FALSE(Animating());
    struct Case {
        TimeValue t;
        float value;
        Interval valid;
    };
    const Case cases[] = {
        {-10, 1.0f, Interval(TIME_NegInfinity, 0)},
        {0, 1.0f, Interval(TIME_NegInfinity, 0)},
        {50, 2.0f, Interval(50, 50)},
        {150, 3.0f, Interval(100, 200)},
        {250, 3.0f, Interval(200, TIME_PosInfinity)},
    };
    for (const Case& c : cases) {
        Interval valid = FOREVER;
        float v = 0.0f;
        o.pb->GetValue(amount, c.t, v, valid);
        EXPECT_FLOAT_EQ(v, c.value) << c.t;
        EXPECT_EQ(valid, c.valid) << c.t;
    }
    // Outside animate mode a change at a time between keys moves every key.
    o.pb->SetValue(amount, 50, 4.0f, 0);
    EXPECT_FLOAT_EQ(o.pb->GetFloat(amount, 0), 3.0f);
    EXPECT_FLOAT_EQ(o.pb->GetFloat(amount, 150), 5.0f);
    // At a key it changes that key only.
    o.pb->SetValue(amount, 0, 0.0f, 0);
    // The key at 0 becomes 0 while the key at 100 stays 5, so the value at 50 is 2.5.
    EXPECT_FLOAT_EQ(o.pb->GetFloat(amount, 50), 2.5f);
}

TEST(AnimatedParams, IntegerKeysStepAndColoursBlend) {
    Owner o;
    {
        ScopedAnimate animate;
        o.pb->SetValue(count, 10, 8, 0);
        o.pb->SetValue(tint, 100, Color(1, 1, 1), 0);
        o.pb->SetValue(mode, 10, 2, 0);  // not animatable: no key
    }
    Interval valid = FOREVER;
    int n = 0;
    o.pb->GetValue(count, 5, n, valid);
    EXPECT_EQ(n, 4);
    // Integer keys step: the old 4 holds until the key at 10, so the value is valid up to 9.
    EXPECT_EQ(valid, Interval(TIME_NegInfinity, 9));
    valid = FOREVER;
    o.pb->GetValue(count, 10, n, valid);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(valid, Interval(10, TIME_PosInfinity));
    valid = FOREVER;
    o.pb->GetValue(mode, 5, n, valid);
    EXPECT_EQ(n, 2);
    // mode is not animatable, so the 2 set at 10 holds for all time.
    EXPECT_EQ(valid, FOREVER);
    Color c;
    valid = FOREVER;
    o.pb->GetValue(tint, 50, c, valid);
    // The tint blends between its default at 0 and white at 100. At 50, red is (0.25 + 1) / 2 =
    // 0.625 and blue is (0.75 + 1) / 2 = 0.875.
    EXPECT_FLOAT_EQ(c.r, 0.625f);
    EXPECT_FLOAT_EQ(c.b, 0.875f);
    EXPECT_EQ(valid, Interval(50, 50));
}

}  // namespace
