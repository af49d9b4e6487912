// The picture of a floor as the host's renderer makes it: an orthographic view from straight
// above, every visible surface shaded by a texture map and lit by one light overhead.
#pragma once

#include <cstdint>

#include "host/geom/box3.h"
#include "host/mesh/mesh.h"
#include "host/scene/image_io.h"
#include "host/scene/texmap.h"

class INode;

namespace hostapp {

// The grey of every part of the picture that no surface covers.
inline constexpr std::uint8_t kBackgroundGrey = 48;
// Each pixel is covered by kSamplesPerSide x kSamplesPerSide visibility samples.
inline constexpr int kSamplesPerSide = 4;

// How the world's x and y map to picture coordinates: +x to the right, +y up the picture.
// Pixel (i, j), column i and row j from the top, covers [i, i + 1) x [j, j + 1).
struct TopView {
    int size = 0;
    // Pixels per world unit.
    float scale = 1.0f;
    // The world x and y at the picture's top left corner.
    float left = 0.0f;
    float top = 0.0f;

    float PictureX(float x) const { return (x - left) * scale; }
    float PictureY(float y) const { return (top - y) * scale; }
};

// The view of a size x size picture that shows box's x and y extent whole, centred, with a
// margin of size / 50 pixels on the tighter side. An empty or flat box gets one pixel per unit.
TopView FitTopView(const Box3& box, int size);

// Renders mesh as seen through view into image (view.size x view.size, 8-bit RGBA, opaque).
//
// The render is begun on map with flags 0 and the map is updated for t; afterwards the render
// is ended. A face is seen when it faces up (its normal (v1 - v0) x (v2 - v1) has a positive z)
// and where no other such face lies higher. Visibility is sampled on a regular grid of
// kSamplesPerSide x kSamplesPerSide points in every pixel; each face seen in a pixel is shaded
// once, at the pixel's centre, and weighted by the share of samples it covers (the background
// takes the rest). Shading a face: the shading context carries the face's material id, the
// coordinates of map channel uvChannel interpolated over the face (when the mesh has that
// channel) and node; the map's colour is multiplied by the z component of the face's unit
// normal, the light straight above. A pixel covered wholly by one flat face facing +Z shows the
// map's colour unchanged.
void RenderTopView(const Mesh& mesh, int uvChannel, const TopView& view, Texmap& map, INode* node,
                   TimeValue t, Image& image);

}  // namespace hostapp
