#pragma once
// ClippedRenderGroup: a render group with a position of its own and a clip
// box relative to it; its items are drawn with the viewport narrowed to the
// box. The box is in screen coordinates: the camera does not move it.

#include "gfx/Rectangle2D.h"
#include "gfx/RenderGroup.h"

namespace vt {

class ClippedRenderGroup : public RenderGroup
{
    VT_CLASS(ClippedRenderGroup, RenderGroup)
public:
    ClippedRenderGroup();
    /// A group at (x, y) clipped to (0, 0, width, height) relative to it.
    static Ref<ClippedRenderGroup> Create(float x, float y, float width, float height);

    [[nodiscard]] float getX() const override { return _currentPosition->_xPos; }
    [[nodiscard]] float getY() const override { return _currentPosition->_yPos; }
    /// Moves its own position, then every item.
    void move(float dx, float dy) override;
    /// The visible items inside the clip box; the viewport is put back after.
    void render(double tween, AbstractRenderCamera* camera, int noCamera) override;

    /// Null draws without clipping.
    Ref<Rectangle2D> _boundingBox;
    Ref<Position2D> _currentPosition;
};

} // namespace vt
