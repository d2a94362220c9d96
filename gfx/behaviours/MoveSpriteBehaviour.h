#pragma once
// MoveSpriteBehaviour: moves its target to a point in duration * 1000 equal
// steps, one per update whatever the frame time; it ends when the target's
// whole-pixel cell is the point's. Steps that jump over that cell never end.

#include "gfx/behaviours/SpriteBehaviour.h"

namespace vt {

class MoveSpriteBehaviour : public SpriteBehaviour
{
    VT_CLASS(MoveSpriteBehaviour, SpriteBehaviour)
public:
    static Ref<MoveSpriteBehaviour> Create(const Ref<Object>& target, float x, float y,
                                           float duration);

    /// Returns the behaviour.
    virtual MoveSpriteBehaviour* setTargetPosition(float x, float y);
    /// Works out the step from the target's position now, so the target and
    /// the point are set first. Returns the behaviour.
    virtual MoveSpriteBehaviour* setDuration(float duration);
    void update(float frameTime) override;

    float _duration = 0;
    float _elapsed = 0;
    float _speed = 0;
    float _xSpeed = 0;
    float _ySpeed = 0;
    float _targetX = 0;
    float _targetY = 0;
};

} // namespace vt
