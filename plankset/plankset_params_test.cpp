/*
 * Checks the block description against fixed expectations: each parameter's position, id, internal
 * name, type, flags and default as a new instance reads it. It also checks the ranges in the units
 * the UI shows, local names looked up through the class descriptor's string table, alias names,
 * and the rollouts with the pattern bits that choose them. PresetText walks the descriptor's
 * parameters in order, so the order checked here is also the order of a preset file's keys.
 */
#include "plankset/plankset_params.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "plankset/testing/modifier_fixture.h"

namespace plankset {
namespace {

using ParamsTest = testing::ModifierFixture;

// value is compared as an int for integer, boolean and radio-button types and as a float for the
// others; it is ignored for the matrix, which must be the identity.
struct Expected {
    ParamID id;
    const wchar_t* name;
    int type;
    double value;  // stored units
};

// Every parameter of the block with its type and default.
const Expected kDefaults[] = {
    {Length, L"Length", TYPE_WORLD, 1000},
    {Length_L, L"Length_L", TYPE_BOOL, 1},
    {Length_R, L"Length_R", TYPE_WORLD, 1000},
    {Length_S, L"Length_S", TYPE_FLOAT, 0.5},
    {Width, L"Width", TYPE_WORLD, 70},
    {Width_L, L"Width_L", TYPE_BOOL, 1},
    {Width_R, L"Width_R", TYPE_WORLD, 70},
    {Width_S, L"Width_S", TYPE_FLOAT, 0.5},
    {GroutLength, L"GroutLength", TYPE_WORLD, 0.2},
    {GroutWidth, L"GroutWidth", TYPE_WORLD, 0.2},
    {Grout_L, L"Grout_L", TYPE_BOOL, 1},
    {UnnamedInt11, L"", TYPE_INT, 1},
    {UnnamedInt12, L"", TYPE_INT, 1},
    {MaxRotation, L"MaxRotation", TYPE_PCNT_FRAC, 0},
    {Rotation_R, L"Rotation_R", TYPE_PCNT_FRAC, 0},
    {RotationSpread, L"RotationSpread", TYPE_FLOAT, 0.5},
    {Offset_X, L"Offset_X", TYPE_FLOAT, 0},
    {Offset_X_R, L"Offset_X_R", TYPE_FLOAT, 0},
    {Offset_X_S, L"Offset_X_S", TYPE_FLOAT, 0.5},
    {Offset_Y, L"Offset_Y", TYPE_FLOAT, 0},
    {Offset_Y_R, L"Offset_Y_R", TYPE_FLOAT, 0},
    {Offset_Y_S, L"Offset_Y_S", TYPE_FLOAT, 0.5},
    {Offset_L, L"Offset_L", TYPE_BOOL, 1},
    {Tilt, L"Tilt", TYPE_FLOAT, 0},
    {Tilt_R, L"Tilt_R", TYPE_FLOAT, 0},
    {Tilt_S, L"Tilt_S", TYPE_FLOAT, 0.5},
    {MaxOverlap, L"MaxOverlap", TYPE_FLOAT, 0},
    {Scale, L"Scale", TYPE_PCNT_FRAC, 1},
    {Seed, L"Seed", TYPE_INT, 12345},
    {Direction, L"Direction", TYPE_ANGLE, 0},
    {ObjOffsetX, L"ObjOffsetX", TYPE_FLOAT, 0},
    {ObjOffsetY, L"ObjOffsetY", TYPE_FLOAT, 0},
    {MinRowOffset, L"MinRowOffset", TYPE_PCNT_FRAC, 0.2},
    {UVChannel, L"UVChannel", TYPE_INT, 1},
    {FlipU, L"FlipU", TYPE_BOOL, 1},
    {FlipV, L"FlipV", TYPE_BOOL, 1},
    {RandomOffsetU, L"RandomOffsetU", TYPE_BOOL, 1},
    {RandomOffsetV, L"RandomOffsetV", TYPE_BOOL, 1},
    {DoWeld, L"DoWeld", TYPE_BOOL, 0},
    {Weld, L"Weld", TYPE_FLOAT, 0.05},
    {DoExtrude, L"DoExtrude", TYPE_BOOL, 1},
    {Extrude, L"Extrude", TYPE_FLOAT, 1},
    {DoBevel, L"DoBevel", TYPE_BOOL, 1},
    {Bevel, L"Bevel", TYPE_FLOAT, 0.5},
    {BevelL, L"BevelL", TYPE_BOOL, 1},
    {Outline, L"Outline", TYPE_FLOAT, 0.5},
    {BevelSegments, L"BevelSegments", TYPE_INT, 0},
    {UnnamedFloat48, L"", TYPE_FLOAT, 2.5},
    {FloorPattern, L"FloorPattern", TYPE_INT, 2},
    {ChevronAngle, L"ChevronAngle", TYPE_ANGLE, 0.7853982},
    {HerringboneParallels, L"HerringboneParallels", TYPE_INT, 1},
    {BasketWeaveSubBoards, L"BasketWeaveSubBoards", TYPE_INT, 3},
    {LiveUpdate, L"LiveUpdate", TYPE_RADIOBTN_INDEX, 1},
    {ModifierCenter, L"ModifierCenter", TYPE_MATRIX3, 0},
    {MaxRowOffset, L"MaxRowOffset", TYPE_PCNT_FRAC, 0.2},
    {RowOffset_L, L"RowOffset_L", TYPE_BOOL, 1},
    {WarnMaxBoard, L"WarnMaxBoard", TYPE_INT, 10000},
};

TEST_F(ParamsTest, EveryParameterInOrderWithItsDefault) {
    const ParamBlockDesc2& desc = PlanksetParamBlockDesc;
    // 57 parameters: ids 0 to 57 are 58 values, less the missing 13.
    ASSERT_EQ(desc.Count(), 57);
    EXPECT_EQ(desc.ID, 0);
    EXPECT_EQ(desc.intName, L"params");
    EXPECT_EQ(desc.refNo, 0);
    int index = 0;
    for (const Expected& e : kDefaults) {
        SCOPED_TRACE(::testing::Message() << "id " << e.id);
        // Position matters as well as presence: index k must hold kDefaults[k], so from
        // MaxRotation on each parameter sits one index below its id (id 14 at index 13).
        const ParamDef& def = desc.paramdefs[static_cast<std::size_t>(index)];
        EXPECT_EQ(def.id, e.id);
        EXPECT_EQ(def.intName, e.name);
        EXPECT_EQ(def.type, e.type);
        EXPECT_EQ(def.flags, 0);  // nothing is animatable
        if (e.type == TYPE_MATRIX3) {
            EXPECT_TRUE(mod->pblock->GetMatrix3(e.id, 0, 0).IsIdentity());
        } else if (e.type == TYPE_INT || e.type == TYPE_BOOL || e.type == TYPE_RADIOBTN_INDEX) {
            EXPECT_EQ(GetI(e.id), static_cast<int>(e.value));
        } else {
            // The double is narrowed to float and compared exactly, so ChevronAngle must hold
            // exactly the float nearest 0.7853982.
            EXPECT_EQ(GetF(e.id), static_cast<float>(e.value));
        }
        ++index;
    }
    EXPECT_EQ(desc.IDtoIndex(13), -1);
    // Index 13 holds id 14 because of the gap, while id 13 has no index.
    EXPECT_EQ(desc.IndextoID(13), MaxRotation);
}

TEST_F(ParamsTest, RangesInShownUnits) {
    struct Range {
        ParamID id;
        double low, high;
    };
    // Bounds are in shown units, not stored ones: ChevronAngle's default is stored as 0.7853982,
    // yet its range reads -80 to 80.
    const Range ranges[] = {
        {Length, 0, FLT_MAX},           {MaxRotation, 0, 100},   {Scale, 0, FLT_MAX},
        {Direction, -180, 180},         {ChevronAngle, -80, 80}, {Seed, 0, 2147483647},
        {HerringboneParallels, 1, 100}, {Weld, 0, 100},          {UnnamedInt11, 1, 2147483647},
    };
    for (const Range& r : ranges) {
        const ParamDef* def = PlanksetParamBlockDesc.GetParamDef(r.id);
        // ASSERT stops at the first parameter that lacks a range, before its bounds are read.
        ASSERT_TRUE(def && def->hasRange) << r.id;
        EXPECT_EQ(def->rangeLow, r.low) << r.id;
        EXPECT_EQ(def->rangeHigh, r.high) << r.id;
    }
    for (ParamID noRange : {Extrude, Bevel, UVChannel, FloorPattern}) {
        EXPECT_FALSE(PlanksetParamBlockDesc.GetParamDef(noRange)->hasRange) << noRange;
    }
}

TEST_F(ParamsTest, LocalNamesComeFromTheStringTable) {
    ClassDesc2* cd = GetPlanksetModDesc();
    auto localName = [&](ParamID id) -> std::wstring {
        // localName is a resource id looked up through the class descriptor, so these names depend
        // on the loaded module's string table.
        const wchar_t* s = cd->GetRsrcString(PlanksetParamBlockDesc.GetParamDef(id)->localName);
        // A null string comes back as empty, which is what Seed is expected to give.
        return s ? s : L"";
    };
    EXPECT_EQ(localName(GroutLength), L"Gap Length");
    EXPECT_EQ(localName(MaxRotation), L"Rotation (%)");
    EXPECT_EQ(localName(Offset_Y), L"Offset Y");
    EXPECT_EQ(localName(MaxRowOffset), L"Max Row Offset %");
    EXPECT_EQ(localName(ChevronAngle), L"Chevron Angle");
    EXPECT_EQ(localName(Seed), L"");
}

TEST_F(ParamsTest, AliasesReachTheirParameters) {
    IParamBlock2* pb = mod->pblock;
    // Two aliases lead to Length; a write through an alias changes the parameter it names, as
    // GroutSize shows with GroutLength.
    EXPECT_EQ(pb->FindParam(L"HexRadius"), Length);
    EXPECT_EQ(pb->FindParam(L"BasketWeaveLenWid"), Length);
    EXPECT_EQ(pb->FindParam(L"GroutSize"), GroutLength);
    pb->SetValue(pb->FindParam(L"GroutSize"), 0, 3.0f, 0);
    EXPECT_EQ(GetF(GroutLength), 3.0f);
    EXPECT_EQ(pb->FindParam(L""), -1);  // the unnamed parameters are not reachable by name
}

TEST_F(ParamsTest, RolloutsAndTheirTestFlags) {
    const auto& maps = PlanksetParamBlockDesc.maps;
    ASSERT_EQ(maps.size(), 13u);
    // The descriptor keeps Update (11) before Presets (10), so a map's position in the list is not
    // its id.
    const MapID order[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10, 12};
    // Only the five board-size rollouts carry a test flag, each equal to its pattern's bit; the
    // other eight carry 0.
    const int flags[] = {0, 2, 4, 8, 16, 32, 0, 0, 0, 0, 0, 0, 0};
    for (std::size_t k = 0; k < 13; ++k) {
        EXPECT_EQ(maps[k].id, order[k]);
        EXPECT_EQ(maps[k].testFlags, flags[k]);
    }
    const ParamDef* pattern = PlanksetParamBlockDesc.GetParamDef(FloorPattern);
    // The selector offers only the five single-bit values, in order, while a value written
    // directly, such as the modifier test's 6, can combine bits.
    EXPECT_EQ(pattern->ui.itemValues, (std::vector<int>{2, 4, 8, 16, 32}));
}

}  // namespace
}  // namespace plankset
