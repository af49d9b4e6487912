// Materials and texture maps: MtlBase (the common base, with its sub-texture slots ISubMap,
// name and effects-channel id), Texmap (a map evaluated per shaded point), UVGen (a map's
// coordinate generator), the material editor's dialog objects and the viewport texture
// handles a map hands to the display.
#pragma once

#include <cstdint>
#include <vector>

#include "host/base/api_release.h"
#include "host/base/class_id.h"
#include "host/base/win_types.h"
#include "host/base/wstr.h"
#include "host/geom/color.h"
#include "host/geom/point3.h"
#include "host/refs/interval.h"
#include "host/refs/reference.h"

class ShadeContext;
class Texmap;

using DWORD_PTR = std::uintptr_t;

// A device-independent bitmap as the viewport takes it: width x height pixels, rows from the
// top, each pixel 0xAARRGGBB.
struct BITMAPINFO {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;
};

// A texture the display has made from a bitmap.
class TexHandle : public MaxHeapOperators {
  public:
    virtual ~TexHandle() = default;
    // The display's name for the texture.
    virtual DWORD_PTR GetHandle() = 0;
    virtual void DeleteThis() = 0;
};

// Made by the display for a map that draws itself into the viewport.
class TexHandleMaker {
  public:
    virtual ~TexHandleMaker() = default;
    // A handle for bmi; takes ownership of bmi (made with new).
    virtual TexHandle* MakeHandle(BITMAPINFO* bmi) = 0;
    // The side of the bitmaps the display wants.
    virtual int Size() { return 64; }
};

// The material editor's parameter dialog of a material or map.
class ParamDlg : public MaxHeapOperators {
  public:
    virtual ~ParamDlg() = default;
    virtual Class_ID ClassID() = 0;
    virtual void SetThing(ReferenceTarget* m) = 0;
    virtual ReferenceTarget* GetThing() = 0;
    // The editor lets the dialog go.
    virtual void DeleteThis() = 0;
};

// The category of texture maps that combine other maps.
extern const wchar_t TEXMAP_CAT_COMP[];

// The material editor's services to a dialog (opaque here).
class IMtlParams;

// The sub-texture slots of a material or map.
class ISubMap {
  public:
    virtual ~ISubMap() = default;
    virtual int NumSubTexmaps() { return 0; }
    // The texture in slot i, null for an empty slot.
    virtual Texmap* GetSubTexmap(int i) {
        (void)i;
        return nullptr;
    }
    virtual void SetSubTexmap(int i, Texmap* m) { (void)i, (void)m; }
    // The slot's name. Releases with localised names also ask with the switch; that form
    // defaults to the plain one's answer.
    virtual WStr GetSubTexmapSlotName(int i) {
        (void)i;
        return WStr();
    }
#if HOST_API_LOCALIZED_NAMES
    virtual WStr GetSubTexmapSlotName(int i, bool localized) {
        (void)localized;
        return GetSubTexmapSlotName(i);
    }
#else
  private:
    // The slot of the localised form, which this release lacks: the one name there is.
    virtual WStr ReservedGetSubTexmapSlotNameLocalized(int i, bool) {
        return GetSubTexmapSlotName(i);
    }

  public:
#endif
    // The slot's name in the track view.
    virtual WStr GetSubTexmapTVName(int i, bool localized) {
#if HOST_API_LOCALIZED_NAMES
        return GetSubTexmapSlotName(i, localized);
#else
        (void)localized;
        return GetSubTexmapSlotName(i);
#endif
    }
    // TRUE when the map takes dlg as its own dialog.
    virtual BOOL SetDlgThing(ParamDlg* dlg) {
        (void)dlg;
        return FALSE;
    }
};

class MtlBase : public ReferenceTarget, public ISubMap {
  public:
    // Copies the host-level state of a material or map (name, effects-channel id); references
    // and the derived class's state are not copied.
    MtlBase& operator=(const MtlBase& m) {
        if (this != &m) {
            name = m.name;
            gbufID = m.gbufID;
        }
        return *this;
    }

