// Message boxes. They never block: the host program or a test chooses each answer, and every
// box shown is recorded.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/base/win_types.h"

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Shows a box and returns the chosen button (IDOK, IDCANCEL, ...).
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

struct MessageBoxRecord {
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT type;
};

// Decides the answer of each box; the default answers IDCANCEL.
using MessageBoxHandler = std::function<int(const MessageBoxRecord&)>;
void SetMessageBoxHandler(MessageBoxHandler handler);
// Every box shown since the last clear, in order.
const std::vector<MessageBoxRecord>& MessageBoxLog();
void ClearMessageBoxLog();
