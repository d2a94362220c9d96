/*
 * Keeps the elapsed time in the component, so this system carries nothing from one pass to the
 * next.
 */
#include "game/systems/EntityLifespanSystem.h"

#include "components/LifespanComponent.h"
#include "entities/Entity.h"
#include "entities/World.h"

namespace kestrix {

using namespace vt;

void EntityLifespanSystem::processEntity(Entity* entity)
{
    auto* lifespan = entity->getComponent<LifespanComponent>();
    if (!lifespan)
        return;
    lifespan->_current_time += getWorld()->getDelta();
    // Reaching the limit exactly counts as expired: with delete_after 100 and deltas of 50, the
    // second pass deletes the entity.
    if (!(lifespan->_current_time < lifespan->delete_after)) {
        getWorld()->deleteEntity(entity);
        getWorld()->refreshEntity(entity);
    }
}

} // namespace kestrix
