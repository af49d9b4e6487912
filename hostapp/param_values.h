// Setting a plug-in's parameters by name, as the host's scripts do: the name is an internal
// name or an alias of the block, the value is written in the units the rollouts show
// (percent, degrees) and stored in the block's own units (fractions, radians).
#pragma once

#include <string>
#include <string_view>

#include "host/geom/color.h"
#include "host/params/paramblock2.h"

namespace hostapp {

// A value in the form a parameter stores it: an integer, a float or a colour.
struct StoredValue {
    StoredValue() = default;
    constexpr StoredValue(bool isInteger, int integer, float number)
        : isInt(isInteger), i(integer), f(number) {}
    constexpr explicit StoredValue(const Color& c) : isColor(true), color(c) {}

    bool isInt = false;
    int i = 0;
    float f = 0.0f;
    bool isColor = false;
    Color color;
};

// Converts text, written in the units a parameter of that type shows, to the stored value:
// percent to a fraction (TYPE_PCNT_FRAC), degrees to radians (TYPE_ANGLE), 0/1/true/false/
// on/off to 0 or 1 (TYPE_BOOL), whole numbers only for integer types, and "r,g,b" with each
// channel from 0 to 255, as the colour swatches show it, to a colour of 0 to 1 (TYPE_RGBA).
// Numbers must be finite.
// False, with a message in error, for text that does not parse or a type that cannot be set
// from one number.
bool ParseShownValue(int type, std::string_view text, StoredValue& value, std::string& error);

// Sets the parameter named name (case-insensitive; internal name or alias) to text in shown
// units, at time 0 through SetValue so that the owner hears of the change. A table of numbers
// or switches takes "v1,v2,..." with one value for each entry it has. False, with a message
// in error, when the name is unknown or the value cannot be set (nothing of a table is
// written when a value is bad or their number differs from the table's).
bool SetParamFromText(IParamBlock2& block, std::string_view name, std::string_view text,
                      std::string& error);
// The same from one "name=value" argument.
bool SetParamAssignment(IParamBlock2& block, std::string_view assignment, std::string& error);

// The FloorPattern value of a pattern name (standard, herringbone, chevron, basketweave,
// hexagon; case-insensitive); false for any other name.
bool PatternValue(std::string_view name, int& value);

}  // namespace hostapp
