#include "hostapp/floor_command.h"

#include <cstdio>
#include <string_view>

#include "host/scene/object.h"
#include "host/win32/message_box.h"
#include "hostapp/obj_io.h"
#include "hostapp/param_values.h"
#include "hostapp/plugin_loading.h"
#include "hostapp/scene.h"
#include "hostapp/wide_text.h"

namespace hostapp {

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "hostapp: %s\n", message.c_str());
    return kExitUsage;
}

// One box, one line: the text's line breaks are shown as " / ".
void PrintMessageBox(const MessageBoxRecord& box) {
    std::string text;
    for (char c : Narrow(box.text)) {
        if (c == '\n') {
            text += " / ";
        } else if (c != '\r') {
            text += c;
        }
    }
    std::printf("message box: %s: %s\n", Narrow(box.caption).c_str(), text.c_str());
    std::fflush(stdout);
}

// Owns the modifier instance the way the host does: it is released through DeleteThis.
struct ModifierHandle {
    Modifier* mod = nullptr;
    ~ModifierHandle() { Release(); }
    void Release() {
        if (mod) mod->DeleteThis();
        mod = nullptr;
    }
};

}  // namespace

const char* FloorUsage() {
    return "usage: hostapp floor [options]\n"
           "Applies the floor modifier to a base object, evaluates it once and prints\n"
           "  boards <B>, vertices <V>, faces <F>, seconds <S>\n"
           "options:\n"
           "  --base FILE.obj      base object (default: a flat 5000 x 4000 rectangle facing +Z)\n"
           "  --out FILE.obj       write the floor: one group per board, texture coordinates\n"
           "                       of the UVChannel parameter's channel\n"
           "  --pattern NAME       standard, herringbone, chevron, basketweave or hexagon\n"
           "  --set NAME=VALUE     set a parameter by internal name or alias, in the units the\n"
           "                       rollouts show (percent, degrees); repeatable, applied in order\n"
           "  --answer ok|cancel   the answer to every message box (default: cancel)\n"
           "  --plugin FILE.so     the modifier library (default: $PLUGIN_DIR/plankset2027.so,\n"
           "                       else ../plugins/plankset2027.so beside the executable)\n"
           "  --help               this text\n";
}

bool ParseFloorOptions(const std::vector<std::string>& args, FloorOptions& options,
                       std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Both "--out FILE" and "--out=FILE".
        if (std::size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        auto value = [&](std::string& out) {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) {
                error = "option " + name + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (name == "--base") {
            if (!value(v)) return false;
            options.basePath = v;
        } else if (name == "--out") {
            if (!value(v)) return false;
            options.outPath = v;
        } else if (name == "--plugin") {
            if (!value(v)) return false;
            options.pluginPath = v;
        } else if (name == "--pattern") {
            if (!value(v)) return false;
            options.pattern = v;
        } else if (name == "--set") {
            if (!value(v)) return false;
            options.assignments.push_back(v);
        } else if (name == "--answer") {
            if (!value(v)) return false;
            if (v != "ok" && v != "cancel") {
                error = "--answer takes ok or cancel, not '" + v + "'";
                return false;
            }
            options.answerOk = v == "ok";
        } else {
            error = "unknown option '" + args[i] + "' (see hostapp floor --help)";
            return false;
        }
    }
    return true;
}

int RunFloor(const FloorOptions& options) {
    std::string error;

    int patternValue = 0;
    if (options.pattern && !PatternValue(*options.pattern, patternValue)) {
        return Fail("unknown pattern '" + *options.pattern +
                    "' (standard, herringbone, chevron, basketweave, hexagon)");
    }

    Mesh base;
    if (options.basePath) {
        if (!ReadObjFile(*options.basePath, base, error)) return Fail(error);
    } else {
        base = DefaultBaseMesh();
    }

    const std::string pluginPath = options.pluginPath ? *options.pluginPath : DefaultPluginPath();
    ModifierLibrary library;
    if (!LoadModifierLibrary(pluginPath, library, error)) return Fail(error);

    // Nobody sits at the screen: every box is printed and answered as the options say.
    const int answer = options.answerOk ? IDOK : IDCANCEL;
    SetMessageBoxHandler([answer](const MessageBoxRecord& box) {
        PrintMessageBox(box);
        return answer;
    });

    // The host creates a modifier it applies afresh, not one it loads from a scene.
    ModifierHandle modifier{static_cast<Modifier*>(library.classDesc->Create(FALSE))};
    if (!modifier.mod) return Fail(pluginPath + ": the class descriptor created no modifier");
    IParamBlock2* block = modifier.mod->GetParamBlock(0);
    if (!block) return Fail(pluginPath + ": the modifier has no parameter block");

    if (options.pattern) {
        if (!SetParamFromText(*block, "FloorPattern", std::to_string(patternValue), error)) {
            return Fail(error);
        }
    }
    for (const std::string& assignment : options.assignments) {
        if (!SetParamAssignment(*block, assignment, error)) return Fail(error);
    }

    Scene scene(std::move(base));
    const double seconds = scene.Evaluate(*modifier.mod, GetCOREInterface()->GetTime());
    const Mesh& floor = scene.Result();

    if (options.outPath) {
        const ParamID uvId = block->FindParam(L"UVChannel");
        const int uvChannel = uvId >= 0 ? block->GetInt(uvId, 0, 0) : -1;
        if (!WriteObjFileAtomic(*options.outPath, floor, uvChannel, error)) return Fail(error);
    }

    std::printf("boards %d, vertices %d, faces %d, seconds %.3f\n", CountMaterialIds(floor),
                floor.getNumVerts(), floor.getNumFaces(), seconds);
    // As the host at exit: the plug-in's objects go first, then the library is told to shut down.
    modifier.Release();
    library.library->LibShutdown();
    return kExitOk;
}

}  // namespace hostapp
