#include "gfx/cameras/FollowEntityCameraBehaviour.h"

#include "gfx/cameras/RenderCamera.h"

#include <cmath>

namespace vt {

Ref<FollowEntityCameraBehaviour> FollowEntityCameraBehaviour::Create(int tileWidth, int tileHeight)
{
    Ref<FollowEntityCameraBehaviour> behaviour = make<FollowEntityCameraBehaviour>();
    behaviour->setTileSize(tileWidth, tileHeight);
    return behaviour;
}

FollowEntityCameraBehaviour* FollowEntityCameraBehaviour::setTileWidth(int width)
{
    _tileWidth = width;
    return this;
}

FollowEntityCameraBehaviour* FollowEntityCameraBehaviour::setTileHeight(int height)
{
    _tileHeight = height;
    return this;
}

FollowEntityCameraBehaviour* FollowEntityCameraBehaviour::setTileSize(int width, int height)
{
    _tileWidth = width;
    _tileHeight = height;
    return this;
}

void FollowEntityCameraBehaviour::afterCameraSet()
{
    if (!_camera)
        return;
    int cw = int(_camera->getWidth() / 2.0f);
    int ch = int(_camera->getHeight() / 2.0f);
    float tw = float(_tileWidth), th = float(_tileHeight);
    _innerBounds =
        Rectangle2D::Create(float(cw / 2) - 1.5f * tw, float(ch / 2) - th, 2 * tw, 4 * th);
    _outerBounds =
        Rectangle2D::Create(float(cw / 2) - 3.5f * tw, float(ch / 2) - 4 * th, 4 * tw, 4 * th);
}

void FollowEntityCameraBehaviour::afterTargetSet()
{
    if (!_camera || !_camera->getTarget())
        return;
    const AbstractSpriteRequest& target = *_camera->getTarget();
    _camera->getPosition()->setPosition(
        target.getX() - float((_camera->width >> 2) + (_tileWidth >> 1)),
        target.getY() - float((_camera->height >> 2) + (_tileHeight >> 1)));
}

void FollowEntityCameraBehaviour::followHorizontally(const Position2D& t)
{
    const Rectangle2D& inner = *_innerBounds;
    if (inner.containsX(&t)) {
        // A rightward move coasts to a stop; a leftward one stops at once.
        if (_xSpeed > 0) {
            _xSpeed -= 0.01f;
            if (_xSpeed < 0) {
                _xSpeed = 0;
                Position2D& p = *_camera->getPosition();
                p.setPositionX(std::ceil(p._xPos));
            }
        }
        if (_xSpeed < 0) {
            _xSpeed += 0.01f;
            if (_xSpeed < 0)
                _xSpeed = 0;
        }
        return;
    }
    if (t._xPos < inner.getX())
        _xSpeed = _camera->isInLeftBounds() ? -1.2f : 0.0f;
    if (t._xPos > inner.getX() + inner.getWidth())
        _xSpeed = _camera->isInRightBounds() ? 1.2f : 0.0f;
}

void FollowEntityCameraBehaviour::followVertically(const Position2D& t)
{
    const Rectangle2D& inner = *_innerBounds;
    if (!inner.containsY(&t) && _ySpeed == 0) {
        if (t._yPos < inner.getY()) {
            if (_camera->isInTopBounds()) {
                _ySpeed = -1.0f;
                _yMoveOffset = 0;
            }
        } else if (_camera->isInBottomBounds()) {
            _ySpeed = 1.0f;
            _yMoveOffset = 0;
        }
    }
    // Far out of view at the start of a step: hurry.
    if (!_outerBounds->containsY(&t) && _yMoveOffset == 0) {
        if (_ySpeed < 0)
            _ySpeed = -1.2f;
        else if (_ySpeed > 0)
            _ySpeed = 1.2f;
    }
}

void FollowEntityCameraBehaviour::update(float /*frameTime*/)
{
    if (!_camera || !_innerBounds || !_outerBounds)
        return;
    Ref<Position2D> t = _camera->getTargetPosition();
    if (!t)
        return;
    followHorizontally(*t);
    followVertically(*t);
    Position2D& p = *_camera->getPosition();
    if (_xSpeed != 0)
        p.setPositionX(p._xPos + _xSpeed);
    if (_ySpeed != 0) {
        p.setPositionY(p._yPos + _ySpeed);
        _yMoveOffset += std::fabs(_ySpeed);
        if (_yMoveOffset >= float(_tileHeight)) {
            _yMoveOffset = 0;
            _ySpeed = 0;
        }
    }
}

} // namespace vt
