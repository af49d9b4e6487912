/*
 * Runs the render command: ParseRenderOptions splits the arguments between its own options and the
 * floor's, CreateRenderMap makes and fills the texture map, and RunRender builds the floor,
 * renders it from above and writes the files. RunRender checks every output path, builds the floor
 * and makes the map before rendering, and writes the PNG and the optional OBJ through one
 * OutputFiles, so both replace their targets only at Commit. RenderMap owns the map and its loaded
 * library and lets the map go before the library.
 */
#include "hostapp/render_command.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>

#include "host/scene/bitmap_texture.h"
#include "host/scene/core_interface.h"
#include "host/scene/host_classes.h"
#include "host/scene/image_io.h"
#include "hostapp/obj_io.h"
#include "hostapp/output_files.h"
#include "hostapp/param_values.h"
#include "hostapp/render.h"
#include "hostapp/wide_text.h"

namespace hostapp {

namespace {

// Prints the single stderr line of a failure and returns kExitUsage, so each failing step can
// return its result directly.
int Fail(const std::string& message) {
    std::fprintf(stderr, "hostapp: %s\n", message.c_str());
    return kExitUsage;
}

// from_chars must consume the whole text, so '1.5' stops at the dot and fails, and the range check
// rejects '0' and '8193'; size is written only on success.
bool ParseSize(const std::string& text, int& size) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < 1 || value > kMaxRenderSize) return false;
    size = value;
    return true;
}

// A float parameter set to the default its description gives, when the map has it.
void SetToDescriptionDefault(IParamBlock2& block, const wchar_t* name) {
    // A negative id means the block lacks the name; then, as for a parameter that is not a float,
    // nothing is set.
    const ParamID id = block.FindParam(name);
    const ParamDef* def = id < 0 ? nullptr : block.GetDesc()->GetParamDef(id);
    if (def && def->type == TYPE_FLOAT) block.SetValue(id, 0, def->defFloat, 0);
}

// The Bitmap textures of the files, each read at once. On failure the ones made are deleted.
bool LoadTextures(const std::vector<std::string>& paths, std::vector<Texmap*>& textures,
                  std::string& error) {
    for (const std::string& path : paths) {
        auto* tex =
            static_cast<BitmapTex*>(CreateInstance(TEXMAP_CLASS_ID, BITMAP_TEXTURE_CLASS_ID));
        if (tex) {
            // Reload reads the file now, so an unreadable image fails the command before any
            // render.
            tex->SetMapName(Widen(path).c_str());
            if (tex->Reload(error)) {
                textures.push_back(tex);
                continue;
            }
            tex->DeleteThis();
        } else {
            error = "the host has no Bitmap texture";
        }
        // The textures made so far belong to no block yet, so they are deleted here and false
        // comes back with an empty list.
        for (Texmap* made : textures) made->DeleteThis();
        textures.clear();
        return false;
    }
    return true;
}

}  // namespace

const char* RenderUsage() {
    return "usage: hostapp render [options]\n"
           "Builds the floor as 'hostapp floor' does, gives it the texture map, renders it from\n"
           "straight above and prints the floor's summary line, then\n"
           "  picture <N> x <N>, seconds <S>\n"
           "Each face is shaded with the map at the pixel's centre (its material id, its\n"
           "texture coordinates and the node) and lit by one light overhead, so flat board\n"
           "tops show the map's colour unchanged and bevels and tilts show darker; a pixel at\n"
           "an edge blends the faces in it by the share of 4 x 4 samples each covers. The\n"
           "map's random amplitudes rnd_gamma, rnd_hue and rnd_sat start at the defaults of\n"
           "its parameter description (0.2, 15, 10), so that the boards differ.\n"
           "options:\n"
           "  --png FILE.png       write the picture\n"
           "  --size N             the picture's width and height in pixels, 1 to 8192\n"
           "                       (default 1024)\n"
           "  --texture FILE       an image (PNG, JPEG, BMP) as a sub-texture of the map;\n"
           "                       repeatable. Without one the map uses its flat colour\n"
           "                       (use_color on, sub_color 180,120,70)\n"
           "  --set-map NAME=VALUE set a texture map parameter by internal name, as the\n"
           "                       rollout shows it (rotate in degrees); a colour as r,g,b\n"
           "                       with each channel 0 to 255, as the colour swatches show\n"
           "                       it; a table as one value per entry, in the order of the\n"
           "                       --texture options (probability=3,1,2 submap_on=1,0,1);\n"
           "                       repeatable, applied in order after the settings above\n"
           "  --texmap-plugin FILE.so\n"
           "                       the texture map library (default: $PLUGIN_DIR/tombola2024.so,\n"
           "                       else ../plugins/tombola2024.so beside the executable)\n"
           "and the options of 'hostapp floor' (see hostapp floor --help):\n"
           "  --base, --out, --pattern, --set, --answer, --plugin\n"
           "  --help               this text\n";
}

