#include "hostapp/plugin_loading.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace hostapp {

std::string DefaultPluginPath() {
    if (const char* dir = std::getenv("PLUGIN_DIR"); dir && *dir) {
        return (std::filesystem::path(dir) / kDefaultPluginFile).string();
    }
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path exeDir = ec ? std::filesystem::path(".") : exe.parent_path();
    return (exeDir / ".." / "plugins" / kDefaultPluginFile).lexically_normal().string();
}

bool LoadModifierLibrary(const std::string& path, ModifierLibrary& out, std::string& error) {
    out.library = PluginLibrary::Load(path, error);
    if (!out.library) return false;
    if (!out.library->LibInitialize()) {
        error = path + ": the library failed to initialise";
        return false;
    }
    const int count = out.library->LibNumberClasses();
    for (int i = 0; i < count; ++i) {
        ClassDesc* cd = out.library->LibClassDesc(i);
        if (cd && cd->SuperClassID() == OSM_CLASS_ID) {
            out.classDesc = cd;
            return true;
        }
    }
    error = path + ": the library has no modifier class";
    return false;
}

}  // namespace hostapp
