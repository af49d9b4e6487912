/*
 * Checks the block description against fixed expectations: its header and single rollout; each
 * parameter's id, script name, type, flags and string id in declaration order; the defaults,
 * ranges and rollout controls; and the names from the string table. It also checks the values a
 * new map holds and that each script name finds its id. Most expected numbers are written out
 * literally, so a change to any of them in the description or the headers shows up here.
 */
#include "tombola/tombola_params.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tombola/testing/map_fixture.h"

namespace tombola {
namespace {

using ParamsTest = testing::MapFixture;

// One row of kParams: what the description must hold at one index, compared field by field with
// the ParamDef found there.
struct Expected {
    ParamID id;
    const wchar_t* name;
    int type;  // with the host's numbers
    int flags;
    int localName;
};

// Every parameter in declaration order: filtering comes before blur.
const Expected kParams[] = {
    {0, L"submaps", 0x80F, 0x1000, 146},  {1, L"all_gamma", 0, 1, 253},
    {2, L"all_hue", 0, 1, 254},           {3, L"all_sat", 0, 1, 265},
    {4, L"rnd_gamma", 0, 1, 255},         {5, L"rnd_hue", 0, 1, 256},
    {6, L"rnd_sat", 0, 1, 257},           {7, L"occ_gamma", 0, 1, 258},
    {8, L"occ_hue", 0, 1, 259},           {9, L"occ_sat", 0, 1, 260},
    {10, L"rnd_by", 1, 0, 261},           {11, L"seed", 1, 1, 50},
    {13, L"filtering", 1, 0, 264},        {12, L"blur", 0, 1, 263},
    {14, L"sub_color", 2, 1, 1076},       {15, L"use_color", 4, 1, 1077},
    {16, L"submap_on", 0x804, 0x1000, 0}, {17, L"probability", 0x801, 0x1000, 0},
    {18, L"rotate", 5, 1, 1078},
};

TEST_F(ParamsTest, DescriptionDeclaresNineteenParametersInOrder) {
    const ParamBlockDesc2& desc = TombolaMapParamBlockDesc;
    EXPECT_EQ(desc.ID, 0);
    EXPECT_EQ(desc.intName, L"params");
    EXPECT_EQ(desc.localName, 0);
    EXPECT_EQ(desc.cd, GetTombolaMapDesc());
    EXPECT_EQ(desc.flags, 6);  // auto-constructed, automatic rollout
    EXPECT_EQ(desc.refNo, 0);
    ASSERT_EQ(desc.maps.size(), 1u);
    EXPECT_EQ(desc.maps[0].dialogTemplate, 114);
    EXPECT_EQ(desc.maps[0].title, 4);
    EXPECT_EQ(desc.maps[0].testFlags, 0);
    EXPECT_EQ(desc.maps[0].rolloutFlags, 0);

    // ASSERT rather than EXPECT, because the loop below indexes kParams by the description's
    // count, which must not exceed the nineteen rows.
    ASSERT_EQ(desc.Count(), 19);
    for (int i = 0; i < desc.Count(); ++i) {
        const Expected& e = kParams[i];
        const ParamDef& def = desc.paramdefs[static_cast<std::size_t>(i)];
        SCOPED_TRACE(::testing::Message() << "index " << i);
        EXPECT_EQ(def.id, e.id);
        EXPECT_EQ(def.intName, e.name);
        EXPECT_EQ(def.type, e.type);
        EXPECT_EQ(def.flags, e.flags);
        EXPECT_EQ(def.localName, e.localName);
        // Only the three table types reach this check, and each must start with no entries,
        // matching the empty tables of a new map.
        if (IsTabType(def.type)) {
            EXPECT_EQ(def.initialCount, 0);
        }
    }
}

TEST_F(ParamsTest, DefaultsAndRangesOfTheDescription) {
    struct Range {
        ParamID id;
        double def, low, high;
    };
    const Range floats[] = {
        {param::all_gamma, 1.0, 0.0, 100.0},
        {param::all_hue, 0.0, -360.0, 360.0},
        {param::all_sat, 100.0, 0.0, 10000.0},
        {param::rnd_gamma, static_cast<double>(0.2f), 0.0, 100.0},
        {param::rnd_hue, 15.0, 0.0, 360.0},
        {param::rnd_sat, 10.0, 0.0, 10000.0},
        {param::occ_gamma, 50.0, 0.0, 100.0},
        {param::occ_hue, 50.0, 0.0, 100.0},
        {param::occ_sat, 50.0, 0.0, 100.0},
        {param::blur, 1.0, static_cast<double>(0.01f), 100.0},
        {param::rotate, 0.0, 0.0, 360.0},
    };
    for (const Range& r : floats) {
        const ParamDef* def = TombolaMapParamBlockDesc.GetParamDef(r.id);
        ASSERT_NE(def, nullptr) << r.id;
        // The float default is compared in single precision, so each expected double is narrowed
        // before the exact comparison. The ranges are compared as doubles, which is why blur's low
        // end is written as the widened 0.01f on both sides.
        EXPECT_EQ(def->defFloat, static_cast<float>(r.def)) << r.id;
        ASSERT_TRUE(def->hasRange) << r.id;
        EXPECT_EQ(def->rangeLow, r.low) << r.id;
        EXPECT_EQ(def->rangeHigh, r.high) << r.id;
    }
    const Range ints[] = {
        {param::rnd_by, 0, 0, 2}, {param::seed, 12345, 1, 99999}, {param::filtering, 0, 0, 2}};
    for (const Range& r : ints) {
        const ParamDef* def = TombolaMapParamBlockDesc.GetParamDef(r.id);
        // The expected double is truncated to the integer default, so 12345.0 becomes 12345.
        EXPECT_EQ(def->defInt, static_cast<int>(r.def)) << r.id;
        EXPECT_EQ(def->rangeLow, r.low) << r.id;
        EXPECT_EQ(def->rangeHigh, r.high) << r.id;
    }
    // The colour default is compared by value with the constant that the description received by
    // address.
    EXPECT_EQ(TombolaMapParamBlockDesc.GetParamDef(param::sub_color)->defColor,
              Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(TombolaMapParamBlockDesc.GetParamDef(param::submap_on)->defInt, 1);
    EXPECT_EQ(TombolaMapParamBlockDesc.GetParamDef(param::probability)->defInt, 1);
    // The tables, the colour and the boolean choice carry no p_range, so their definitions must
    // report none.
    for (ParamID noRange : {param::submaps, param::sub_color, param::use_color, param::submap_on,
                            param::probability}) {
        EXPECT_FALSE(TombolaMapParamBlockDesc.GetParamDef(noRange)->hasRange) << noRange;
    }
}

TEST_F(ParamsTest, RolloutControls) {
    const ParamUIDef& gamma = TombolaMapParamBlockDesc.GetParamDef(param::all_gamma)->ui;
    EXPECT_EQ(gamma.control, TYPE_SPINNER);
    EXPECT_EQ(gamma.editType, EDITTYPE_FLOAT);
    EXPECT_EQ(gamma.ctrlIds, (std::vector<int>{1490, 1496}));
    // The scale is held as a float, so the double passed as static_cast<double>(0.01f) comes back
    // as exactly 0.01f.
    EXPECT_EQ(gamma.scale, 0.01f);
    const ParamUIDef& seed = TombolaMapParamBlockDesc.GetParamDef(param::seed)->ui;
    EXPECT_EQ(seed.editType, EDITTYPE_POS_INT);
    EXPECT_EQ(seed.ctrlIds, (std::vector<int>{1015, 1017}));
    EXPECT_EQ(seed.scale, SPIN_AUTOSCALE);
    const ParamUIDef& by = TombolaMapParamBlockDesc.GetParamDef(param::rnd_by)->ui;
    EXPECT_EQ(by.control, TYPE_RADIO);
    EXPECT_EQ(by.ctrlIds, (std::vector<int>{1002, 1003, 1010}));
    const ParamUIDef& filtering = TombolaMapParamBlockDesc.GetParamDef(param::filtering)->ui;
    EXPECT_EQ(filtering.ctrlIds, (std::vector<int>{1006, 1008, 1009}));
    const ParamUIDef& use = TombolaMapParamBlockDesc.GetParamDef(param::use_color)->ui;
    EXPECT_EQ(use.ctrlIds, (std::vector<int>{1005, 1082}));
    // The explicit p_vals of use_color survive as the radio's value list, textures first.
    EXPECT_EQ(use.itemValues, (std::vector<int>{0, 1}));
    const ParamUIDef& swatch = TombolaMapParamBlockDesc.GetParamDef(param::sub_color)->ui;
    EXPECT_EQ(swatch.control, TYPE_COLORSWATCH);
    EXPECT_EQ(swatch.ctrlIds, (std::vector<int>{1079}));
    // The three tables have no p_ui, so their UI record must be absent.
    for (ParamID none : {param::submaps, param::submap_on, param::probability}) {
        EXPECT_FALSE(TombolaMapParamBlockDesc.GetParamDef(none)->ui.present) << none;
    }
}

TEST_F(ParamsTest, LocalNamesComeFromTheStringTable) {
    ClassDesc2* cd = GetTombolaMapDesc();
    auto localName = [&](ParamID id) -> std::wstring {
        const wchar_t* s = cd->GetRsrcString(TombolaMapParamBlockDesc.GetParamDef(id)->localName);
        // A missing string becomes empty, so the comparison fails with a message instead of
        // building a wstring from null.
        return s ? s : L"";
    };
    EXPECT_EQ(localName(param::submaps), L"Key maps");
    EXPECT_EQ(localName(param::all_sat), L"General Saturation");
    EXPECT_EQ(localName(param::occ_gamma), L"Occurance Gamma");
    EXPECT_EQ(localName(param::seed), L"Random seed");
    EXPECT_EQ(localName(param::sub_color), L"Sub-texture Color");
    EXPECT_EQ(localName(param::rotate), L"Rotate");
    const wchar_t* title = cd->GetRsrcString(TombolaMapParamBlockDesc.maps[0].title);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, L"Parameters");
}

// A new map shows the reset values, which differ from the description's defaults in the three
// random amplitudes.
TEST_F(ParamsTest, NewMapHoldsTheResetValues) {
    // The tables of a new map are empty, matching their zero initial count.
    EXPECT_EQ(pb->Count(param::submaps), 0);
    EXPECT_EQ(pb->Count(param::submap_on), 0);
    EXPECT_EQ(pb->Count(param::probability), 0);
    EXPECT_EQ(pb->GetFloat(param::all_gamma), 1.0f);
    EXPECT_EQ(pb->GetFloat(param::all_hue), 0.0f);
    EXPECT_EQ(pb->GetFloat(param::all_sat), 100.0f);
    EXPECT_EQ(pb->GetFloat(param::rnd_gamma), 0.0f);
    EXPECT_EQ(pb->GetFloat(param::rnd_hue), 0.0f);
    EXPECT_EQ(pb->GetFloat(param::rnd_sat), 0.0f);
    EXPECT_EQ(pb->GetFloat(param::occ_gamma), 50.0f);
    EXPECT_EQ(pb->GetFloat(param::occ_hue), 50.0f);
    EXPECT_EQ(pb->GetFloat(param::occ_sat), 50.0f);
    // The choice parameters are compared with their enum values: each holds its first button.
    EXPECT_EQ(pb->GetInt(param::rnd_by), RandomizeByMaterialId);
    EXPECT_EQ(pb->GetInt(param::seed), 12345);
    EXPECT_EQ(pb->GetFloat(param::blur), 1.0f);
    EXPECT_EQ(pb->GetInt(param::filtering), FilteringPyramidal);
    EXPECT_EQ(pb->GetColor(param::sub_color), Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(pb->GetInt(param::use_color), 0);
    EXPECT_EQ(pb->GetFloat(param::rotate), 0.0f);
}

TEST_F(ParamsTest, ScriptNamesReachTheParameters) {
    // FindParam looks a parameter up by its script name. Every row must lead back to its own id,
    // including filtering and blur despite their swapped order.
    for (const Expected& e : kParams) EXPECT_EQ(pb->FindParam(e.name), e.id) << e.id;
}

}  // namespace
}  // namespace tombola
