#include "gfx/cameras/RenderCamera.h"

#include "gfx/cameras/CameraBehaviour.h"

#include <algorithm>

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

/// One axis of the drawn position: the resting one moved by the shake, kept
/// within [low, low + extent - shown], or no further out than the resting
/// position is (a follow behaviour may stop a little past an edge, and a
/// zone smaller than the view leaves no room at all).
static float shakenAxis(float rest, float shake, float low, float extent, float shown)
{
    if (shake == 0.0f)
        return rest;
    const float lowest = std::min(rest, low);
    const float highest = std::max(rest, low + extent - shown);
    return std::clamp(rest + shake, lowest, highest); // lowest <= rest <= highest
}

// A camera without bounds (a new one's empty rectangle) shakes freely.
float RenderCamera::getX() const
{
    if (_bounds->getWidth() == 0.0f && _bounds->getHeight() == 0.0f)
        return _position->_xPos + _shakeX;
    return shakenAxis(_position->_xPos, _shakeX, _bounds->getX(), _bounds->getWidth(),
                      float(width) / 2.0f);
}

float RenderCamera::getY() const
{
    if (_bounds->getWidth() == 0.0f && _bounds->getHeight() == 0.0f)
        return _position->_yPos + _shakeY;
    return shakenAxis(_position->_yPos, _shakeY, _bounds->getY(), _bounds->getHeight(),
                      float(height) / 2.0f);
}

// The bounds tests and the target's place are the resting position's: a
// shake does not steer the behaviour.
uint8_t RenderCamera::isInLeftBounds() const
{
    return _position->_xPos > _bounds->getX();
}

uint8_t RenderCamera::isInRightBounds() const
{
    return _position->_xPos + float(width >> 1) < _bounds->getX() + _bounds->getWidth();
}

uint8_t RenderCamera::isInTopBounds() const
{
    return _position->_yPos > _bounds->getY();
}

uint8_t RenderCamera::isInBottomBounds() const
{
    return _position->_yPos + float(height >> 1) < _bounds->getY() + _bounds->getHeight();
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
    return Position2D::Create(_target->getX() - _position->_xPos,
                              _target->getY() - _position->_yPos);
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

void RenderCamera::setShake(const Object* source, float dx, float dy)
{
    auto it = std::find_if(_shakes.begin(), _shakes.end(),
                           [source](const Shake& s) { return s.source == source; });
    if (it == _shakes.end())
        _shakes.push_back({source, dx, dy});
    else
        *it = {source, dx, dy};
    sumShakes();
}

void RenderCamera::clearShake(const Object* source)
{
    std::erase_if(_shakes, [source](const Shake& s) { return s.source == source; });
    sumShakes();
}

// Summed afresh each time, never kept as a running total: added and taken
// off again, float offsets would leave a remainder.
void RenderCamera::sumShakes()
{
    _shakeX = _shakeY = 0.0f;
    for (const Shake& s : _shakes) {
        _shakeX += s.dx;
        _shakeY += s.dy;
    }
}

} // namespace vt
