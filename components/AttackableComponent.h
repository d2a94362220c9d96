#pragma once
// AttackableComponent: what happens when the player stomps or hits the entity, and the sounds it
// makes.

#include "entities/EntityComponent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrix {

class AttackableComponent : public vt::EntityComponent
{
    VT_CLASS(AttackableComponent, vt::EntityComponent)
public:
    /// Splits the three sound lists at every "," (untrimmed); "" gives one
    /// empty entry.
    void afterCreate() override;

    // The split lists: containers have no reflection record, so they are
    // plain members, not registered fields.
    std::vector<std::string> _hit_sounds;
    std::vector<std::string> _destroy_sounds;
    std::vector<std::string> _stomped_sounds;

    uint8_t can_stomp = 0;
    uint8_t can_hit = 0;
    float stomp_bounce = 0.0f;
    std::string hit_sounds;
    std::string destroy_sounds;
    std::string stomped_sounds;
    std::string hit_entity;
    uint8_t spawn_entity_on_death = 0;
    std::string default_death_entity;
    std::string stomp_death_entity;
    float min_strength_required = 0.0f;
    std::string stomped_anim;
};

} // namespace kestrix
