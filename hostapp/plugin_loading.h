// Finding and loading the plug-in libraries, and reaching their classes through the
// libraries' exports only.
#pragma once

#include <memory>
#include <string>

#include "host/params/paramblock2.h"
#include "host/scene/plugin_library.h"

namespace hostapp {

// The modules of the newest host release, which the host program loads by default: the floor
// modifier and the texture map.
inline constexpr const char* kDefaultPluginFile = "plankset2027.so";
inline constexpr const char* kDefaultTexmapPluginFile = "tombola2024.so";

// Where a plug-in module is looked for when no path is given: in the folder named by the
// environment variable PLUGIN_DIR when it is set, else in the plugins folder beside the
// executable's folder.
std::string DefaultPluginPath(const char* file = kDefaultPluginFile);

// A loaded library and the class descriptor of the class the host wanted from it.
struct PluginClass {
    std::unique_ptr<PluginLibrary> library;
    ClassDesc* classDesc = nullptr;
};

// Loads the library at path, initialises it and finds its first class of the superclass
// superClassID (OSM_CLASS_ID for a modifier, TEXMAP_CLASS_ID for a texture map). False, with a
// message in error, when the file cannot be loaded, is not a plug-in, fails to initialise or
// has no class of that family.
bool LoadPluginClass(const std::string& path, SClass_ID superClassID, PluginClass& out,
                     std::string& error);

}  // namespace hostapp
