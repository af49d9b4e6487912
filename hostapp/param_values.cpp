/*
 * Turns a parameter name and a value typed in the units a rollout shows into a write on a
 * parameter block. SetParamAssignment splits "name=value" and passes both halves to
 * SetParamFromText, which looks the name up and sends tables to SetTableFromText and single values
 * to ParseShownValue. ParseShownValue trims the text, picks a parse by type through the float and
 * whole-number helpers, and returns a StoredValue whose flags choose the SetValue overload.
 * Failures return false with a message in error. PatternValue stands apart and maps pattern names
 * to their values.
 */
#include "hostapp/param_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "hostapp/wide_text.h"

namespace hostapp {

namespace {

// Shown degrees become stored radians the way the host converts them: in single precision,
// by the factor pi / 180.
constexpr float kPi = 3.1415926535f;
// Example: 45 * kDegToRad gives 0.7853982f, the value the tests expect for 45 degrees.
constexpr float kDegToRad = kPi / 180.0f;

// Compares byte by byte and folds only ASCII A to Z, so other bytes must match exactly; texts of
// different lengths never match.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// The text in single quotes. Appended piece by piece: GCC 12 warns falsely of overlapping
// copies in "'" + std::string(...) when optimising.
std::string Quoted(std::string_view s) {
    std::string quoted;
    quoted.reserve(s.size() + 2);
    quoted.push_back('\'');
    quoted.append(s);
    quoted.push_back('\'');
    return quoted;
}

// Strips only spaces and tabs from both ends; an all-blank text becomes empty, and every parse
// below rejects empty text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The whole text as a finite float, rounded once from its decimal form.
bool ParseFiniteFloat(std::string_view s, float& v) {
    // std::from_chars takes no leading '+', so one is dropped first. "+-1" keeps its '+' and
    // fails, and "+" alone is left as it is and fails.
    if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, v);
    // The parse must use every character and be finite: "1.5mm" stops early, "nan" and "inf" parse
    // but are not finite, and "1e39" lies outside float range and sets ec.
    return ec == std::errc() && ptr == end && std::isfinite(v);
}

// The whole text as a whole number that fits an int ("12", "12.0" and "1e3" all qualify).
bool ParseWholeInt(std::string_view s, int& v) {
    if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
    const char* end = s.data() + s.size();
    double d = 0.0;
    // Parsed as a double so that "12.0" and "1e3" are accepted; trunc then rejects any fraction,
    // as in "1.5".
    auto [ptr, ec] = std::from_chars(s.data(), end, d);
    if (ec != std::errc() || ptr != end || !std::isfinite(d) || std::trunc(d) != d) return false;
    // The range test runs before the cast because converting a double outside int range is
    // undefined; "2147483648" fails here.
    if (d < static_cast<double>(std::numeric_limits<int>::min()) ||
        d > static_cast<double>(std::numeric_limits<int>::max())) {
        return false;
    }
    v = static_cast<int>(d);
    return true;
}

}  // namespace

bool ParseShownValue(int type, std::string_view text, StoredValue& value, std::string& error) {
    text = Trim(text);
    const std::string quoted = Quoted(text);
    switch (type) {
        case TYPE_FLOAT:
        case TYPE_WORLD:
        case TYPE_PCNT_FRAC:
        case TYPE_ANGLE: {
            float f = 0.0f;
            if (!ParseFiniteFloat(text, f)) {
                error = "not a number: " + quoted;
                return false;
            }
            // Example: "35" gives 35 / 100 = 0.35f, and "-12.5" gives -0.125f; there is no range
            // check.
            if (type == TYPE_PCNT_FRAC) f = f / 100.0f;
            if (type == TYPE_ANGLE) f = f * kDegToRad;
            value = StoredValue{false, 0, f};
            return true;
        }
        case TYPE_INT:
        case TYPE_RADIOBTN_INDEX: {
            int i = 0;
            if (!ParseWholeInt(text, i)) {
                error = "not a whole number: " + quoted;
                return false;
            }
            value = StoredValue{true, i, 0.0f};
            return true;
        }
        case TYPE_BOOL: {
            // Each spelling is compared ignoring ASCII case, so "TRUE" and "Off" match; anything
            // else, "2" and "yes" included, falls through to the error.
            for (std::string_view on : {"1", "true", "on"}) {
                if (EqualsIgnoreCase(text, on)) {
                    value = StoredValue{true, 1, 0.0f};
                    return true;
                }
            }
            for (std::string_view off : {"0", "false", "off"}) {
                if (EqualsIgnoreCase(text, off)) {
                    value = StoredValue{true, 0, 0.0f};
                    return true;
                }
            }
            error = "not a switch value (0/1, true/false, on/off): " + quoted;
            return false;
        }
        case TYPE_RGBA: {
            // Three channels, each 0 to 255 as the colour swatches show them.
            float channels[3] = {};
            std::string_view rest = text;
            for (int c = 0; c < 3; ++c) {
                // The first two channels end at a comma and the third takes the rest. So "1,2,3,4"
                // leaves "3,4" as the third channel, which fails to parse, and a missing comma
                // gives npos.
                const std::size_t comma = c < 2 ? rest.find(',') : rest.size();
                if (comma == std::string_view::npos ||
                    !ParseFiniteFloat(Trim(rest.substr(0, comma)), channels[c]) ||
                    channels[c] < 0.0f || channels[c] > 255.0f) {
                    error = "not a colour r,g,b with channels 0 to 255: " + quoted;
                    return false;
                }
                // Skips past the comma. With "1,,3" the second channel is empty and fails to
                // parse.
                rest = c < 2 ? rest.substr(comma + 1) : std::string_view();
            }
            value = StoredValue(
                Color(channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f));
            return true;
        }
        default:
            error = "a parameter of this type cannot be set from the command line";
            return false;
    }
}

