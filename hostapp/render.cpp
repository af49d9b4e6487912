#include "hostapp/render.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "host/scene/shade_context.h"

namespace hostapp {

namespace {

constexpr int kSamples = kSamplesPerSide * kSamplesPerSide;
constexpr float kSampleStep = 1.0f / static_cast<float>(kSamplesPerSide);
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// One up-facing face, set up in picture coordinates.
struct Triangle {
    // Edge function i, positive inside: ex * x + ey * y + ec, zero on the edge opposite corner
    // i and equal to area at corner i, so that divided by area it is corner i's barycentric
    // weight.
    float ex[3], ey[3], ec[3];
    float area;
    // Height over the picture: z = zx * x + zy * y + zc.
    float zx, zy, zc;
    // The z component of the face's unit normal: the light straight above.
    float shade;
    int face;
    int firstRow, lastRow;
};

// Sets up the faces that can be seen from above; the others never show.
std::vector<Triangle> SetUpTriangles(const Mesh& mesh, const TopView& view) {
    std::vector<Triangle> tris;
    tris.reserve(mesh.faces.size());
    for (int f = 0; f < mesh.getNumFaces(); ++f) {
        const Face& face = mesh.faces[static_cast<std::size_t>(f)];
        const Point3& w0 = mesh.getVert(static_cast<int>(face.v[0]));
        const Point3& w1 = mesh.getVert(static_cast<int>(face.v[1]));
        const Point3& w2 = mesh.getVert(static_cast<int>(face.v[2]));
        const Point3 normal = (w1 - w0) ^ (w2 - w1);
        // Faces turned away from the light, and faces seen edge-on, show nothing.
        if (!(normal.z > 0.0f)) continue;

        const float px[3] = {view.PictureX(w0.x), view.PictureX(w1.x), view.PictureX(w2.x)};
        const float py[3] = {view.PictureY(w0.y), view.PictureY(w1.y), view.PictureY(w2.y)};
        const float pz[3] = {w0.z, w1.z, w2.z};
        Triangle t{};
        for (int i = 0; i < 3; ++i) {
            // The edge from a to b, opposite corner i. A neighbour that shares the edge runs
            // it the other way and gets exactly the negated coefficients, so the two agree on
            // every sample: none falls between them.
            const int a = (i + 1) % 3;
            const int b = (i + 2) % 3;
            t.ex[i] = py[a] - py[b];
            t.ey[i] = px[b] - px[a];
            t.ec[i] = px[a] * py[b] - px[b] * py[a];
        }
        // Coverage uses the edge functions as they are, which keeps shared edges exact; only
        // the barycentric weights and the height divide by the area.
        t.area = t.ex[0] * px[0] + t.ey[0] * py[0] + t.ec[0];
        if (t.area == 0.0f || !std::isfinite(t.area)) continue;
        t.zx = (t.ex[0] * pz[0] + t.ex[1] * pz[1] + t.ex[2] * pz[2]) / t.area;
        t.zy = (t.ey[0] * pz[0] + t.ey[1] * pz[1] + t.ey[2] * pz[2]) / t.area;
        t.zc = (t.ec[0] * pz[0] + t.ec[1] * pz[1] + t.ec[2] * pz[2]) / t.area;
        t.shade = normal.z / normal.Length();
        t.face = f;

        const float minY = std::min({py[0], py[1], py[2]});
        const float maxY = std::max({py[0], py[1], py[2]});
        const float minX = std::min({px[0], px[1], px[2]});
        const float maxX = std::max({px[0], px[1], px[2]});
        const auto size = static_cast<float>(view.size);
        if (maxY < 0.0f || minY >= size || maxX < 0.0f || minX >= size) continue;
        t.firstRow = static_cast<int>(std::floor(std::max(minY, 0.0f)));
        t.lastRow = std::min(static_cast<int>(std::floor(maxY)), view.size - 1);
        tris.push_back(t);
    }
    return tris;
}

// The visibility samples of one pixel row: kSamplesPerSide sample rows of kSamplesPerSide
// samples per pixel, each holding the highest triangle found so far (-1 for none) and its
// height.
class SampleRow {
  public:
    explicit SampleRow(int size)
        : width(size * kSamplesPerSide),
          hits(static_cast<std::size_t>(width) * kSamplesPerSide),
          heights(hits.size()) {}

