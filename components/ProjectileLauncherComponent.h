#pragma once
// ProjectileLauncherComponent: launches an entity template at an interval, to the left when
// `direction` is exactly "left".

#include "entities/EntityComponent.h"

#include <cstdint>
#include <string>

namespace kestrix {

class ProjectileLauncherComponent : public vt::EntityComponent
{
    VT_CLASS(ProjectileLauncherComponent, vt::EntityComponent)
public:
    /// The launcher starts with a full interval to wait.
    void afterCreate() override;

    std::string projectile_type;
    float interval = 0.0f;
    std::string direction;
    float _current_interval = 0.0f;
};

} // namespace kestrix
