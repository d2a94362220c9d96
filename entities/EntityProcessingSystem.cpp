/*
 * Passes each non-Null entity to processEntity, including those appended mid-pass.
 */
#include "entities/EntityProcessingSystem.h"

namespace vt {

void EntityProcessingSystem::processEntities(ObjectBag* entities)
{
    internal::forEachEntity(entities, [this](Entity* e) { processEntity(e); });
}

} // namespace vt