    const WStr& GetName() const { return name; }
    void SetName(const WStr& s) { name = s; }
    // The effects-channel id; 0 when none is set.
    int GetGBufID() const { return gbufID; }
    void SetGBufID(int id) { gbufID = id; }

    // Sub-anim names. Releases with localised names also ask with the switch; that form
    // defaults to the plain one's answer.
    virtual WStr SubAnimName(int i) {
        (void)i;
        return WStr();
    }
#if HOST_API_LOCALIZED_NAMES
    virtual WStr SubAnimName(int i, bool localized) {
        (void)localized;
        return SubAnimName(i);
    }
#else
  private:
    // The slot of the localised form, which this release lacks: the one name there is.
    virtual WStr ReservedSubAnimNameLocalized(int i, bool) { return SubAnimName(i); }

  public:
#endif
    // The reference number of sub-anim i, -1 when it is not a reference.
    virtual int SubNumToRefNum(int subNum) {
        (void)subNum;
        return -1;
    }

    // A render begins (flags say what kind; 0 for a normal render) and ends.
    virtual int RenderBegin(TimeValue t, ULONG flags = 0) {
        (void)t, (void)flags;
        return 1;
    }
    virtual int RenderEnd(TimeValue t) {
        (void)t;
        return 1;
    }

    // Prepares the map for evaluation at t and narrows valid to the times its result holds.
    virtual void Update(TimeValue t, Interval& valid) { (void)t, (void)valid; }
    // Back to the class's initial values.
    virtual void Reset() {}
    // The times around t over which the map's result stays the same.
    virtual Interval Validity(TimeValue t) {
        (void)t;
        return FOREVER;
    }
    // The map's dialog in the material editor.
    virtual ParamDlg* CreateParamDlg(HWND hwMtlEdit, IMtlParams* imp) {
        (void)hwMtlEdit, (void)imp;
        return nullptr;
    }
    // What the map needs from the renderer (flags); 0 for nothing special.
    virtual ULONG LocalRequirements(int subMtlNum) {
        (void)subMtlNum;
        return 0;
    }

    // Viewport display of the map.
    virtual BOOL SupportTexDisplay() { return FALSE; }
    virtual DWORD_PTR GetActiveTexHandle(TimeValue t, TexHandleMaker& thmaker) {
        (void)t, (void)thmaker;
        return 0;
    }
    virtual void ActivateTexDisplay(BOOL onoff) { (void)onoff; }

    // Copies the host-level state from from into to after a Clone.
    virtual void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
        ReferenceTarget::BaseClone(from, to, remap);
    }

  private:
    WStr name;
    int gbufID = 0;
};

// A texture map's coordinate generator.
class UVGen : public MtlBase {
  public:
    // TRUE for the host's standard generator (StdUVGen).
    virtual BOOL IsStdUVGen() { return FALSE; }
    // The texture coordinates of the shaded point after the generator's transform.
    virtual Point3 MapUVW(ShadeContext& sc) = 0;
};

class Texmap : public MtlBase {
  public:
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }

    // The colour of the shaded point.
    virtual AColor EvalColor(ShadeContext& sc) = 0;
    // The intensity of the shaded point: the mean of EvalColor's r, g and b.
    virtual float EvalMono(ShadeContext& sc);
    // The bump perturbation of the shaded point.
    virtual Point3 EvalNormalPerturb(ShadeContext& sc) = 0;
    // The map's coordinate generator, null when it has none.
    virtual UVGen* GetTheUVGen() { return nullptr; }

    // Draws the map into a new bitmap for the viewport: Update at t (narrowing valid), then
    // the map evaluated at the centre of each pixel, with the pixel's position as channel 1's
    // coordinates (v up), material id 0 and no node. Size forceW x forceH, or thmaker's size
    // where they are 0; mono draws EvalMono as grey. The caller owns the result.
    virtual BITMAPINFO* GetVPDisplayDIB(TimeValue t, TexHandleMaker& thmaker, Interval& valid,
                                        BOOL mono = FALSE, int forceW = 0, int forceH = 0);
};
