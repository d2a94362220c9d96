#pragma once
// CollidableBodyComponent: the box the player and projectiles collide with, and which sides block.

#include "entities/EntityComponent.h"

#include <cstdint>

namespace kestrix {

class CollidableBodyComponent : public vt::EntityComponent
{
    VT_CLASS(CollidableBodyComponent, vt::EntityComponent)
public:
    float x_pos = 0.0f;
    float y_pos = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    uint8_t collide_left = 0;
    uint8_t collide_top = 0;
    uint8_t collide_right = 0;
    uint8_t collide_bottom = 0;
};

} // namespace kestrix
