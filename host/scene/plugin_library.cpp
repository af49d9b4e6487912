#include "host/scene/plugin_library.h"

#include <dlfcn.h>

namespace {
template <typename F>
F Resolve(void* handle, const char* name) {
    return reinterpret_cast<F>(dlsym(handle, name));
}
}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string& error) {
    // The loader searches the library path for a name without a slash; a plug-in is a file.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : ("cannot load " + path);
        return nullptr;
    }
    std::unique_ptr<PluginLibrary> lib(new PluginLibrary());
    lib->handle = handle;
    lib->path = path;
    lib->libDescription = Resolve<const wchar_t* (*)()>(handle, "LibDescription");
    lib->libNumberClasses = Resolve<int (*)()>(handle, "LibNumberClasses");
    lib->libClassDesc = Resolve<ClassDesc* (*)(int)>(handle, "LibClassDesc");
    lib->libVersion = Resolve<ULONG (*)()>(handle, "LibVersion");
    lib->libInitialize = Resolve<int (*)()>(handle, "LibInitialize");
    lib->libShutdown = Resolve<int (*)()>(handle, "LibShutdown");
    lib->canAutoDefer = Resolve<int (*)()>(handle, "CanAutoDefer");
    if (!lib->libDescription || !lib->libNumberClasses || !lib->libClassDesc || !lib->libVersion ||
        !lib->libInitialize || !lib->libShutdown) {
        error = path + ": not a plug-in library (an entry point is missing)";
        return nullptr;
    }
    return lib;
}

PluginLibrary::~PluginLibrary() {
    // Plug-in objects may outlive the library object (the host never unloads a library whose
    // classes are in use), so the library stays mapped until the process ends.
    (void)handle;
}
