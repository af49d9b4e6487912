// In the cross build, code written against the stand-in's umbrella header gets the real
// system's headers instead: this folder comes first on that build's include path. The
// umbrella header also holds the message crackers (GET_X_LPARAM) of <windowsx.h>.
#pragma once

#include <windows.h>
#include <windowsx.h>
