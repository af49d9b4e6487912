// ShadeContext: what the renderer knows about the point being shaded (material id, node, the
// texture coordinates of each map channel, the time) and a small per-point cache in which
// texture maps keep the result they computed for this point, so that a map reached along
// several paths is evaluated once. A renderer fills one context per point and clears its cache
// before the next point; nothing here allocates.
#pragma once

#include "host/base/win_types.h"
#include "host/geom/color.h"
#include "host/geom/point3.h"

class INode;
class Texmap;

class ShadeContext {
  public:
    virtual ~ShadeContext() = default;

    // The material id of the shaded face.
    int mtlNum = 0;

    // The node being shaded, or null when the renderer shades no node.
    virtual INode* Node() { return node; }
    // The texture coordinates of map channel channel at the point; (0, 0, 0) for a channel
    // the renderer did not supply.
    virtual Point3 UVW(int channel = 1);
    // Records the effects-channel id for the point.
    virtual void SetGBufferID(int id) { gbufferID = id; }
    // The time being rendered.
    virtual TimeValue CurTime() { return curTime; }

    // The value map stored for this point, if any: TRUE with the value in c.
    BOOL GetCache(Texmap* map, AColor& c) { return colorCache.Get(map, c); }
    BOOL GetCache(Texmap* map, float& f) { return monoCache.Get(map, f); }
    BOOL GetCache(Texmap* map, Point3& p) { return perturbCache.Get(map, p); }
    // Stores map's value for this point; GetCache returns it until the cache is cleared.
    void PutCache(Texmap* map, const AColor& c) { colorCache.Put(map, c); }
    void PutCache(Texmap* map, float f) { monoCache.Put(map, f); }
    void PutCache(Texmap* map, const Point3& p) { perturbCache.Put(map, p); }
    // Forgets every cached value: the renderer calls this before it shades the next point.
    void ClearCache() {
        colorCache.Clear();
        monoCache.Clear();
        perturbCache.Clear();
    }

    // Set up by the renderer for each point.
    void SetNode(INode* n) { node = n; }
    void SetTime(TimeValue t) { curTime = t; }
    // Supplies the coordinates of a channel; FALSE when all kMaxChannels places are taken by
    // other channels.
    BOOL SetUVW(int channel, const Point3& uvw);
    // Forgets every channel's coordinates.
    void ClearUVW() { channelCount = 0; }
    // The id last recorded by SetGBufferID (0 when none).
    int GetGBufferID() const { return gbufferID; }

    static constexpr int kMaxChannels = 4;
    static constexpr int kCacheEntries = 8;

  private:
    // One value per map; when all places are taken the oldest entry gives way.
    template <typename V>
    class Cache {
      public:
        BOOL Get(const Texmap* map, V& v) const {
            for (int i = 0; i < count; ++i) {
                if (maps[i] == map) {
                    v = values[i];
                    return TRUE;
                }
            }
            return FALSE;
        }
        void Put(const Texmap* map, const V& v) {
            for (int i = 0; i < count; ++i) {
                if (maps[i] == map) {
                    values[i] = v;
                    return;
                }
            }
            int slot = count < kCacheEntries ? count++ : next;
            if (count == kCacheEntries) next = (slot + 1) % kCacheEntries;
            maps[slot] = map;
            values[slot] = v;
        }
        void Clear() { count = next = 0; }

      private:
        const Texmap* maps[kCacheEntries] = {};
        V values[kCacheEntries] = {};
        int count = 0;
        int next = 0;
    };

    INode* node = nullptr;
    TimeValue curTime = 0;
    int gbufferID = 0;
    int channels[kMaxChannels] = {};
    Point3 coords[kMaxChannels]{};
    int channelCount = 0;
    Cache<AColor> colorCache;
    Cache<float> monoCache;
    Cache<Point3> perturbCache;
};

inline Point3 ShadeContext::UVW(int channel) {
    for (int i = 0; i < channelCount; ++i) {
        if (channels[i] == channel) return coords[i];
    }
    return Point3(0.0f, 0.0f, 0.0f);
}

inline BOOL ShadeContext::SetUVW(int channel, const Point3& uvw) {
    for (int i = 0; i < channelCount; ++i) {
        if (channels[i] == channel) {
            coords[i] = uvw;
            return TRUE;
        }
    }
    if (channelCount == kMaxChannels) return FALSE;
    channels[channelCount] = channel;
    coords[channelCount] = uvw;
    ++channelCount;
    return TRUE;
}
