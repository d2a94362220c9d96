/*
 * Checks each collectable item against the session as it is initialised and deletes the entity
 * when its record holds 1.
 */
#include "game/systems/PowerupInitializerSystem.h"

#include "components/CollectableItemComponent.h"
#include "entities/Entity.h"
#include "entities/World.h"
#include "framework/GameKernel.h"

namespace kestrix {

using namespace vt;

void PowerupInitializerSystem::initialize()
{
    InitializerEntityProcessingSystem::initialize();
    if (GameKernel* kernel = getKernel())
        _sessionDb = kernel->getService<GameSessionService>();
}

void PowerupInitializerSystem::processEntity(Entity* entity)
{
    auto* item = entity->getComponent<CollectableItemComponent>();
    if (!item || !item->single_use || !_sessionDb)
        return;
    // Items with the same session_identifier share one record; a value other than 1 leaves the
    // item in place.
    if (_sessionDb->getInt("trevok.powerups." + item->session_identifier) == 1) {
        getWorld()->deleteEntity(entity);
        getWorld()->refreshEntity(entity);
    }
}

} // namespace kestrix
