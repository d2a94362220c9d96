#pragma once
// ZoneComponent: one zone of a level: the rectangle that bounds the camera and the file of its
// entities.

#include "entities/EntityComponent.h"

#include <cstdint>
#include <string>

namespace kestrix {

class ZoneComponent : public vt::EntityComponent
{
    VT_CLASS(ZoneComponent, vt::EntityComponent)
public:
    int32_t id = 0;
    std::string name;
    int32_t x_pos = 0;
    int32_t y_pos = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::string entities_file;
    std::string on_enter_script;
    std::string on_leave_script;
};

} // namespace kestrix
