// Shaded points per second of the texture map, every one a cache miss (a new key each time):
// with the flat colour, and with four Bitmap sub-textures sampled at moving coordinates. The
// counter "points" is the rate.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/scene/bitmap_texture.h"
#include "host/scene/host_classes.h"
#include "host/scene/shade_context.h"
#include "tombola/library.h"
#include "tombola/tombola_map.h"
#include "tombola/tombola_params.h"

namespace {

using tombola::TombolaMap;
namespace param = tombola::param;

// A map with every colour variation at work, as a user would set it up.
TombolaMap* NewMap() {
    auto* map = static_cast<TombolaMap*>(tombola::GetTombolaMapDesc()->Create(FALSE));
    IParamBlock2* pb = map->pblock;
    pb->SetValue(param::rnd_gamma, 0, 0.3f, 0);
    pb->SetValue(param::rnd_hue, 0, 20.0f, 0);
    pb->SetValue(param::rnd_sat, 0, 15.0f, 0);
    pb->SetValue(param::occ_hue, 0, 65.0f, 0);
    return map;
}

// A 256 x 256 image of smooth stripes, different for each k.
Image Stripes(int k) {
    Image img;
    img.width = img.height = 256;
    img.rgba.resize(256u * 256u * 4u);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            std::uint8_t* p =
                &img.rgba[(static_cast<std::size_t>(y) * 256u + static_cast<std::size_t>(x)) * 4u];
            p[0] = static_cast<std::uint8_t>((x * (k + 1)) & 0xFF);
            p[1] = static_cast<std::uint8_t>((y * 3 + k * 40) & 0xFF);
            p[2] = static_cast<std::uint8_t>(((x + y) * 2) & 0xFF);
            p[3] = 255;
        }
    }
    return img;
}

void Shade(benchmark::State& state, TombolaMap* map) {
    Interval valid = FOREVER;
    map->Update(0, valid);
    ShadeContext sc;
    int key = 0;
    float sum = 0.0f;
    for (auto _ : state) {
        sc.ClearCache();
        sc.mtlNum = key;
        sc.SetUVW(1, Point3(static_cast<float>(key & 1023) * (1.0f / 1024.0f),
                            static_cast<float>((key >> 10) & 1023) * (1.0f / 1024.0f), 0.0f));
        AColor c = map->EvalColor(sc);
        sum += c.r;
        ++key;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["points"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CacheMissFlatColour(benchmark::State& state) {
    TombolaMap* map = NewMap();
    map->pblock->SetValue(param::use_color, 0, 1, 0);
    Shade(state, map);
    map->DeleteThis();
}

void BM_CacheMissFourBitmaps(benchmark::State& state) {
    TombolaMap* map = NewMap();
    IParamBlock2* pb = map->pblock;
    pb->SetCount(param::submaps, 4);
    for (int k = 0; k < 4; ++k) {
        auto* bitmap =
            static_cast<BitmapTex*>(CreateInstance(TEXMAP_CLASS_ID, BITMAP_TEXTURE_CLASS_ID));
        bitmap->SetImage(Stripes(k));
        pb->SetValue(param::submaps, 0, bitmap, k);
        pb->SetValue(param::probability, 0, k + 1, k);
    }
    Shade(state, map);
    map->DeleteThis();
}

}  // namespace

BENCHMARK(BM_CacheMissFlatColour);
BENCHMARK(BM_CacheMissFourBitmaps);

BENCHMARK_MAIN();
