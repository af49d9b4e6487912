// `hostapp ui`: opens the floor modifier's rollouts as the host's command panel does, drives
// them with a short script of user actions and lists every control.
#pragma once

#include <string>
#include <vector>

#include "hostapp/floor_command.h"

namespace hostapp {

struct UiOptions {
    // The floor to edit: base, pattern, parameters, plug-in, message box answer.
    FloorOptions floor;
    // User actions, done in this order (see UiUsage).
    std::vector<std::string> actions;
    // The file the host's file dialogs answer with; they are cancelled when absent.
    std::string dialogFile;
};

// Parses the arguments after "ui". False, with a message in error, for an unknown option or a
// missing value.
bool ParseUiOptions(const std::vector<std::string>& args, UiOptions& options, std::string& error);

// Runs the command: builds the floor, opens the rollouts, does each action (one line each on
// stdout), then lists every rollout's controls and what the rollouts asked of the shell.
// Returns the exit status: kExitUsage for a floor that cannot be built or an action that
// names no control or cannot be read.
int RunUi(const UiOptions& options);

// The usage text of the command.
const char* UiUsage();

}  // namespace hostapp
