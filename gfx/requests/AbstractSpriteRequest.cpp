/*
 * Keeps the drawing state shared by sprite-like requests and works out where they land on screen.
 * update saves the current position as the previous one before the animations run; at draw time a
 * subclass calls _interpolate to fill the tweened position, setRenderState to load the platform's
 * state, and drawnPosition to get the screen coordinates. Setters change the fields alone, so a
 * new colour or scale reaches the platform at the next setRenderState.
 */
#include "gfx/requests/AbstractSpriteRequest.h"

#include "gfx/cameras/AbstractRenderCamera.h"
#include "gfx/Graphics.h"
#include "gfx/VeltrumGfx.h"
#include "platform/media/gfx/Draw.h"

namespace vt {

AbstractSpriteRequest::AbstractSpriteRequest()
    : _currentPosition(make<Position2D>()), _previousPosition(make<Position2D>()),
      _tweenedPosition(make<Position2D>()), _blendMode(Draw::getBlend())
{
    // During construction this call runs this class's resetAppearance, even for a subclass that
    // overrides it.
    resetAppearance();
    _animationHandler = AnimationHandler::Create(this);
}

void AbstractSpriteRequest::addAnimation(const Ref<AbstractSpriteAnimation>& animation)
{
    _animationHandler->add(animation);
}

void AbstractSpriteRequest::play(const std::string& /*name*/, float /*speed*/) {}

// Brings the two positions into step at once; setPosition changes the current one alone, and the
// previous one follows at the next update.
void AbstractSpriteRequest::resetPosition(float x, float y)
{
    _currentPosition->setPosition(x, y);
    _previousPosition->setPosition(x, y);
}

void AbstractSpriteRequest::resetAppearance()
{
    _xScale = 1;
    _yScale = 1;
    _alpha = 1;
    _rotation = 0;
    _color = 0xFFFFFF;
}

void AbstractSpriteRequest::move(float dx, float dy)
{
    _currentPosition->addValue(dx, dy);
}

void AbstractSpriteRequest::movePosition(const Position2D* delta)
{
    _currentPosition->addPosition(delta);
}

float AbstractSpriteRequest::getX() const
{
    return _currentPosition->_xPos;
}

float AbstractSpriteRequest::getY() const
{
    return _currentPosition->_yPos;
}

AbstractSpriteRequest* AbstractSpriteRequest::setBlendMode(uint8_t mode)
{
    _blendMode = mode;
    return this;
}

AbstractSpriteRequest* AbstractSpriteRequest::setColorInt(int color)
{
    _color = color;
    return this;
}

AbstractSpriteRequest* AbstractSpriteRequest::setColorRGB(uint8_t r, uint8_t g, uint8_t b)
{
    _color = VeltrumGfx::rgbToInt(r, g, b);
    return this;
}

AbstractSpriteRequest* AbstractSpriteRequest::setColorHex(const std::string& text)
{
    int r, g, b;
    hexColorToRgb(text, r, g, b);
    // Packs red in the high byte: "#FF8000" gives 255, 128 and 0, hence 0xFF8000, the same layout
    // as the white 0xFFFFFF default.
    _color = (r << 16) | (g << 8) | b;
    return this;
}

AbstractSpriteRequest* AbstractSpriteRequest::SetScale(float x, float y)
{
    _xScale = x;
    _yScale = y;
    return this;
}

AbstractSpriteRequest* AbstractSpriteRequest::setPosition(float x, float y)
{
    _currentPosition->setPosition(x, y);
    return this;
}

AbstractSpriteRequest* AbstractSpriteRequest::setPositionX(float x)
{
    _currentPosition->setPositionX(x);
    return this;
}

AbstractSpriteRequest* AbstractSpriteRequest::setPositionY(float y)
{
    _currentPosition->setPositionY(y);
    return this;
}

AbstractSpriteRequest* AbstractSpriteRequest::SetAlpha(float alpha)
{
    _alpha = alpha;
    return this;
}

void AbstractSpriteRequest::SetRotation(float degrees)
{
    _rotation = degrees;
}

void AbstractSpriteRequest::SetHandle(float x, float y)
{
    _xHandle = x;
    _yHandle = y;
}

void AbstractSpriteRequest::setRenderState()
{
    VeltrumGfx::setColorInt(_color);
    Draw::setScale(_xScale, _yScale);
    Draw::setRotation(_rotation);
    Draw::setHandle(_xHandle, _yHandle);
    Draw::setBlend(_blendMode);
    Draw::setAlpha(_alpha);
}

void AbstractSpriteRequest::getScale(float& x, float& y) const
{
    x = _xScale;
    y = _yScale;
}

void AbstractSpriteRequest::update(float frameTime)
{
    // The order matters: at x 10 with an animation that adds 4, previous stays 10 and current
    // becomes 14. Saving afterwards would make both 14.
    _updatePreviousPosition();
    if (_animationHandler)
        _animationHandler->update(frameTime);
}

void AbstractSpriteRequest::_interpolate(double factor)
{
    _tweenedPosition->tween(_currentPosition.get(), _previousPosition.get(), factor);
}

void AbstractSpriteRequest::_updatePreviousPosition()
{
    _previousPosition->setPositionObject(_currentPosition.get());
}

void AbstractSpriteRequest::drawnPosition(const AbstractRenderCamera* camera, int noCamera,
                                          float& x, float& y) const
{
    // The tweened position is read, not the current one, so a move shows after the next
    // _interpolate. With tweened x 120 and camera x 100 the result is 20, or 120 when noCamera is
    // non-zero.
    x = _tweenedPosition->_xPos;
    y = _tweenedPosition->_yPos;
    // followsCamera is false for a Null camera, so the camera is not dereferenced in that case.
    if (followsCamera(camera, noCamera)) {
        x -= camera->getX();
        y -= camera->getY();
    }
}

} // namespace vt
