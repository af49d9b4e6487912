// The shell's "open this document or address" call. Nothing is ever opened here: each request
// is recorded, for the host program to print and for tests to read.
#pragma once

#include <string>
#include <vector>

#include "host/win32/win32_types.h"

// Records the request and returns a value above 32 (success) as the platform does.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, INT showCommand);

// ---- Test hooks (no platform counterpart) ----

struct ShellExecuteRecord {
    HWND owner;
    std::wstring operation;  // empty for a null operation
    std::wstring file;
    std::wstring parameters;
    std::wstring directory;
    INT showCommand;
    bool nullParameters;  // parameters was null
    bool nullDirectory;   // directory was null
};
const std::vector<ShellExecuteRecord>& ShellExecuteLog();
void ClearShellExecuteLog();
