/*
 * Sets the camera a quarter of its doubled size before the target on each axis: width 640 shows
 * 320, so the target lies 160 from the left.
 */
#include "gfx/cameras/CameraBehaviour.h"

#include "gfx/cameras/RenderCamera.h"

namespace vt {

void CameraBehaviour::update(float /*frameTime*/)
{
    if (!_camera)
        return;
    RenderCamera& camera = *_camera;
    camera._previousPosition->setPositionObject(camera._position.get());
    if (AbstractSpriteRequest* target = camera.getTarget())
        camera._position->setPosition(target->getX() - float(camera.width / 4),
                                      target->getY() - float(camera.height / 4));
}

} // namespace vt
