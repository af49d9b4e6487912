// Presets: the modifier's parameters as an INI file (one section "Params", one key per named
// scalar parameter, values in the block's stored units).
#pragma once

#include <cstddef>
#include <string>

#include "host/base/wstr.h"

namespace plankset {

class PlanksetMod;

// Where the preset dialogs start; shared by both dialogs and every instance, and changed only
// by the host's dialogs.
extern WStr PresetDialogDirectory;

// The preset text of mod's current values, as SavePreset writes it.
std::string PresetText(PlanksetMod& mod);
// Applies preset text to mod as LoadPreset applies a file; false (and no change) when the text
// does not load.
bool ApplyPresetText(PlanksetMod& mod, const char* data, std::size_t size);
// Writes bytes as the file at path without ever leaving a partly written file there: the text
// goes to a new file beside it, which replaces the old one only once it is complete on the
// device. False when the file could not be written; the old file is then as it was.
bool ReplaceFileContents(const std::wstring& path, const std::string& bytes);

}  // namespace plankset
