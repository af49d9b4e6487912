// The floor modifier library: its static objects in the order they must be built, the entry
// function, the exports the host finds the library by, the string loader and the class
// descriptor. Built once per host release.
#include "plankset/library.h"

#include "host/base/host_version.h"
#include "host/params/paramblock2.h"
#include "host/win32/resources.h"
#include "plankset/center_subobject.h"
#include "plankset/minmax_accessor.h"
#include "plankset/plankset_mod.h"
#include "plankset/plankset_params.h"
#include "plankset/presets.h"
#include "plankset/resources/resource.h"

namespace plankset {

HINSTANCE ModuleInstance = nullptr;

namespace {
// Every string load of the library writes into this one buffer.
wchar_t ResStringBuffer[512];
}  // namespace

const wchar_t* LoadResString(int id) {
    if (!ModuleInstance) return nullptr;
    int n = LoadStringW(ModuleInstance, static_cast<UINT>(id), ResStringBuffer, 512);
    return n ? ResStringBuffer : nullptr;
}

class PlanksetModClassDesc : public ClassDesc2 {
  public:
    int IsPublic() override { return TRUE; }
    void* Create(BOOL loading) override { return new (std::nothrow) PlanksetMod(loading); }
    const wchar_t* ClassName() override { return LoadResString(IDS_CLASS_NAME); }
#if HOST_RELEASE >= 2022
    const wchar_t* NonLocalizedClassName() override { return L"Plankset"; }
#endif
    const wchar_t* InternalName() override { return L"Plankset"; }
    SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
    Class_ID ClassID() override { return PLANKSET_CLASS_ID; }
    const wchar_t* Category() override { return LoadResString(IDS_CATEGORY); }
    HINSTANCE HInstance() override { return ModuleInstance; }
};

// Static objects, built in this order at load and destroyed in the reverse order at unload.
PlanksetModClassDesc PlanksetModDesc;
// Constant-initialised data (clamping on) whose destruction is registered here, before the
// block description that names it.
constinit PlanksetMinMaxAccessor theMinMaxAccessor;
ParamBlockDesc2 PlanksetParamBlockDesc = MakePlanksetParamBlockDesc();
WStr PresetDialogDirectory;
GenSubObjType CenterSubObjType(L"", L"SubObjectIcons", 18);

ClassDesc2* GetPlanksetModDesc() { return &PlanksetModDesc; }

namespace {

// The entry function: stores the module handle on process attach; succeeds for every reason.
BOOL DllMain(HINSTANCE module, DWORD reason, void* reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        ModuleInstance = module;
        DisableThreadLibraryCalls(module);
    }
    return TRUE;
}

// The loader calls the entry function once the library's static objects are built: this
// object is the last of them.
struct LibraryAttach {
    LibraryAttach() {
        DllMain(ModuleHandleOf(static_cast<const void*>(&ModuleInstance)), DLL_PROCESS_ATTACH,
                nullptr);
    }
} libraryAttach;

}  // namespace
}  // namespace plankset

extern "C" {

const wchar_t* LibDescription() { return plankset::LoadResString(IDS_LIBDESCRIPTION); }

int LibNumberClasses() { return 1; }

// The one class descriptor, whatever index is asked.
ClassDesc* LibClassDesc(int) { return &plankset::PlanksetModDesc; }

ULONG LibVersion() { return HOST_SDK_VERSION; }

int LibInitialize() { return TRUE; }

int LibShutdown() { return TRUE; }

#if HOST_RELEASE < 2019
// The oldest hosts may defer loading a library: this one is never to be deferred.
int CanAutoDefer() { return 0; }
#endif

}  // extern "C"
