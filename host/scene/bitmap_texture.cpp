/*
 * Registers a Bitmap texture map whose colour is looked up from an RGBA image through a UV
 * generator. BitmapTex holds the StdUVGen in reference 0 and its parameter block in reference 1,
 * and keeps the image as floats in 0..1, four per pixel. Setting a file name only marks a load as
 * pending; Update performs it and copies the filtering choice into a field. EvalColor and
 * EvalNormalPerturb map the shading point's UVs, sample the image with wrapping, and cache each
 * result in the ShadeContext.
 */
#include "host/scene/bitmap_texture.h"

#include <cmath>

#include "host/scene/shade_context.h"

namespace {

class BitmapTexClassDesc : public ClassDesc2 {
  public:
    int IsPublic() override { return TRUE; }
    void* Create(BOOL) override { return new BitmapTex(); }
    const wchar_t* ClassName() override { return L"Bitmap"; }
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    Class_ID ClassID() override { return BITMAP_TEXTURE_CLASS_ID; }
    const wchar_t* Category() override { return L"2D"; }
};

BitmapTexClassDesc bitmapTexDesc;

// One block with one int, filtering, default 0 and range 0 to 2; the 1 after P_AUTO_CONSTRUCT
// names the reference slot the block is stored in.
ParamBlockDesc2 bitmapTexParams(0, L"bitmapParams", 0, &bitmapTexDesc, P_AUTO_CONSTRUCT, 1,
                                BITMAP_FILTERING, L"filtering", TYPE_INT, 0, 0, p_default, 0,
                                p_range, 0, 2, p_end, p_end);

// Texture coordinates wrap: the image repeats in both directions.
int Wrap(int i, int n) {
    // Example: Wrap(-1, 4) gives -1 % 4 = -1, corrected to 3; n must be nonzero.
    int r = i % n;
    return r < 0 ? r + n : r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// StdUVGen

Point3 StdUVGen::MapUVW(ShadeContext& sc) {
    Point3 uvw = sc.UVW(mapChannel);
    const float du = uvw.x - 0.5f;
    const float dv = uvw.y - 0.5f;
    // Rotates (u, v) about the centre (0.5, 0.5) by the W angle. With a quarter turn (cos 0, sin
    // 1), the point (1, 0.5) maps to (0.5, 1).
    return Point3(du * cosW - dv * sinW + 0.5f, du * sinW + dv * cosW + 0.5f, uvw.z);
}

void StdUVGen::SetBlur(float b, TimeValue t) {
    (void)t;  // the stand-in's generator is not animated
    blur = b;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

float StdUVGen::GetBlur(TimeValue t) const {
    (void)t;
    return blur;
}

void StdUVGen::SetWAng(float angle, TimeValue t) {
    (void)t;
    wAngle = angle;
    // Cosine and sine are cached here so MapUVW does no trigonometry per sample.
    cosW = std::cos(angle);
    sinW = std::sin(angle);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

float StdUVGen::GetWAng(TimeValue t) const {
    (void)t;
    return wAngle;
}

void StdUVGen::SetMapChannel(int channel) {
    mapChannel = channel;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

ReferenceTarget* StdUVGen::Clone(RemapDir& remap) {
    auto* copy = new StdUVGen();
    // The base-class part is assigned first, then the generator's own fields; BaseClone runs last
    // on the finished copy.
    static_cast<MtlBase&>(*copy) = *this;
    copy->blur = blur;
    copy->wAngle = wAngle;
    copy->cosW = cosW;
    copy->sinW = sinW;
    copy->mapChannel = mapChannel;
    BaseClone(this, copy, remap);
    return copy;
}

// ---------------------------------------------------------------------------------------------
// BitmapTex

BitmapTex::BitmapTex() {
    // The StdUVGen goes in reference 0; MakeAutoParamBlocks then creates the block that the
    // descriptor assigns to reference 1.
    ReplaceReference(0, new StdUVGen());
    bitmapTexDesc.MakeAutoParamBlocks(this);
}

BitmapTex::~BitmapTex() { DeleteAllRefs(); }

BitmapTex* NewBitmapTex() { return static_cast<BitmapTex*>(bitmapTexDesc.Create(FALSE)); }

void BitmapTex::SetMapName(const wchar_t* path) {
    mapName = WStr(path);
    // A null or empty name leaves nothing pending; the file itself is read later, by Update or
    // Reload.
    loadPending = !mapName.isNull();
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

bool BitmapTex::Reload(std::string& error) {
    // Cleared before reading, so a failed load is not retried on every Update.
    loadPending = false;
    Image image;
    if (mapName.isNull() || !ReadImageFile(mapName.str(), image, error)) {
        // Only the missing-name case sets the message here; otherwise error holds whatever
        // ReadImageFile left in it.
        if (mapName.isNull()) error = "no file name";
        width = height = 0;
        texels.clear();
        return false;
    }
    SetImage(image);
    return true;
}

void BitmapTex::SetImage(const Image& image) {
    width = image.width;
    height = image.height;
    texels.resize(image.rgba.size());
    for (std::size_t i = 0; i < image.rgba.size(); ++i) {
        // Bytes map to 0..1, for example 255 to 1.0 and 128 to about 0.502; there stay four values
        // per pixel, as Texel expects.
        texels[i] = static_cast<float>(image.rgba[i]) / 255.0f;
    }
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

void BitmapTex::Update(TimeValue t, Interval& valid) {
    (void)t;
    if (loadPending) {
        std::string ignored;  // a file that cannot be read leaves the texture black
        Reload(ignored);
    }
    // The filtering choice is read at time t here, while NotifyRefChanged reads it at time 0.
    if (pblock) filtering = pblock->GetInt(BITMAP_FILTERING, t, 0);
    (void)valid;  // nothing of the texture changes over time
}

AColor BitmapTex::Texel(int x, int y) const {
    // Example: width 4 and height 2 wrap x 5 and y -1 to column 1, row 1, so i = (1 * 4 + 1) * 4 =
    // 20.
    const std::size_t i =
        (static_cast<std::size_t>(Wrap(y, height)) * static_cast<std::size_t>(width) +
         static_cast<std::size_t>(Wrap(x, width))) *
        4u;
    return AColor(texels[i], texels[i + 1], texels[i + 2], texels[i + 3]);
}

AColor BitmapTex::Sample(float u, float v) const {
    // Image rows run from the top; v runs up.
    const float x = u * static_cast<float>(width) - 0.5f;
    // Texel centres sit at half-integers. With width 4, u = 0 gives x = -0.5, so the bilinear
    // blend takes half of texel -1, which wraps to column 3, and half of column 0.
    const float y = (1.0f - v) * static_cast<float>(height) - 0.5f;
    // Coordinates too far out for an int (or NaN) sample the first texel.
    if (!(std::fabs(x) < 1.0e9f) || !(std::fabs(y) < 1.0e9f)) return Texel(0, 0);
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    // Values 0 and 1 both fall through to bilinear filtering.
    if (filtering == 2) {
        // No filtering: the nearest texel.
        return Texel(static_cast<int>(std::floor(x + 0.5f)),
                     static_cast<int>(std::floor(y + 0.5f)));
    }
    const float ax = x - fx;
    const float ay = y - fy;
    AColor top = Texel(x0, y0) * (1.0f - ax) + Texel(x0 + 1, y0) * ax;
    AColor bottom = Texel(x0, y0 + 1) * (1.0f - ax) + Texel(x0 + 1, y0 + 1) * ax;
    return top * (1.0f - ay) + bottom * ay;
}

AColor BitmapTex::EvalColor(ShadeContext& sc) {
    AColor c;
    // A value already cached in the context for this texture is returned as is.
    if (sc.GetCache(this, c)) return c;
    // Without an image the texture is opaque black.
    c = AColor(0.0f, 0.0f, 0.0f, 1.0f);
    if (HasImage()) {
        // Without a UV generator, the context's map channel 1 is used.
        Point3 uvw = uvGen ? uvGen->MapUVW(sc) : sc.UVW(1);
        c = Sample(uvw.x, uvw.y);
    }
    // Cached even when there is no image, so the black result is reused too.
    sc.PutCache(this, c);
    return c;
}

Point3 BitmapTex::EvalNormalPerturb(ShadeContext& sc) {
    Point3 p;
    if (sc.GetCache(this, p)) return p;
    p = Point3(0.0f, 0.0f, 0.0f);
    if (HasImage()) {
        // The slope of the intensity across one texel in u and in v.
        Point3 uvw = uvGen ? uvGen->MapUVW(sc) : sc.UVW(1);
        // One texel in UV units. The samples at plus and minus one texel span two texels, and the
        // 0.5 below turns the difference into a slope per texel.
        const float du = 1.0f / static_cast<float>(width);
        const float dv = 1.0f / static_cast<float>(height);
        auto intensity = [](const AColor& c) { return (c.r + c.g + c.b) / 3.0f; };
        const float iu =
            intensity(Sample(uvw.x + du, uvw.y)) - intensity(Sample(uvw.x - du, uvw.y));
        const float iv =
            intensity(Sample(uvw.x, uvw.y + dv)) - intensity(Sample(uvw.x, uvw.y - dv));
        p = Point3(iu * 0.5f, iv * 0.5f, 0.0f);
    }
    sc.PutCache(this, p);
    return p;
}

Animatable* BitmapTex::SubAnim(int i) {
    if (i == 0) return uvGen;
    if (i == 1) return pblock;
    return nullptr;
}

IParamBlock2* BitmapTex::GetParamBlockByID(BlockID id) {
    return pblock && pblock->ID() == id ? pblock : nullptr;
}

RefTargetHandle BitmapTex::GetReference(int i) {
    if (i == 0) return uvGen;
    if (i == 1) return pblock;
    return nullptr;
}

void BitmapTex::SetReference(int i, RefTargetHandle target) {
    // dynamic_cast stores null if the target is not of the slot's type.
    if (i == 0) uvGen = dynamic_cast<StdUVGen*>(target);
    if (i == 1) pblock = dynamic_cast<IParamBlock2*>(target);
}

RefResult BitmapTex::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                      RefMessage message, BOOL) {
    // The filtering choice is read here as well as in Update, so that evaluation never reads
    // the block.
    if (message == REFMSG_CHANGE && pblock && hTarget == pblock) {
        // Read at time 0 whenever the block reports a change.
        filtering = pblock->GetInt(BITMAP_FILTERING, 0, 0);
    }
    return REF_SUCCEED;
}

ReferenceTarget* BitmapTex::Clone(RemapDir& remap) {
    // The constructor gives the copy its own generator and block; ReplaceReference swaps them for
    // the remapped clones.
    auto* copy = new BitmapTex();
    static_cast<MtlBase&>(*copy) = *this;
    copy->ReplaceReference(0, remap.CloneRef(uvGen));
    copy->ReplaceReference(1, remap.CloneRef(pblock));
    copy->mapName = mapName;
    copy->loadPending = loadPending;
    copy->width = width;
    copy->height = height;
    // The pixel data is copied, so the copy can sample at once without reading the file.
    copy->texels = texels;
    copy->filtering = filtering;
    BaseClone(this, copy, remap);
    return copy;
}
