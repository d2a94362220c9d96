#pragma once
// ParallaxBackgroundLayer: one tiled image of a parallax background with
// its speed divisors: the camera's movement divided by the speed scrolls
// the tiling; a speed of 0 keeps that axis still.

#include "gfx/requests/TileImageRequest.h"

namespace vt {

class ParallaxBackgroundLayer : public Object
{
    VT_CLASS(ParallaxBackgroundLayer, Object)
public:
    /// A layer around the tile request, speeds 0.
    static Ref<ParallaxBackgroundLayer> Create(const Ref<TileImageRequest>& image);

    /// Adds dx / xSpeed and dy / ySpeed to the tiling offset; an axis of
    /// speed 0 goes back to offset 0.
    virtual void scroll(float dx, float dy);

    Ref<TileImageRequest> image;
    float xSpeed = 0;
    float ySpeed = 0;
};

} // namespace vt
