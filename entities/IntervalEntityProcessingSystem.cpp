/*
 * Hands the entities of a due pass one by one to the subclass's processEntity.
 */
#include "entities/IntervalEntityProcessingSystem.h"

#include "entities/EntityProcessingSystem.h"

namespace vt {

void IntervalEntityProcessingSystem::processEntities(ObjectBag* entities)
{
    internal::forEachEntity(entities, [this](Entity* e) { processEntity(e); });
}

} // namespace vt
