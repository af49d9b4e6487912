/*
 * Compares PlanksetMinMaxAccessor with an independent model, pair by pair. The model covers each
 * of the seven pairs, a write of either member, all 32 combinations of rollouts open, lock,
 * clamping and a NaN partner, and four values. For each case the stored value and the limits read
 * back from both rollouts must equal what Model predicts. Reset returns the block to fixed
 * starting values before each case. Worked examples, parameters outside the pairs and the clamping
 * switch shared between modifiers are checked separately.
 */
#include "plankset/minmax_accessor.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "plankset/plankset_params.h"
#include "plankset/testing/modifier_fixture.h"

namespace plankset {
namespace {

using testing::ClampingOff;
// Every comparison with it is false, so as a written value or as a partner it passes the clamp
// unchanged.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// An independent model of the pairs, described pair by pair rather than parameter by parameter.
struct Pair {
    ParamID max, min;
    bool percent;   // stored as fractions, shown in percent
    bool standard;  // spinners on the Standard "Board Size" rollout, else "Variation Per Board"
    ParamID lock;   // -1: none
    // Which member gets its full range back while the lock is on: the maximum for Length and
    // Width, the minimum for the row offsets; -1 with no lock.
    ParamID lockMaster;
    float maxValue, minValue;  // a consistent starting point
};
const Pair kPairs[] = {
    {Length, Length_R, false, true, Length_L, Length, 800.0f, 500.0f},
    {Width, Width_R, false, true, Width_L, Width, 90.0f, 40.0f},
    {MaxRotation, Rotation_R, true, false, -1, -1, 0.6f, 0.3f},
    {Offset_X, Offset_X_R, false, false, -1, -1, 12.0f, 4.0f},
    {Offset_Y, Offset_Y_R, false, false, -1, -1, 9.0f, 3.0f},
    {Tilt, Tilt_R, false, false, -1, -1, 2.0f, 0.5f},
    {MaxRowOffset, MinRowOffset, true, true, RowOffset_L, MinRowOffset, 0.7f, 0.2f},
};

using Range = std::pair<float, float>;
using Ranges = std::map<ParamID, Range>;

struct Expected {
    float stored;
    Ranges standardRanges, variationRanges;
};

struct State {
    bool standardOpen, variationOpen, lockOn, clampOn, partnerNaN;
};

// Follows the accessor's order of decisions. A closed Standard rollout ends everything before the
// lock, and the lock ends everything before the clamp. A closed rollout only skips the limits, so
// Variation pairs are clamped even with their rollout shut.
Expected Model(const Pair& pair, bool writeMax, float v, const State& s) {
    Expected e{v, {}, {}};
    const bool open = pair.standard ? s.standardOpen : s.variationOpen;
    Ranges& ranges = pair.standard ? e.standardRanges : e.variationRanges;
    // Pairs of the Standard rollout are looked after only while that rollout shows.
    if (pair.standard && !s.standardOpen) return e;
    const ParamID self = writeMax ? pair.max : pair.min;
    // Offset pairs carry no lock here, so Offset_L never stops their clamping.
    if (pair.lock >= 0 && s.lockOn) {
        if (self == pair.lockMaster) ranges[self] = {0.0f, pair.percent ? 100.0f : FLT_MAX};
        return e;
    }
    const float partner = s.partnerNaN ? kNaN : (writeMax ? pair.minValue : pair.maxValue);
    if (s.clampOn) {
        if (writeMax && v < partner) e.stored = partner;
        if (!writeMax && v > partner) e.stored = partner;
    }
    if (!open) return e;
    const float shown = pair.percent ? 100.0f : 1.0f;
    const float top = pair.percent ? 100.0f : FLT_MAX;
    // Example: writing Length 500 against Length_R 800 with clamping on stores 800 and gives
    // Length_R the limits 0 to 800 and Length 800 to FLT_MAX. For a percent pair, writing
    // Rotation_R 0.5 against MaxRotation 0.3 gives 0 to 30 and 30 to 100. Only the final limits
    // are compared, so the order in which the accessor sets them is not modelled.
    if (writeMax) {
        ranges[pair.min] = {0.0f, shown * e.stored};
        ranges[pair.max] = {shown * partner, top};
    } else {
        ranges[pair.max] = {shown * e.stored, top};
        ranges[pair.min] = {0.0f, shown * partner};
    }
    return e;
}

// A NaN partner makes NaN limits and can leave a NaN stored, so two NaNs count as equal.
bool Same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

class AccessorTest : public testing::ModifierFixture {
  protected:
    // The switch lives in the one static accessor, so it is turned back on here lest a failed case
    // leave it off for later tests.
    void TearDown() override {
        mod->pblock->CloseAllMaps();
        theMinMaxAccessor.EnableClamping();
        ModifierFixture::TearDown();
    }

