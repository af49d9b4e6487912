// Loading a plug-in library the way the host does: by path, through its exported entry
// points only.
#pragma once

#include <memory>
#include <string>

#include "host/base/win_types.h"

class ClassDesc;

class PluginLibrary {
  public:
    // Loads the library file at path (a bare name is a file in the current folder, never one
    // searched for on the library path) and resolves its exports; null with a message in
    // error when the file cannot be loaded or lacks a required export.
    static std::unique_ptr<PluginLibrary> Load(const std::string& path, std::string& error);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    const wchar_t* LibDescription() const { return libDescription(); }
    int LibNumberClasses() const { return libNumberClasses(); }
    ClassDesc* LibClassDesc(int i) const { return libClassDesc(i); }
    ULONG LibVersion() const { return libVersion(); }
    int LibInitialize() const { return libInitialize(); }
    int LibShutdown() const { return libShutdown(); }
    // Whether the library exports CanAutoDefer, and its answer (0 when it does not).
    bool HasCanAutoDefer() const { return canAutoDefer != nullptr; }
    int CanAutoDefer() const { return canAutoDefer ? canAutoDefer() : 0; }
    const std::string& Path() const { return path; }

  private:
    PluginLibrary() = default;

    void* handle = nullptr;
    std::string path;
    const wchar_t* (*libDescription)() = nullptr;
    int (*libNumberClasses)() = nullptr;
    ClassDesc* (*libClassDesc)(int) = nullptr;
    ULONG (*libVersion)() = nullptr;
    int (*libInitialize)() = nullptr;
    int (*libShutdown)() = nullptr;
    int (*canAutoDefer)() = nullptr;
};
