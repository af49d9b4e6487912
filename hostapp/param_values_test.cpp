/*
 * Tests parsing and setting against a block built from testBlockDesc. The block holds one
 * parameter of each kind the parser handles, plus a matrix, an unnamed one and a texture-map
 * table. Each test that writes makes its own Owner, so its values start from the defaults. The
 * owner's record of notifications lets tests check that failed writes reported nothing. Floats are
 * compared with EXPECT_EQ, so expected values must be the exact single-precision results.
 */
#include "hostapp/param_values.h"

#include <gtest/gtest.h>

#include <vector>

#include "hostapp/testing/param_block_owner.h"

namespace hostapp {
namespace {

// Ids follow declaration order from 0, and each one names its row in testBlockDesc.
enum TestParam : ParamID {
    kLength,
    kRatio,
    kTurn,
    kCount,
    kEnabled,
    kMode,
    kFrame,
    kUnnamed,
    kPlain,
    kTint,
    kWeights,
    kSwitches,
    kShares,
    kMaps,
};

test_blocks::TestClassDesc testClassDesc(L"ParamValuesTest", Class_ID(0x1234, 0x5678));
// clang-format off
ParamBlockDesc2 testBlockDesc(
    0, L"params", 0, &testClassDesc, 0,
    kLength, L"Length", TYPE_WORLD, 0, 0, p_default, 1000.0f, p_end,
    kRatio, L"Ratio", TYPE_PCNT_FRAC, 0, 0, p_default, 0.2f, p_end,
    kTurn, L"Turn", TYPE_ANGLE, 0, 0, p_end,
    kCount, L"Count", TYPE_INT, 0, 0, p_default, 3, p_end,
    kEnabled, L"Enabled", TYPE_BOOL, 0, 0, p_default, 1, p_end,
    kMode, L"Mode", TYPE_RADIOBTN_INDEX, 0, 0, p_end,
    kFrame, L"Frame", TYPE_MATRIX3, 0, 0, p_end,
    kUnnamed, L"", TYPE_INT, 0, 0, p_default, 9, p_end,
    kPlain, L"Plain", TYPE_FLOAT, 0, 0, p_end,
    kTint, L"Tint", TYPE_RGBA, 0, 0, p_end,
    kWeights, L"Weights", TYPE_INT_TAB, 3, P_VARIABLE_SIZE, 0, p_default, 1, p_end,
    kSwitches, L"Switches", TYPE_BOOL_TAB, 3, P_VARIABLE_SIZE, 0, p_default, 1, p_end,
    kShares, L"Shares", TYPE_FLOAT_TAB, 2, P_VARIABLE_SIZE, 0, p_default, 0.5f, p_end,
    kMaps, L"Maps", TYPE_TEXMAP_TAB, 0, P_VARIABLE_SIZE, 0, p_end,
    p_end);
// clang-format on

// The block's owner, recording which parameter each change notification was about.
class Owner : public test_blocks::BlockOwner {
  public:
    // The alias "Size" lets tests reach Length by a second name, as "size=800" does.
    Owner() : BlockOwner(testBlockDesc) { block->DefineParamAlias(L"Size", kLength); }
};

// Each case checks isInt, i and f of the parse; colours have their own test.
TEST(ParamValues, ConvertsFromTheUnitsTheRolloutsShow) {
    struct Case {
        int type;
        const char* text;
        StoredValue expected;
    };
    const Case cases[] = {
        {TYPE_WORLD, "800", {false, 0, 800.0f}},
        {TYPE_WORLD, " 1e3 ", {false, 0, 1000.0f}},
        {TYPE_FLOAT, "+0.1", {false, 0, 0.1f}},
        {TYPE_FLOAT, "-2.5", {false, 0, -2.5f}},
        // Percent: the stored value is the shown one divided by 100.
        {TYPE_PCNT_FRAC, "35", {false, 0, 0.35f}},
        {TYPE_PCNT_FRAC, "100", {false, 0, 1.0f}},
        {TYPE_PCNT_FRAC, "-12.5", {false, 0, -0.125f}},
        // Degrees: the stored value is in radians, converted in single precision.
        {TYPE_ANGLE, "45", {false, 0, 0.7853982f}},
        {TYPE_ANGLE, "-180", {false, 0, -3.1415927f}},
        {TYPE_ANGLE, "90", {false, 0, 1.5707964f}},
        {TYPE_ANGLE, "0", {false, 0, 0.0f}},
        // Single precision throughout: a double-precision product would round to 0.30194196.
        {TYPE_ANGLE, "17.3", {false, 0, 0.30194193f}},
        {TYPE_INT, "12", {true, 12, 0.0f}},
        {TYPE_INT, "-7", {true, -7, 0.0f}},
        {TYPE_INT, "12.0", {true, 12, 0.0f}},
        {TYPE_INT, "2147483647", {true, 2147483647, 0.0f}},
        {TYPE_RADIOBTN_INDEX, "1", {true, 1, 0.0f}},
        {TYPE_BOOL, "1", {true, 1, 0.0f}},
        {TYPE_BOOL, "TRUE", {true, 1, 0.0f}},
        {TYPE_BOOL, "on", {true, 1, 0.0f}},
        {TYPE_BOOL, "0", {true, 0, 0.0f}},
        {TYPE_BOOL, "False", {true, 0, 0.0f}},
        {TYPE_BOOL, "off", {true, 0, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " as type " + std::to_string(c.type));
        StoredValue v;
        std::string error;
        // ASSERT stops the whole test at the first case that fails to parse, so later cases are
        // not reported until that one passes.
        ASSERT_TRUE(ParseShownValue(c.type, c.text, v, error)) << error;
        EXPECT_EQ(v.isInt, c.expected.isInt);
        EXPECT_EQ(v.i, c.expected.i);
        EXPECT_EQ(v.f, c.expected.f);
    }
}

TEST(ParamValues, ColoursAreWrittenAsTheSwatchesShowThem) {
    struct Case {
        const char* text;
        Color expected;
    };
    // 127.5 / 255 gives 0.5, so channels need not be whole.
    const Case cases[] = {
        {"255,0,127.5", Color(1.0f, 0.0f, 0.5f)},
        {" 51 , 102,153 ", Color(0.2f, 0.4f, 0.6f)},
        {"0,0,0", Color(0.0f, 0.0f, 0.0f)},
        {"180,120,70", Color(180.0f / 255.0f, 120.0f / 255.0f, 70.0f / 255.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StoredValue v;
        std::string error;
        ASSERT_TRUE(ParseShownValue(TYPE_RGBA, c.text, v, error)) << error;
        EXPECT_TRUE(v.isColor);
        EXPECT_FALSE(v.isInt);
        EXPECT_EQ(v.color, c.expected);
    }
}

TEST(ParamValues, RejectsWhatDoesNotParse) {
    struct Case {
        int type;
        const char* text;
    };
    // Each case fails for its own reason. "1.5mm" leaves text unread, "nan" and "inf" are not
    // finite, and "1e39" overflows a float. "0x10" reads only "0", and "2147483648" is above int
    // max. The RGBA cases drop a channel, add one, leave 0 to 255 or use blanks as separators.
    const Case cases[] = {
        {TYPE_WORLD, ""},
        {TYPE_WORLD, "abc"},
        {TYPE_WORLD, "1.5mm"},
        {TYPE_WORLD, "nan"},
        {TYPE_FLOAT, "inf"},
        {TYPE_PCNT_FRAC, "1e39"},
        {TYPE_ANGLE, "0x10"},
        {TYPE_ANGLE, "--1"},
        {TYPE_INT, "1.5"},
        {TYPE_INT, "2147483648"},
        {TYPE_INT, "seven"},
        {TYPE_INT, ""},
        {TYPE_RADIOBTN_INDEX, "0.5"},
        {TYPE_BOOL, "2"},
        {TYPE_BOOL, "yes"},
        {TYPE_BOOL, ""},
        {TYPE_MATRIX3, "1"},
        {TYPE_FLOAT_TAB, "1"},
        // Colours: three channels, each 0 to 255.
        {TYPE_RGBA, "1,2"},
        {TYPE_RGBA, "1,2,3,4"},
        {TYPE_RGBA, "256,0,0"},
        {TYPE_RGBA, "0,-1,0"},
        {TYPE_RGBA, "red"},
        {TYPE_RGBA, "1,,3"},
        {TYPE_RGBA, "0.1 0.2 0.3"},
        {TYPE_RGBA, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "' as type " + std::to_string(c.type));
        StoredValue v;
        std::string error;
        EXPECT_FALSE(ParseShownValue(c.type, c.text, v, error));
        // Every rejection must also leave a message.
        EXPECT_FALSE(error.empty());
    }
}

TEST(ParamValues, SetsByNameOrAliasThroughTheBlock) {
    Owner owner;
    IParamBlock2& block = *owner.block;
    std::string error;
    // Names differ in case from their definitions ("ratio", "TURN"). Each step is asserted, so a
    // failure stops the test before the checks below.
    ASSERT_TRUE(SetParamAssignment(block, "ratio=35", error)) << error;
    ASSERT_TRUE(SetParamAssignment(block, "TURN=45", error)) << error;
    ASSERT_TRUE(SetParamAssignment(block, "size=800", error)) << error;  // the alias of Length
    ASSERT_TRUE(SetParamAssignment(block, "Enabled=off", error)) << error;
    // 1e2 is a whole number written with an exponent and must land as 100.
    ASSERT_TRUE(SetParamAssignment(block, "Count=1e2", error)) << error;
    ASSERT_TRUE(SetParamFromText(block, "Mode", "2", error)) << error;
    ASSERT_TRUE(SetParamAssignment(block, "tint=255,51,0", error)) << error;
    EXPECT_FALSE(SetParamAssignment(block, "Plain=1=2", error));  // "1=2" is no number

    // Stored values are in block units: 35 percent is 0.35, and 45 degrees is 0.7853982 radians.
    EXPECT_EQ(block.GetFloat(kRatio), 0.35f);
    EXPECT_EQ(block.GetFloat(kTurn), 0.7853982f);
    EXPECT_EQ(block.GetFloat(kLength), 800.0f);
    EXPECT_EQ(block.GetInt(kEnabled), 0);
    EXPECT_EQ(block.GetInt(kCount), 100);
    EXPECT_EQ(block.GetInt(kMode), 2);
    EXPECT_EQ(block.GetColor(kTint), Color(1.0f, 0.2f, 0.0f));
    // Every value went through SetValue, so the owner heard of each change in order.
    EXPECT_EQ(owner.heard,
              (std::vector<ParamID>{kRatio, kTurn, kLength, kEnabled, kCount, kMode, kTint}));
}

TEST(ParamValues, UnknownNamesAndUnsettableParametersChangeNothing) {
    Owner owner;
    IParamBlock2& block = *owner.block;
    struct Case {
        const char* assignment;
        const char* message;
    };
    // Each case fails at a different stage. These are the name=value split, the lookup (an unknown
    // name, the empty name or a prefix of a real name), the type, and the parse.
    const Case cases[] = {
        {"Nope=1", "unknown parameter 'Nope'"},
        {"=9", "unknown parameter ''"},  // the unnamed parameter is out of reach
        {"Len=5", "unknown parameter 'Len'"},
        {"Length", "expected name=value"},
        {"Frame=1", "cannot be set"},
        {"Length=", "not a number"},
        {"Count=3.5", "not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        std::string error;
        EXPECT_FALSE(SetParamAssignment(block, c.assignment, error));
        // Only a fragment of each message is matched, so the wording around it may change.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // No failed assignment may reach SetValue. So the owner heard nothing, and the defaults stay:
    // Length 1000, Count 3 and the unnamed parameter 9.
    EXPECT_TRUE(owner.heard.empty());
    EXPECT_EQ(block.GetFloat(kLength), 1000.0f);
    EXPECT_EQ(block.GetInt(kCount), 3);
    EXPECT_EQ(block.GetInt(kUnnamed), 9);
}

TEST(ParamValues, TablesTakeOneValueForEachEntry) {
    Owner owner;
    IParamBlock2& block = *owner.block;
    std::string error;
    // The declared size of 3 is checked first because table writes need exactly one value per
    // entry.
    ASSERT_EQ(block.Count(kWeights), 3);
    // Blanks around entries are trimmed, so " 2" is read as 2.
    ASSERT_TRUE(SetParamAssignment(block, "weights=3,1, 2", error)) << error;
    ASSERT_TRUE(SetParamAssignment(block, "Switches=1,off,true", error)) << error;
    // Shares has two entries, so two values fill it.
    ASSERT_TRUE(SetParamAssignment(block, "Shares=0.25,-4", error)) << error;
    EXPECT_EQ(block.GetInt(kWeights, 0, 0), 3);
    EXPECT_EQ(block.GetInt(kWeights, 0, 1), 1);
    EXPECT_EQ(block.GetInt(kWeights, 0, 2), 2);
    EXPECT_EQ(block.GetInt(kSwitches, 0, 0), 1);
    EXPECT_EQ(block.GetInt(kSwitches, 0, 1), 0);
    EXPECT_EQ(block.GetInt(kSwitches, 0, 2), 1);
    EXPECT_EQ(block.GetFloat(kShares, 0, 0), 0.25f);
    EXPECT_EQ(block.GetFloat(kShares, 0, 1), -4.0f);

    // A bad value anywhere, or a count that is not the table's, writes nothing.
    struct Case {
        const char* assignment;
        const char* message;
    };
    // The count cases parse every value and fail only on the count; the others fail on the named
    // entry. "7,8," and "" fail on an empty entry.
    const Case cases[] = {
        {"Weights=7,8", "has 3 entries, one value each, but 2 were given"},
        {"Weights=7,8,9,10", "but 4 were given"},
        {"Weights=7,x,9", "entry 2: not a whole number"},
        {"Weights=7,8,", "entry 3"},
        {"Weights=", "entry 1"},
        {"Switches=1,maybe,0", "entry 2: not a switch value"},
        {"Shares=1,nan", "entry 2: not a number"},
        {"Maps=1", "a table of this type cannot be set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        EXPECT_FALSE(SetParamAssignment(block, c.assignment, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // The values from the successful writes above are all still in place, so no failure wrote part
    // of a table.
    EXPECT_EQ(block.GetInt(kWeights, 0, 0), 3);
    EXPECT_EQ(block.GetInt(kWeights, 0, 1), 1);
    EXPECT_EQ(block.GetInt(kWeights, 0, 2), 2);
    EXPECT_EQ(block.GetInt(kSwitches, 0, 1), 0);
}

TEST(ParamValues, PatternNames) {
    // Mixed case is accepted, and each name maps to its own value.
    const std::pair<const char*, int> known[] = {
        {"standard", 2}, {"Herringbone", 4}, {"CHEVRON", 8}, {"basketweave", 16}, {"hexagon", 32},
    };
    for (const auto& [name, expected] : known) {
        int value = 0;
        EXPECT_TRUE(PatternValue(name, value)) << name;
        EXPECT_EQ(value, expected) << name;
    }
    // Near misses, the empty name and a value written as a number are all refused.
    for (const char* unknown : {"", "basket weave", "hex", "2"}) {
        int value = -1;
        // value starts at -1 to show that a failed lookup leaves it untouched.
        EXPECT_FALSE(PatternValue(unknown, value)) << unknown;
        EXPECT_EQ(value, -1) << unknown;
    }
}

}  // namespace
}  // namespace hostapp
