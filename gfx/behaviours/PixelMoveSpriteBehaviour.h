#pragma once
// PixelMoveSpriteBehaviour: moves its target by a fixed speed for a number
// of updates; a duration below 1 never ends.

#include "gfx/behaviours/SpriteBehaviour.h"

namespace vt {

class PixelMoveSpriteBehaviour : public SpriteBehaviour
{
    VT_CLASS(PixelMoveSpriteBehaviour, SpriteBehaviour)
public:
    static Ref<PixelMoveSpriteBehaviour> Create(const Ref<Object>& target, float xSpeed,
                                                float ySpeed, int duration, int transition);

    // Fluent: each returns the behaviour.
    virtual PixelMoveSpriteBehaviour* setTargetPosition(float x, float y);
    virtual PixelMoveSpriteBehaviour* setSpeed(float x, float y);
    /// In updates.
    virtual PixelMoveSpriteBehaviour* setDuration(int updates);
    void update(float frameTime) override;

    float _xSpeed = 0;
    float _ySpeed = 0;
    float _targetX = 0;
    float _targetY = 0;
    int _elapsed = 0;
    int _duration = 0;
};

} // namespace vt