bool ParseRenderOptions(const std::vector<std::string>& args, RenderOptions& options,
                        std::string& error) {
    // The five render options are handled here and anything else goes to ParseFloorOption, so the
    // two kinds may be mixed in any order.
    OptionCursor cursor(args);
    while (cursor.Next()) {
        const std::string& name = cursor.Name();
        std::string v;
        if (name == "--png" || name == "--size" || name == "--texture" || name == "--set-map" ||
            name == "--texmap-plugin") {
            if (!cursor.Value(v, error)) return false;
            if (name == "--png") {
                options.pngPath = v;
            } else if (name == "--size") {
                if (!ParseSize(v, options.size)) {
                    error = "--size takes a whole number from 1 to " +
                            std::to_string(kMaxRenderSize) + ", not '" + v + "'";
                    return false;
                }
            } else if (name == "--texture") {
                // --texture and --set-map accumulate in command-line order, which fixes the
                // sub-texture table's order and lets a later assignment override an earlier one.
                options.textures.push_back(v);
            } else if (name == "--set-map") {
                options.mapAssignments.push_back(v);
            } else {
                options.texmapPluginPath = v;
            }
            continue;
        }
        // kFailed means the floor's parser has already written error; kUnknown becomes this
        // command's own message.
        switch (ParseFloorOption(cursor, options.floor, error)) {
            case OptionResult::kTaken:
                break;
            case OptionResult::kFailed:
                return false;
            case OptionResult::kUnknown:
                error = "unknown option '" + cursor.Arg() + "' (see hostapp render --help)";
                return false;
        }
    }
    return true;
}

// The map goes before the library that made it; each step is guarded, so calling Release again,
// from CreateRenderMap or the destructor, does nothing more.
void RenderMap::Release() {
    if (map) map->DeleteThis();
    map = nullptr;
    if (plugin.library) plugin.library->LibShutdown();
    plugin.library.reset();
    plugin.classDesc = nullptr;
}

