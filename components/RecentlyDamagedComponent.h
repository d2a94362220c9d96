#pragma once
// RecentlyDamagedComponent: a damage record: applied once, removed when its timer runs out.

#include "entities/EntityComponent.h"

#include <cstdint>

namespace kestrix {

class RecentlyDamagedComponent : public vt::EntityComponent
{
    VT_CLASS(RecentlyDamagedComponent, vt::EntityComponent)
public:
    static vt::Ref<RecentlyDamagedComponent> Create(float damageTimer, int32_t damageDone);

    int32_t damage_done = 0;
    float damage_timer = 0.0f;
    uint8_t was_stomped = 0;
    uint8_t _handled = 0;
};

} // namespace kestrix
