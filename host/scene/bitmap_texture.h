// The host's Bitmap texture: an image file mapped through the standard coordinate generator
// (StdUVGen) and sampled at a point's texture coordinates. Its parameter block (reference 1)
// holds the filtering choice at id 8; the generator is reference 0.
#pragma once

#include <string>
#include <vector>

#include "host/params/paramblock2.h"
#include "host/scene/image_io.h"
#include "host/scene/texmap.h"

constexpr Class_ID BITMAP_TEXTURE_CLASS_ID{0x240, 0};
constexpr Class_ID STD_UVGEN_CLASS_ID{0x100, 0};
constexpr SClass_ID UVGEN_CLASS_ID = 0xC20;

// Parameter ids of the Bitmap texture's block.
constexpr ParamID BITMAP_FILTERING = 8;  // 0 pyramidal, 1 summed area, 2 none

// The standard coordinate generator: the coordinates of one map channel turned by the W angle
// about the centre of the texture (0.5, 0.5), and the blur the filter applies.
class StdUVGen : public UVGen {
  public:
    Class_ID ClassID() override { return STD_UVGEN_CLASS_ID; }
    SClass_ID SuperClassID() override { return UVGEN_CLASS_ID; }
    BOOL IsStdUVGen() override { return TRUE; }
    Point3 MapUVW(ShadeContext& sc) override;

    // Each setter notifies the dependents with REFMSG_CHANGE.
    void SetBlur(float blur, TimeValue t);
    float GetBlur(TimeValue t) const;
    // The W angle, in radians.
    void SetWAng(float angle, TimeValue t);
    float GetWAng(TimeValue t) const;
    void SetMapChannel(int channel);
    int GetMapChannel() const { return mapChannel; }

    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }
    ReferenceTarget* Clone(RemapDir& remap) override;

  private:
    float blur = 1.0f;
    float wAngle = 0.0f;
    // Cosine and sine of wAngle, kept so that sampling needs no trigonometry.
    float cosW = 1.0f;
    float sinW = 0.0f;
    int mapChannel = 1;
};

class BitmapTex : public Texmap {
  public:
    BitmapTex();
    ~BitmapTex() override;

    Class_ID ClassID() override { return BITMAP_TEXTURE_CLASS_ID; }
    void GetClassName(WStr& s) override { s = WStr(L"Bitmap"); }
    void GetClassName(WStr& s, bool) override { GetClassName(s); }

    // The image file: set by path (loaded at the next Update, or at once by Reload) or
    // directly as pixels.
    void SetMapName(const wchar_t* path);
    const WStr& GetMapName() const { return mapName; }
    // Reads the file now; false with a message in error when it cannot be read (the texture
    // is then black).
    bool Reload(std::string& error);
    void SetImage(const Image& image);
    bool HasImage() const { return width > 0 && height > 0; }
    int Width() const { return width; }
    int Height() const { return height; }

    // Texmap
    AColor EvalColor(ShadeContext& sc) override;
    Point3 EvalNormalPerturb(ShadeContext& sc) override;
    UVGen* GetTheUVGen() override { return uvGen; }
    void Update(TimeValue t, Interval& valid) override;

    // Animatable and references
    int NumSubs() override { return 2; }
    Animatable* SubAnim(int i) override;
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int) override { return pblock; }
    IParamBlock2* GetParamBlockByID(BlockID id) override;
    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    ReferenceTarget* Clone(RemapDir& remap) override;

  protected:
    void SetReference(int i, RefTargetHandle target) override;

  private:
    // The pixel at column x, row y (from the top), wrapped into the image.
    AColor Texel(int x, int y) const;
    AColor Sample(float u, float v) const;

    StdUVGen* uvGen = nullptr;
    IParamBlock2* pblock = nullptr;
    WStr mapName;
    bool loadPending = false;
    int width = 0;
    int height = 0;
    // r, g, b, a per pixel in [0, 1], rows from the top.
    std::vector<float> texels;
    // The filtering choice as of the last Update or parameter change.
    int filtering = 0;
};

// A new Bitmap texture (what CreateInstance gives for its class id).
BitmapTex* NewBitmapTex();
