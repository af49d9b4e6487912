// `hostapp render`: builds the floor as `hostapp floor` does, gives it a texture map made by the
// texture library, renders it from above and writes the picture as PNG.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/geom/color.h"
#include "hostapp/floor_command.h"
#include "hostapp/plugin_loading.h"

class Texmap;

namespace hostapp {

// The picture's side when none is given, and the largest one taken.
inline constexpr int kDefaultRenderSize = 1024;
inline constexpr int kMaxRenderSize = 8192;
// The flat colour of the map when no texture is given, in the swatches' 0 to 255: a wood tone.
inline constexpr int kDefaultSubColor[3] = {180, 120, 70};

struct RenderOptions {
    // Everything `hostapp floor` takes (its --out writes the floor as well).
    FloorOptions floor;
    // Where the picture goes; nothing is written when absent.
    std::optional<std::string> pngPath;
    // The picture's width and height in pixels.
    int size = kDefaultRenderSize;
    // The texture map's library; DefaultPluginPath(kDefaultTexmapPluginFile) when absent.
    std::optional<std::string> texmapPluginPath;
    // Image files, one Bitmap sub-texture each, in this order.
    std::vector<std::string> textures;
    // "name=value" for the texture map's parameters, applied in this order.
    std::vector<std::string> mapAssignments;
};

// Parses the arguments after "render". False, with a message in error, for an unknown option,
// a missing option value, a bad --answer or a bad --size.
bool ParseRenderOptions(const std::vector<std::string>& args, RenderOptions& options,
                        std::string& error);

// A texture map made through the texture library's class descriptor, with its library; both
// are let go as the host lets them go.
class RenderMap {
  public:
    RenderMap() = default;
    ~RenderMap() { Release(); }
    RenderMap(const RenderMap&) = delete;
    RenderMap& operator=(const RenderMap&) = delete;

    Texmap& Map() const { return *map; }
    // The map is deleted (and its sub-textures with it), then the library is told to shut down
    // and is unloaded.
    void Release();

  private:
    friend bool CreateRenderMap(const RenderOptions& options, RenderMap& out, std::string& error);

    PluginClass plugin;
    Texmap* map = nullptr;
};

// Makes the texture map of the options: a new map from the texture library, with one host
// Bitmap texture per --texture file in its sub-texture table, or, with none, the flat colour
// switched on (use_color) and set to kDefaultSubColor. Its random amplitudes (rnd_gamma,
// rnd_hue, rnd_sat) start from the defaults of its parameter description rather than the 0
// that a new map resets them to, so that the boards differ. The --set-map assignments come
// last. False, with a message in error, when the library does not load, an image file cannot
// be read, or an assignment names an unknown parameter or a bad value.
bool CreateRenderMap(const RenderOptions& options, RenderMap& out, std::string& error);

// Edits the texture map once it is made and before the render (the list dialog does this);
// false, with a message in error, stops the command.
using MapEditor = std::function<bool(Texmap& map, std::string& error)>;

// Runs the command: the floor's summary line, then "picture <N> x <N>, seconds <S>" on stdout,
// and an error as one line on stderr. Returns the exit status; nothing is written on failure.
int RunRender(const RenderOptions& options, const MapEditor& editMap = nullptr);

// The usage text of the command.
const char* RenderUsage();

}  // namespace hostapp
