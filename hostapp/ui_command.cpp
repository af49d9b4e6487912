/*
 * Implements `hostapp ui`: it builds a floor, opens the modifier's parameter rollouts through
 * BeginEditParams, runs each scripted action as simulated user input, then prints a listing of
 * every control. Actions find their control either by dialog template and control id or by
 * parameter name, using the UI definitions in the block's descriptor. The listing walks each open
 * map's dialog children and prints position relative to the dialog, size, enabled state, text,
 * value and bound parameter. The first action that fails stops the script, and the listing is then
 * skipped. Once BuildFloor has succeeded, EndEditParams and Release always run.
 */
#include "hostapp/ui_command.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "host/controls/control_input.h"
#include "host/controls/custom_controls.h"
#include "host/scene/core_interface.h"
#include "host/scene/object.h"
#include "host/win32/message_box.h"
#include "host/win32/user_input.h"
#include "host/win32/win32.h"
#include "hostapp/wide_text.h"

namespace hostapp {

namespace {

// Prints to stderr with the "hostapp:" prefix and returns kExitUsage, so a caller can write
// `return Fail(...)` or store the result as its status.
int Fail(const std::string& message) {
    std::fprintf(stderr, "hostapp: %s\n", message.c_str());
    return kExitUsage;
}

// The zeroed buffer yields an empty string if the read fails; window text longer than 511
// characters is cut short.
std::string Text(HWND w) {
    wchar_t buf[512] = {};
    GetWindowTextW(w, buf, 512);
    return Narrow(buf);
}

std::string ClassOf(HWND w) {
    wchar_t buf[64] = {};
    GetClassNameW(w, buf, 64);
    return Narrow(buf);
}

// %g keeps up to six significant digits and drops trailing zeros: 1000 prints as "1000", and the
// largest float prints as "3.40282e+38".
std::string Number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The parameter a control of map shows, or empty.
std::string ParamOfControl(const IParamMap2& map, int ctrlId) {
    // A parameter matches when it has UI, its primary map or one of its extra maps is this map,
    // and one of its control ids equals ctrlId; the first such parameter in descriptor order wins.
    const ParamBlockDesc2* desc = map.GetParamBlock()->GetDesc();
    for (const ParamDef& p : desc->paramdefs) {
        const ParamUIDef& ui = p.ui;
        if (!ui.present) continue;
        bool shown = ui.mapId == map.GetMapID();
        for (MapID m : ui.extraMaps) shown = shown || m == map.GetMapID();
        if (!shown) continue;
        for (int id : ui.ctrlIds) {
            if (id == ctrlId) return Narrow(p.intName);
        }
    }
    return {};
}

// The value a control shows, in words.
std::string ValueOf(HWND w, const std::string& cls) {
    // Each host custom control is read through an interface taken from the window and released
    // after the read, so no interface is left held.
    if (cls == "SpinnerControl") {
        ISpinnerControl* s = GetISpinner(w);
        if (!s) return {};
        std::string v = "value " + Number(s->GetFVal()) + " range " + Number(s->GetFMin()) + ".." +
                        Number(s->GetFMax());
        ReleaseISpinner(s);
        return v;
    }
    if (cls == "CustButton") {
        ICustButton* b = GetICustButton(w);
        if (!b) return {};
        std::string v = b->IsChecked() ? "checked" : "unchecked";
        ReleaseICustButton(b);
        return v;
    }
    if (cls == "ColorSwatch") {
        IColorSwatch* c = GetIColorSwatch(w);
        if (!c) return {};
        Color col = c->GetAColor();
        ReleaseIColorSwatch(c);
        return "colour " + Number(col.r) + "," + Number(col.g) + "," + Number(col.b);
    }
    // Win32 class names are case-insensitive, so the standard classes are compared in lower case.
    std::string lower;
    for (char ch : cls) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (lower == "button") {
        // The low four style bits hold the button type; only check boxes and radio buttons report
        // a state, while push buttons give no value.
        LONG_PTR type = GetWindowLongPtrW(w, GWL_STYLE) & 0xF;
        if (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX || type == BS_AUTORADIOBUTTON ||
            type == BS_RADIOBUTTON) {
            return SendMessageW(w, BM_GETCHECK, 0, 0) == BST_CHECKED ? "checked" : "unchecked";
        }
        return {};
    }
    if (lower == "combobox") {
        LRESULT sel = SendMessageW(w, CB_GETCURSEL, 0, 0);
        // CB_GETCURSEL gives a negative value (CB_ERR) when no item is selected.
        if (sel < 0) return "no selection";
        wchar_t item[256] = {};
        SendMessageW(w, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(item));
        return "item " + std::to_string(sel) + " \"" + Narrow(item) + "\"";
    }
    return {};
}

std::vector<HWND> Children(HWND dlg) {
    std::vector<HWND> out;
    // Only direct children are listed, in z order: the first child, then each next sibling.
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    return out;
}

// The open rollouts of the block, in the order the host adds them.
std::vector<IParamMap2*> OpenMaps(IParamBlock2& block) {
    std::vector<IParamMap2*> maps;
    for (const ParamMapDef& m : block.GetDesc()->maps) {
        // Maps are kept in descriptor order; a map that GetMap does not return is skipped.
        if (IParamMap2* map = block.GetMap(m.id)) maps.push_back(map);
    }
    return maps;
}

// Prints one header line per open map, then one line per child control; a map without a window
// prints only its header. The title is empty when the block has no class descriptor or the string
// is missing.
void ListRollouts(IParamBlock2& block) {
    ClassDesc2* cd = block.GetDesc()->cd;
    for (IParamMap2* map : OpenMaps(block)) {
        const ParamMapDef& def = map->GetMapDef();
        const wchar_t* title = cd ? cd->GetRsrcString(def.title) : nullptr;
        std::printf("rollout \"%s\" map %d template %d\n", title ? Narrow(title).c_str() : "",
                    def.id, def.dialogTemplate);
        HWND dlg = map->GetHWnd();
        if (!dlg) continue;
        RECT dr{};
        GetWindowRect(dlg, &dr);
        for (HWND c : Children(dlg)) {
            RECT r{};
            GetWindowRect(c, &r);
            std::string cls = ClassOf(c);
            // Example shape: "  1515 SpinnerControl at X,Y size WxH enabled value 1000 range
            // 0..3.40282e+38 param Length", with coordinates measured from the dialog's top-left
            // corner.
            std::string line =
                "  " + std::to_string(GetDlgCtrlID(c)) + " " + cls + " at " +
                std::to_string(r.left - dr.left) + "," + std::to_string(r.top - dr.top) + " size " +
                std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) +
                (IsWindowEnabled(c) ? " enabled" : " greyed");
            std::string text = Text(c);
            if (!text.empty()) line += " text \"" + text + "\"";
            std::string value = ValueOf(c, cls);
            if (!value.empty()) line += " " + value;
            std::string param = ParamOfControl(*map, GetDlgCtrlID(c));
            if (!param.empty()) line += " param " + param;
            std::printf("%s\n", line.c_str());
        }
    }
}

// A control named by an action: "<template>.<id>" or a parameter's internal name or alias.
// which picks among a parameter's controls: 0 the first (the edit of a spinner, the one
// control otherwise), 1 the spinner.
HWND FindControl(IParamBlock2& block, const std::string& name, int which, std::string& error) {
    // "107.1058" means template 107, id 1058; a leading dot falls through to the name lookup. The
    // first open map with that template that has a child with that id wins.
    std::size_t dot = name.find('.');
    if (dot != std::string::npos && dot > 0) {
        int tmpl = std::atoi(name.substr(0, dot).c_str());
        int id = std::atoi(name.substr(dot + 1).c_str());
        for (IParamMap2* map : OpenMaps(block)) {
            if (map->GetMapDef().dialogTemplate != tmpl || !map->GetHWnd()) continue;
            if (HWND w = GetDlgItem(map->GetHWnd(), id)) return w;
        }
        error = "no control " + name + " in an open rollout";
        return nullptr;
    }
    // A name without a dot is looked up as a parameter; a negative id means none was found.
    ParamID pid = block.FindParam(Widen(name).c_str());
    const ParamDef* def = pid < 0 ? nullptr : block.GetDesc()->GetParamDef(pid);
    if (!def || !def->ui.present || def->ui.ctrlIds.empty()) {
        error = "no parameter with a control named " + name;
        return nullptr;
    }
    // which is clamped to the last control, so spin on a parameter with one control uses that
    // control.
    std::size_t k =
        std::min<std::size_t>(static_cast<std::size_t>(which), def->ui.ctrlIds.size() - 1);
    // The primary map is searched before the extra maps.
    std::vector<MapID> maps{def->ui.mapId};
    maps.insert(maps.end(), def->ui.extraMaps.begin(), def->ui.extraMaps.end());
    for (MapID m : maps) {
        IParamMap2* map = block.GetMap(m);
        if (!map || !map->GetHWnd()) continue;
        if (HWND w = GetDlgItem(map->GetHWnd(), def->ui.ctrlIds[k])) return w;
    }
    error = "the control of " + name + " is in no open rollout";
    return nullptr;
}

// A digest of the floor's vertices, so that a rebuilt floor can be told from a reused one.
std::uint32_t FloorDigest(const Mesh& m) {
    // FNV-style hash (offset 2166136261, prime 16777619) folded over each coordinate's raw bits,
    // 32 at a time. Vertex order and exact bits count, so 0.0 and -0.0 differ.
    std::uint32_t h = 2166136261u;
    for (int i = 0; i < m.getNumVerts(); ++i) {
        const Point3& p = m.verts[static_cast<std::size_t>(i)];
        for (float f : {p.x, p.y, p.z}) {
            std::uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            h = (h ^ bits) * 16777619u;
        }
    }
    return h;
}

// Does one action; prints what happened. False, with a message in error, for an action that
// cannot be read or names no control.
bool DoAction(const std::string& action, FloorBuild& build, std::string& error) {
    // "type Length_R 800" splits into verb "type", target "Length_R" and rest "800"; list and
    // evaluate read only the verb.
    std::istringstream in(action);
    std::string verb, target;
    in >> verb;
    // Every action works on the modifier's first parameter block.
    IParamBlock2* block = build.GetModifier()->GetParamBlock(0);
    if (verb == "list") {
        ListRollouts(*block);
        return true;
    }
    if (verb == "evaluate") {
        build.Reevaluate();
        const Mesh& floor = build.Floor();
        // Counts and the digest are printed as eight hex digits, so tests can tell a rebuilt floor
        // from a cached one.
        std::printf("evaluated: vertices %d, faces %d, digest %08x\n", floor.getNumVerts(),
                    floor.getNumFaces(), static_cast<unsigned>(FloorDigest(floor)));
        return true;
    }
    in >> target;
    std::string rest;
    std::getline(in >> std::ws, rest);
    if (target.empty()) {
        error = "action '" + action + "' names no control";
        return false;
    }
    bool done = false;
    if (verb == "type") {
        HWND w = FindControl(*block, target, 0, error);
        if (!w) return false;
        // done is whatever UserTypeAndEnter reports; a false result is printed as ignored rather
        // than failing the run.
        done = UserTypeAndEnter(w, Widen(rest));
    } else if (verb == "spin") {
        HWND w = FindControl(*block, target, 1, error);
        if (!w) return false;
        std::istringstream r(rest);
        std::string dir;
        int n = 1;
        // The count defaults to 1 when absent, as in "spin Seed up 3". The loop stops at the first
        // refused click, and a count of zero or less leaves done false.
        r >> dir >> n;
        if (dir != "up" && dir != "down") {
            error = "spin needs up or down: '" + action + "'";
            return false;
        }
        for (int k = 0; k < n && (done = UserSpin(w, dir == "up")); ++k) {
        }
    } else if (verb == "click") {
        HWND w = FindControl(*block, target, 0, error);
        if (!w) return false;
        // A greyed control is never clicked, because the && short-circuits.
        done = IsWindowEnabled(w) && UserClickWindow(w) != nullptr;
    } else if (verb == "choose") {
        HWND w = FindControl(*block, target, 0, error);
        if (!w) return false;
        // An item's text is matched exactly, and the last match wins. If no text matches and the
        // rest is all digits, it is taken as an index; otherwise -1 is passed on.
        int index = -1;
        LRESULT n = SendMessageW(w, CB_GETCOUNT, 0, 0);
        for (LRESULT k = 0; k < n; ++k) {
            wchar_t item[256] = {};
            SendMessageW(w, CB_GETLBTEXT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(item));
            if (Narrow(item) == rest) index = static_cast<int>(k);
        }
        if (index < 0 && !rest.empty() && rest.find_first_not_of("0123456789") == std::string::npos)
            index = std::atoi(rest.c_str());
        done = IsWindowEnabled(w) && UserChooseComboItem(w, index);
    } else if (verb == "hover" || verb == "leave") {
        HWND w = FindControl(*block, target, 0, error);
        if (!w) return false;
        if (verb == "hover") {
            done = UserMoveMouseOver(w) != nullptr;
        } else {
            // Just past the control's lower right corner.
            RECT r{};
            GetWindowRect(w, &r);
            // Screen coordinates 5 pixels beyond the control's bottom-right corner.
            UserMoveMouse(POINT{r.right + 5, r.bottom + 5});
            done = true;
        }
    } else {
        error = "unknown action '" + verb + "' (see hostapp ui --help)";
        return false;
    }
    // Every recognised action prints one line, whether or not the control took it.
    std::printf("%s: %s\n", action.c_str(), done ? "done" : "ignored (greyed or no such item)");
    return true;
}

}  // namespace

