// The bridge between the texture map and its list dialog script: running the embedded script
// text once per process and calling its entry functions.
#pragma once

#include "host/base/win_types.h"

class Value;

namespace tombola {

class TombolaMap;

// The embedded script text has been executed successfully in this process. Set from every
// attempt, so a failed one leaves it false and the next call tries again.
extern bool scriptLoaded;

// Runs the script text when it has not run yet, then calls the global script function of
// that name with arg. Returns the result made permanent when keep is true; null when keep is
// false, when arg is null (nothing is run), when no global of that name holds a value (nothing
// is called) and when the script raised an error, which is reported under
// "Tombo BitmapList".
Value* CallScriptFunction(const wchar_t* functionName, Value* arg, bool keep);
// The load-once step: executes the script text quietly and records the outcome in
// scriptLoaded. Without the resource nothing runs.
void EnsureScriptLoaded();
// Finds resource 253 of type "Maxscript" in the library's module: its address and size in
// bytes. False when it cannot be found or loaded.
bool LoadScriptResource(DWORD& size, const char*& data);
// Calls the script's show function for map and returns the struct it gives (not stored).
Value* ShowListDialogFor(TombolaMap* map);

}  // namespace tombola
