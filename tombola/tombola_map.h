// TombolaMap: a texture map that picks one of its sub-textures at random for every shaded
// point, keyed by the face's material id, the node or a tile id, weighted by a probability per
// sub-texture, and varies the picked colour's gamma, hue and saturation at random.
//
// Everything that persists is in the parameter block (reference 0, held through the reference
// manager). Update copies the parameters into the evaluation cache and expands the weighted
// list; the evaluation reads only those and never touches the block.
#pragma once

#include <limits>

#include "host/base/tab.h"
#include "host/params/paramblock2.h"
#include "host/scene/function_publishing.h"
#include "host/scene/texmap.h"
#include "tombola/reference_manager.h"
#include "tombola/tombola_params.h"

class Value;  // a value of the host's scripting engine

namespace tombola {

constexpr Class_ID TOMBOLA_CLASS_ID{0x55c6d763, 0xc637bb2e};
// The map's function-publishing interface, through which scripts reach its ListView.
constexpr Interface_ID TOMBOLA_MAP_INTERFACE{0x2d5d2030, 0x45c54488};

// Ids of the published functions: the getter and the setter of ListView.
enum TombolaMapFunctionId : FunctionID {
    fnIdGetListView = 0,
    fnIdSetListView = 1,
};

// The interface "ITombolaMap" as the host sees it: the map mixes it in.
class ITombolaMap : public FPMixinInterface {
  public:
    Interface_ID GetID() override { return TOMBOLA_MAP_INTERFACE; }
};

// The description of ITombolaMap, one of the library's static objects.
extern FPInterfaceDesc TombolaMapInterfaceDesc;

class TombolaMap : public ReferenceManager<Texmap, 0>, public ITombolaMap {
  public:
    TombolaMap();
    ~TombolaMap() override;

    // The ITombolaMap part for its id, else what the host's target offers.
    BaseInterface* GetInterface(Interface_ID id) override;

    // Animatable
    void DeleteThis() override { delete this; }
    void GetClassName(WStr& s) override;
#if HOST_API_LOCALIZED_NAMES
    void GetClassName(WStr& s, bool localized) override;
#endif
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    Class_ID ClassID() override { return TOMBOLA_CLASS_ID; }
    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override;
    WStr SubAnimName(int i) override;
#if HOST_API_LOCALIZED_NAMES
    WStr SubAnimName(int i, bool localized) override;
#endif
    int SubNumToRefNum(int subNum) override { return subNum; }
    int RenderBegin(TimeValue t, ULONG flags) override;
    int RenderEnd(TimeValue t) override;
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int) override { return pblock; }
    IParamBlock2* GetParamBlockByID(BlockID id) override;

    // ReferenceTarget
    ReferenceTarget* Clone(RemapDir& remap) override;

    // MtlBase
    ULONG LocalRequirements(int) override { return 0; }
    void Update(TimeValue t, Interval& valid) override;
    void Reset() override;
    Interval Validity(TimeValue t) override;
    ParamDlg* CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) override;
    BOOL SupportTexDisplay() override { return TRUE; }
    DWORD_PTR GetActiveTexHandle(TimeValue t, TexHandleMaker& thmaker) override;
    void ActivateTexDisplay(BOOL onoff) override;

    // Texmap
    AColor EvalColor(ShadeContext& sc) override;
    float EvalMono(ShadeContext& sc) override;
    Point3 EvalNormalPerturb(ShadeContext& sc) override;

    // ISubMap: the slots are the entries of submaps, always at time 0.
    int NumSubTexmaps() override;
    Texmap* GetSubTexmap(int i) override;
    void SetSubTexmap(int i, Texmap* m) override;
    WStr GetSubTexmapSlotName(int i) override;
#if HOST_API_LOCALIZED_NAMES
    WStr GetSubTexmapSlotName(int i, bool localized) override;
#endif
    BOOL SetDlgThing(ParamDlg*) override { return FALSE; }

    // FPMixinInterface: get and set ListView; -1 for any other function.
    FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
    FPInterfaceDesc* GetDesc() override;
    FPInterfaceDesc* GetDescByID(Interface_ID id) override;

    // Closes the list dialog when no material or map other than this one depends on the map.
    virtual void CloseDialogIfUnused();

    // The change callback of reference 0: what the parameter block reports.
    RefResult OnParamBlockMessage(RefMessage& message, PartID& partID);
    // Deletes the viewport texture handle, if there is one.
    void DiscardTexHandle();

    // Members, in declaration order.

    // The parameter block: reference 0, sub-anim 0, parameter block 0.
    RefPtr<IParamBlock2, 0> pblock;
    // Times at which the evaluation cache and weightedMaps hold.
    Interval cacheValidity;
    // The evaluation cache: copies of the parameters at the last Update.
    float all_gamma = 1.0f;
    float all_hue = 0.0f;
    float all_sat = 100.0f;
    float rnd_gamma = 0.0f;
    float rnd_hue = 0.0f;
    float rnd_sat = 0.0f;
    float gammaSkew = 0.5f;  // 1 - occ_gamma / 100
    float hueSkew = 0.5f;    // occ_hue / 100
    float satSkew = 0.5f;    // occ_sat / 100
    int rnd_by = RandomizeByMaterialId;
    int seed = 12345;
    // The settings last written into Bitmap sub-textures. They start out matching no value a
    // parameter can hold (NaN differs from everything), so the first Update writes all three.
    int lastFiltering = -1;
    float lastBlur = std::numeric_limits<float>::quiet_NaN();
    float lastRotate = std::numeric_limits<float>::quiet_NaN();
    Color sub_color;
    int use_color = 0;
    // Every enabled sub-texture, repeated as often as its probability, in table order. The
    // block owns the textures.
    Tab<Texmap*> weightedMaps;
    // 1 while no render started with flags 0 is running: the key is then the material id.
    int outsideRender;
    // The viewport texture made last, or null; and the times it holds for.
    TexHandle* viewportTexHandle;
    Interval viewportTexValidity;
    // The open list dialog's script value, or null.
    Value* listViewValue;

    // Opens the list dialog of the sub-texture table (the "Manage Textures" button): closes
    // an open one first and keeps the new one's struct.
    void ShowListDialog();
    // Closing and refreshing the list dialog go through the script bridge; with no dialog
    // open there is nothing to do.
    void CloseListDialog();
    void UpdateListDialog();

  private:
    // The key of the shaded point: material id, node handle or tile id.
    int PickKey(ShadeContext& sc) const;
    // Rebuilds weightedMaps from the tables at t and writes the Bitmap settings.
    void RebuildWeightedMaps(TimeValue t, int n, int filtering, float blur, float rotate);
};

// Skips this map itself and halts at the first material or map that depends on it.
class FindMaterialEnum : public DependentEnumProc {
  public:
    explicit FindMaterialEnum(TombolaMap* map) : self(map) {}
    int proc(ReferenceMaker* maker) override;

    bool found = false;
    TombolaMap* self;
};

}  // namespace tombola
