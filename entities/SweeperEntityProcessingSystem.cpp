/*
 * Points the system's pass at the world's deletion queue instead of its active entities, with the
 * before and after hooks around it.
 */
#include "entities/SweeperEntityProcessingSystem.h"

#include "entities/EntityProcessingSystem.h"
#include "entities/World.h"

namespace vt {

void SweeperEntityProcessingSystem::process()
{
    // SystemManager::processAll calls process without testing the flag, so it is tested here as
    // well as in processSweepers.
    if (_isEnabled == 1) {
        beforeProcessEntities();
        processEntities(_world->getDeletedEntities());
        afterProcessEntities();
    }
}

void SweeperEntityProcessingSystem::processEntities(ObjectBag* entities)
{
    internal::forEachEntity(entities, [this](Entity* e) { processEntity(e); });
}

} // namespace vt
