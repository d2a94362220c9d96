/*
 * Lets each heart stand for two points of health, with one rule for the frame that serves both
 * building and redrawing the row.
 */
#include "game/systems/Hearts.h"

#include "components/HealthComponent.h"
#include "gfx/RenderGroup.h"
#include "gfx/requests/ImageSprite.h"
#include "platform/text/Text.h"

namespace kestrix::hearts {

// With health 5, hearts 1 and 2 give 0, heart 3 gives 1 and heart 4 gives 2.
int frameFor(int heart, int currentHealth)
{
    if (currentHealth >= 2 * heart)
        return 0;
    return currentHealth == 2 * heart - 1 ? 1 : 2;
}

void redraw(vt::RenderGroup* ui, const HealthComponent& health)
{
    if (!ui)
        return;
    // Integer halving: a maximum of 7 makes three hearts.
    for (int k = 1; k <= health.max_health / 2; ++k)
        if (auto* heart = dynamic_cast<vt::ImageSprite*>(ui->get("heart_" + vt::intToText(k))))
            heart->setFrame(frameFor(k, health.current_health));
}

} // namespace kestrix::hearts