    void Clear() {
        std::fill(hits.begin(), hits.end(), -1);
        std::fill(heights.begin(), heights.end(), -kInfinity);
    }

    // Records triangle number index, t, at the samples of sample row k (at picture height y)
    // that it covers.
    void Cover(const Triangle& t, int index, int k, float y) {
        // Each edge bounds the samples on one side; an edge parallel to the row keeps all or
        // none of them. The inside is where the edge functions have the sign of the area.
        float lo = -kInfinity;
        float hi = kInfinity;
        for (int i = 0; i < 3; ++i) {
            const float ex = t.area > 0.0f ? t.ex[i] : -t.ex[i];
            const float s = t.area > 0.0f ? t.ey[i] * y + t.ec[i] : -(t.ey[i] * y + t.ec[i]);
            if (ex > 0.0f) {
                lo = std::max(lo, -s / ex);
            } else if (ex < 0.0f) {
                hi = std::min(hi, -s / ex);
            } else if (s < 0.0f) {
                return;
            }
        }
        // Sample j sits at x = (j + 0.5) / kSamplesPerSide.
        const auto perSide = static_cast<float>(kSamplesPerSide);
        const float first = std::ceil(lo * perSide - 0.5f);
        const float last = std::floor(hi * perSide - 0.5f);
        const int j0 = first < 0.0f ? 0 : static_cast<int>(std::min(first, float(width)));
        const int j1 = last >= float(width - 1) ? width - 1 : static_cast<int>(last);
        const float zRow = t.zy * y + t.zc;
        const std::size_t base = static_cast<std::size_t>(k) * static_cast<std::size_t>(width);
        for (int j = j0; j <= j1; ++j) {
            const float x = (static_cast<float>(j) + 0.5f) * kSampleStep;
            const float z = t.zx * x + zRow;
            const std::size_t at = base + static_cast<std::size_t>(j);
            if (z > heights[at]) {
                heights[at] = z;
                hits[at] = index;
            }
        }
    }

    // The triangles at the samples of pixel x, row by row.
    void PixelTriangles(int x, int out[kSamples]) const {
        for (int k = 0; k < kSamplesPerSide; ++k) {
            const std::size_t at = static_cast<std::size_t>(k) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(x) * kSamplesPerSide;
            for (int i = 0; i < kSamplesPerSide; ++i) out[k * kSamplesPerSide + i] = hits[at + i];
        }
    }

  private:
    int width;
    std::vector<int> hits;
    std::vector<float> heights;
};

std::uint8_t ToByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

// Shades the triangles the samples found, one pixel at a time.
class Shader {
  public:
    Shader(const Mesh& m, int uvChannel, const std::vector<Triangle>& tris, Texmap& texmap,
           INode* n, TimeValue t)
        : mesh(m), triangles(tris), map(texmap), node(n), channel(uvChannel) {
        const std::size_t numFaces = m.faces.size();
        hasUVs = channel >= 0 && channel < m.getNumMaps() && m.mapSupport(channel) &&
                 numFaces > 0 && m.Map(channel).tf.size() == numFaces;
        sc.SetTime(t);
    }

    // The lit colour of triangle number index at picture point (x, y).
    Color Shade(int index, float x, float y) {
        const Triangle& t = triangles[static_cast<std::size_t>(index)];
        const auto f = static_cast<std::size_t>(t.face);
        sc.ClearCache();
        sc.mtlNum = mesh.faces[f].getMatID();
        if (hasUVs) {
            const MeshMap& mm = mesh.Map(channel);
            const TVFace& tf = mm.tf[f];
            Point3 uvw(0.0f, 0.0f, 0.0f);
            for (int i = 0; i < 3; ++i) {
                const float weight = (t.ex[i] * x + t.ey[i] * y + t.ec[i]) / t.area;
                uvw += mm.tv[static_cast<std::size_t>(tf.t[i])] * weight;
            }
            sc.SetUVW(channel, uvw);
        }
        sc.SetNode(node);
        return Color(map.EvalColor(sc)) * t.shade;
    }