namespace {

// A table of numbers or switches from "v1,v2,...": one value per entry the table has now, each
// in the units the entry shows. Nothing is written unless every value parses.
bool SetTableFromText(IParamBlock2& block, ParamID id, const ParamDef& def,
                      const std::string& quotedName, std::string_view text, std::string& error) {
    const ParamType2 entryType = BaseType(def.type);
    // Texture-map and colour tables are refused because the write loop below has only the int and
    // float SetValue forms.
    if (entryType == TYPE_TEXMAP || entryType == TYPE_RGBA) {
        error = "parameter " + quotedName +
                ": a table of this type cannot be set from the "
                "command line";
        return false;
    }
    std::vector<StoredValue> values;
    // Every entry is parsed before the count is checked or anything is written, so a bad entry or
    // a wrong count leaves the table as it was. A trailing comma adds an empty last entry, which
    // fails.
    for (std::string_view rest = text;;) {
        const std::size_t comma = rest.find(',');
        StoredValue value;
        if (!ParseShownValue(entryType, Trim(rest.substr(0, comma)), value, error)) {
            error = "parameter " + quotedName + ", entry " + std::to_string(values.size() + 1) +
                    ": " + error;
            return false;
        }
        values.push_back(value);
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    // Count(id) is read at the time of the call, so the number of values must match the table as
    // it stands now.
    const int entries = block.Count(id);
    if (static_cast<int>(values.size()) != entries) {
        error = "parameter " + quotedName + " has " + std::to_string(entries) + " entr" +
                (entries == 1 ? "y" : "ies") + ", one value each, but " +
                std::to_string(values.size()) + " were given";
        return false;
    }
    for (int i = 0; i < entries; ++i) {
        const StoredValue& v = values[static_cast<std::size_t>(i)];
        const BOOL stored = v.isInt ? block.SetValue(id, 0, v.i, i) : block.SetValue(id, 0, v.f, i);
        if (!stored) {
            error =
                "parameter " + quotedName + ": the block refused entry " + std::to_string(i + 1);
            return false;
        }
    }
    return true;
}

}  // namespace

bool SetParamFromText(IParamBlock2& block, std::string_view name, std::string_view text,
                      std::string& error) {
    name = Trim(name);
    const std::string quotedName = Quoted(name);
    // The three unnamed parameters have the empty internal name: no script reaches them.
    const ParamID id = name.empty() ? ParamID(-1) : block.FindParam(Widen(name).c_str());
    const ParamDef* def = id < 0 ? nullptr : block.GetDesc()->GetParamDef(id);
    if (!def) {
        error = "unknown parameter " + quotedName;
        return false;
    }
    if (IsTabType(def->type)) return SetTableFromText(block, id, *def, quotedName, text, error);
    StoredValue value;
    if (!ParseShownValue(def->type, text, value, error)) {
        error = "parameter " + quotedName + ": " + error;
        return false;
    }
    // Time 0 is the scene's current time, so a lock's partner follows its master.
    const BOOL stored = value.isColor ? block.SetValue(id, 0, value.color, 0)
                        : value.isInt ? block.SetValue(id, 0, value.i, 0)
                                      : block.SetValue(id, 0, value.f, 0);
    if (!stored) {
        error = "parameter " + quotedName + ": the block refused the value";
        return false;
    }
    return true;
}

bool SetParamAssignment(IParamBlock2& block, std::string_view assignment, std::string& error) {
    // Only the first '=' splits, so in "Plain=1=2" the value is "1=2", which fails to parse. The
    // name is trimmed later in SetParamFromText.
    const std::size_t eq = assignment.find('=');
    if (eq == std::string_view::npos) {
        error = "expected name=value, got '" + std::string(assignment) + "'";
        return false;
    }
    return SetParamFromText(block, assignment.substr(0, eq), assignment.substr(eq + 1), error);
}

bool PatternValue(std::string_view name, int& value) {
    // The FloorPattern values: one bit per pattern.
    static constexpr std::pair<std::string_view, int> kPatterns[] = {
        {"standard", 2}, {"herringbone", 4}, {"chevron", 8}, {"basketweave", 16}, {"hexagon", 32},
    };
    // A linear scan of the five names. When nothing matches, value is left unchanged.
    for (const auto& [patternName, patternValue] : kPatterns) {
        if (EqualsIgnoreCase(name, patternName)) {
            value = patternValue;
            return true;
        }
    }
    return false;
}

}  // namespace hostapp
