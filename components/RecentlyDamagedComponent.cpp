/*
 * Builds a damage record from its timer and damage; was_stomped and _handled stay 0 until other
 * code sets them.
 */
#include "components/RecentlyDamagedComponent.h"

namespace kestrix {

vt::Ref<RecentlyDamagedComponent> RecentlyDamagedComponent::Create(float damageTimer,
                                                                   int32_t damageDone)
{
    vt::Ref<RecentlyDamagedComponent> c(new RecentlyDamagedComponent());
    c->damage_timer = damageTimer;
    c->damage_done = damageDone;
    return c;
}

} // namespace kestrix
