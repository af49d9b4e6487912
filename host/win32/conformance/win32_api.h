// The window system's API for code that runs on both sides: the real system's headers in the
// cross build (under Wine), the stand-in's on Linux.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include "host/win32/win32.h"
#endif

// The handle of the program's own module, whose resources the tests read.
inline HINSTANCE ThisModule() {
#ifdef _WIN32
    return GetModuleHandleW(nullptr);
#else
    return ModuleHandleOf(reinterpret_cast<const void*>(&ThisModule));
#endif
}
