// The release builds of the library, loaded the way the host loads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "host/params/paramblock2.h"
#include "host/refs/suspend.h"
#include "host/scene/object.h"
#include "host/scene/plugin_library.h"

namespace {

std::string PluginPath(int year) {
    const char* dir = std::getenv("PLUGIN_DIR");
    return std::string(dir ? dir : "plugins") + "/plankset" + std::to_string(year) + ".so";
}

struct Release {
    int year;
    ULONG version;
    bool canAutoDefer;
};

const Release kReleases[] = {
    {2013, 0x3a982800, true},  {2018, 0x4e203200, true},  {2019, 0x52083400, false},
    {2020, 0x55f03700, false}, {2022, 0x5dc03c00, false}, {2023, 0x61a83e00, false},
    {2024, 0x65904000, false}, {2025, 0x69784200, false}, {2026, 0x6d604400, false},
    {2027, 0x71484600, false},
};

// A second dependent of a parameter block: notes the suspend scope in force when it hears of
// a change of parameter `watched`.
class ScopeListener : public ReferenceMaker {
  public:
    ScopeListener(IParamBlock2* pb, ParamID id) : watched(id) { ReplaceReference(0, pb, FALSE); }
    ~ScopeListener() override { DeleteAllRefs(); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return block; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message,
                               BOOL) override {
        if (message == REFMSG_CHANGE && block->LastNotifyParamID() == watched) {
            scopes = SuspendAll::OpenScopes();
            flags = SuspendAll::InnermostFlags();
        }
        return REF_SUCCEED;
    }
    int scopes = -1;
    unsigned flags = 0;

  protected:
    void SetReference(int, RefTargetHandle t) override { block = dynamic_cast<IParamBlock2*>(t); }

  private:
    ParamID watched;
    IParamBlock2* block = nullptr;
};

TEST(ReleaseBuilds, EachLoadsAndReportsItsRelease) {
    for (const Release& r : kReleases) {
        SCOPED_TRACE(r.year);
        std::string error;
        auto lib = PluginLibrary::Load(PluginPath(r.year), error);
        ASSERT_NE(lib, nullptr) << error;
        EXPECT_EQ(lib->LibVersion(), r.version);
        EXPECT_EQ(lib->HasCanAutoDefer(), r.canAutoDefer);
        EXPECT_EQ(lib->CanAutoDefer(), 0);
        EXPECT_EQ(lib->LibNumberClasses(), 1);
        EXPECT_EQ(lib->LibInitialize(), 1);
        EXPECT_EQ(lib->LibShutdown(), 1);
        ASSERT_NE(lib->LibDescription(), nullptr);
        EXPECT_NE(std::wstring(lib->LibDescription()).find(L"Plankset"), std::wstring::npos);

        ClassDesc* cd = lib->LibClassDesc(0);
        ASSERT_NE(cd, nullptr);
        EXPECT_EQ(lib->LibClassDesc(5), cd);
        EXPECT_EQ(cd->IsPublic(), 1);
        EXPECT_STREQ(cd->ClassName(), L"Plankset");
        // Releases before 2022 have no non-localised name: the host that asks anyway reaches
        // the slot that stands in its place and gets the one name there is.
        EXPECT_STREQ(cd->NonLocalizedClassName(), L"Plankset");
        EXPECT_STREQ(cd->InternalName(), L"Plankset");
        ASSERT_NE(cd->Category(), nullptr);
        EXPECT_EQ(cd->SuperClassID(), 0x810u);
        EXPECT_EQ(cd->ClassID(), Class_ID(0x45ec4b60, 0x53382645));
        EXPECT_NE(cd->HInstance(), nullptr);

        auto* mod = static_cast<Modifier*>(cd->Create(FALSE));
        ASSERT_NE(mod, nullptr);
        EXPECT_STREQ(mod->GetObjectName(true), L"Plankset");
        EXPECT_STREQ(mod->GetObjectName(false), L"Plankset");
        WStr name;
        mod->GetClassName(name);
        EXPECT_EQ(name, L"Plankset");
        mod->GetClassName(name, false);
        EXPECT_EQ(name, L"Plankset");
        IParamBlock2* pb = mod->GetParamBlock(0);
        ASSERT_NE(pb, nullptr);
        EXPECT_EQ(pb->GetFloat(0, 0, 0), 1000.0f);

        // A locked partner follows its master inside a suspend scope with the first seven
        // switches on, whether the release's scope takes seven switches or eight.
        {
            ScopeListener listener(pb, 2);  // Length_R
            pb->SetValue(1, 0, 1, 0);       // Length_L on
            pb->SetValue(0, 0, 640.0f, 0);  // Length
            EXPECT_EQ(pb->GetFloat(2, 0, 0), 640.0f);
            EXPECT_EQ(listener.scopes, 1);
            EXPECT_EQ(listener.flags, 0x7Fu);
            EXPECT_EQ(SuspendAll::OpenScopes(), 0);
        }
        mod->DeleteThis();
    }
}

}  // namespace