bool CreateRenderMap(const RenderOptions& options, RenderMap& out, std::string& error) {
    // Releasing first lets out be reused; on a later failure the parts already made stay in out
    // until it is released.
    out.Release();
    const std::string path = options.texmapPluginPath ? *options.texmapPluginPath
                                                      : DefaultPluginPath(kDefaultTexmapPluginFile);
    if (!LoadPluginClass(path, TEXMAP_CLASS_ID, out.plugin, error)) return false;
    out.map = static_cast<Texmap*>(out.plugin.classDesc->Create(FALSE));
    if (!out.map) {
        error = path + ": the class descriptor created no texture map";
        return false;
    }
    IParamBlock2* block = out.map->GetParamBlock(0);
    if (!block) {
        error = path + ": the texture map has no parameter block";
        return false;
    }

    std::vector<Texmap*> textures;
    // The images are read before the table is touched, so a bad file leaves the map without
    // sub-textures.
    if (!LoadTextures(options.textures, textures, error)) return false;
    if (!textures.empty()) {
        const ParamID submaps = block->FindParam(L"submaps");
        // The textures are in no block yet, so they are deleted here; the map itself goes with
        // out.
        if (submaps < 0) {
            for (Texmap* tex : textures) tex->DeleteThis();
            error = path + ": the texture map takes no sub-textures";
            return false;
        }
        // As a script fills the table: it grows, then each entry takes its texture, which the
        // block then holds.
        block->SetCount(submaps, static_cast<int>(textures.size()));
        for (std::size_t i = 0; i < textures.size(); ++i) {
            block->SetValue(submaps, 0, textures[i], static_cast<int>(i));
        }
    }

    // Errors from these settings land in ignored, so a map without use_color or sub_color still
    // renders; with no textures the flat colour becomes '180,120,70' from kDefaultSubColor.
    std::string ignored;
    if (textures.empty()) {
        SetParamFromText(*block, "use_color", "1", ignored);
        SetParamFromText(*block, "sub_color",
                         std::to_string(kDefaultSubColor[0]) + "," +
                             std::to_string(kDefaultSubColor[1]) + "," +
                             std::to_string(kDefaultSubColor[2]),
                         ignored);
    } else {
        SetParamFromText(*block, "use_color", "0", ignored);
    }
    // A new map has these at 0; the description's defaults make the boards differ, and --set-map
    // rnd_gamma=0 and the like turn that off again because assignments come after.
    for (const wchar_t* name : {L"rnd_gamma", L"rnd_hue", L"rnd_sat"}) {
        SetToDescriptionDefault(*block, name);
    }

    // The first bad assignment stops the command with its message prefixed, e.g. "texture map:
    // unknown parameter 'nope'".
    for (const std::string& assignment : options.mapAssignments) {
        if (!SetParamAssignment(*block, assignment, error)) {
            error = "texture map: " + error;
            return false;
        }
    }
    return true;
}

int RunRender(const RenderOptions& options, const MapEditor& editMap) {
    std::string error;
    // Every output path is checked before any work, and the files replace their targets
    // together once all are written: a failure replaces none.
    for (const std::optional<std::string>* path : {&options.pngPath, &options.floor.outPath}) {
        // Only given paths are checked, so a PNG path in a missing folder fails before the floor
        // is built.
        if (*path && !OutputFiles::Check(**path, error)) return Fail(error);
    }
    FloorBuild floor;
    if (!BuildFloor(options.floor, floor, error)) return Fail(error);
    // A cancelled build is reported rather than treated as a failure, and nothing is rendered.
    if (floor.Cancelled()) return ReportCancelled();
    RenderMap map;
    if (!CreateRenderMap(options, map, error)) return Fail(error);
    // The editor sees the map after every command-line setting, so its changes win; its false
    // stops the command.
    if (editMap && !editMap(map.Map(), error)) return Fail(error);

    const Mesh& mesh = floor.Floor();
    const TopView view = FitTopView(mesh.getBoundingBox(), options.size);
    Image image;
    OutputFiles files;
    // The picture's time runs until it is encoded as PNG.
    const auto start = std::chrono::steady_clock::now();
    RenderTopView(mesh, floor.UVChannel(), view, map.Map(), &floor.Node(),
                  GetCOREInterface()->GetTime(), image);
    if (options.pngPath) {
        // Add hands out a temporary to write to; the real file is replaced only at Commit, so an
        // earlier picture survives any later failure.
        const std::string& temp = files.Add(*options.pngPath);
        if (!WritePngFile(Widen(temp), image, error)) {
            // Named as the user named it, not by its temporary.
            if (error.rfind(temp, 0) == 0) error.replace(0, temp.size(), *options.pngPath);
            return Fail(error);
        }
    }
    const auto stop = std::chrono::steady_clock::now();

    if (options.floor.outPath &&
        !WriteObjFile(files.Add(*options.floor.outPath), *options.floor.outPath, mesh,
                      floor.UVChannel(), error)) {
        return Fail(error);
    }
    // Nothing is printed until Commit succeeds, so a failed run leaves stdout empty.
    if (!files.Commit(error)) return Fail(error);
    PrintFloorSummary(floor);
    std::printf("picture %d x %d, seconds %.3f\n", image.width, image.height,
                std::chrono::duration<double>(stop - start).count());
    // The map goes before the floor, as the host tears a scene down: materials, then objects.
    map.Release();
    floor.Release();
    return kExitOk;
}

}  // namespace hostapp
