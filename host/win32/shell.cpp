/*
 * Records each ShellExecuteW request in a process-wide log and reports success without opening
 * anything. ShellExecuteLog reads that log and ClearShellExecuteLog empties it; unlike the message
 * box log, none of these calls takes a lock.
 */
#include "host/win32/shell.h"

namespace {

std::vector<ShellExecuteRecord>& Log() {
    static auto* log = new std::vector<ShellExecuteRecord>;  // never destroyed
    return *log;
}

std::wstring Text(LPCWSTR s) { return s != nullptr ? std::wstring(s) : std::wstring(); }

}  // namespace

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, INT showCommand) {
    // A null parameters or directory is stored as empty text plus a flag, so a test can still tell
    // null from an empty string.
    Log().push_back(ShellExecuteRecord{owner, Text(operation), Text(file), Text(parameters),
                                       Text(directory), showCommand, parameters == nullptr,
                                       directory == nullptr});
    // Values above 32 mean success.
    constexpr std::uintptr_t kSuccess = 42;
    return reinterpret_cast<HINSTANCE>(kSuccess);
}

const std::vector<ShellExecuteRecord>& ShellExecuteLog() { return Log(); }
void ClearShellExecuteLog() { Log().clear(); }
