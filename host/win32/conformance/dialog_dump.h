// A plain-text dump of a module's string table and dialog templates as the window system
// builds them: every control of each dialog with its id, class, style, rectangle in dialog
// units and text. Written with Win32 calls only, so that the same code reads the real system's
// dialogs (under Wine) and the stand-in's, and the two dumps can be compared line by line.
#pragma once

#include <string>
#include <vector>

#include "host/win32/conformance/win32_api.h"

// Registers the host's custom control classes ("CustEdit", "SpinnerControl", "CustButton",
// "ColorSwatch") as plain windows, as a program without the host does to create its dialogs.
void RegisterPlainCustomControls(HINSTANCE module);

// The module's string-table entries from 0 to lastId, one line each: "string <id> <text>".
std::string DumpStrings(HINSTANCE module, int lastId);

// The dialogs of the given template ids, created as children of parent, one block each:
// "dialog <id> <width> <height>" (dialog units), then one line per control in creation order;
// "dialog <id> missing" when the module has no such template.
std::string DumpDialogs(HINSTANCE module, HWND parent, const std::vector<int>& templateIds);

// UTF-8 of a wide text.
std::string Utf8(const std::wstring& text);
