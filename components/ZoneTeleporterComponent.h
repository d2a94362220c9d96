#pragma once
// ZoneTeleporterComponent: a door or passage to another zone or level.

#include "entities/EntityComponent.h"

#include <cstdint>
#include <string>

namespace kestrix {

class ZoneTeleporterComponent : public vt::EntityComponent
{
    VT_CLASS(ZoneTeleporterComponent, vt::EntityComponent)
public:
    int32_t x_pos = 0;
    int32_t y_pos = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t requires_input = 0;
    int32_t player_x = 0;
    int32_t player_y = 0;
    std::string target_zone;
    std::string target_level;
};

} // namespace kestrix
