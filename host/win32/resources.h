// Module handles, the entry function's helpers, string tables and the other resources. A plug-in's
// .rc file is compiled at build time into tables that register here under the module's handle.
#pragma once

#include <cstddef>

#include "host/win32/win32_types.h"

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

// ---- Resources by type and name ----

// Standard resource types.
#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)

// One compiled resource. type and name are numbers (MAKEINTRESOURCEW) or upper-case texts;
// data is the resource as LockResource gives it (a bitmap without its file header, a dialog
// template in the extended layout, a custom resource byte for byte as its file).
struct ResourceEntry {
    LPCWSTR type;
    LPCWSTR name;
    const void* data;
    DWORD size;
};

// Registers a module's resources (static data of the module, kept by address); a second
// registration for the same module adds to the first.
void RegisterResources(const void* anyAddressInModule, const ResourceEntry* entries,
                       std::size_t count);
void UnregisterResources(const void* anyAddressInModule);

// Finds a resource by name and type: a number, a text (compared without case) or "#123" for
// the number 123. Null, with the last error set, when there is none.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The resource's data handle (its address here); null for a null resource.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The address of the resource's data; it stays valid while the module is loaded.
LPVOID LockResource(HGLOBAL data);
// The resource's size in bytes; 0 for a null resource.
DWORD SizeofResource(HMODULE module, HRSRC resource);
// Nothing to free: resources are part of the module.
BOOL FreeResource(HGLOBAL data);

// Creates a bitmap object from a BITMAP resource of the module; null when there is none or
// it is not a bitmap the platform would load.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
