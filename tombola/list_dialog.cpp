// The map's function-publishing interface and its list dialog, which the embedded script
// builds. Built once per host release: the oldest runs the script text with the engine's older
// execute call.
#include "tombola/list_dialog.h"

#include "host/base/wstr.h"
#include "host/script/maxscript.h"
#include "host/win32/resources.h"
#include "tombola/library.h"
#include "tombola/tombola_map.h"

namespace tombola {

bool scriptLoaded = false;

namespace {
// The caption of every script error the bridge reports.
const wchar_t kErrorCaption[] = L"Tombo BitmapList";
constexpr int kScriptResourceId = 253;
const wchar_t kScriptResourceType[] = L"Maxscript";
}  // namespace

// ---------------------------------------------------------------------------------------------
// Function publishing

BaseInterface* TombolaMap::GetInterface(Interface_ID id) {
    if (id == TOMBOLA_MAP_INTERFACE) return static_cast<ITombolaMap*>(this);
    return ReferenceTarget::GetInterface(id);
}

FPStatus TombolaMap::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
    switch (fid) {
        case fnIdGetListView:
            result.Load(TYPE_VALUE, listViewValue);
            return FPS_OK;
        case fnIdSetListView: {
            // The host's property assignment always passes one value; a call without one meets
            // the parameter table's out-of-range exception, which the engine reports.
            FPParams none;
            Value* v = (p ? *p : none).params[0].v;
            // The script's undefined means "no dialog": the member is a struct or null. The
            // value replaced is not released: CloseListDialog does that for its own struct.
            listViewValue = v == undefined ? nullptr : v;
            return FPS_OK;
        }
        default:
            return FPS_NO_SUCH_FUNCTION;
    }
}

FPInterfaceDesc* TombolaMap::GetDesc() { return &TombolaMapInterfaceDesc; }

FPInterfaceDesc* TombolaMap::GetDescByID(Interface_ID id) {
    return id == TOMBOLA_MAP_INTERFACE ? &TombolaMapInterfaceDesc : &FPInterface::nullInterface;
}

// ---------------------------------------------------------------------------------------------
// Script bridge

bool LoadScriptResource(DWORD& size, const char*& data) {
    HRSRC resource =
        FindResourceW(ModuleInstance, MAKEINTRESOURCEW(kScriptResourceId), kScriptResourceType);
    if (!resource) return false;
    HGLOBAL loaded = LoadResource(ModuleInstance, resource);
    if (!loaded) return false;
    data = static_cast<const char*>(LockResource(loaded));
    size = SizeofResource(ModuleInstance, resource);
    return data != nullptr;
}

void EnsureScriptLoaded() {
    init_MAXScript();
    DWORD size = 0;
    const char* data = nullptr;
    if (!LoadScriptResource(size, data)) return;
    // The text is 8-bit and has no terminating NUL: convert exactly its bytes.
    const WStr text = WStr::FromACP(data, size);
#if HOST_RELEASE < 2022
    scriptLoaded = ExecuteMAXScriptScript(text, TRUE, nullptr, TRUE) == TRUE;
#else
    scriptLoaded = ExecuteMAXScriptScript(text, MAXScript::ScriptSource::Embedded, TRUE, nullptr,
                                          TRUE) == TRUE;
#endif
}

Value* CallScriptFunction(const wchar_t* functionName, Value* arg, bool keep) {
    if (!arg) return nullptr;
    ScopedMaxScriptEvaluationContext context(true, nullptr);
    MAXScript_TLS* tls = context.Get_TLS();
    if (!scriptLoaded) EnsureScriptLoaded();

    init_thread_locals();
    push_alloc_frame();
    // The name, the global's value and the result, protected from the collector.
    ValueLocals<3> locals;
    MXS_Exit_ValueLocal_Scope exitScope(true, nullptr);
    try {
        ScopedSaveCurrentFrames saveFrames(tls);
        auto* name = Name::intern(functionName);
        locals.v[0] = name;
        Value* fn = globals->get(name);
        while (fn && fn->is_kind(TAG_GLOBAL_THUNK)) fn = static_cast<GlobalThunk*>(fn)->cell;
        while (fn && fn->is_kind(TAG_CONST_GLOBAL_THUNK)) fn = static_cast<GlobalThunk*>(fn)->cell;
        locals.v[1] = fn;
        // A name no global holds calls nothing and is not an error.
        if (fn) {
            Value* args[1] = {arg};
            locals.v[2] = fn->apply(args, 1, nullptr);
        }
    } catch (MAXScriptException& e) {
        ProcessMAXScriptException(e, kErrorCaption, true, false, true, false);
        locals.v[2] = nullptr;
    } catch (...) {
        UnknownSystemException e;
        ProcessMAXScriptException(e, kErrorCaption, false, false, true, false);
        clear_error_source_data(nullptr);
        MAXScript_signals = 0;
        locals.v[2] = nullptr;
    }
    Value* result = keep && locals.v[2] ? make_heap_permanent(locals.v[2]) : nullptr;
    pop_alloc_frame();
    return result;
}

Value* ShowListDialogFor(TombolaMap* map) {
    ValueLocals<1> wrapper;
    wrapper.v[0] = MAXClass::make_wrapper_for(map);
    return CallScriptFunction(L"fn_From_Cpp_ShowTombo_Dialog", wrapper.v[0], true);
}

// ---------------------------------------------------------------------------------------------
// The map's list dialog

void TombolaMap::ShowListDialog() {
    CloseListDialog();
    Value* result = ShowListDialogFor(this);
    listViewValue = result == undefined ? nullptr : result;
}

void TombolaMap::CloseListDialog() {
    if (!listViewValue) return;
    // Closing the form runs the script's closing handler, which sets ListView (and so this
    // member) during the call: release the struct that was passed, not what the member holds
    // afterwards.
    Value* open = listViewValue;
    CallScriptFunction(L"fn_From_Cpp_CloseTombo_Dialog", open, false);
    make_collectable(open);
    listViewValue = nullptr;
}

void TombolaMap::UpdateListDialog() {
    if (listViewValue) CallScriptFunction(L"fn_From_Cpp_UpdateTombo_Dialog", listViewValue, false);
}

}  // namespace tombola
