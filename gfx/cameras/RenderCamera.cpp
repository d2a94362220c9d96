#include "gfx/cameras/RenderCamera.h"

#include "gfx/cameras/CameraBehaviour.h"

namespace vt {

RenderCamera::RenderCamera()
    : _screenPosition(make<Position2D>()), _position(make<Position2D>()),
      _previousPosition(make<Position2D>()), _bounds(make<Rectangle2D>())
{
}

RenderCamera::~RenderCamera() = default;

Ref<RenderCamera> RenderCamera::Create(int width, int height, int x, int y)
{
    Ref<RenderCamera> camera = make<RenderCamera>();
    camera->width = width;
    camera->height = height;
    camera->setPosition(x, y);
    camera->setBehaviour(make<CameraBehaviour>());
    return camera;
}

uint8_t RenderCamera::isInLeftBounds() const
{
    return getX() > _bounds->getX();
}

uint8_t RenderCamera::isInRightBounds() const
{
    return getX() + float(width >> 1) < _bounds->getX() + _bounds->getWidth();
}

uint8_t RenderCamera::isInTopBounds() const
{
    return getY() > _bounds->getY();
}

uint8_t RenderCamera::isInBottomBounds() const
{
    return getY() + float(height >> 1) < _bounds->getY() + _bounds->getHeight();
}

void RenderCamera::setPosition(int x, int y)
{
    _position->setPosition(float(x), float(y));
}

void RenderCamera::setBounds(float x, float y, float w, float h)
{
    _bounds->setPosition(x, y);
    _bounds->setSize(w, h);
}

void RenderCamera::setTarget(const Ref<AbstractSpriteRequest>& target, uint8_t jump)
{
    if (!target)
        return;
    _target = target;
    if (jump)
        jumpToTarget();
    if (_behaviour)
        _behaviour->afterTargetSet();
}

/// Clamps one axis of a position to [low, low + extent - shown]; a shown
/// size larger than the extent ends at the far edge unless it started
/// before the near one.
static float clampAxis(float p, float low, float extent, float shown)
{
    if (p < low)
        return low;
    if (p + shown > low + extent)
        return low + extent - shown;
    return p;
}

void RenderCamera::jumpToTarget()
{
    if (!_target)
        return;
    float x = _target->getX() - float(width / 4);
    float y = _target->getY() - float(height / 4);
    x = clampAxis(x, _bounds->getX(), _bounds->getWidth(), float(width) / 2.0f);
    y = clampAxis(y, _bounds->getY(), _bounds->getHeight(), float(height) / 2.0f);
    _position->setPosition(x, y);
}

Ref<Position2D> RenderCamera::getTargetPosition() const
{
    if (!_target)
        return nullptr;
    return Position2D::Create(_target->getX() - getX(), _target->getY() - getY());
}

void RenderCamera::setBehaviour(const Ref<CameraBehaviour>& behaviour)
{
    _behaviour = behaviour;
    if (!behaviour)
        return;
    behaviour->setCamera(this);
    behaviour->afterCameraSet();
}

void RenderCamera::update(float frameTime)
{
    if (_behaviour)
        _behaviour->update(frameTime);
}

} // namespace vt
