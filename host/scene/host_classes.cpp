/*
 * Builds the host's own objects from a class identity: CreateInstance checks the super class and
 * class id and hands out either a clip-volume modifier or a Bitmap texture. The modifier's class
 * descriptor and its parameter block description are file-level globals, declared in that order
 * because the description takes the descriptor's address. Each new modifier asks that descriptor
 * for its parameter block.
 */
#include "host/scene/host_classes.h"

#include "host/params/paramblock2.h"
#include "host/scene/bitmap_texture.h"
#include "host/scene/object.h"

namespace {

// The clip-volume modifier: a host modifier with two float parameters that prepares a base
// object for clipping. Every base this stand-in meets is already a closed set of flat
// faces, so it leaves the object as it is.
class ClipVolumeMod : public Modifier {
  public:
    ClipVolumeMod();
    ~ClipVolumeMod() override { DeleteAllRefs(); }

    Class_ID ClassID() override { return CLIP_VOLUME_MOD_CLASS_ID; }
    SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
    ChannelMask ChannelsUsed() override { return ALL_CHANNELS; }
    ChannelMask ChannelsChanged() override { return ALL_CHANNELS; }
    Class_ID InputType() override { return triObjectClassID; }
    void ModifyObject(TimeValue, ModContext&, ObjectState*, INode*) override {}

    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return pblock; }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int) override { return pblock; }
    // Null when no block has been set or its id differs from the one asked for.
    IParamBlock2* GetParamBlockByID(BlockID id) override {
        return pblock && pblock->ID() == id ? pblock : nullptr;
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }

  protected:
    // The reference index is ignored because there is only one; a target that is not a parameter
    // block leaves pblock null.
    void SetReference(int, RefTargetHandle target) override {
        pblock = dynamic_cast<IParamBlock2*>(target);
    }

  private:
    IParamBlock2* pblock = nullptr;
};

class ClipVolumeModClassDesc : public ClassDesc2 {
  public:
    // Reports the class as not public; CreateInstance still creates it through Create.
    int IsPublic() override { return 0; }
    void* Create(BOOL) override { return new ClipVolumeMod(); }
    const wchar_t* ClassName() override { return L"Clip Volume"; }
    SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
    Class_ID ClassID() override { return CLIP_VOLUME_MOD_CLASS_ID; }
    const wchar_t* Category() override { return L""; }
};

ClipVolumeModClassDesc clipVolumeDesc;

ParamBlockDesc2 clipVolumeParams(0, L"params", 0, &clipVolumeDesc, P_AUTO_CONSTRUCT, 0, 0,
                                 L"amount", TYPE_FLOAT, 0, 0, p_default, 0.0f, p_end, 1,
                                 L"strength", TYPE_FLOAT, 0, 0, p_default, 0.0f, p_end, p_end);

ClipVolumeMod::ClipVolumeMod() { clipVolumeDesc.MakeAutoParamBlocks(this); }

}  // namespace

// Both the super class and the class id must match; any other pair, including a known class id
// under the wrong super class, gives null.
void* CreateInstance(SClass_ID superClassID, Class_ID classID) {
    if (superClassID == OSM_CLASS_ID && classID == CLIP_VOLUME_MOD_CLASS_ID) {
        return clipVolumeDesc.Create(FALSE);
    }
    if (superClassID == TEXMAP_CLASS_ID && classID == BITMAP_TEXTURE_CLASS_ID) {
        return NewBitmapTex();
    }
    return nullptr;
}
