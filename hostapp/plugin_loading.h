// Finding and loading the floor modifier's plug-in library, and reaching its modifier class
// through the library's exports only.
#pragma once

#include <memory>
#include <string>

#include "host/params/paramblock2.h"
#include "host/scene/plugin_library.h"

namespace hostapp {

// The module of the newest host release, which the host program loads by default.
inline constexpr const char* kDefaultPluginFile = "plankset2027.so";

// Where the plug-in is looked for when no path is given: in the folder named by the
// environment variable PLUGIN_DIR when it is set, else in the plugins folder beside the
// executable's folder.
std::string DefaultPluginPath();

// A loaded library and the class descriptor of its modifier class.
struct ModifierLibrary {
    std::unique_ptr<PluginLibrary> library;
    ClassDesc* classDesc = nullptr;
};

// Loads the library at path, initialises it and finds its first class of the modifier
// family. False, with a message in error, when the file cannot be loaded, is not a plug-in,
// fails to initialise or has no modifier class.
bool LoadModifierLibrary(const std::string& path, ModifierLibrary& out, std::string& error);

}  // namespace hostapp