    // Every pair at its starting values, every lock off, no rollout open.
    void Reset(bool partnerNaN, const Pair& written, bool writeMax) {
        // Maps are closed before the writes, so none of them records limits.
        mod->pblock->CloseAllMaps();
        ClampingOff unclamped;
        for (ParamID lock : {Length_L, Width_L, RowOffset_L, Offset_L}) SetInt(lock, 0);
        for (const Pair& p : kPairs) {
            Set(p.max, p.maxValue);
            Set(p.min, p.minValue);
        }
        // The NaN goes into the partner of the parameter about to be written, after the starting
        // values.
        if (partnerNaN) Set(writeMax ? written.min : written.max, kNaN);
    }

    // The limits recorded on a rollout for the fourteen pair parameters.
    Ranges RangesOf(MapID id) {
        Ranges out;
        IParamMap2* map = mod->pblock->GetMap(id);
        // A closed rollout has no map and yields no limits; GetRange is true only for parameters
        // with recorded limits.
        if (!map) return out;
        for (const Pair& p : kPairs) {
            for (ParamID param : {p.max, p.min}) {
                float low = 0.0f, high = 0.0f;
                if (map->GetRange(param, low, high)) out[param] = {low, high};
            }
        }
        return out;
    }
};

void ExpectRanges(const Ranges& actual, const Ranges& expected) {
    // Sizes are compared first, so limits on a parameter the model does not expect also fail.
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [id, range] : expected) {
        auto it = actual.find(id);
        ASSERT_NE(it, actual.end()) << "no limits for " << id;
        EXPECT_TRUE(Same(it->second.first, range.first)) << id << " low " << it->second.first;
        EXPECT_TRUE(Same(it->second.second, range.second)) << id << " high " << it->second.second;
    }
}

TEST_F(AccessorTest, EveryRowInEveryStateMatchesTheModel) {
    int cases = 0;
    for (const Pair& pair : kPairs) {
        for (bool writeMax : {true, false}) {
            const float partner = writeMax ? pair.minValue : pair.maxValue;
            // Below, equal to and above the partner, and NaN: for Width's maximum against its
            // minimum 40 these are 20, 40, 60 and NaN.
            const float values[] = {partner * 0.5f, partner, partner * 1.5f, kNaN};
            // Each of the five bits switches one flag of State, in the order of its fields.
            for (int bits = 0; bits < 32; ++bits) {
                const State s{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0,
                              (bits & 16) != 0};
                if (s.lockOn && pair.lock < 0) continue;
                for (float v : values) {
                    const ParamID id = writeMax ? pair.max : pair.min;
                    SCOPED_TRACE(::testing::Message()
                                 << "param " << id << " v " << v << " standard " << s.standardOpen
                                 << " variation " << s.variationOpen << " lock " << s.lockOn
                                 << " clamp " << s.clampOn << " partner NaN " << s.partnerNaN);
                    // The lock is set and the rollouts opened only after Reset, so the reset
                    // writes record no limits.
                    Reset(s.partnerNaN, pair, writeMax);
                    if (s.lockOn) SetInt(pair.lock, 1);
                    if (s.standardOpen) mod->pblock->OpenMap(RolloutBoardSizeStandard);
                    if (s.variationOpen) mod->pblock->OpenMap(RolloutVariationPerBoard);
                    if (!s.clampOn) theMinMaxAccessor.DisableClamping();

                    Set(id, v);
                    theMinMaxAccessor.EnableClamping();

                    const Expected e = Model(pair, writeMax, v, s);
                    EXPECT_TRUE(Same(GetF(id), e.stored)) << "stored " << GetF(id);
                    ExpectRanges(RangesOf(RolloutBoardSizeStandard), e.standardRanges);
                    ExpectRanges(RangesOf(RolloutVariationPerBoard), e.variationRanges);
                    ++cases;
                }
            }
        }
    }
    EXPECT_GT(cases, 0);
}

TEST_F(AccessorTest, WorkedExamples) {
    // Length 500 against Length_R 800, lock off, clamping on, Standard rollout open.
    {
        // Length_R gets 800 with clamping and the lock off, so only the following write is
        // clamped.
        ClampingOff unclamped;
        SetInt(Length_L, 0);
        Set(Length_R, 800.0f);
    }
    IParamMap2* standard = mod->pblock->OpenMap(RolloutBoardSizeStandard);
    Set(Length, 500.0f);
    EXPECT_EQ(GetF(Length), 800.0f);
    float low = 0, high = 0;
    ASSERT_TRUE(standard->GetRange(Length_R, low, high));
    EXPECT_EQ(low, 0.0f);
    EXPECT_EQ(high, 800.0f);
    ASSERT_TRUE(standard->GetRange(Length, low, high));
    EXPECT_EQ(low, 800.0f);
    EXPECT_EQ(high, 3.4028235e38f);

    // The same write with the rollout closed is stored as given.
    mod->pblock->CloseMap(RolloutBoardSizeStandard);
    Set(Length, 500.0f);
    EXPECT_EQ(GetF(Length), 500.0f);

    // Rotation_R 0.5 against MaxRotation 0.3 gives 0.3, with or without a rollout; the spinners
    // show percent.
    Set(MaxRotation, 0.3f);
    Set(Rotation_R, 0.5f);
    EXPECT_EQ(GetF(Rotation_R), 0.3f);
    IParamMap2* variation = mod->pblock->OpenMap(RolloutVariationPerBoard);
    Set(Rotation_R, 0.5f);
    EXPECT_EQ(GetF(Rotation_R), 0.3f);
    ASSERT_TRUE(variation->GetRange(MaxRotation, low, high));
    EXPECT_FLOAT_EQ(low, 30.0f);
    EXPECT_EQ(high, 100.0f);
    ASSERT_TRUE(variation->GetRange(Rotation_R, low, high));
    EXPECT_EQ(low, 0.0f);
    EXPECT_FLOAT_EQ(high, 30.0f);

    // Offset_Y is clamped against Offset_Y_R even with Offset_L on.
    SetInt(Offset_L, 1);
    Set(Offset_Y_R, 0.0f);
    Set(Offset_Y, 4.0f);
    Set(Offset_Y_R, 6.0f);
    EXPECT_EQ(GetF(Offset_Y_R), 4.0f);
}

TEST_F(AccessorTest, OtherParametersAreLeftAlone) {
    mod->pblock->OpenMap(RolloutBoardSizeStandard);
    mod->pblock->OpenMap(RolloutVariationPerBoard);
    for (ParamID id : {GroutLength, GroutWidth, RotationSpread, Offset_X_S, Tilt_S, MaxOverlap,
                       Scale, Extrude, Outline}) {
        SCOPED_TRACE(id);
        // Parameters outside the fourteen find no row: -7 is stored as given and no limits appear,
        // even with both rollouts open.
        Set(id, -7.0f);
        EXPECT_EQ(GetF(id), -7.0f);
        EXPECT_TRUE(RangesOf(RolloutBoardSizeStandard).empty());
        EXPECT_TRUE(RangesOf(RolloutVariationPerBoard).empty());
    }
}

TEST_F(AccessorTest, ClampingSwitchIsSharedByEveryInstance) {
    auto* other = static_cast<PlanksetMod*>(GetPlanksetModDesc()->Create(FALSE));
    ASSERT_NE(other, nullptr);
    theMinMaxAccessor.DisableClamping();
    other->pblock->SetValue(Tilt_R, 0, 5.0f, 0);  // above Tilt (0)
    Set(Tilt_R, 5.0f);
    theMinMaxAccessor.EnableClamping();
    EXPECT_EQ(other->pblock->GetFloat(Tilt_R, 0, 0), 5.0f);
    EXPECT_EQ(GetF(Tilt_R), 5.0f);
    other->pblock->SetValue(Tilt_R, 0, 6.0f, 0);
    // With clamping back on, 6 against the other modifier's Tilt of 0 is lowered to 0: the switch
    // acts on every modifier at once.
    EXPECT_EQ(other->pblock->GetFloat(Tilt_R, 0, 0), 0.0f);
    other->DeleteThis();
}

}  // namespace
}  // namespace plankset
