/*
 * Resolves a class to its component type and a world to its entity manager once, in initialize,
 * which must run before any get.
 */
#include "entities/EntityComponentMapper.h"

#include "entities/ComponentTypeManager.h"
#include "entities/World.h"

namespace vt {

EntityComponent* EntityComponentMapper::get(const Entity* entity) const
{
    return _em->getComponent(entity, _componentType);
}

void EntityComponentMapper::initialize(const Class* cls, World* world)
{
    _em = world->getEntityManager();
    _componentType = ComponentTypeManager::getTypeFor(cls);
    _classType = cls;
}

} // namespace vt
