// The render of the default floor at 1024 x 1024 as `hostapp render` makes it: rasterising and
// shading every pixel with the texture map, once with the map's flat colour (the render's
// default) and once with four Bitmap sub-textures. The floor and the map are made beforehand,
// through the plug-in modules as the program makes them ($PLUGIN_DIR, else ../plugins beside
// the executable). The counter "pixels" is the rate.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "host/scene/core_interface.h"
#include "host/scene/image_io.h"
#include "hostapp/floor_command.h"
#include "hostapp/render.h"
#include "hostapp/render_command.h"
#include "hostapp/wide_text.h"

namespace {

constexpr int kSize = 1024;

// A 256 x 256 image of soft stripes, different for each k, written as PNG into the temporary
// folder; returns its path.
std::string WriteStripes(int k, std::string& error) {
    Image image;
    image.width = image.height = 256;
    image.rgba.resize(256u * 256u * 4u);
    for (std::size_t i = 0; i < 256u * 256u; ++i) {
        const auto x = static_cast<int>(i % 256u);
        const auto shade = static_cast<std::uint8_t>(96 + ((x * (k + 1)) % 64) + 32 * k);
        image.rgba[i * 4u] = shade;
        image.rgba[i * 4u + 1u] = static_cast<std::uint8_t>(shade * 3 / 4);
        image.rgba[i * 4u + 2u] = static_cast<std::uint8_t>(shade / 2);
        image.rgba[i * 4u + 3u] = 255;
    }
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("render_bench_stripes_" + std::to_string(k) + ".png"))
                                 .string();
    return WritePngFile(hostapp::Widen(path), image, error) ? path : std::string();
}

void BM_RenderDefaultFloor(benchmark::State& state) {
    hostapp::RenderOptions options;
    options.size = kSize;
    std::string error;
    for (int k = 0; k < state.range(0); ++k) {
        const std::string path = WriteStripes(k, error);
        if (path.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        options.textures.push_back(path);
    }
    hostapp::FloorBuild floor;
    hostapp::RenderMap map;
    if (!hostapp::BuildFloor(options.floor, floor, error) ||
        !hostapp::CreateRenderMap(options, map, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const Mesh& mesh = floor.Floor();
    const hostapp::TopView view = hostapp::FitTopView(mesh.getBoundingBox(), kSize);
    const TimeValue t = GetCOREInterface()->GetTime();
    Image image;
    for (auto _ : state) {
        hostapp::RenderTopView(mesh, floor.UVChannel(), view, map.Map(), &floor.Node(), t, image);
        benchmark::DoNotOptimize(image.rgba.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = benchmark::Counter(static_cast<double>(kSize) * kSize,
                                                  benchmark::Counter::kIsIterationInvariantRate);
    map.Release();
    floor.Release();
    for (const std::string& path : options.textures) std::filesystem::remove(path);
}
// Argument: the number of Bitmap sub-textures (0: the flat colour).
BENCHMARK(BM_RenderDefaultFloor)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
