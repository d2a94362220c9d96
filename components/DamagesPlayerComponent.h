#pragma once
// DamagesPlayerComponent: the sides of the entity that hurt the player on contact.

#include "entities/EntityComponent.h"

#include <cstdint>

namespace kestrix {

class DamagesPlayerComponent : public vt::EntityComponent
{
    VT_CLASS(DamagesPlayerComponent, vt::EntityComponent)
public:
    uint8_t collide_left_damage = 0;
    uint8_t collide_top_damage = 0;
    uint8_t collide_right_damage = 0;
    uint8_t collide_bottom_damage = 0;
};

} // namespace kestrix
