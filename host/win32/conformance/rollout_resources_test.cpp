// The libraries' string tables and rollout dialogs as the window system builds them from the
// resources, compared with the dump recorded from the real system (testdata/): under Wine the
// resources come from the real resource compiler, on Linux from ours and the stand-in's dialog
// builder. A difference on either side shows as a diff of the two dumps.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "host/win32/conformance/dialog_dump.h"

#ifndef _WIN32
#include <cstdlib>
#include <memory>

#include "host/params/paramblock2.h"
#include "host/scene/plugin_library.h"
#endif

namespace {

struct Library {
    const char* name;
    std::vector<int> templates;
};

const Library kLibraries[] = {
    {"plankset", {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 115}},
    {"tombola", {114}},
};

// The last string id looked at: beyond every id the libraries use.
constexpr int kLastStringId = 400;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

#ifdef _WIN32
struct Loaded {
    HINSTANCE module = nullptr;
    std::string error;
};
Loaded LoadLibraryResources(const char* name) {
    const std::string file = std::string(name) + "_resources.dll";
    Loaded l;
    l.module = LoadLibraryA(file.c_str());
    if (!l.module) l.error = "cannot load " + file;
    return l;
}
std::string RecordedDumpPath() { return std::string("Z:") + ROLLOUT_DUMP_FILE; }
#else
struct Loaded {
    HINSTANCE module = nullptr;
    std::string error;
    std::unique_ptr<PluginLibrary> library;
};
// The newest release build of the plug-in, loaded the way the host loads it; its resources
// are those of its class descriptor's module.
Loaded LoadLibraryResources(const char* name) {
    Loaded l;
    const char* dir = std::getenv("PLUGIN_DIR");
    const std::string file = std::string(dir ? dir : ".") + "/" + name +
                             (std::string(name) == "plankset" ? "2027.so" : "2024.so");
    l.library = PluginLibrary::Load(file, l.error);
    if (l.library) {
        auto* cd = static_cast<ClassDesc2*>(l.library->LibClassDesc(0));
        l.module = cd ? cd->HInstance() : nullptr;
        if (!l.module) l.error = file + " has no module handle";
    }
    return l;
}
std::string RecordedDumpPath() { return ROLLOUT_DUMP_FILE; }
#endif

std::string DumpAll() {
    std::string dump;
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"RolloutDumpHost";
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, L"RolloutDumpHost", L"", WS_POPUP, 0, 0, 400, 600, nullptr,
                                nullptr, nullptr, nullptr);
    for (const Library& lib : kLibraries) {
        Loaded l = LoadLibraryResources(lib.name);
        if (!l.module) {
            ADD_FAILURE() << l.error;
            continue;
        }
        RegisterPlainCustomControls(l.module);
        dump += std::string("library ") + lib.name + "\n";
        dump += DumpStrings(l.module, kLastStringId);
        dump += DumpDialogs(l.module, host, lib.templates);
    }
    DestroyWindow(host);
    return dump;
}

TEST(RolloutResources, StringsAndDialogsMatchTheDumpOfTheRealSystem) {
    const std::string actual = DumpAll();
    const std::string recorded = ReadFile(RecordedDumpPath());
    if (actual != recorded) {
        // Left beside the test for a diff (and, after a change of the templates that was seen
        // under Wine, as the new record).
        std::ofstream("rollout_resources.actual.txt", std::ios::binary) << actual;
    }
    EXPECT_EQ(actual, recorded) << "the dump is in rollout_resources.actual.txt";
}

}  // namespace
