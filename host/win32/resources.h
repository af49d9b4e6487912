// Module handles, the entry function's helpers and string-table resources. A plug-in's .rc
// file is compiled at build time into tables that register here under the module's handle.
#pragma once

#include <cstddef>

#include "host/base/win_types.h"

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

// The handle of the module (shared object or executable) that contains address.
HINSTANCE ModuleHandleOf(const void* address);
// Switches off thread notifications for the module; always succeeds.
BOOL DisableThreadLibraryCalls(HMODULE module);

struct StringTableEntry {
    UINT id;
    const wchar_t* text;
};

// Registers a module's string table; anyAddressInModule is any address inside the module.
void RegisterStringTable(const void* anyAddressInModule, const StringTableEntry* entries,
                         std::size_t count);
void UnregisterStringTable(const void* anyAddressInModule);

// Copies string id of module into buffer (at most bufferMax - 1 characters and a terminating
// zero) and returns the number of characters copied; 0 when there is no such (or an empty)
// entry. With bufferMax 0 it stores a read-only pointer to the text in *buffer instead.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int bufferMax);
