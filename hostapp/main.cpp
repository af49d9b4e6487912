// hostapp: plays the host application for the plug-ins. It loads a plug-in library through its
// exports, creates instances through the class descriptor, sets parameters by name as the
// host's scripts do, evaluates a scene and writes what comes out.
#include <cstdio>
#include <string>
#include <vector>

#include "hostapp/floor_command.h"
#include "hostapp/heap_setup.h"
#include "hostapp/list_dialog_command.h"
#include "hostapp/render_command.h"
#include "hostapp/ui_command.h"

namespace {

// Printed to stderr with the usage status when no command is given, and to stdout with success on
// --help, -h or help.
const char kUsage[] =
    "usage: hostapp <command> [options]\n"
    "commands:\n"
    "  floor    apply the floor modifier to a base object and write the floor as OBJ\n"
    "  render   build the floor, give it the texture map and write its picture from above\n"
    "  textures build a texture set in the texture map's list dialog, then render\n"
    "  ui       open the modifier's rollouts, drive them as a user would, list the controls\n"
    "Run 'hostapp <command> --help' for the options of a command.\n";

// Checks every position, so a help flag anywhere after the command shows that command's usage
// without parsing the rest.
bool WantsHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    hostapp::SetUpHeap(argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(kUsage, stderr);
        return hostapp::kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::fputs(kUsage, stdout);
        return hostapp::kExitOk;
    }
    const std::string command = args[0];
    // The command word is removed so each parser sees only its own options.
    args.erase(args.begin());

    // Each command follows the same order: help check, parse into its options, usage status with a
    // "hostapp: " message on a parse error, then the run's own status.
    if (command == "floor") {
        if (WantsHelp(args)) {
            std::fputs(hostapp::FloorUsage(), stdout);
            return hostapp::kExitOk;
        }
        hostapp::FloorOptions options;
        std::string error;
        if (!hostapp::ParseFloorOptions(args, options, error)) {
            std::fprintf(stderr, "hostapp: %s\n", error.c_str());
            return hostapp::kExitUsage;
        }
        return hostapp::RunFloor(options);
    }
    if (command == "render") {
        if (WantsHelp(args)) {
            std::fputs(hostapp::RenderUsage(), stdout);
            return hostapp::kExitOk;
        }
        hostapp::RenderOptions options;
        std::string error;
        if (!hostapp::ParseRenderOptions(args, options, error)) {
            std::fprintf(stderr, "hostapp: %s\n", error.c_str());
            return hostapp::kExitUsage;
        }
        return hostapp::RunRender(options);
    }
    if (command == "ui") {
        if (WantsHelp(args)) {
            std::fputs(hostapp::UiUsage(), stdout);
            return hostapp::kExitOk;
        }
        hostapp::UiOptions options;
        std::string error;
        if (!hostapp::ParseUiOptions(args, options, error)) {
            std::fprintf(stderr, "hostapp: %s\n", error.c_str());
            return hostapp::kExitUsage;
        }
        return hostapp::RunUi(options);
    }
    if (command == "textures") {
        if (WantsHelp(args)) {
            std::fputs(hostapp::TexturesUsage(), stdout);
            return hostapp::kExitOk;
        }
        hostapp::TexturesOptions options;
        std::string error;
        if (!hostapp::ParseTexturesOptions(args, options, error)) {
            std::fprintf(stderr, "hostapp: %s\n", error.c_str());
            return hostapp::kExitUsage;
        }
        return hostapp::RunTextures(options);
    }
    // Anything that is not one of the four commands ends here with the usage status.
    std::fprintf(stderr, "hostapp: unknown command '%s' (see hostapp --help)\n", command.c_str());
    return hostapp::kExitUsage;
}
