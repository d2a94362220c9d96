#include "gfx/cameras/FollowEntityCameraBehaviour.h"

#include "gfx/cameras/RenderCamera.h"

#include <algorithm>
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
                // Rounded up, but not past the bounds' edge.
                Position2D& p = *_camera->getPosition();
                const Rectangle2D& b = *_camera->getBounds();
                const float edge = b.getX() + b.getWidth() - _camera->getWidth() / 2.0f;
                p.setPositionX(std::min(std::ceil(p._xPos), std::max(p._xPos, edge)));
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

// The bounds tests only decide whether a move starts: a rightward move
// coasts on for up to 72 pixels once the target is back in the dead zone,
// and a vertical step runs its whole tile, so either would carry the camera
// past the bounds' edge and show what lies beyond a zone's wall. Each move
// therefore stops at the edge it reaches, and one that starts beyond it
// (a zone narrower than the view) goes no further.
static float stopAtEdge(float from, float to, float low, float high, bool& stopped)
{
    stopped = false;
    if (to > from && to > high) {
        stopped = true;
        return std::max(from, high);
    }
    if (to < from && to < low) {
        stopped = true;
        return std::min(from, low);
    }
    return to;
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
    const Rectangle2D& b = *_camera->getBounds();
    bool stopped = false;
    if (_xSpeed != 0) {
        p.setPositionX(stopAtEdge(p._xPos, p._xPos + _xSpeed, b.getX(),
                                  b.getX() + b.getWidth() - _camera->getWidth() / 2.0f, stopped));
        if (stopped)
            _xSpeed = 0;
    }
    if (_ySpeed != 0) {
        p.setPositionY(stopAtEdge(p._yPos, p._yPos + _ySpeed, b.getY(),
                                  b.getY() + b.getHeight() - _camera->getHeight() / 2.0f, stopped));
        _yMoveOffset += std::fabs(_ySpeed);
        if (stopped || _yMoveOffset >= float(_tileHeight)) {
            _yMoveOffset = 0;
            _ySpeed = 0;
        }
    }
}

} // namespace vt
