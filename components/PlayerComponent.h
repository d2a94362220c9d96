#pragma once
// PlayerComponent: the player's state of motion and abilities.

#include "entities/EntityComponent.h"

#include <cstdint>

namespace kestrix {

class PlayerComponent : public vt::EntityComponent
{
    VT_CLASS(PlayerComponent, vt::EntityComponent)
public:
    static constexpr uint8_t STATE_STANDING = 0;
    static constexpr uint8_t STATE_WALKING = 1;
    static constexpr uint8_t STATE_RUNNING = 2;
    static constexpr uint8_t DIRECTION_RIGHT = 0;
    static constexpr uint8_t DIRECTION_LEFT = 1;

    /// Lowers the speed to `max` when above it; lower speeds, also negative
    /// ones, stay.
    void clampXSpeed(float max);
    PlayerComponent* turnRight();
    PlayerComponent* turnLeft();
    PlayerComponent* turnAround();
    /// Only the state: speeds and animations stay.
    PlayerComponent* stand();

    uint8_t _is_running = 0;
    uint8_t _is_walking = 0;
    uint8_t _is_idle = 0;
    uint8_t _is_falling = 0;
    uint8_t _is_jumping = 0;
    uint8_t _is_double_jumping = 0;
    uint8_t _is_swimming = 0;
    uint8_t _is_punching = 0;
    float _x_speed = 0.0f;
    float _y_speed = 0.0f;
    uint8_t _state = 0;
    uint8_t _direction = 0;
    uint8_t _jump_time = 0;
    float _collide_timer = 0.0f;
    float _punch_timer = 0.0f;
    uint8_t has_double_jump = 0;
    uint8_t has_shuriken = 0;
    uint8_t _inputIsActive = 0;
};

} // namespace kestrix
