#pragma once
// The heart row in the render group "ui": heart k (from 1) is "heart_" + k
// at ((k - 1) x 12 + 2, 2), drawn without the camera; it shows frame 0 when
// the health is at least 2k, 1 at 2k - 1 and 2 below; there are
// max_health / 2 hearts.

namespace vt {
class RenderGroup;
}

namespace kestrix {

class HealthComponent;

namespace hearts {

int frameFor(int heart, int currentHealth);
/// Sets the frame of every heart of the row; a missing heart is skipped.
void redraw(vt::RenderGroup* ui, const HealthComponent& health);

} // namespace hearts
} // namespace kestrix