  private:
    const Mesh& mesh;
    const std::vector<Triangle>& triangles;
    Texmap& map;
    INode* node;
    int channel;
    bool hasUVs = false;
    ShadeContext sc;
};

}  // namespace

TopView FitTopView(const Box3& box, int size) {
    TopView view;
    view.size = size;
    const auto half = static_cast<float>(size) * 0.5f;
    if (box.IsEmpty()) {
        view.left = -half;
        view.top = half;
        return view;
    }
    const int margin = size / 50;
    const auto room = static_cast<float>(std::max(size - 2 * margin, 1));
    const Point3 extent = box.Width();
    const float larger = std::max(extent.x, extent.y);
    view.scale = larger > 0.0f ? room / larger : 1.0f;
    const Point3 centre = box.Center();
    view.left = centre.x - half / view.scale;
    view.top = centre.y + half / view.scale;
    return view;
}

void RenderTopView(const Mesh& mesh, int uvChannel, const TopView& view, Texmap& map, INode* node,
                   TimeValue t, Image& image) {
    const int size = view.size;
    image.width = size;
    image.height = size;
    image.rgba.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4u, 255);

    // A render of its own, not a preview: flags 0.
    map.RenderBegin(t, 0);
    Interval valid = FOREVER;
    map.Update(t, valid);

    std::vector<Triangle> tris = SetUpTriangles(mesh, view);
    // The rows are drawn from the top; a face joins when the first row it touches comes up.
    std::vector<int> order(tris.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return tris[static_cast<std::size_t>(a)].firstRow <
               tris[static_cast<std::size_t>(b)].firstRow;
    });
    std::vector<int> active;
    std::size_t next = 0;

    Shader shader(mesh, uvChannel, tris, map, node, t);
    SampleRow samples(size);
    const float background = static_cast<float>(kBackgroundGrey) / 255.0f;
    const float sampleWeight = 1.0f / static_cast<float>(kSamples);
    int hits[kSamples];
    for (int row = 0; row < size; ++row) {
        while (next < order.size() && tris[static_cast<std::size_t>(order[next])].firstRow <= row) {
            active.push_back(order[next++]);
        }
        samples.Clear();
        for (int k = 0; k < kSamplesPerSide; ++k) {
            const float y = static_cast<float>(row) + (static_cast<float>(k) + 0.5f) * kSampleStep;
            for (int i : active) samples.Cover(tris[static_cast<std::size_t>(i)], i, k, y);
        }

        const float cy = static_cast<float>(row) + 0.5f;
        std::uint8_t* out =
            &image.rgba[static_cast<std::size_t>(row) * static_cast<std::size_t>(size) * 4u];
        for (int x = 0; x < size; ++x, out += 4) {
            samples.PixelTriangles(x, hits);
            const float cx = static_cast<float>(x) + 0.5f;
            Color c;
            if (std::all_of(hits + 1, hits + kSamples, [&](int h) { return h == hits[0]; })) {
                // The common case: one triangle, or none, over the whole pixel.
                if (hits[0] < 0) {
                    out[0] = out[1] = out[2] = kBackgroundGrey;
                    continue;
                }
                c = shader.Shade(hits[0], cx, cy);
            } else {
                // Each triangle once, weighted by the samples it holds.
                for (int s = 0; s < kSamples; ++s) {
                    if (std::find(hits, hits + s, hits[s]) != hits + s) continue;
                    const auto share =
                        static_cast<float>(std::count(hits + s, hits + kSamples, hits[s])) *
                        sampleWeight;
                    const Color part = hits[s] < 0 ? Color(background, background, background)
                                                   : shader.Shade(hits[s], cx, cy);
                    c = c + part * share;
                }
            }
            out[0] = ToByte(c.r);
            out[1] = ToByte(c.g);
            out[2] = ToByte(c.b);
        }

        active.erase(
            std::remove_if(active.begin(), active.end(),
                           [&](int i) { return tris[static_cast<std::size_t>(i)].lastRow <= row; }),
            active.end());
    }

    map.RenderEnd(t);
}

}  // namespace hostapp
