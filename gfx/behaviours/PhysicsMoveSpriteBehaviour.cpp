/*
 * Adds a constant to the vertical speed on each update and moves the target by the result.
 * Movement goes by updates, while the end depends on summed frame time, so the distance covered
 * varies with the frame rate.
 */
#include "gfx/behaviours/PhysicsMoveSpriteBehaviour.h"

namespace vt {

Ref<PhysicsMoveSpriteBehaviour> PhysicsMoveSpriteBehaviour::Create(const Ref<Object>& target,
                                                                   float xSpeed, float ySpeed,
                                                                   float duration, float gravity)
{
    Ref<PhysicsMoveSpriteBehaviour> behaviour = make<PhysicsMoveSpriteBehaviour>();
    behaviour->setTarget(target);
    behaviour->setDuration(duration);
    behaviour->setGravity(gravity);
    behaviour->_xSpeed = xSpeed;
    behaviour->_ySpeed = ySpeed;
    return behaviour;
}

PhysicsMoveSpriteBehaviour* PhysicsMoveSpriteBehaviour::setDuration(float ms)
{
    _duration = ms;
    return this;
}

PhysicsMoveSpriteBehaviour* PhysicsMoveSpriteBehaviour::setGravity(float gravity)
{
    _gravity = gravity;
    return this;
}

void PhysicsMoveSpriteBehaviour::update(float frameTime)
{
    // Gravity acts before the move: a speed of -5 with gravity 1 first moves the target by -4,
    // then by -3.
    _ySpeed += _gravity;
    if (_target)
        _target->move(_xSpeed, _ySpeed);
    _elapsed += frameTime;
    // The duration must be exceeded, not just reached: 100 with frames of 50 ends on the third
    // update, at 150.
    if (_elapsed > _duration)
        finished();
}

} // namespace vt
