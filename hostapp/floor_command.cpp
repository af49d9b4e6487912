#include "hostapp/floor_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <thread>

#include "host/geom/quat.h"
#include "host/scene/core_interface.h"
#include "host/scene/object.h"
#include "host/win32/message_box.h"
#include "host/win32/user_input.h"
#include "host/win32/win32.h"
#include "hostapp/board_count.h"
#include "hostapp/heap_setup.h"
#include "hostapp/obj_io.h"
#include "hostapp/output_files.h"
#include "hostapp/param_values.h"
#include "hostapp/plugin_loading.h"
#include "hostapp/progress.h"
#include "hostapp/scene.h"
#include "hostapp/wide_text.h"

namespace hostapp {

// The heap this program holds at the peak of an evaluation, per board: the floor, the
// modifier's cached copy of it and the working arrays (about 2.75 KB measured on the default
// Standard floor).
constexpr double kPeakBytesPerBoard = 2800.0;

// The boards: the base's area over the nominal board's (Length by Width at Scale), a rough guess
// for every pattern. A floor beyond WarnMaxBoard is one the user is asked about, and its guess
// may be anything up to infinite (tiny boards): it must not make the program take memory the
// floor never uses.
double ExpectedEvaluationBytes(IParamBlock2& block, const Mesh& base) {
    double area = 0.0;
    for (int f = 0; f < base.getNumFaces(); ++f) {
        area += 0.5 * static_cast<double>(base.FaceNormal(f).Length());
    }
    auto value = [&](const wchar_t* name) {
        const ParamID id = block.FindParam(name);
        return id >= 0 ? static_cast<double>(block.GetFloat(id, 0, 0)) : 0.0;
    };
    const double scale = value(L"Scale");
    const double boardArea = value(L"Length") * value(L"Width") * scale * scale;
    if (!(boardArea > 0.0)) return 0.0;
    const ParamID warnId = block.FindParam(L"WarnMaxBoard");
    const double warnMax = warnId >= 0 ? std::max(0, block.GetInt(warnId, 0, 0)) : 0.0;
    return std::min(area / boardArea, warnMax) * kPeakBytesPerBoard;
}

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

// Reads one finite number that fills text.
bool ParseNumber(const std::string& text, float& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// A --center-... option's value: "X,Y,Z" for the move, one number otherwise.
bool ParseCenterStep(const std::string& name, const std::string& text,
                     std::vector<FloorOptions::CenterStep>& steps, std::string& error) {
    FloorOptions::CenterStep step{FloorOptions::CenterStep::kMove, Point3(0, 0, 0)};
    bool ok = false;
    if (name == "--center-move") {
        const std::size_t a = text.find(','), b = text.find(',', a + 1);
        ok = a != std::string::npos && b != std::string::npos &&
             text.find(',', b + 1) == std::string::npos &&
             ParseNumber(text.substr(0, a), step.value.x) &&
             ParseNumber(text.substr(a + 1, b - a - 1), step.value.y) &&
             ParseNumber(text.substr(b + 1), step.value.z);
    } else {
        step.kind = name == "--center-rotate" ? FloorOptions::CenterStep::kRotate
                                              : FloorOptions::CenterStep::kScale;
        ok = ParseNumber(text, step.value.x);
    }
    if (!ok) {
        error = name + " takes " + (name == "--center-move" ? "X,Y,Z" : "a number") + ", not '" +
                text + "'";
        return false;
    }
    steps.push_back(step);
    return true;
}

// Applies a Center transform as the host's transform tools do at the Center level, with the
// part and axis frames at the identity.
void ApplyCenterStep(Modifier& mod, const FloorOptions::CenterStep& step, TimeValue t) {
    Matrix3 partm, tmAxis;
    switch (step.kind) {
        case FloorOptions::CenterStep::kMove: {
            Point3 v = step.value;
            mod.Move(t, partm, tmAxis, v);
            break;
        }
        case FloorOptions::CenterStep::kRotate: {
            Quat q(AngAxis(Point3(0, 0, 1), step.value.x * 3.14159265f / 180.0f));
            mod.Rotate(t, partm, tmAxis, q);
            break;
        }
        case FloorOptions::CenterStep::kScale: {
            Point3 s(step.value.x, step.value.x, step.value.x);
            mod.Scale(t, partm, tmAxis, s);
            break;
        }
    }
}

// The modifier's "Save/Load Presets" rollout (its parameter map 10) and its two buttons. The
// host reaches the preset code of the modifier only through them, as a person does.
constexpr MapID kPresetsRollout = 10;
constexpr int kSavePresetButton = 1059;
constexpr int kLoadPresetButton = 1060;

// Opens the modifier's rollouts, presses button of the presets rollout with the host's file
// dialog answering path, and closes them again. The modifier reports nothing of a preset that
// fails, so a dialog that was never shown is the one failure seen here.
bool PressPresetButton(Modifier& mod, int button, const std::string& path, std::string& error) {
    bool asked = false;
    SetFileDialogHandler([&](FileDialogRequest& request) {
        asked = true;
        request.fileName = Widen(path);
        return true;
    });
    Interface* ip = GetCOREInterface();
    mod.BeginEditParams(ip, 0, nullptr);
    IParamMap2* map = mod.GetParamBlock(0)->GetMap(kPresetsRollout);
    HWND item = map ? GetDlgItem(map->GetHWnd(), button) : nullptr;
    if (item) UserClickWindow(item);
    mod.EndEditParams(ip, END_EDIT_REMOVEUI, nullptr);
    SetFileDialogHandler(nullptr);
    if (!asked) error = path + ": the modifier's presets rollout did not ask for a file";
    return asked;
}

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
           "  --answer ok|cancel   the answer to every message box (default: cancel); after\n"
           "                       Cancel the modifier leaves the base unchanged, nothing is\n"
           "                       written and the exit status is 3\n"
           "  --center-move X,Y,Z  move the pattern's Center sub-object (after the --set values)\n"
           "  --center-rotate DEG  turn the Center about Z by DEG degrees\n"
           "  --center-scale S     scale the Center by S; the --center options apply in order\n"
           "  --preset FILE.ini    load a preset before --pattern and the --set values\n"
           "  --save-preset FILE.ini  write the preset of the floor built (after --set, --center)\n"
           "  --plugin FILE.so     the modifier library (default: $PLUGIN_DIR/plankset2027.so,\n"
           "                       else ../plugins/plankset2027.so beside the executable)\n"
           "  --help               this text\n";
}

bool OptionCursor::Next() {
    index = started ? index + 1 : 0;
    started = true;
    if (index >= args.size()) return false;
    name = args[index];
    inlineValue.reset();
    // Both "--out FILE" and "--out=FILE".
    if (std::size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
        inlineValue = name.substr(eq + 1);
        name = name.substr(0, eq);
    }
    return true;
}

bool OptionCursor::Value(std::string& out, std::string& error) {
    if (inlineValue) {
        out = *inlineValue;
        return true;
    }
    if (index + 1 >= args.size()) {
        error = "option " + name + " needs a value";
        return false;
    }
    out = args[++index];
    return true;
}

OptionResult ParseFloorOption(OptionCursor& cursor, FloorOptions& options, std::string& error) {
    const std::string& name = cursor.Name();
    std::optional<std::string>* path = name == "--base"          ? &options.basePath
                                       : name == "--out"         ? &options.outPath
                                       : name == "--plugin"      ? &options.pluginPath
                                       : name == "--pattern"     ? &options.pattern
                                       : name == "--preset"      ? &options.presetPath
                                       : name == "--save-preset" ? &options.savePresetPath
                                                                 : nullptr;
    const bool center =
        name == "--center-move" || name == "--center-rotate" || name == "--center-scale";
    if (!path && !center && name != "--set" && name != "--answer") return OptionResult::kUnknown;
    std::string v;
    if (!cursor.Value(v, error)) return OptionResult::kFailed;
    if (center) {
        if (!ParseCenterStep(name, v, options.centerSteps, error)) return OptionResult::kFailed;
    } else if (path) {
        *path = v;
    } else if (name == "--set") {
        options.assignments.push_back(v);
    } else {
        if (v != "ok" && v != "cancel") {
            error = "--answer takes ok or cancel, not '" + v + "'";
            return OptionResult::kFailed;
        }
        options.answerOk = v == "ok";
    }
    return OptionResult::kTaken;
}

bool ParseFloorOptions(const std::vector<std::string>& args, FloorOptions& options,
                       std::string& error) {
    OptionCursor cursor(args);
    while (cursor.Next()) {
        switch (ParseFloorOption(cursor, options, error)) {
            case OptionResult::kTaken:
                break;
            case OptionResult::kFailed:
                return false;
            case OptionResult::kUnknown:
                error = "unknown option '" + cursor.Arg() + "' (see hostapp floor --help)";
                return false;
        }
    }
    return true;
}

void FloorBuild::Release() {
    scene.reset();
    if (modifier) modifier->DeleteThis();
    modifier = nullptr;
    if (plugin.library) plugin.library->LibShutdown();
    plugin.library.reset();
    plugin.classDesc = nullptr;
    boards.reset();
}

void FloorBuild::Reevaluate() {
    if (scene && modifier) seconds = scene->Evaluate(*modifier, GetCOREInterface()->GetTime());
    boards.reset();
}

int FloorBuild::Boards() const {
    if (!boards) boards = CountBoards(Floor());
    return *boards;
}

bool BuildFloor(const FloorOptions& options, FloorBuild& build, std::string& error) {
    build.Release();
    build.cancelled = false;

    int patternValue = 0;
    if (options.pattern && !PatternValue(*options.pattern, patternValue)) {
        error = "unknown pattern '" + *options.pattern +
                "' (standard, herringbone, chevron, basketweave, hexagon)";
        return false;
    }

    Mesh base;
    if (options.basePath) {
        if (!ReadObjFile(*options.basePath, base, error)) return false;
    } else {
        base = DefaultBaseMesh();
    }

    const std::string pluginPath = options.pluginPath ? *options.pluginPath : DefaultPluginPath();
    if (!LoadPluginClass(pluginPath, OSM_CLASS_ID, build.plugin, error)) return false;

    // Nobody sits at the screen: every box is printed and answered as the options say.
    const int answer = options.answerOk ? IDOK : IDCANCEL;
    bool* cancelled = &build.cancelled;
    SetMessageBoxHandler([answer, cancelled](const MessageBoxRecord& box) {
        PrintMessageBox(box);
        if (answer == IDCANCEL) *cancelled = true;
        return answer;
    });

    // The host creates a modifier it applies afresh, not one it loads from a scene.
    build.modifier = static_cast<Modifier*>(build.plugin.classDesc->Create(FALSE));
    if (!build.modifier) {
        error = pluginPath + ": the class descriptor created no modifier";
        return false;
    }
    IParamBlock2* block = build.modifier->GetParamBlock(0);
    if (!block) {
        error = pluginPath + ": the modifier has no parameter block";
        return false;
    }

    if (options.presetPath) {
        // The modifier is silent about a preset it cannot read: the host checks the file first.
        std::error_code ec;
        if (std::filesystem::is_directory(*options.presetPath, ec)) {
            error = *options.presetPath + ": cannot be read: it is a folder";
            return false;
        }
        if (!std::ifstream(*options.presetPath, std::ios::binary)) {
            error = *options.presetPath + ": cannot be read: " + std::strerror(errno);
            return false;
        }
        if (!PressPresetButton(*build.modifier, kLoadPresetButton, *options.presetPath, error)) {
            return false;
        }
    }
    if (options.pattern) {
        if (!SetParamFromText(*block, "FloorPattern", std::to_string(patternValue), error)) {
            return false;
        }
    }
    for (const std::string& assignment : options.assignments) {
        if (!SetParamAssignment(*block, assignment, error)) return false;
    }
    for (const FloorOptions::CenterStep& step : options.centerSteps) {
        ApplyCenterStep(*build.modifier, step, GetCOREInterface()->GetTime());
    }

    // The memory comes ready, on every core, rather than page by page during the evaluation.
    PrefaultHeap(ExpectedEvaluationBytes(*block, base));
    build.scene = std::make_unique<Scene>(std::move(base));
    build.boards.reset();
    {
        Progress progress("evaluating the floor");
        build.seconds = build.scene->Evaluate(*build.modifier, GetCOREInterface()->GetTime());
    }
    const ParamID uvId = block->FindParam(L"UVChannel");
    // The modifier writes a channel outside the host's 0 to 99 into the nearest one it holds.
    build.uvChannel = uvId >= 0 ? std::clamp(block->GetInt(uvId, 0, 0), 0, MAX_MESHMAPS - 1) : -1;
    return true;
}

void PrintFloorSummary(const FloorBuild& build) {
    const Mesh& floor = build.Floor();
    const int boards = build.Boards();
    std::printf("boards %d, vertices %d, faces %d, seconds %.3f", boards, floor.getNumVerts(),
                floor.getNumFaces(), build.Seconds());
    // Beyond 65536 boards the ids wrap: the OBJ's groups are ids, not boards.
    if (boards > kMaterialIds) {
        std::printf(
            "; more boards than material ids (%d): boards share ids, and each OBJ group "
            "holds all boards of its id",
            kMaterialIds);
    }
    std::printf("\n");
}

int ReportCancelled() {
    std::fprintf(stderr,
                 "hostapp: the answer to the message box was Cancel, so the modifier left the "
                 "base unchanged: no floor was built and nothing was written (--answer ok "
                 "continues)\n");
    return kExitCancelled;
}

int RunFloor(const FloorOptions& options) {
    std::string error;
    FloorBuild build;
    // A path that cannot be written fails before any work.
    if (options.outPath && !OutputFiles::Check(*options.outPath, error)) return Fail(error);
    if (options.savePresetPath && !OutputFiles::Check(*options.savePresetPath, error)) {
        return Fail(error);
    }
    if (!BuildFloor(options, build, error)) return Fail(error);
    if (build.Cancelled()) return ReportCancelled();
    if (options.savePresetPath && !PressPresetButton(*build.GetModifier(), kSavePresetButton,
                                                     *options.savePresetPath, error)) {
        return Fail(error);
    }
    if (options.outPath) {
        // The modifier is asked to free its caches (its copy of the floor), as the host does
        // when it wants memory back: the writer gives the heap's free memory to the system for
        // the file's pages. The summary's board count runs beside the write on a thread of its
        // own (or here, when the system gives no thread); both only read the floor.
        build.GetModifier()->FreeCaches();
        std::jthread counter;
        try {
            counter = std::jthread([&build] { build.Boards(); });
        } catch (const std::system_error&) {
            build.Boards();
        }
        OutputFiles files;
        const std::string& temp = files.Add(*options.outPath);
        Progress progress("writing " + *options.outPath);
        if (!WriteObjFile(temp, *options.outPath, build.Floor(), build.UVChannel(), error,
                          [&](double fraction) { progress.Update(fraction); }) ||
            !files.Commit(error)) {
            return Fail(error);
        }
    }
    PrintFloorSummary(build);
    build.Release();
    return kExitOk;
}

}  // namespace hostapp
