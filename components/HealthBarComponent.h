#pragma once
// HealthBarComponent: the health bar drawn over an entity.

#include "entities/EntityComponent.h"
#include "gfx/requests/ProgressBarRenderRequest.h"

#include <cstdint>
#include <string>

namespace kestrix {

class HealthBarComponent : public vt::EntityComponent
{
    VT_CLASS(HealthBarComponent, vt::EntityComponent)
public:
    /// Moves the position and the bar; nothing without a bar.
    void move(float dx, float dy);

    float x_pos = 0.0f;
    float y_pos = 0.0f;
    std::string layer_name;
    vt::Ref<vt::ProgressBarRenderRequest> _bar;
};

} // namespace kestrix
