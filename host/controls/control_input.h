// What a person does to the host's custom controls, as the messages the platform sends for
// it: for tests and the host program, which drive rollouts as a user would.
#pragma once

#include <string>

#include "host/win32/win32.h"

// Types text into a custom edit field (replacing what it shows) and presses Enter. False,
// doing nothing, for a greyed or missing field.
bool UserTypeAndEnter(HWND edit, const std::wstring& text);
// One click on the spinner's upper (up) or lower arrow. False for a greyed or missing
// spinner.
bool UserSpin(HWND spinner, bool up);
