#pragma once
// ProjectileComponent: a flying shot: its motion, life and striking power.

#include "entities/EntityComponent.h"

#include <cstdint>

namespace kestrix {

class ProjectileComponent : public vt::EntityComponent
{
    VT_CLASS(ProjectileComponent, vt::EntityComponent)
public:
    /// The striking power starts at `attack_strength` (not `health`).
    void afterCreate() override;

    float x_velocity = 0.0f;
    float y_velocity = 0.0f;
    float lifespan = 0.0f;
    int32_t attack_strength = 0;
    int32_t health = 0;
    uint8_t fade_out = 0;
    uint8_t can_harm_player = 0;
    uint8_t can_harm_enemy = 0;
    uint8_t can_ignore_tiles = 0;
    float _current_lifespan = 0.0f;
    float _fade_delta = -1.0f;
    int32_t _current_health = 0;
};

} // namespace kestrix
