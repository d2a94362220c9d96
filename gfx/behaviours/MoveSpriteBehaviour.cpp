/*
 * Moves a target by a fixed step that is worked out once, when the duration is set, and then
 * applied on each update until the target arrives.
 */
#include "gfx/behaviours/MoveSpriteBehaviour.h"

#include <cmath>

namespace vt {

Ref<MoveSpriteBehaviour> MoveSpriteBehaviour::Create(const Ref<Object>& target, float x, float y,
                                                     float duration)
{
    Ref<MoveSpriteBehaviour> behaviour = make<MoveSpriteBehaviour>();
    // Target and point come before setDuration, which reads both to work out the step.
    behaviour->setTarget(target);
    behaviour->setTargetPosition(x, y);
    behaviour->setDuration(duration);
    return behaviour;
}

MoveSpriteBehaviour* MoveSpriteBehaviour::setTargetPosition(float x, float y)
{
    _targetX = x;
    _targetY = y;
    return this;
}

MoveSpriteBehaviour* MoveSpriteBehaviour::setDuration(float duration)
{
    _duration = duration;
    // Despite its name, this is the number of steps: a duration of 0.1 gives 100, so a distance of
    // 50 becomes 0.5 per update.
    _speed = duration * 1000;
    float x = _target ? _target->getX() : 0.0f;
    float y = _target ? _target->getY() : 0.0f;
    _xSpeed = (_targetX - x) / _speed;
    _ySpeed = (_targetY - y) / _speed;
    return this;
}

void MoveSpriteBehaviour::update(float /*frameTime*/)
{
    if (!_target)
        return;
    _target->move(_xSpeed, _ySpeed);
    // Summed float steps seldom hit the point exactly, so whole pixels are compared: 50.2 counts
    // as arrived at 50.5.
    if (std::floor(_target->getX()) == std::floor(_targetX) &&
        std::floor(_target->getY()) == std::floor(_targetY))
        finished();
}

} // namespace vt
