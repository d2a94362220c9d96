/*
 * Keeps two records in step: an entity list per group name, and a bag of boxed names indexed by
 * entity id. set and remove write both, while questions about one entity are answered from the id
 * bag alone. A move between groups is a remove followed by an add.
 */
#include "entities/GroupManager.h"

#include "entities/Entity.h"
#include "entities/EntitySlots.h"

namespace vt {

Ref<GroupManager> GroupManager::Create(World* world)
{
    Ref<GroupManager> manager(new GroupManager());
    manager->_world = world;
    manager->_groupByEntity = make<ObjectBag>();
    return manager;
}

ObjectBag* GroupManager::getEntities(const std::string& group) const
{
    auto it = _entitiesByGroup.find(group);
    return it == _entitiesByGroup.end() ? nullptr : it->second.get();
}

std::string GroupManager::getGroupOf(const Entity* entity) const
{
    if (!entity)
        return {};
    return textOf(_groupByEntity->get(entity->getId()));
}

bool GroupManager::isGrouped(const Entity* entity) const
{
    return !getGroupOf(entity).empty();
}

void GroupManager::set(const std::string& group, Entity* entity)
{
    if (group.empty() || !entity)
        return;
    // Leaving comes first even when the name is unchanged: setting "a" twice would otherwise list
    // the entity twice, with only one index for it in _groupPositions.
    if (isGrouped(entity))
        remove(entity);
    Ref<ObjectBag>& list = _entitiesByGroup[group];
    if (!list)
        list = make<ObjectBag>();
    internal::addEntity(*list, _groupPositions, *entity);
    _groupByEntity->set(entity->getId(), box(group));
}

void GroupManager::remove(Entity* entity)
{
    // Held as a copy, so the name still finds the list after the id entry is cleared.
    std::string group = getGroupOf(entity);
    if (group.empty())
        return;
    _groupByEntity->set(entity->getId(), nullptr);
    if (ObjectBag* list = getEntities(group))
        internal::removeEntity(*list, _groupPositions, *entity);
}

} // namespace vt
