#pragma once
// HealthComponent: health points, and whether a bar shows them.

#include "entities/EntityComponent.h"

#include <cstdint>

namespace kestrix {

class HealthComponent : public vt::EntityComponent
{
    VT_CLASS(HealthComponent, vt::EntityComponent)
public:
    int32_t max_health = 0;
    int32_t current_health = 0;
    uint8_t has_health_bar = 0;
};

} // namespace kestrix
