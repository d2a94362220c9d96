#pragma once
// ParallaxBackgroundRequest: tiled image layers fixed to the screen, each
// sliding the other way when the camera moves, by its own share of the
// camera's step, so they seem to lie at different depths. Layers draw in
// the order added, the first farthest back.
//
// The scroll is worked out after the layers are drawn, so a camera move
// shows in the next frame. The camera's previous position starts at
// (0, 0): the first render scrolls as if the camera came from the origin.

#include "gfx/requests/ParallaxBackgroundLayer.h"
#include "gfx/RenderGroup.h"

#include <vector>

namespace vt {

class ParallaxBackgroundRequest : public RenderGroup
{
    VT_CLASS(ParallaxBackgroundRequest, RenderGroup)
public:
    /// A background at (x, y) without layers.
    static Ref<ParallaxBackgroundRequest> Create(float x, float y);

    /// A layer tiling the image over width x height at the background's
    /// position plus the offset (truncated), ignoring the camera; returns
    /// its index (0 for the first).
    virtual int addLayer(const Ref<Image>& image, int width, int height, float xOffset,
                         float yOffset);
    /// Nothing for an index without a layer.
    virtual void setLayerSpeed(int index, float xSpeed, float ySpeed);
    virtual void scrollLayers(float dx, float dy);

    [[nodiscard]] float getX() const override { return _xPos; }
    [[nodiscard]] float getY() const override { return _yPos; }
    /// Draws the layers, then scrolls them by the camera's movement since
    /// the previous render.
    void render(double tween, AbstractRenderCamera* camera, int noCamera) override;

    float _xPos = 0;
    float _yPos = 0;
    std::vector<Ref<ParallaxBackgroundLayer>> _layers;
    std::vector<float> _layerXSpeeds;
    std::vector<float> _layerYSpeeds;
    float _previousCameraX = 0;
    float _previousCameray = 0;
};

} // namespace vt
