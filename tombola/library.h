// The texture map library's module handle, string-table loader and class descriptor.
#pragma once

#include "host/base/win_types.h"

class ClassDesc2;

namespace tombola {

// The library's module handle, stored by the entry function; null before it ran.
extern HINSTANCE ModuleInstance;

// The text of string id, written into one buffer that every load of this library shares
// (valid until the next load; callers that keep the text copy it); null when the module handle
// is unset or the entry is missing or empty.
const wchar_t* LoadResString(int id);

// The map's class descriptor (the object LibClassDesc returns), for code inside the library.
ClassDesc2* GetTombolaMapDesc();

}  // namespace tombola
