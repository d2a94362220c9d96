/*
 * Moves a target at a constant speed for a set number of updates, ignoring frame time. The
 * distance is therefore speed times duration: 2 pixels over 30 updates make 60.
 */
#include "gfx/behaviours/PixelMoveSpriteBehaviour.h"

namespace vt {

Ref<PixelMoveSpriteBehaviour> PixelMoveSpriteBehaviour::Create(const Ref<Object>& target,
                                                               float xSpeed, float ySpeed,
                                                               int duration, int transition)
{
    Ref<PixelMoveSpriteBehaviour> behaviour = make<PixelMoveSpriteBehaviour>();
    behaviour->setTarget(target);
    behaviour->setSpeed(xSpeed, ySpeed);
    behaviour->setDuration(duration);
    behaviour->setTransition(uint8_t(transition));
    return behaviour;
}

PixelMoveSpriteBehaviour* PixelMoveSpriteBehaviour::setTargetPosition(float x, float y)
{
    _targetX = x;
    _targetY = y;
    return this;
}

PixelMoveSpriteBehaviour* PixelMoveSpriteBehaviour::setSpeed(float x, float y)
{
    _xSpeed = x;
    _ySpeed = y;
    return this;
}

PixelMoveSpriteBehaviour* PixelMoveSpriteBehaviour::setDuration(int updates)
{
    _duration = updates;
    return this;
}

void PixelMoveSpriteBehaviour::update(float /*frameTime*/)
{
    if (_target)
        _target->move(_xSpeed, _ySpeed);
    // Updates are counted even without a target, so the behaviour still ends.
    ++_elapsed;
    // Checked after the move, so the last counted update moves the target too. The test is for
    // equality, so the duration must be set above the count already reached.
    if (_elapsed == _duration)
        finished();
}

} // namespace vt
