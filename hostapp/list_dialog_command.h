// `hostapp textures`: builds a weighted texture set through the texture map's list dialog, as
// a user would with the mouse and keyboard, then renders the floor with it as `hostapp render`
// does.
#pragma once

#include <string>
#include <vector>

#include "hostapp/render_command.h"

class Texmap;

namespace hostapp {

struct TexturesOptions {
    // Everything `hostapp render` takes.
    RenderOptions render;
    // Dialog actions, done in this order (see TexturesUsage).
    std::vector<std::string> actions;
};

// Parses the arguments after "textures". False, with a message in error, for a bad action or
// what `hostapp render` rejects.
bool ParseTexturesOptions(const std::vector<std::string>& args, TexturesOptions& options,
                          std::string& error);

// Opens map's rollout, presses "Manage Textures" and does each action in the dialog (one line
// each on stdout), then closes the dialog and prints the table it left. False, with a message
// in error, when the dialog does not open or an action names a row that is not there.
bool EditThroughListDialog(Texmap& map, const std::vector<std::string>& actions,
                           std::string& error);

// Runs the command; the exit status as `hostapp render` gives it.
int RunTextures(const TexturesOptions& options);

// The usage text of the command.
const char* TexturesUsage();

}  // namespace hostapp
