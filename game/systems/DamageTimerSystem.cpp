/*
 * Takes one fixed step off an entity's damage record and refreshes the entity after removing the
 * record; a timer of 100 goes 67, 34, 1, -32 and ends on the fourth step.
 */
#include "game/systems/DamageTimerSystem.h"

#include "components/RecentlyDamagedComponent.h"
#include "entities/Entity.h"

namespace kestrix {

using namespace vt;

void DamageTimerSystem::processEntity(Entity* entity)
{
    auto* record = entity->getComponent<RecentlyDamagedComponent>();
    if (!record)
        return;
    record->damage_timer -= 33.0f;
    if (!(record->damage_timer > 0.0f)) {
        entity->removeComponent<RecentlyDamagedComponent>();
        entity->refresh();
    }
}

} // namespace kestrix
