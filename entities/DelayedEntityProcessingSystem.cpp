/*
 * Stores the accumulated time before the loop, so that processEntity can read it from
 * _accumulatedDelta.
 */
#include "entities/DelayedEntityProcessingSystem.h"

#include "entities/EntityProcessingSystem.h"

namespace vt {

void DelayedEntityProcessingSystem::_processEntities(ObjectBag* entities, float accumulatedDelta)
{
    _accumulatedDelta = accumulatedDelta;
    internal::forEachEntity(entities, [this](Entity* e) { processEntity(e); });
}

} // namespace vt
