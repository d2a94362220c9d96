/*
 * Keeps an entity's components consistent across the per-type tables, the per-type entity lists,
 * the entity's own list and its type mask. Adding or removing a component updates these together,
 * while systems learn of a change through refresh alone. Removal of an entity goes the other way
 * round: the mask is emptied and systems are refreshed first, then the components go, and the
 * object is pooled with its id. Ids are therefore reused, and the unique number tells one life of
 * an object from the next.
 */
#include "entities/EntityManager.h"

#include "entities/ComponentTypeManager.h"
#include "entities/EntitySlots.h"
#include "entities/SystemManager.h"
#include "entities/World.h"

#include <vector>

namespace vt {

Ref<EntityManager> EntityManager::Create(World* world)
{
    Ref<EntityManager> manager(new EntityManager());
    manager->_world = world;
    manager->_activeEntities = make<ObjectBag>();
    manager->_entityPool = make<ObjectBag>();
    manager->_componentsByType = make<ObjectBag>();
    manager->_entitiesByComponent = make<ObjectBag>();
    return manager;
}

Entity* EntityManager::createEntity()
{
    Ref<Entity> entity = _getEntityFromPool();
    entity->setUniqueId(_uniqueEntityId++);
    ++_count;
    ++_totalCreated;
    // Set by id rather than appended, because getEntity reads this bag by id. The bag's reference
    // keeps the entity alive after the local one ends, so a raw pointer can be returned.
    _activeEntities->set(entity->getId(), Ref<Object>(entity));
    return entity.get();
}

void EntityManager::remove(Entity* entity)
{
    // An entity removed at once and then swept from the deletion queue, or
    // queued again later, would otherwise be pooled twice and handed to two
    // live entities.
    if (!entity || getEntity(entity->getId()) != entity)
        return;
    // Clearing the active slot may drop the last other reference, and the entity is still needed
    // until the pool takes it.
    Ref<Entity> keep(entity);
    if (_world)
        _world->withdrawDeleted(entity);
    _activeEntities->set(entity->getId(), nullptr);
    // With an empty mask no system that requires a component is interested any more, so the
    // refresh below makes each one holding the entity drop it. This must come before the
    // components are removed, or the removed hooks would find them gone.
    entity->setTypeBits(0);
    refresh(entity);
    removeEntityComponents(entity);
    --_count;
    ++_totalRemoved;
    entity->reset();
    _addEntityToPool(entity);
}

// Does not refresh the entity, so systems that now match it take it at the next refresh.
void EntityManager::addComponent(Entity* entity, Ref<EntityComponent> component)
{
    ComponentType* type = ComponentTypeManager::getTypeFor(component->getClass());
    ObjectBag* table = getRegisteredComponentsForType(type);
    // Holds a reference to the replaced component, since the table lets go of it on the next line
    // and its pointer is still needed to find its slot in the entity's list.
    Ref<Object> old(table->get(entity->getId()));
    table->set(entity->getId(), Ref<Object>(component));
    entity->addTypeBit(type->getBit());
    component->_parent = entity;
    ObjectBag* components = entity->getComponents();
    if (old) {
        // A second component of a class replaces the first in the entity's
        // list too, and the entity stays once in the type's list, so nothing
        // stale is left behind once the entity or the component goes.
        int slot = components->findObject(old.get());
        if (slot >= 0)
            components->set(slot, Ref<Object>(component));
        else
            components->add(Ref<Object>(component));
        return;
    }
    internal::addEntity(*getComponentsToEntityLookup(type), entityListPositions(type), *entity);
    components->add(Ref<Object>(component));
}

void EntityManager::removeEntityComponents(Entity* entity)
{
    ObjectBag* list = entity->getComponents();
    // A copy, because onDelete and the removal can change the entity's list during the walk. Its
    // references also keep each component alive until the loop is done with it.
    std::vector<Ref<EntityComponent>> components;
    components.reserve(size_t(list->getSize()));
    for (int i = 0; i < list->getSize(); ++i)
        components.emplace_back(static_cast<EntityComponent*>(list->get(i)));
    for (const auto& c : components) {
        c->onDelete();
        entity->removeComponent(c.get());
    }
}

void EntityManager::removeComponent(Entity* entity, EntityComponent* component)
{
    // The class is enough to find the component, since an entity holds at most one of each class.
    if (component)
        removeComponentByType(entity, ComponentTypeManager::getTypeFor(component->getClass()));
}

void EntityManager::removeComponentByType(Entity* entity, ComponentType* type)
{
    auto* table = static_cast<ObjectBag*>(_componentsByType->get(type->getId()));
    if (!table)
        return;
    // Must come before the table slot is cleared: getComponent reads that table, and would return
    // Null afterwards, leaving the component in the entity's list.
    if (EntityComponent* component = getComponent(entity, type))
        entity->getComponents()->removeObject(component);
    // An id past the end has no component here, and setting it would grow the table for nothing.
    if (entity->getId() < table->getSize())
        table->set(entity->getId(), nullptr);
    entity->removeTypeBit(type->getBit());
    if (ObjectBag* entities = getEntitiesWithComponent(type))
        internal::removeEntity(*entities, entityListPositions(type), *entity);
}

void EntityManager::refresh(Entity* entity)
{
    _world->getSystemManager()->refreshEntity(entity);
}

void EntityManager::ensureComponentTypeIsRegistered(const ComponentType* type)
{
    // Storing Null at the id grows the bag to reach it: with 4 slots and id 6, slot 6 then exists
    // and reads as Null, meaning no table or list yet.
    int id = type->getId();
    if (id >= _componentsByType->getSize())
        _componentsByType->set(id, nullptr);
    if (id >= _entitiesByComponent->getSize())
        _entitiesByComponent->set(id, nullptr);
}

ObjectBag* EntityManager::getRegisteredComponentsForType(const ComponentType* type)
{
    ensureComponentTypeIsRegistered(type);
    auto* table = static_cast<ObjectBag*>(_componentsByType->get(type->getId()));
    if (!table) {
        Ref<ObjectBag> created = make<ObjectBag>();
        table = created.get();
        _componentsByType->set(type->getId(), created);
    }
    return table;
}

ObjectBag* EntityManager::getComponentsToEntityLookup(const ComponentType* type)
{
    ensureComponentTypeIsRegistered(type);
    auto* list = static_cast<ObjectBag*>(_entitiesByComponent->get(type->getId()));
    if (!list) {
        Ref<ObjectBag> created = make<ObjectBag>();
        list = created.get();
        _entitiesByComponent->set(type->getId(), created);
    }
    return list;
}

internal::EntityPositions& EntityManager::entityListPositions(const ComponentType* type)
{
    // Grows to id + 1 entries, so id 5 gives at least 6. Growing can move the entries, so use the
    // returned reference before asking for another type's.
    const auto id = size_t(type->getId());
    if (id >= _entityListPositions.size())
        _entityListPositions.resize(id + 1);
    return _entityListPositions[id];
}

Ref<Entity> EntityManager::_getEntityFromPool()
{
    // A pooled object keeps its id, and a fresh id is spent only when the pool is empty. After
    // making 1, 2 and 3 and removing 2, the next entity is 2 again and the one after it is 4.
    if (Ref<Object> pooled = _entityPool->removeLast()) {
        Ref<Entity> entity(static_cast<Entity*>(pooled.get()));
        entity->reset();
        return entity;
    }
    return Entity::Create(_world, _nextAvailableId++);
}

void EntityManager::_addEntityToPool(Entity* entity)
{
    _entityPool->add(Ref<Object>(entity));
}

} // namespace vt