const char* UiUsage() {
    return "usage: hostapp ui [options]\n"
           "Opens the floor modifier's rollouts as the command panel does, does each action\n"
           "as a user would, then lists every control of every open rollout: id, class,\n"
           "position and size in pixels, enabled or greyed, text, value and range, and the\n"
           "parameter it shows.\n"
           "options:\n"
           "  --do ACTION          one user action; repeatable, done in order:\n"
           "                         type CONTROL TEXT     type into an edit field, press Enter\n"
           "                         spin CONTROL up|down [N]  click a spinner's arrow N times\n"
           "                         click CONTROL         click a button, check box or link\n"
           "                         choose CONTROL ITEM   pick a combo box item (text or index)\n"
           "                         hover CONTROL         move the mouse over a control\n"
           "                         leave CONTROL         move the mouse off a control\n"
           "                         evaluate              evaluate the floor again\n"
           "                         list                  list the rollouts now\n"
           "                       CONTROL is TEMPLATE.ID (e.g. 107.1058) or a parameter's\n"
           "                       name (its edit field, or its spinner for spin)\n"
           "  --dialog-file FILE   the file the preset dialogs answer with (default: cancel)\n"
           "  --base, --pattern, --set, --answer, --plugin   as for hostapp floor\n"
           "  --help               this text\n"
           "example: hostapp ui --do 'click Length_L'   (switch Length_L off: Min Length row\n"
           "         becomes enabled)\n";
}

