#pragma once
// AbstractSpriteRequest: a render request with a position (current, the
// previous one as it was at the start of the last update, and the one
// actually drawn), scale, rotation, blend mode, colour, alpha and drawing
// handle, plus the animations its AnimationHandler runs.
//
// setRenderState puts the request's drawing state onto the platform's one
// process-wide state. Nothing restores it afterwards: the next request
// drawn starts from what this one left.

#include "gfx/requests/AbstractRenderRequest.h"
#include "gfx/behaviours/AnimationHandler.h"
#include "gfx/Position2D.h"

#include <string>

namespace vt {

class AbstractSpriteRequest : public AbstractRenderRequest
{
    VT_CLASS(AbstractSpriteRequest, AbstractRenderRequest)
public:
    /// Defaults; the blend mode is the platform's at this moment.
    AbstractSpriteRequest();

    /// Hands the animation to the request's AnimationHandler.
    virtual void addAnimation(const Ref<AbstractSpriteAnimation>& animation);
    /// Plays a named frame set; does nothing here.
    virtual void play(const std::string& name, float speed);
    /// Sets both the current and the previous position.
    virtual void resetPosition(float x, float y);
    /// Scale 1, alpha 1, rotation 0, colour white; blend mode and handle stay.
    virtual void resetAppearance();
    /// Adds to the current position.
    void move(float dx, float dy) override;
    virtual void movePosition(const Position2D* delta);
    /// The current position.
    [[nodiscard]] float getX() const override;
    [[nodiscard]] float getY() const override;

    // Fluent setters: each returns the request.
    virtual AbstractSpriteRequest* setBlendMode(uint8_t mode);
    virtual AbstractSpriteRequest* setColorInt(int color);
    virtual AbstractSpriteRequest* setColorRGB(uint8_t r, uint8_t g, uint8_t b);
    /// Six hexadecimal digits after an optional "#"; other lengths give white.
    virtual AbstractSpriteRequest* setColorHex(const std::string& text);
    virtual AbstractSpriteRequest* SetScale(float x, float y);
    virtual AbstractSpriteRequest* setPosition(float x, float y);
    virtual AbstractSpriteRequest* setPositionX(float x);
    virtual AbstractSpriteRequest* setPositionY(float y);
    virtual AbstractSpriteRequest* SetAlpha(float alpha);
    virtual void SetRotation(float degrees);
    virtual void SetHandle(float x, float y);

    /// Colour, scale, rotation, handle, blend mode and alpha onto the
    /// platform's drawing state, in that order.
    virtual void setRenderState();

    [[nodiscard]] virtual AnimationHandler* getAnimationHandler() const
    {
        return _animationHandler.get();
    }
    [[nodiscard]] virtual int getBlendMode() const { return _blendMode; }
    [[nodiscard]] virtual int getColor() const { return _color; }
    [[nodiscard]] virtual float getAlpha() const { return _alpha; }
    /// The request's own position objects, not copies.
    [[nodiscard]] virtual Position2D* getPosition() const { return _currentPosition.get(); }
    [[nodiscard]] virtual Position2D* getPreviousPosition() const
    {
        return _previousPosition.get();
    }
    [[nodiscard]] virtual Position2D* getTweenedPosition() const { return _tweenedPosition.get(); }
    [[nodiscard]] virtual float GetRotation() const { return _rotation; }
    virtual void getScale(float& x, float& y) const;
    [[nodiscard]] virtual float gXScale() const { return _xScale; }
    [[nodiscard]] virtual float gYScale() const { return _yScale; }

    /// Previous position = current, then the animations advance.
    void update(float frameTime) override;
    /// The drawn position becomes the current one.
    virtual void _interpolate(double factor);
    virtual void _updatePreviousPosition();

    Ref<AnimationHandler> _animationHandler;
    Ref<Position2D> _currentPosition;
    Ref<Position2D> _previousPosition;
    Ref<Position2D> _tweenedPosition;
    float _xScale = 1;
    float _yScale = 1;
    float _rotation = 0;
    int _blendMode = 0;
    int _color = 0xFFFFFF;
    float _alpha = 1;
    float _xHandle = 0;
    float _yHandle = 0;

protected:
    /// The drawn position with the camera offset rule applied.
    void drawnPosition(const AbstractRenderCamera* camera, int noCamera, float& x, float& y) const;
};

} // namespace vt
