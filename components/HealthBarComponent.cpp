/*
 * Shifts the stored position and the drawn bar by the same step, so they stay together.
 */
#include "components/HealthBarComponent.h"

namespace kestrix {

void HealthBarComponent::move(float dx, float dy)
{
    if (!_bar)
        return;
    x_pos += dx;
    y_pos += dy;
    _bar->move(dx, dy);
}

} // namespace kestrix
