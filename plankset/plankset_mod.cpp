// The modifier object: construction, references and clone, editing, and the propagation of
// the lock parameters. Built once per host release: the name operations and the suspend scope
// take the shape of that release's API.
#include "plankset/plankset_mod.h"

#include "host/refs/suspend.h"
#include "host/scene/host_classes.h"
#include "plankset/library.h"
#include "plankset/plankset_params.h"
#include "plankset/resources/resource.h"

namespace plankset {

Modifier* PlanksetMod::ClipVolumeModifier = nullptr;
MoveModBoxCMode* PlanksetMod::CenterMoveMode = nullptr;
RotateModBoxCMode* PlanksetMod::CenterRotateMode = nullptr;
UScaleModBoxCMode* PlanksetMod::CenterUScaleMode = nullptr;
NUScaleModBoxCMode* PlanksetMod::CenterNUScaleMode = nullptr;
SquashModBoxCMode* PlanksetMod::CenterSquashMode = nullptr;

namespace {

// A lock: while it is on, a change of the master is copied into the partner.
struct LockLink {
    ParamID master;
    ParamID lock;
    ParamID partner;
};
constexpr LockLink kLockLinks[] = {
    {Length, Length_L, Length_R},
    {Width, Width_L, Width_R},
    {GroutLength, Grout_L, GroutWidth},
    {Offset_X, Offset_L, Offset_Y},
    {Offset_X_R, Offset_L, Offset_Y_R},
    {Offset_X_S, Offset_L, Offset_Y_S},
    {MinRowOffset, RowOffset_L, MaxRowOffset},
    {Bevel, BevelL, Outline},
};

const wchar_t kPlanksetName[] = L"Plankset";

}  // namespace

PlanksetMod::PlanksetMod(BOOL loading)
    : inputChecked(loading != FALSE), inputAccepted(loading ? 0 : 1) {
    GetPlanksetModDesc()->MakeAutoParamBlocks(this);

    if (!ClipVolumeModifier) {
        ClipVolumeModifier =
            static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, CLIP_VOLUME_MOD_CLASS_ID));
        if (ClipVolumeModifier) {
            if (IParamBlock2* clipParams = ClipVolumeModifier->GetParamBlock(0)) {
                clipParams->SetValue(0, 0, 1.0f, 0);
                clipParams->SetValue(1, 0, 1.0f, 0);
            }
        }
    }

    if (pblock) {
        pblock->DefineParamAlias(L"HexRadius", Length, -1);
        pblock->DefineParamAlias(L"BasketWeaveLenWid", Length, -1);
        pblock->DefineParamAlias(L"GroutSize", GroutLength, -1);
    }
}

PlanksetMod::~PlanksetMod() { DeleteAllRefs(); }

IParamBlock2* PlanksetMod::GetParamBlockByID(BlockID id) {
    if (!pblock) return nullptr;
    return static_cast<BlockID>(pblock->ID()) == id ? pblock : nullptr;
}

ReferenceTarget* PlanksetMod::Clone(RemapDir& remap) {
    // A clone tests its own input for flatness once, whatever the state of the source.
    auto* copy = new PlanksetMod(FALSE);
    copy->ReplaceReference(0, remap.CloneRef(pblock), TRUE);
    BaseClone(this, copy, remap);
    return copy;
}

void PlanksetMod::BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) {
    (void)flags;
    // BeginEditParams and EndEditParams come in pairs, so nothing is held here yet.
    CenterMoveMode = new MoveModBoxCMode(this, ip);
    CenterRotateMode = new RotateModBoxCMode(this, ip);
    CenterUScaleMode = new UScaleModBoxCMode(this, ip);
    CenterNUScaleMode = new NUScaleModBoxCMode(this, ip);
    CenterSquashMode = new SquashModBoxCMode(this, ip);
    SetAFlag(A_MOD_BEING_EDITED);
    // The pattern takes the place of the host's flags: only its own "Board Size" rollout opens.
    int pattern = pblock ? pblock->GetInt(FloorPattern, 0, 0) : 0;
    GetPlanksetModDesc()->BeginEditParams(ip, this, static_cast<ULONG>(pattern), prev);
}

void PlanksetMod::EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) {
    GetPlanksetModDesc()->EndEditParams(ip, this, flags, next);
    ClearAFlag(A_MOD_BEING_EDITED);
    ip->DeleteMode(CenterMoveMode);
    ip->DeleteMode(CenterRotateMode);
    ip->DeleteMode(CenterUScaleMode);
    ip->DeleteMode(CenterNUScaleMode);
    ip->DeleteMode(CenterSquashMode);
    delete CenterMoveMode;
    CenterMoveMode = nullptr;
    delete CenterRotateMode;
    CenterRotateMode = nullptr;
    delete CenterUScaleMode;
    CenterUScaleMode = nullptr;
    delete CenterNUScaleMode;
    CenterNUScaleMode = nullptr;
    delete CenterSquashMode;
    CenterSquashMode = nullptr;
}

RefResult PlanksetMod::NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget,
                                        PartID& partID, RefMessage message, BOOL propagate) {
    (void)changeInt, (void)hTarget, (void)partID, (void)propagate;
    if (message != REFMSG_CHANGE || !pblock) return REF_SUCCEED;
    TimeValue now = GetCOREInterface()->GetTime();
    ParamID changed = pblock->LastNotifyParamID();

    for (const LockLink& link : kLockLinks) {
        if (link.master != changed) continue;
        if (pblock->GetInt(link.lock, 0, 0) == 0) return REF_SUCCEED;
#if !HOST_API_SUSPEND_EIGHT_SWITCHES
        SuspendAll suspend(true, true, true, true, true, true, true);
#else
        SuspendAll suspend(true, true, true, true, true, true, true, false);
#endif
        float value = pblock->GetFloat(link.master, 0, 0);
        pblock->SetValue(link.partner, now, value, 0);
        return REF_SUCCEED;
    }

    if (changed == FloorPattern && TestAFlag(A_MOD_BEING_EDITED)) {
        // Reopen the rollouts so that the new pattern's "Board Size" rollout shows.
        Interface* ip = GetCOREInterface();
        EndEditParams(ip, END_EDIT_REMOVEUI, nullptr);
        BeginEditParams(ip, 0, nullptr);
        ip->RedrawViews(ip->GetTime(), REDRAW_NORMAL, nullptr);
    }
    return REF_SUCCEED;
}

// Hosts before 2022 know one name only: the string table's.
#if !HOST_API_LOCALIZED_NAMES
void PlanksetMod::GetClassName(WStr& s) { s = WStr(GetObjectName()); }
const wchar_t* PlanksetMod::GetObjectName() { return LoadResString(IDS_CLASS_NAME); }
#else
void PlanksetMod::GetClassName(WStr& s) { GetClassName(s, true); }
void PlanksetMod::GetClassName(WStr& s, bool localized) { s = WStr(GetObjectName(localized)); }
const wchar_t* PlanksetMod::GetObjectName() { return GetObjectName(true); }
const wchar_t* PlanksetMod::GetObjectName(bool localized) {
    return localized ? LoadResString(IDS_CLASS_NAME) : kPlanksetName;
}
#endif

}  // namespace plankset
