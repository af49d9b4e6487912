// SavePreset and LoadPreset of the modifier, the preset file format and its safe writing.
#include "plankset/presets.h"

// The INI library is a header whose member definitions this one file compiles.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>

#include "host/refs/suspend.h"
#include "host/runtime/runtime_file.h"
#include "host/scene/core_interface.h"
#include "plankset/minmax_accessor.h"
#include "plankset/plankset_mod.h"
#include "plankset/plankset_params.h"

namespace plankset {
namespace {

// Wide-character names and values, section and key names compared without regard to case.
using PresetIni = CSimpleIniTempl<wchar_t, SI_NoCase<wchar_t>, SI_ConvertW<wchar_t>>;

constexpr wchar_t kSection[] = L"Params";
constexpr wchar_t kDialogTitle[] = L"Select Ini file...";

// The library converts a value into a 64-byte buffer before it parses it, and a value that
// fills the buffer is left without its terminating zero there: such a value is taken as
// unreadable here, which is what the library makes of it where the conversion reports the
// overflow.
constexpr std::size_t kValueBuffer = 64;

enum class PresetKind { None, Float, Integer };

PresetKind KindOf(const ParamDef& def) {
    if (def.intName.empty()) return PresetKind::None;
    switch (BaseType(def.type)) {
        case TYPE_FLOAT:
        case TYPE_ANGLE:
        case TYPE_PCNT_FRAC:
        case TYPE_WORLD:
            return PresetKind::Float;
        case TYPE_INT:
        case TYPE_BOOL:
        case TYPE_RADIOBTN_INDEX:
            return PresetKind::Integer;
        default:
            return PresetKind::None;
    }
}

// Shows the host's save or open dialog for a preset; true with the chosen path.
bool ChoosePresetFile(bool save, WStr& path) {
    FilterList filters;
    filters.Append(L"Ini(*.ini)");
    filters.Append(L"*.ini");
    filters.Append(L"All(*.*)");
    filters.Append(L"*.*");
    Interface8* ip = GetCOREInterface8();
    HWND parent = ip->GetMAXHWnd();
    return save ? ip->DoMaxSaveAsDialog(parent, kDialogTitle, path, PresetDialogDirectory, filters)
                : ip->DoMaxOpenDialog(parent, kDialogTitle, path, PresetDialogDirectory, filters);
}

// Collects the library's output. The library ends its lines the way of the system it is built
// for; a preset file ends every line with CR LF wherever it is written.
class CrLfWriter : public PresetIni::OutputWriter {
  public:
    explicit CrLfWriter(std::string& out) : text(out) {}
    void Write(const char* s) override {
        for (; *s; ++s) {
            if (*s == '\n' && (text.empty() || text.back() != '\r')) text.push_back('\r');
            text.push_back(*s);
        }
    }

  private:
    std::string& text;
};

// True when the value of key would overflow the library's conversion buffer.
bool TooLong(const PresetIni& ini, const wchar_t* key) {
    const wchar_t* value = ini.GetValue(kSection, key, nullptr);
    if (!value) return false;
    if (std::wcslen(value) >= kValueBuffer) return true;
    if (ini.IsUnicode()) return false;  // the UTF-8 conversion reports an overflow itself
    const std::size_t bytes = std::wcstombs(nullptr, value, 0);
    return bytes != static_cast<std::size_t>(-1) && bytes >= kValueBuffer;
}

double ReadDouble(const PresetIni& ini, const wchar_t* key, double fallback) {
    if (TooLong(ini, key)) return fallback;
    return ini.GetDoubleValue(kSection, key, fallback);
}

int ReadInt(const PresetIni& ini, const wchar_t* key, int fallback) {
    if (TooLong(ini, key)) return fallback;
    const long v = ini.GetLongValue(kSection, key, fallback);
    // The runtime's long is 32 bits wide on the host's platform, and its parser saturates at
    // that width: a wider long saturates here the same way.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Sets every named scalar parameter from the file, its default where the file has no readable
// value. Clamping is off meanwhile, so that a pair is taken as written.
void ApplyPreset(PlanksetMod& mod, const PresetIni& ini) {
    IParamBlock2* pb = mod.pblock;
    if (!pb) return;
    SuspendAll suspend(false, true, true, true, true, true, true, false);
    theMinMaxAccessor.DisableClamping();
    const TimeValue t = GetCOREInterface()->GetTime();
    for (const ParamDef& def : PlanksetParamBlockDesc.paramdefs) {
        const wchar_t* key = def.intName.c_str();
        switch (KindOf(def)) {
            case PresetKind::Float: {
                const double v = ReadDouble(ini, key, static_cast<double>(def.defFloat));
                pb->SetValue(def.id, t, static_cast<float>(v), 0);
                break;
            }
            case PresetKind::Integer:
                pb->SetValue(def.id, t, ReadInt(ini, key, def.defInt), 0);
                break;
            case PresetKind::None:
                break;
        }
    }
    theMinMaxAccessor.EnableClamping();
}

}  // namespace

std::string PresetText(PlanksetMod& mod) {
    std::string text;
    IParamBlock2* pb = mod.pblock;
    if (!pb) return text;
    PresetIni ini;
    for (const ParamDef& def : PlanksetParamBlockDesc.paramdefs) {
        const wchar_t* key = def.intName.c_str();
        switch (KindOf(def)) {
            case PresetKind::Float:
                ini.SetDoubleValue(kSection, key, static_cast<double>(pb->GetFloat(def.id, 0, 0)));
                break;
            case PresetKind::Integer:
                ini.SetLongValue(kSection, key, pb->GetInt(def.id, 0, 0));
                break;
            case PresetKind::None:
                break;
        }
    }
    CrLfWriter writer(text);
    ini.Save(writer, false);
    return text;
}

bool ApplyPresetText(PlanksetMod& mod, const char* data, std::size_t size) {
    PresetIni ini;
    if (ini.LoadData(data, size) < 0) return false;
    ApplyPreset(mod, ini);
    return true;
}

bool ReplaceFileContents(const std::wstring& path, const std::string& bytes) {
    // A name of its own beside the file: the first free one (an earlier save that was killed
    // may have left one behind).
    std::wstring temp;
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        temp = path + L".~" + std::to_wstring(attempt) + L".tmp";
        file = runtime::wfopen(temp.c_str(), "wbx");
        if (!file && errno != EEXIST) return false;
    }
    if (!file) return false;
    bool written = runtime::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = runtime::fcommit(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (written && runtime::wrename(temp.c_str(), path.c_str()) == 0) return true;
    runtime::wremove(temp.c_str());
    return false;
}

void PlanksetMod::SavePreset() {
    WStr path;
    if (!ChoosePresetFile(true, path)) return;
    // All values are collected before the file is touched. Failures are silent, but the old
    // preset is never lost to a failed write.
    ReplaceFileContents(path.str(), PresetText(*this));
}

void PlanksetMod::LoadPreset() {
    WStr path;
    if (!ChoosePresetFile(false, path)) return;
    std::FILE* file = runtime::wfopen(path.data(), "rb");
    if (!file) return;
    PresetIni ini;
    const SI_Error loaded = ini.LoadFile(file);
    std::fclose(file);
    if (loaded < 0) return;
    ApplyPreset(*this, ini);
}

}  // namespace plankset
