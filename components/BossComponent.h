#pragma once
// BossComponent: a boss enemy; removing a final boss wins the game.

#include "entities/EntityComponent.h"

#include <cstdint>

namespace kestrix {

class BossComponent : public vt::EntityComponent
{
    VT_CLASS(BossComponent, vt::EntityComponent)
public:
    uint8_t is_final_boss = 0;
};

} // namespace kestrix
