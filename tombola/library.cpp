// The texture map library: its static objects in the order they must be built, the entry
// function, the exports the host finds the library by, the string loader and the class
// descriptor. Built once per host release.
#include "tombola/library.h"

#include <new>

#include "host/base/host_version.h"
#include "host/params/paramblock2.h"
#include "host/scene/function_publishing.h"
#include "host/scene/texmap.h"
#include "host/win32/resources.h"
#include "tombola/resources/resource.h"
#include "tombola/tombola_map.h"
#include "tombola/tombola_params.h"

namespace tombola {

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

class TombolaMapClassDesc : public ClassDesc2 {
  public:
    int IsPublic() override { return TRUE; }
    // The loading flag makes no difference to a new map.
    void* Create(BOOL) override { return new (std::nothrow) TombolaMap(); }
    const wchar_t* ClassName() override { return LoadResString(IDS_CLASS_NAME); }
#if HOST_API_LOCALIZED_NAMES
    const wchar_t* NonLocalizedClassName() override { return L"Tombola"; }
#endif
    // The class's name for scripts.
    const wchar_t* InternalName() override { return L"Tombola"; }
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    Class_ID ClassID() override { return TOMBOLA_CLASS_ID; }
    const wchar_t* Category() override { return TEXMAP_CAT_COMP; }
    HINSTANCE HInstance() override { return ModuleInstance; }
};

// Static objects, built in this order at load and destroyed in the reverse order at unload:
// the descriptions register with the class descriptor, which must exist first.
TombolaMapClassDesc TombolaMapDesc;
ParamBlockDesc2 TombolaMapParamBlockDesc = MakeTombolaMapParamBlockDesc();
FPInterfaceDesc TombolaMapInterfaceDesc(TOMBOLA_MAP_INTERFACE, L"ITombolaMap", 0, &TombolaMapDesc,
                                        0,
                                        // one property: getter, setter, name, description, type
                                        properties, fnIdGetListView, fnIdSetListView, L"ListView",
                                        0, TYPE_VALUE, p_end);

ClassDesc2* GetTombolaMapDesc() { return &TombolaMapDesc; }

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
}  // namespace tombola

extern "C" {

const wchar_t* LibDescription() { return tombola::LoadResString(IDS_LIBDESCRIPTION); }

int LibNumberClasses() { return 1; }

// The one class descriptor, whatever index is asked.
ClassDesc* LibClassDesc(int) { return &tombola::TombolaMapDesc; }

ULONG LibVersion() { return HOST_SDK_VERSION; }

int LibInitialize() { return TRUE; }

int LibShutdown() { return TRUE; }

}  // extern "C"
