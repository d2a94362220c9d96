#pragma once
// PhysicsMoveSpriteBehaviour: moves its target by a speed that gravity
// changes each update, until more than its duration has been summed.
// Speeds are pixels per update.

#include "gfx/behaviours/SpriteBehaviour.h"

namespace vt {

class PhysicsMoveSpriteBehaviour : public SpriteBehaviour
{
    VT_CLASS(PhysicsMoveSpriteBehaviour, SpriteBehaviour)
public:
    static Ref<PhysicsMoveSpriteBehaviour> Create(const Ref<Object>& target, float xSpeed,
                                                  float ySpeed, float duration, float gravity);

    /// Milliseconds; returns the behaviour.
    virtual PhysicsMoveSpriteBehaviour* setDuration(float ms);
    virtual PhysicsMoveSpriteBehaviour* setGravity(float gravity);
    void update(float frameTime) override;

    float _duration = 0;
    float _elapsed = 0;
    float _xSpeed = 0;
    float _ySpeed = 0;
    float _gravity = 0;
};

} // namespace vt
