// Update, Reset and Validity: the evaluation cache and the weighted list of sub-textures, kept
// in step with the parameter block, and the settings written into Bitmap sub-textures.
#include "host/refs/suspend.h"
#include "host/runtime/runtime_rand.h"
#include "host/scene/bitmap_texture.h"
#include "host/scene/core_interface.h"
#include "host/scene/host_suspend_service.h"
#include "tombola/scoped_host_suspend.h"
#include "tombola/tombola_map.h"

namespace tombola {

namespace {
// The pick is the first draw modulo the list's length, and a draw is at most RAND_MAX_VALUE:
// entries past the first RAND_MAX_VALUE + 1 can never be picked, and a list cut there picks
// exactly what the full list would. Beyond it the list stops growing, so that a huge
// probability cannot exhaust memory.
constexpr int kReachableEntries = runtime::RAND_MAX_VALUE + 1;
}  // namespace

void ScopedHostSuspend::Begin() {
    Interface* ip = GetCOREInterface();
    if (!ip) return;
    HostSuspendService* service = ip->GetHostSuspendService();
    if (service && active == 0) {
        service->Begin();
        active = 1;
    }
}

void ScopedHostSuspend::End() {
    if (active != 1) return;
    Interface* ip = GetCOREInterface();
    if (!ip) return;
    if (HostSuspendService* service = ip->GetHostSuspendService()) {
        service->End();
        active = 0;
    }
}

void TombolaMap::Update(TimeValue t, Interval& valid) {
    IParamBlock2* pb = pblock;
    if (!pb) return;
    if (!cacheValidity.InInterval(t)) {
        cacheValidity = FOREVER;
        pb->GetValue(param::all_gamma, t, all_gamma, cacheValidity);
        pb->GetValue(param::all_hue, t, all_hue, cacheValidity);
        pb->GetValue(param::all_sat, t, all_sat, cacheValidity);
        pb->GetValue(param::rnd_gamma, t, rnd_gamma, cacheValidity);
        pb->GetValue(param::rnd_hue, t, rnd_hue, cacheValidity);
        pb->GetValue(param::rnd_sat, t, rnd_sat, cacheValidity);
        pb->GetValue(param::occ_gamma, t, gammaSkew, cacheValidity);
        pb->GetValue(param::occ_hue, t, hueSkew, cacheValidity);
        pb->GetValue(param::occ_sat, t, satSkew, cacheValidity);
        pb->GetValue(param::rnd_by, t, rnd_by, cacheValidity);
        pb->GetValue(param::seed, t, seed, cacheValidity);
        // The gamma skew counts from the other end: a high occ_gamma favours low exponents.
        gammaSkew = 1.0f - gammaSkew / 100.0f;
        hueSkew = hueSkew / 100.0f;
        satSkew = satSkew / 100.0f;

        int filtering = 0;
        float blur = 0.0f;
        float rotate = 0.0f;
        pb->GetValue(param::filtering, t, filtering, cacheValidity);
        pb->GetValue(param::blur, t, blur, cacheValidity);
        pb->GetValue(param::rotate, t, rotate, cacheValidity);
        pb->GetValue(param::sub_color, t, sub_color, cacheValidity);
        pb->GetValue(param::use_color, t, use_color, cacheValidity);

        ScopedHostSuspend suspend;
        const int n = pb->Count(param::submaps);
        {
            // Bringing the tables to the sub-texture table's length is bookkeeping, not an
            // edit: nothing of it goes to the undo stack.
            SuspendAll hold(true, true, true, true, true, true, true, false);
            pb->SetCount(param::submap_on, n);
            pb->SetCount(param::probability, n);
        }
        RebuildWeightedMaps(t, n, filtering, blur, rotate);
        // Compared against in the next Update only: within one Update each setting goes into
        // every enabled Bitmap sub-texture or into none.
        lastRotate = rotate;
        lastBlur = blur;
        lastFiltering = filtering;
        // Every sub-texture prepares itself, enabled or not; an empty entry has nothing to do.
        for (int j = 0; j < n; ++j) {
            if (Texmap* m = pb->GetTexmap(param::submaps, 0, j)) m->Update(t, cacheValidity);
        }
    }
    valid &= cacheValidity;
}

void TombolaMap::RebuildWeightedMaps(TimeValue t, int n, int filtering, float blur, float rotate) {
    IParamBlock2* pb = pblock;
    weightedMaps.SetCount(0);
    for (int i = 0; i < n; ++i) {
        if (pb->GetInt(param::submap_on, t, i) == 0) continue;
        const int w = pb->GetInt(param::probability, t, i);
        Texmap* m = pb->GetTexmap(param::submaps, 0, i);
        // An empty entry takes no place in the list and receives nothing.
        if (!m) continue;
        // A weight of 0 or less adds nothing and takes nothing away.
        const int room = kReachableEntries - weightedMaps.Count();
        const int copies = w < room ? w : room;
        for (int k = 0; k < copies; ++k) weightedMaps.Append(m);

        if (m->ClassID() != BITMAP_TEXTURE_CLASS_ID) continue;
        if (filtering != lastFiltering) {
            if (IParamBlock2* bitmapParams = m->GetParamBlock(0)) {
                bitmapParams->SetValue(BITMAP_FILTERING, t, filtering, 0);
            }
        }
        UVGen* uvGen = m->GetTheUVGen();
        if (!uvGen || !uvGen->IsStdUVGen()) continue;
        auto* stdUVGen = static_cast<StdUVGen*>(uvGen);
        // A NaN differs from everything, so a NaN blur or angle is written every time.
        if (blur != lastBlur) stdUVGen->SetBlur(blur, t);
        if (rotate != lastRotate) stdUVGen->SetWAng(rotate, t);
    }
}

Interval TombolaMap::Validity(TimeValue t) {
    Interval valid = NEVER;
    Update(t, valid);
    return cacheValidity;
}

void TombolaMap::Reset() {
    IParamBlock2* pb = pblock;
    if (!pb) return;
    const TimeValue now = GetCOREInterface()->GetTime();
    pb->ZeroCount(param::submaps);
    // The random amplitudes start at 0, not at the description's defaults: a new map shows its
    // sub-textures unvaried until the user asks for variation.
    pb->SetValue(param::all_gamma, now, 1.0f, 0);
    pb->SetValue(param::all_hue, now, 0.0f, 0);
    pb->SetValue(param::all_sat, now, 100.0f, 0);
    pb->SetValue(param::rnd_gamma, now, 0.0f, 0);
    pb->SetValue(param::rnd_hue, now, 0.0f, 0);
    pb->SetValue(param::rnd_sat, now, 0.0f, 0);
    pb->SetValue(param::occ_gamma, now, 50.0f, 0);
    pb->SetValue(param::occ_hue, now, 50.0f, 0);
    pb->SetValue(param::occ_sat, now, 50.0f, 0);
    pb->SetValue(param::rnd_by, now, 0, 0);
    pb->SetValue(param::seed, now, 12345, 0);
    pb->SetValue(param::blur, now, 1.0f, 0);
    pb->SetValue(param::filtering, now, 0, 0);
    cacheValidity = NEVER;
}

}  // namespace tombola
