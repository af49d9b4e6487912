/*
 * Finds a plug-in module's path and loads a class of a requested family from it.
 */
#include "hostapp/plugin_loading.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace hostapp {

std::string DefaultPluginPath(const char* file) {
    // An empty PLUGIN_DIR counts as unset.
    if (const char* dir = std::getenv("PLUGIN_DIR"); dir && *dir) {
        return (std::filesystem::path(dir) / file).string();
    }
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path exeDir = ec ? std::filesystem::path(".") : exe.parent_path();
    return (exeDir / ".." / "plugins" / file).lexically_normal().string();
}

bool LoadPluginClass(const std::string& path, SClass_ID superClassID, PluginClass& out,
                     std::string& error) {
    out.library = PluginLibrary::Load(path, error);
    if (!out.library) return false;
    if (!out.library->LibInitialize()) {
        error = path + ": the library failed to initialise";
        out.library.reset();
        return false;
    }
    const int count = out.library->LibNumberClasses();
    for (int i = 0; i < count; ++i) {
        ClassDesc* cd = out.library->LibClassDesc(i);
        if (cd && cd->SuperClassID() == superClassID) {
            out.classDesc = cd;
            return true;
        }
    }
    error = path + (superClassID == TEXMAP_CLASS_ID ? ": the library has no texture map class"
                                                    : ": the library has no modifier class");
    // The library is shut down and released, so on every failure out.library ends empty, and
    // classDesc is set only on success.
    out.library->LibShutdown();
    out.library.reset();
    return false;
}

}  // namespace hostapp
