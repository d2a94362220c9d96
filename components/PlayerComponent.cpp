/*
 * Sets the player's facing and state and caps its speed; the turn and stand methods return the
 * component itself, so calls can be chained.
 */
#include "components/PlayerComponent.h"

namespace kestrix {

void PlayerComponent::clampXSpeed(float max)
{
    if (_x_speed > max)
        _x_speed = max;
}

PlayerComponent* PlayerComponent::turnRight()
{
    _direction = DIRECTION_RIGHT;
    return this;
}

PlayerComponent* PlayerComponent::turnLeft()
{
    _direction = DIRECTION_LEFT;
    return this;
}

PlayerComponent* PlayerComponent::turnAround()
{
    // Any direction other than left turns left.
    return _direction == DIRECTION_LEFT ? turnRight() : turnLeft();
}

PlayerComponent* PlayerComponent::stand()
{
    _state = STATE_STANDING;
    return this;
}

} // namespace kestrix
