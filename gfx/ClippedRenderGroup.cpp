/*
 * Draws a group's items through a temporary viewport worked out from the group's position and clip
 * box. The two are stored apart, so move changes only the position and the box follows.
 */
#include "gfx/ClippedRenderGroup.h"

#include "gfx/ClampToInt.h"
#include "platform/media/gfx/Draw.h"

namespace vt {

// The position exists from the start because getX and getY read it unchecked; the box stays null
// until it is set.
ClippedRenderGroup::ClippedRenderGroup() : _currentPosition(make<Position2D>()) {}

Ref<ClippedRenderGroup> ClippedRenderGroup::Create(float x, float y, float width, float height)
{
    Ref<ClippedRenderGroup> group = make<ClippedRenderGroup>();
    group->_currentPosition->setPosition(x, y);
    group->_boundingBox = Rectangle2D::Create(0, 0, width, height);
    return group;
}

void ClippedRenderGroup::move(float dx, float dy)
{
    _currentPosition->addValue(dx, dy);
    RenderGroup::move(dx, dy);
}

void ClippedRenderGroup::render(double tween, AbstractRenderCamera* camera, int noCamera)
{
    if (!_boundingBox) {
        renderItems(tween, camera, noCamera);
        return;
    }
    int vx, vy, vw, vh;
    Draw::getViewport(vx, vy, vw, vh);
    const Rectangle2D& box = *_boundingBox;
    // A group created at (100, 50) with size 200 by 80 gets the viewport 100, 50, 200, 80.
    Draw::setViewport(clampToInt(getX() + box.getX()), clampToInt(getY() + box.getY()),
                      clampToInt(box.getWidth()), clampToInt(box.getHeight()));
    renderItems(tween, camera, noCamera);
    Draw::setViewport(vx, vy, vw, vh);
}

} // namespace vt
