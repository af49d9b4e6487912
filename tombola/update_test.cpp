/*
 * Exercises the map's update path through a fixture map and its block. Update builds the weighted
 * list from the sub-texture tables, keeps submap_on and probability at the length of submaps,
 * derives the skews and copies the parameters. It writes blur, rotation and filtering into enabled
 * Bitmap sub-textures only when they change. Further cases follow the evaluation cache and its
 * validity interval under animation, the host suspend bracket around each full update, and what
 * Reset writes and leaves alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/params/animate.h"
#include "host/refs/suspend.h"
#include "host/scene/bitmap_texture.h"
#include "host/scene/core_interface.h"
#include "host/scene/host_classes.h"
#include "host/scene/host_suspend_service.h"
#include "tombola/testing/map_fixture.h"

namespace tombola {
namespace {

using testing::FlatTexmap;

class UpdateTest : public testing::MapFixture {
  protected:
    // Copies the map's list into a vector, so that a whole expected sequence, with its repeats and
    // order, can be compared at once.
    std::vector<Texmap*> Weighted() {
        std::vector<Texmap*> out;
        for (int i = 0; i < map->weightedMaps.Count(); ++i) out.push_back(map->weightedMaps[i]);
        return out;
    }
    static BitmapTex* NewBitmap() {
        // Created through the host's class registry, so its ClassID is the Bitmap id that
        // RebuildWeightedMaps checks for.
        return static_cast<BitmapTex*>(CreateInstance(TEXMAP_CLASS_ID, BITMAP_TEXTURE_CLASS_ID));
    }
    static StdUVGen* UVGenOf(BitmapTex* t) { return static_cast<StdUVGen*>(t->GetTheUVGen()); }
    static int FilteringOf(BitmapTex* t) {
        // Reads block 0 and BITMAP_FILTERING at time 0, the same block and id that the map writes
        // into.
        return t->GetParamBlock(0)->GetInt(BITMAP_FILTERING, 0, 0);
    }
};

TEST_F(UpdateTest, EachEnabledTextureStandsInTheListAsOftenAsItsProbability) {
    auto* a = new FlatTexmap(AColor(1, 0, 0, 1));
    auto* b = new FlatTexmap(AColor(0, 1, 0, 1));
    auto* c = new FlatTexmap(AColor(0, 0, 1, 1));
    SetSubmaps({a, b, c});
    SetEntry(0, 2);
    SetEntry(1, 3);
    SetEntry(2, 5, false);
    Update();
    // Table order and weights decide the list: a appears twice and b three times, while c,
    // switched off, adds none of its five.
    EXPECT_EQ(Weighted(), (std::vector<Texmap*>{a, a, b, b, b}));
}

TEST_F(UpdateTest, ZeroAndNegativeWeightsAddNothingAndTakeNothing) {
    auto* a = new FlatTexmap(AColor(1, 0, 0, 1));
    auto* b = new FlatTexmap(AColor(0, 1, 0, 1));
    auto* c = new FlatTexmap(AColor(0, 0, 1, 1));
    auto* d = new FlatTexmap(AColor(1, 1, 1, 1));
    SetSubmaps({a, b, c, d});
    SetEntry(0, 2);
    SetEntry(1, 0);
    SetEntry(2, -2);
    SetEntry(3, 1);
    Update();
    // copies is the lesser of the weight and the remaining room, so 0 and -2 run the append loop
    // zero times and a's two copies stay.
    EXPECT_EQ(Weighted(), (std::vector<Texmap*>{a, a, d}));
    // A texture that is never picked is still brought up to date.
    EXPECT_GT(b->updateCount, 0);
    EXPECT_GT(c->updateCount, 0);
}

TEST_F(UpdateTest, EmptyEntriesTakeNoPlaceAndAreNeverTouched) {
    auto* a = new FlatTexmap(AColor(1, 0, 0, 1));
    auto* b = new FlatTexmap(AColor(0, 1, 0, 1));
    SetSubmaps({a, nullptr, b});
    SetEntry(1, 4);
    Update();
    // The null entry's weight of 4 is ignored, and a and b keep the default weight of 1 each.
    EXPECT_EQ(Weighted(), (std::vector<Texmap*>{a, b}));
    for (int key = 0; key < 50; ++key) ColorOf(key);
    // Fifty lookups with distinct keys must each evaluate exactly one of the two sub-textures.
    EXPECT_EQ(a->evalCount + b->evalCount, 50);
}

TEST_F(UpdateTest, ATextureDeletedElsewhereLeavesTheListAtOnce) {
    auto* a = new FlatTexmap(AColor(1, 0, 0, 1));
    auto* b = new FlatTexmap(AColor(0, 1, 0, 1));
    SetSubmaps({a, b});
    SetEntry(0, 3);
    Update();
    ASSERT_EQ(Weighted(), (std::vector<Texmap*>{a, a, a, b}));
    // Deleted by someone else, with no Update before the next shaded points.
    a->DeleteThis();
    EXPECT_EQ(pb->GetTexmap(param::submaps, 0, 0), nullptr);
    // The list must lose every copy of a as soon as the block drops its reference, with no Update
    // in between.
    EXPECT_EQ(Weighted(), (std::vector<Texmap*>{b}));
    for (int key = 0; key < 20; ++key) ColorOf(key);
    EXPECT_EQ(b->evalCount, 20);
}

TEST_F(UpdateTest, TheListStopsWhereNoDrawCanReach) {
    auto* a = new FlatTexmap(AColor(1, 0, 0, 1));
    auto* b = new FlatTexmap(AColor(0, 1, 0, 1));
    SetSubmaps({a, b});
    SetEntry(0, 2147483647);
    SetEntry(1, 5);
    Update();
    // A pick is at most 32767: entries beyond 32768 could never be picked.
    ASSERT_EQ(map->weightedMaps.Count(), 32768);
    // Worked through: the first entry finds room 32768 and fills the list, so b finds room 0 and
    // adds nothing; the last index, 32767, still holds a.
    EXPECT_EQ(map->weightedMaps[32767], a);
}

TEST_F(UpdateTest, TablesFollowTheLengthOfSubmaps) {
    auto* a = new FlatTexmap(AColor(1, 0, 0, 1));
    auto* b = new FlatTexmap(AColor(0, 1, 0, 1));
    SetSubmaps({a, b});
    // A script makes the tables longer than submaps.
    pb->SetCount(param::probability, 5);
    pb->SetCount(param::submap_on, 4);
    pb->SetValue(param::probability, 0, 7, 1);
    pb->SetValue(param::submap_on, 0, 0, 0);
    Update();
    // Shortening keeps the leading entries, so the probability of 7 at index 1 and the
    // switched-off flag at index 0 both survive.
    EXPECT_EQ(pb->Count(param::probability), 2);
    EXPECT_EQ(pb->Count(param::submap_on), 2);
    EXPECT_EQ(pb->GetInt(param::probability, 0, 1), 7);
    EXPECT_EQ(pb->GetInt(param::submap_on, 0, 0), 0);

    // Growing submaps by one gives the new entries the description's defaults.
    pb->SetCount(param::submaps, 3);
    Update();
    EXPECT_EQ(pb->Count(param::probability), 3);
    // The new entry's values of 1 are the p_default values of the two tables.
    EXPECT_EQ(pb->GetInt(param::probability, 0, 2), 1);
    EXPECT_EQ(pb->GetInt(param::submap_on, 0, 2), 1);
}

TEST_F(UpdateTest, TablesAreResizedWithUndoAndMessagesSuspended) {
    // A second dependent of the block hears how the tables are resized.
    class Listener : public ReferenceMaker {
      public:
        // Holds a reference to the block so that NotifyRefChanged hears the block's messages; the
        // destructor drops it.
        explicit Listener(IParamBlock2* pb) { ReplaceReference(0, pb, FALSE); }
        ~Listener() override { DeleteAllRefs(); }
        int NumRefs() override { return 1; }
        RefTargetHandle GetReference(int) override { return block; }
        RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message,
                                   BOOL) override {
            // For each structure change it records which parameter changed, the suspend flags in
            // force and whether the undo hold is suspended at that moment.
            if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
                ids.push_back(block->LastNotifyParamID());
                flags.push_back(SuspendAll::InnermostFlags());
                held.push_back(theHold.IsSuspended());
            }
            return REF_SUCCEED;
        }
        std::vector<int> ids;
        std::vector<unsigned> flags;
        std::vector<bool> held;

      protected:
        void SetReference(int, RefTargetHandle t) override {
            block = dynamic_cast<IParamBlock2*>(t);
        }

      private:
        IParamBlock2* block = nullptr;
    } listener(pb);
    pb->SetCount(param::submaps, 2);  // runs Update through the change callback
    // Both tables are resized, submap_on first, before the message for submaps itself arrives.
    ASSERT_EQ(listener.ids,
              (std::vector<int>{param::submap_on, param::probability, param::submaps}));
    // The first seven switches (the undo hold among them), not the eighth.
    EXPECT_EQ(listener.flags[0], 0x7Fu);
    EXPECT_EQ(listener.flags[1], 0x7Fu);
    EXPECT_TRUE(listener.held[0]);
    // Once the resize is over, the hold is running again.
    EXPECT_FALSE(theHold.IsSuspended());
}

TEST_F(UpdateTest, SkewsComeFromTheOccurrences) {
    Set(param::occ_gamma, 75.0f);
    Set(param::occ_hue, 75.0f);
    Set(param::occ_sat, 20.0f);
    Update();
    // Worked: an occ_gamma of 75 gives 1 - 75/100 = 0.25, an occ_hue of 75 gives 0.75 and an
    // occ_sat of 20 gives 0.2; FLOAT_EQ allows for the rounding of the division.
    EXPECT_FLOAT_EQ(map->gammaSkew, 0.25f);
    EXPECT_FLOAT_EQ(map->hueSkew, 0.75f);
    EXPECT_FLOAT_EQ(map->satSkew, 0.2f);
}

TEST_F(UpdateTest, ParametersAreCopiedAtTheUpdateTime) {
    Set(param::all_gamma, 1.5f);
    Set(param::all_hue, -30.0f);
    Set(param::all_sat, 120.0f);
    Set(param::rnd_gamma, 0.3f);
    Set(param::rnd_hue, 25.0f);
    Set(param::rnd_sat, 12.0f);
    SetInt(param::rnd_by, RandomizeByTile);
    SetInt(param::seed, 777);
    SetInt(param::use_color, 1);
    pb->SetValue(param::sub_color, 0, Color(0.1f, 0.2f, 0.3f), 0);
    Update();
    EXPECT_EQ(map->all_gamma, 1.5f);
    EXPECT_EQ(map->all_hue, -30.0f);
    EXPECT_EQ(map->all_sat, 120.0f);
    EXPECT_EQ(map->rnd_gamma, 0.3f);
    EXPECT_EQ(map->rnd_hue, 25.0f);
    EXPECT_EQ(map->rnd_sat, 12.0f);
    EXPECT_EQ(map->rnd_by, RandomizeByTile);
    EXPECT_EQ(map->seed, 777);
    EXPECT_EQ(map->use_color, 1);
    EXPECT_EQ(map->sub_color, Color(0.1f, 0.2f, 0.3f));
}

TEST_F(UpdateTest, EveryEnabledBitmapReceivesTheSettings) {
    BitmapTex* first = NewBitmap();
    BitmapTex* off = NewBitmap();
    BitmapTex* second = NewBitmap();
    BitmapTex* third = NewBitmap();
    // Two Bitmaps keep the default weight, one has weight 3 and one is switched off; the flat
    // texture is not a Bitmap.
    SetSubmaps({first, off, second, new FlatTexmap(AColor(1, 0, 0, 1)), third});
    SetEntry(1, 1, false);
    SetEntry(2, 3);
    // The first update records the starting settings, so the second update writes only what
    // differs from them.
    Update();
    Set(param::blur, 4.0f);
    Set(param::rotate, 0.25f);
    Set(param::filtering, static_cast<float>(FilteringNone));
    Update();
    // second stands three times in the list, but each setting is written once per table entry, not
    // once per copy.
    for (BitmapTex* t : {first, second, third}) {
        EXPECT_EQ(UVGenOf(t)->GetBlur(0), 4.0f);
        EXPECT_EQ(UVGenOf(t)->GetWAng(0), 0.25f);
        EXPECT_EQ(FilteringOf(t), FilteringNone);
    }
    EXPECT_EQ(UVGenOf(off)->GetBlur(0), 1.0f);
    EXPECT_EQ(UVGenOf(off)->GetWAng(0), 0.0f);
    EXPECT_EQ(FilteringOf(off), 0);
}

TEST_F(UpdateTest, BitmapSettingsAreWrittenOnlyWhenTheyChange) {
    BitmapTex* on = NewBitmap();
    BitmapTex* off = NewBitmap();
    SetSubmaps({on, off});
    SetEntry(1, 1, false);
    Update();
    // Put in while the settings stayed the same: nothing written yet.
    UVGenOf(on)->SetBlur(5.0f, 0);
    Update();
    // blur still equals the last written value, so the manual 5 survives the second update.
    EXPECT_EQ(UVGenOf(on)->GetBlur(0), 5.0f);

    Set(param::blur, 2.0f);
    Update();
    EXPECT_EQ(UVGenOf(on)->GetBlur(0), 2.0f);
    EXPECT_EQ(UVGenOf(off)->GetBlur(0), 1.0f);  // switched off: nothing written
    EXPECT_EQ(FilteringOf(on), 0);              // filtering did not change

    // The same blur again writes nothing, even after another parameter changed.
    UVGenOf(on)->SetBlur(7.0f, 0);
    Set(param::all_hue, 10.0f);
    Update();
    // Changing all_hue forces a full update, but blur matches lastBlur, so the manual 7 survives.
    EXPECT_EQ(UVGenOf(on)->GetBlur(0), 7.0f);

    Set(param::filtering, static_cast<float>(FilteringNone));
    Set(param::rotate, 0.5f);
    Update();
    EXPECT_EQ(FilteringOf(on), FilteringNone);
    EXPECT_EQ(UVGenOf(on)->GetWAng(0), 0.5f);
    EXPECT_EQ(UVGenOf(on)->GetBlur(0), 7.0f);  // blur did not change
    EXPECT_EQ(FilteringOf(off), 0);
    EXPECT_EQ(UVGenOf(off)->GetWAng(0), 0.0f);
}

TEST_F(UpdateTest, OtherTexturesReceiveNoSettings) {
    // A texture of another class with a standard coordinate generator of its own.
    class OtherTex : public FlatTexmap {
      public:
        // Being of another class, it leaves RebuildWeightedMaps at the class check, before its
        // generator is looked at.
        OtherTex() : FlatTexmap(AColor(0, 0, 0, 1)) { uv.SetBlur(3.0f, 0); }
        UVGen* GetTheUVGen() override { return &uv; }
        StdUVGen uv;
    };
    auto* other = new OtherTex();
    SetSubmaps({other});
    Set(param::blur, 9.0f);
    Set(param::rotate, 1.0f);
    Update();
    EXPECT_EQ(other->uv.GetBlur(0), 3.0f);
    EXPECT_EQ(other->uv.GetWAng(0), 0.0f);
}

TEST_F(UpdateTest, AValidCacheOnlyNarrowsTheCallersValidity) {
    auto* a = new FlatTexmap(AColor(1, 0, 0, 1));
    // The sub-texture's validity becomes the cache's validity, since every parameter is constant.
    a->validity = Interval(-5, 30);
    SetSubmaps({a});
    Update(10);
    EXPECT_EQ(map->cacheValidity, Interval(-5, 30));
    const int updates = a->updateCount;
    Interval valid(0, 100);
    map->Update(20, valid);
    EXPECT_EQ(a->updateCount, updates);
    // Within the cached interval nothing is read again and the caller's interval is only
    // intersected: (0, 100) with (-5, 30) gives (0, 30).
    EXPECT_EQ(valid, Interval(0, 30));
    // Outside the cached times everything is read again.
    map->Update(40, valid);
    EXPECT_EQ(a->updateCount, updates + 1);
    EXPECT_EQ(a->lastUpdateTime, 40);
}

TEST_F(UpdateTest, AnimatedParametersNarrowTheCache) {
    {
        ScopedAnimate animate;
        pb->SetValue(param::all_hue, 100, 60.0f, 0);  // keys at 0 (old value 0) and 100
    }
    struct Case {
        TimeValue t;
        Interval validity;
        float hue;
    };
    // Before 0 the value holds at 0; at 50 it is halfway, 30, and valid only at that instant;
    // after 100 it holds at 60.
    const Case cases[] = {
        {-50, Interval(TIME_NegInfinity, 0), 0.0f},
        {50, Interval(50, 50), 30.0f},
        {150, Interval(100, TIME_PosInfinity), 60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(map->Validity(c.t), c.validity);
        EXPECT_FLOAT_EQ(map->all_hue, c.hue);
    }
    // An animated seed steps at its keys.
    {
        ScopedAnimate animate;
        pb->SetValue(param::seed, 200, 5, 0);
    }
    // The cache is the intersection over all parameters: at 120 the start, 100, comes from
    // all_hue's last key, and the end, 199, comes from seed stepping at 200.
    EXPECT_EQ(map->Validity(120), Interval(100, 199));
    EXPECT_EQ(map->seed, 12345);
    EXPECT_EQ(map->Validity(250), Interval(200, TIME_PosInfinity));
    EXPECT_EQ(map->seed, 5);
}

TEST_F(UpdateTest, AnimatedBlurAndRotationNarrowTheCacheToo) {
    // Though they only go into Bitmap sub-textures, they are read at the update time.
    for (ParamID id : {param::blur, param::rotate}) {
        SCOPED_TRACE(id);
        // A separate map made from the class descriptor, deleted at the end of each pass.
        auto* m = static_cast<TombolaMap*>(GetTombolaMapDesc()->Create(FALSE));
        IParamBlock2* block = m->pblock;
        block->SetValue(id, 0, 0.25f, 0);
        // Constant values leave the cache valid forever.
        EXPECT_EQ(m->Validity(50), FOREVER);
        {
            ScopedAnimate animate;
            block->SetValue(id, 100, 0.75f, 0);  // keys at 0 and 100
        }
        EXPECT_EQ(m->Validity(50), Interval(50, 50));
        EXPECT_EQ(m->Validity(150), Interval(100, TIME_PosInfinity));
        EXPECT_EQ(m->Validity(-10), Interval(TIME_NegInfinity, 0));
        m->DeleteThis();
    }
}

TEST_F(UpdateTest, ValidityAfterAChangeRunsAFullUpdate) {
    auto* a = new FlatTexmap(AColor(1, 0, 0, 1));
    SetSubmaps({a});
    Update();
    const int updates = a->updateCount;
    Set(param::all_sat, 50.0f);
    // A parameter change must already have invalidated the cache before any update.
    EXPECT_EQ(map->cacheValidity, NEVER);
    // Validity then runs the full update: it reads the new saturation and updates the sub-texture
    // once more.
    EXPECT_EQ(map->Validity(0), FOREVER);
    EXPECT_EQ(map->all_sat, 50.0f);
    EXPECT_EQ(a->updateCount, updates + 1);
}

TEST_F(UpdateTest, TheHostServiceBracketsEachFullUpdate) {
    HostSuspendService service;
    GetCOREInterface()->SetHostSuspendService(&service);
    auto* a = new FlatTexmap(AColor(1, 0, 0, 1));
    SetSubmaps({a});
    const int begins = service.beginCount;
    Set(param::all_hue, 5.0f);
    Update();
    Update();  // cached: no bracket
    // Only the update that refills the cache opens the bracket, and each Begin is matched by an
    // End.
    EXPECT_EQ(service.beginCount, begins + 1);
    EXPECT_EQ(service.endCount, service.beginCount);
    EXPECT_EQ(service.depth, 0);
    // With no service, Begin returns without activating, and End finds nothing active.
    GetCOREInterface()->SetHostSuspendService(nullptr);
    // Without the service the bracket does nothing.
    Set(param::all_hue, 6.0f);
    Update();
    EXPECT_EQ(service.beginCount, begins + 1);
}

TEST_F(UpdateTest, ResetWritesAtTheCurrentTime) {
    // Animated parameters: the values before Reset at times 0 and 100.
    Set(param::rnd_gamma, 0.4f);
    SetInt(param::seed, 3);
    {
        ScopedAnimate animate;
        pb->SetValue(param::rnd_gamma, 100, 0.8f, 0);
        pb->SetValue(param::seed, 100, 9, 0);
    }
    // Reset writes at the interface's current time, so with keys at 0 and 100 the replaced values
    // are the ones at 100.
    GetCOREInterface()->SetTime(100);
    map->Reset();
    // The values at the current time are the reset ones.
    EXPECT_EQ(pb->GetFloat(param::rnd_gamma, 100), 0.0f);
    EXPECT_EQ(pb->GetInt(param::seed, 100), 12345);
}

TEST_F(UpdateTest, ResetEmptiesTheTableAndKeepsColourSettings) {
    SetSubmaps({new FlatTexmap(AColor(1, 0, 0, 1)), new FlatTexmap(AColor(0, 1, 0, 1)),
                new FlatTexmap(AColor(0, 0, 1, 1))});
    pb->SetValue(param::sub_color, 0, Color(0.9f, 0.1f, 0.2f), 0);
    SetInt(param::use_color, 1);
    Set(param::rotate, 0.7f);
    Set(param::rnd_gamma, 0.4f);
    SetInt(param::seed, 3);
    SetInt(param::filtering, 2);
    Update();
    map->Reset();
    // Reset marks the cache invalid, so the next update reads everything again.
    EXPECT_EQ(map->cacheValidity, NEVER);
    EXPECT_EQ(pb->Count(param::submaps), 0);
    EXPECT_EQ(pb->GetFloat(param::rnd_gamma), 0.0f);
    EXPECT_EQ(pb->GetInt(param::seed), 12345);
    EXPECT_EQ(pb->GetInt(param::filtering), 0);
    // sub_color, use_color and rotate are not among the values Reset writes, so the user's
    // settings remain.
    EXPECT_EQ(pb->GetColor(param::sub_color), Color(0.9f, 0.1f, 0.2f));
    EXPECT_EQ(pb->GetInt(param::use_color), 1);
    EXPECT_EQ(pb->GetFloat(param::rotate), 0.7f);
    Update();
    // With submaps empty, the rebuilt list is empty too.
    EXPECT_EQ(map->weightedMaps.Count(), 0);
}

}  // namespace
}  // namespace tombola
