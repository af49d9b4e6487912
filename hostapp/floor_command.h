// `hostapp floor`: applies the floor modifier to a base object, evaluates it once and writes
// the floor.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace hostapp {

struct FloorOptions {
    // OBJ file of the base; the default rectangle when absent.
    std::optional<std::string> basePath;
    // Where the floor goes; nothing is written when absent.
    std::optional<std::string> outPath;
    // The modifier's library; DefaultPluginPath() when absent.
    std::optional<std::string> pluginPath;
    // A pattern name for FloorPattern, applied before the assignments.
    std::optional<std::string> pattern;
    // "name=value", applied in this order.
    std::vector<std::string> assignments;
    // The answer to every message box: OK, else Cancel.
    bool answerOk = false;
};

// Exit statuses of the program.
constexpr int kExitOk = 0;
// A bad option, parameter name or value, an unreadable base, a library that does not load, or
// a failed write.
constexpr int kExitUsage = 2;

// Parses the arguments after "floor". False, with a message in error, for an unknown option, a
// missing option value or a bad --answer.
bool ParseFloorOptions(const std::vector<std::string>& args, FloorOptions& options,
                       std::string& error);

// Runs the command: prints each message box the modifier shows and the summary line on
// stdout, and an error as one line on stderr. Returns the exit status.
int RunFloor(const FloorOptions& options);

// The usage text of the command.
const char* FloorUsage();

}  // namespace hostapp
