// The texture map object: construction and destruction, identity, sub-anims and sub-texture
// slots, the render flag, the viewport texture, cloning, the rollout and the change callback.
// Built once per host release: the name operations take the shape of that release's API.
#include "tombola/tombola_map.h"

#include "host/scene/core_interface.h"
#include "tombola/library.h"
#include "tombola/resources/resource.h"
#include "tombola/tombola_dlg_proc.h"

namespace tombola {

namespace {
const wchar_t kTombolaName[] = L"Tombola";

// The text of a string-table entry, or an empty string when it cannot be loaded.
WStr StringOrEmpty(int id) {
    const wchar_t* s = LoadResString(id);
    return WStr(s ? s : L"");
}
}  // namespace

TombolaMap::TombolaMap()
    : pblock(static_cast<IReferenceManager*>(this),
             new MemberRefChangeCallback<TombolaMap>(this, &TombolaMap::OnParamBlockMessage)),
      cacheValidity(NEVER),
      sub_color(0.0f, 0.0f, 0.0f),
      outsideRender(1),
      viewportTexHandle(nullptr),
      viewportTexValidity(NEVER),
      listViewValue(nullptr) {
    GetTombolaMapDesc()->MakeAutoParamBlocks(this);
    Reset();
}

TombolaMap::~TombolaMap() {
    DiscardTexHandle();
    if (listViewValue) CloseListDialog();
    weightedMaps = Tab<Texmap*>();
    // pblock releases reference 0 as it is destroyed, with undo recording suspended.
}

// ---------------------------------------------------------------------------------------------
// Identity and names

#if !HOST_API_LOCALIZED_NAMES
// The oldest supported host knows one name only: the string table's.
void TombolaMap::GetClassName(WStr& s) { s = StringOrEmpty(IDS_CLASS_NAME); }
WStr TombolaMap::SubAnimName(int i) {
    if (i == 0) return StringOrEmpty(IDS_PARAMETERS);
    return GetSubTexmapTVName(i, true);
}
WStr TombolaMap::GetSubTexmapSlotName(int i) {
    Texmap* m = i < NumSubTexmaps() ? GetSubTexmap(i) : nullptr;
    return m ? WStr(m->GetName()) : WStr();
}
#else
void TombolaMap::GetClassName(WStr& s) { GetClassName(s, true); }
void TombolaMap::GetClassName(WStr& s, bool localized) {
    s = localized ? StringOrEmpty(IDS_CLASS_NAME) : WStr(kTombolaName);
}
WStr TombolaMap::SubAnimName(int i) { return SubAnimName(i, true); }
WStr TombolaMap::SubAnimName(int i, bool localized) {
    // The block's name does not depend on the language switch.
    if (i == 0) return StringOrEmpty(IDS_PARAMETERS);
    return GetSubTexmapTVName(i, localized);
}
WStr TombolaMap::GetSubTexmapSlotName(int i) { return GetSubTexmapSlotName(i, true); }
WStr TombolaMap::GetSubTexmapSlotName(int i, bool) {
    // A slot is named after the texture in it.
    Texmap* m = i < NumSubTexmaps() ? GetSubTexmap(i) : nullptr;
    return m ? WStr(m->GetName()) : WStr();
}
#endif

Animatable* TombolaMap::SubAnim(int i) { return i == 0 ? pblock.get() : nullptr; }

IParamBlock2* TombolaMap::GetParamBlockByID(BlockID id) {
    IParamBlock2* pb = pblock;
    if (!pb) return nullptr;
    return static_cast<BlockID>(pb->ID()) == id ? pb : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Sub-texture slots

int TombolaMap::NumSubTexmaps() {
    IParamBlock2* pb = pblock;
    return pb ? pb->Count(param::submaps) : 0;
}

Texmap* TombolaMap::GetSubTexmap(int i) {
    IParamBlock2* pb = pblock;
    return pb ? pb->GetTexmap(param::submaps, 0, i) : nullptr;
}

void TombolaMap::SetSubTexmap(int i, Texmap* m) {
    IParamBlock2* pb = pblock;
    // The table never grows through a slot.
    if (pb && i < pb->Count(param::submaps)) pb->SetValue(param::submaps, 0, m, i);
}

// ---------------------------------------------------------------------------------------------
// Render flag

int TombolaMap::RenderBegin(TimeValue, ULONG flags) {
    // Only a normal render (no flags) keys by node or tile; material editor samples and other
    // special renders keep keying by material id.
    if (flags == 0) outsideRender = 0;
    return 1;
}

int TombolaMap::RenderEnd(TimeValue) {
    outsideRender = 1;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Viewport texture

void TombolaMap::DiscardTexHandle() {
    if (viewportTexHandle) {
        viewportTexHandle->DeleteThis();
        viewportTexHandle = nullptr;
    }
}

DWORD_PTR TombolaMap::GetActiveTexHandle(TimeValue t, TexHandleMaker& thmaker) {
    if (viewportTexHandle) {
        if (viewportTexValidity.InInterval(t)) return viewportTexHandle->GetHandle();
        DiscardTexHandle();
    }
    viewportTexValidity = FOREVER;
    BITMAPINFO* bmi = GetVPDisplayDIB(t, thmaker, viewportTexValidity, FALSE, 0, 0);
    viewportTexHandle = thmaker.MakeHandle(bmi);
    return viewportTexHandle ? viewportTexHandle->GetHandle() : 0;
}

void TombolaMap::ActivateTexDisplay(BOOL onoff) {
    if (!onoff) DiscardTexHandle();
}

// ---------------------------------------------------------------------------------------------
// Clone and rollout

ReferenceTarget* TombolaMap::Clone(RemapDir& remap) {
    auto* copy = new TombolaMap();
    static_cast<MtlBase&>(*copy) = *this;
    copy->cacheValidity = NEVER;
    copy->ReplaceReference(0, remap.CloneRef(pblock), TRUE);
    BaseClone(this, copy, remap);
    return copy;
}

ParamDlg* TombolaMap::CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) {
    ParamDlg* dlg = GetTombolaMapDesc()->CreateParamDlgs(hwMtlEdit, imp, this);
    TombolaMapParamBlockDesc.SetUserDlgProc(TOMBOLA_ROLLOUT, new TombolaMapDlgProc(this));
    return dlg;
}

void TombolaMapDlgProc::SetThing(ReferenceTarget* m) {
    if (auto* t = dynamic_cast<TombolaMap*>(m)) map = t;
}

// ---------------------------------------------------------------------------------------------
// Change callback and the list dialog

RefResult TombolaMap::OnParamBlockMessage(RefMessage& message, PartID& partID) {
    (void)partID;
    // Without a block (a message after it was deleted) no parameter is named.
    IParamBlock2* pb = pblock;
    const ParamID id = pb ? pb->LastNotifyParamID() : ParamID(-1);
    if (message == REFMSG_CHANGE) {
        cacheValidity = NEVER;
        TombolaMapParamBlockDesc.InvalidateUI(id, -1);
        // A named parameter changed: the viewport picture is stale.
        if (id != -1) DiscardTexHandle();
    } else if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
        if (id != param::submaps) return REF_SUCCEED;
        // The sub-texture table changed: rebuild the weighted list at once.
        cacheValidity = NEVER;
        Interval valid = NEVER;
        Update(GetCOREInterface()->GetTime(), valid);
        if (listViewValue) UpdateListDialog();
    } else if (message == REFMSG_REF_DELETED) {
        CloseDialogIfUnused();
    }
    return REF_SUCCEED;
}

void TombolaMap::CloseDialogIfUnused() {
    FindMaterialEnum materials(this);
    DoEnumDependents(&materials);
    if (!materials.found && listViewValue) CloseListDialog();
}

int FindMaterialEnum::proc(ReferenceMaker* maker) {
    auto* mtl = dynamic_cast<MtlBase*>(maker);
    if (mtl && mtl != self) {
        found = true;
        return DEP_ENUM_HALT;
    }
    return DEP_ENUM_CONTINUE;
}

}  // namespace tombola
