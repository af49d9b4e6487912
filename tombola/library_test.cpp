// The release builds of the library, loaded the way the host loads them.
#include "tombola/library.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "host/params/paramblock2.h"
#include "host/scene/plugin_library.h"
#include "host/scene/shade_context.h"
#include "host/scene/texmap.h"
#include "tombola/resources/resource.h"

namespace {

std::string PluginPath(int year) {
    const char* dir = std::getenv("PLUGIN_DIR");
    return std::string(dir ? dir : "plugins") + "/tombola" + std::to_string(year) + ".so";
}

struct Release {
    int year;
    ULONG version;
};

const Release kReleases[] = {
    {2020, 0x55f03700},
    {2022, 0x5dc03c00},
    {2023, 0x61a83e00},
    {2024, 0x65904000},
};

TEST(ReleaseBuilds, EachLoadsAndReportsItsRelease) {
    for (const Release& r : kReleases) {
        SCOPED_TRACE(r.year);
        std::string error;
        auto lib = PluginLibrary::Load(PluginPath(r.year), error);
        ASSERT_NE(lib, nullptr) << error;
        EXPECT_EQ(lib->LibVersion(), r.version);
        EXPECT_FALSE(lib->HasCanAutoDefer());
        EXPECT_EQ(lib->LibNumberClasses(), 1);
        EXPECT_EQ(lib->LibInitialize(), 1);
        EXPECT_EQ(lib->LibShutdown(), 1);
        ASSERT_NE(lib->LibDescription(), nullptr);
        EXPECT_NE(std::wstring(lib->LibDescription()).find(L"Tombola"), std::wstring::npos);

        ClassDesc* cd = lib->LibClassDesc(0);
        ASSERT_NE(cd, nullptr);
        EXPECT_EQ(lib->LibClassDesc(5), cd);
        EXPECT_EQ(cd->IsPublic(), 1);
        EXPECT_STREQ(cd->ClassName(), L"Tombola");
        // Releases before 2022 have no non-localised name: the host that asks anyway reaches
        // the slot that stands in its place and gets the one name there is.
        EXPECT_STREQ(cd->NonLocalizedClassName(), L"Tombola");
        EXPECT_STREQ(cd->InternalName(), L"Tombola");
        EXPECT_STREQ(cd->Category(), TEXMAP_CAT_COMP);
        EXPECT_EQ(cd->SuperClassID(), 0xC10u);
        EXPECT_EQ(cd->ClassID(), Class_ID(0x55c6d763, 0xc637bb2e));
        EXPECT_NE(cd->HInstance(), nullptr);

        // The loading flag makes no difference: both give a reset map.
        for (BOOL loading : {TRUE, FALSE}) {
            auto* map = static_cast<Texmap*>(cd->Create(loading));
            ASSERT_NE(map, nullptr);
            WStr name;
            map->GetClassName(name, true);
            EXPECT_EQ(name, L"Tombola");
            EXPECT_EQ(map->SubAnimName(0, false), L"Parameters");
            IParamBlock2* pb = map->GetParamBlock(0);
            ASSERT_NE(pb, nullptr);
            EXPECT_EQ(pb->GetFloat(4, 0, 0), 0.0f);  // rnd_gamma: reset, not the default
            EXPECT_EQ(pb->GetInt(11, 0, 0), 12345);  // seed

            // It shades: the flat colour, unvaried.
            pb->SetValue(15, 0, 1, 0);  // use_color
            pb->SetValue(14, 0, Color(0.25f, 0.5f, 0.75f), 0);
            Interval valid = FOREVER;
            map->Update(0, valid);
            ShadeContext sc;
            sc.mtlNum = 3;
            AColor c = map->EvalColor(sc);
            EXPECT_NEAR(c.r, 0.25f, 1e-6f);
            EXPECT_NEAR(c.g, 0.5f, 1e-6f);
            EXPECT_NEAR(c.b, 0.75f, 1e-6f);
            map->DeleteThis();
        }
    }
}

// The loader of the library linked into this program.
TEST(StringLoader, OneSharedBufferAndNothingWithoutTheModuleHandle) {
    const wchar_t* name = tombola::LoadResString(IDS_CLASS_NAME);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, L"Tombola");
    const wchar_t* title = tombola::LoadResString(IDS_PARAMETERS);
    EXPECT_EQ(title, name);  // the same buffer, now showing the second text
    EXPECT_STREQ(name, L"Parameters");
    EXPECT_EQ(tombola::LoadResString(9999), nullptr);

    ClassDesc2* cd = tombola::GetTombolaMapDesc();
    const HINSTANCE saved = tombola::ModuleInstance;
    tombola::ModuleInstance = nullptr;
    EXPECT_EQ(cd->ClassName(), nullptr);
    EXPECT_STREQ(cd->NonLocalizedClassName(), L"Tombola");
    EXPECT_STREQ(cd->InternalName(), L"Tombola");
    auto* map = static_cast<Texmap*>(cd->Create(FALSE));
    WStr text;
    map->GetClassName(text, true);
    EXPECT_EQ(text, L"");
    map->GetClassName(text, false);
    EXPECT_EQ(text, L"Tombola");
    EXPECT_EQ(map->SubAnimName(0, true), L"");
    map->DeleteThis();
    tombola::ModuleInstance = saved;
}

}  // namespace
