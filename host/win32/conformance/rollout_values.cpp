// rollout_values <plug-in module>...: prints, for every rollout control that shows a parameter,
// the value a newly created object shows in it, read from the parameter-block descriptions
// of the plug-ins (loaded the way the host loads them). scripts/rollout-pictures hands the list
// to the picture program that runs under Wine, which has no parameter blocks of its own.
//
// One line per control and rollout, the dialog template first:
//   <template> edit <edit id> <shown text>
//   <template> check <id> <0|1>
//   <template> radio <index> <button ids...>
//   <template> combo <id> <index> <item string ids...>
//   <template> color <id> <red> <green> <blue>         (0 to 255)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/params/paramblock2.h"
#include "host/scene/plugin_library.h"

namespace {

// The text a spinner's edit field shows: whole numbers for the integer edit types, else the
// value with one to three decimals.
std::string ShownText(const ParamDef& p) {
    const EditSpinnerType edit = p.ui.editType;
    if (edit == EDITTYPE_INT || edit == EDITTYPE_POS_INT) return std::to_string(p.defInt);
    double v = static_cast<double>(p.defFloat);
    if (p.type == TYPE_PCNT_FRAC) v *= 100.0;
    if (p.type == TYPE_ANGLE) v *= 180.0 / 3.14159265358979323846;
    if (p.type == TYPE_INT || p.type == TYPE_BOOL) v = p.defInt;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", v);
    std::string s = buffer;
    while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
    return s == "-0.0" ? "0.0" : s;
}

int Clamp255(float c) { return static_cast<int>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

std::string ControlLine(const ParamDef& p) {
    const ParamUIDef& ui = p.ui;
    if (ui.ctrlIds.empty()) return "";
    std::string ids;
    for (int id : ui.ctrlIds) ids += " " + std::to_string(id);
    switch (ui.control) {
        case TYPE_SPINNER:
            return "edit " + std::to_string(ui.ctrlIds[0]) + " " + ShownText(p);
        case TYPE_CHECKBUTTON:
        case TYPE_SINGLECHEKBOX:
            return "check " + std::to_string(ui.ctrlIds[0]) + " " + std::to_string(p.defInt != 0);
        case TYPE_RADIO: {
            // With values the button whose value is the default, else the button at the index.
            int index = p.defInt;
            const auto& v = ui.itemValues;
            if (!v.empty())
                index = static_cast<int>(std::find(v.begin(), v.end(), p.defInt) - v.begin());
            return "radio " + std::to_string(index) + ids;
        }
        case TYPE_INT_COMBOBOX: {
            int index = p.defInt;
            const auto& v = ui.itemValues;
            if (!v.empty())
                index = static_cast<int>(std::find(v.begin(), v.end(), p.defInt) - v.begin());
            std::string items;
            for (int s : ui.itemStrings) items += " " + std::to_string(s);
            return "combo " + std::to_string(ui.ctrlIds[0]) + " " + std::to_string(index) + items;
        }
        case TYPE_COLORSWATCH:
            return "color " + std::to_string(ui.ctrlIds[0]) + " " +
                   std::to_string(Clamp255(p.defColor.r)) + " " +
                   std::to_string(Clamp255(p.defColor.g)) + " " +
                   std::to_string(Clamp255(p.defColor.b));
        default:
            return "";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: rollout_values <plug-in module>...\n");
        return 2;
    }
    for (int a = 1; a < argc; ++a) {
        std::string error;
        std::unique_ptr<PluginLibrary> lib = PluginLibrary::Load(argv[a], error);
        if (!lib) {
            std::fprintf(stderr, "rollout_values: %s\n", error.c_str());
            return 1;
        }
        auto* cd = static_cast<ClassDesc2*>(lib->LibClassDesc(0));
        for (int b = 0; cd && b < cd->NumParamBlockDescs(); ++b) {
            const ParamBlockDesc2* desc = cd->GetParamBlockDesc(b);
            for (const ParamDef& p : desc->paramdefs) {
                if (!p.ui.present) continue;
                const std::string line = ControlLine(p);
                if (line.empty()) continue;
                std::vector<MapID> maps{p.ui.mapId};
                maps.insert(maps.end(), p.ui.extraMaps.begin(), p.ui.extraMaps.end());
                for (MapID m : maps) {
                    const ParamMapDef* map = desc->GetMapDef(m);
                    if (map) std::printf("%d %s\n", map->dialogTemplate, line.c_str());
                }
            }
        }
    }
    return 0;
}