// Each option is offered to the floor parser first; only options it does not take are checked
// against ui's own.
bool ParseUiOptions(const std::vector<std::string>& args, UiOptions& options, std::string& error) {
    OptionCursor cursor(args);
    while (cursor.Next()) {
        OptionResult r = ParseFloorOption(cursor, options.floor, error);
        if (r == OptionResult::kTaken) continue;
        if (r == OptionResult::kFailed) return false;
        std::string value;
        if (cursor.Name() == "--do") {
            if (!cursor.Value(value, error)) return false;
            options.actions.push_back(value);
        } else if (cursor.Name() == "--dialog-file") {
            if (!cursor.Value(value, error)) return false;
            options.dialogFile = value;
        } else {
            error = "unknown option " + cursor.Arg() + " (see hostapp ui --help)";
            return false;
        }
    }
    return true;
}

// BeginEditParams opens the rollouts before any action runs. After a failed action the listing and
// shell log are skipped, but EndEditParams and Release still run. The shell lines show what the
// rollouts asked the shell to open.
int RunUi(const UiOptions& options) {
    std::string error;
    FloorBuild build;
    if (!BuildFloor(options.floor, build, error)) return Fail(error);
    Modifier* mod = build.GetModifier();
    Interface* ip = GetCOREInterface();
    mod->BeginEditParams(ip, 0, nullptr);
    int status = kExitOk;
    for (const std::string& action : options.actions) {
        if (!DoAction(action, build, error)) {
            status = Fail(error);
            break;
        }
    }
    if (status == kExitOk) {
        ListRollouts(*mod->GetParamBlock(0));
        for (const ShellExecuteRecord& r : ShellExecuteLog()) {
            std::printf("shell: %s %s\n", Narrow(r.operation).c_str(), Narrow(r.file).c_str());
        }
    }
    mod->EndEditParams(ip, END_EDIT_REMOVEUI, nullptr);
    build.Release();
    return status;
}

}  // namespace hostapp
