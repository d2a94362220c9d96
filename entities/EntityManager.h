#pragma once
// EntityManager: creates entities, reuses the objects of removed ones, and
// stores every component twice.
//
// Storage, all indexed by ComponentType id:
//  - _componentsByType[t]: a bag indexed by entity id holding the entity's
//    component of type t or Null; each entity reads these tables inline, so
//    getComponent is two indexed reads with no call;
//  - _entitiesByComponent[t]: the unordered list of entities given a
//    component of t (each at most once);
//  - and each entity's own component list.
// Ids start at 1 (slot 0 of every table stays empty). A removed entity's
// object goes onto a pool and the next createEntity takes the most recently
// removed one first, with its id and a new unique number.

#include "entities/BaseManager.h"
#include "entities/ComponentType.h"
#include "entities/Entity.h"
#include "entities/EntityComponent.h"
#include "entities/EntitySlots.h"

namespace vt {

class World;

class EntityManager final : public BaseManager
{
    VT_CLASS(EntityManager, BaseManager)
public:
    static Ref<EntityManager> Create(World* world);

    /// The active entity with the id; Null for a free or out-of-range id.
    [[nodiscard]] Entity* getEntity(int32_t id) const noexcept
    {
        return static_cast<Entity*>(_activeEntities->get(id));
    }
    /// The entity's component of the type; Null when it has none.
    [[nodiscard]] EntityComponent* getComponent(const Entity* entity,
                                                const ComponentType* type) const noexcept
    {
        return entity->getComponent(type);
    }
    [[nodiscard]] ObjectBag* getEntityComponents(const Entity* entity) const noexcept
    {
        return entity->getComponents();
    }
    /// The manager's own live list (not a copy) of the entities given a
    /// component of the type; Null when no entity ever was.
    [[nodiscard]] ObjectBag* getEntitiesWithComponent(const ComponentType* type) const noexcept
    {
        return static_cast<ObjectBag*>(_entitiesByComponent->get(type->getId()));
    }
    /// Indexed by id, Null in free slots.
    [[nodiscard]] ObjectBag* getActiveEntities() const noexcept { return _activeEntities.get(); }
    [[nodiscard]] bool isActive(int32_t id) const noexcept { return getEntity(id) != nullptr; }
    [[nodiscard]] int32_t getEntityCount() const noexcept { return _count; }
    [[nodiscard]] int32_t getTotalCreated() const noexcept { return int32_t(_totalCreated); }
    [[nodiscard]] int32_t getTotalRemoved() const noexcept { return int32_t(_totalRemoved); }

    /// A pooled object first, else a new one; active at once, but no system
    /// knows it until it is refreshed.
    Entity* createEntity();
    /// Removes an active entity at once: out of the table, component mask 0,
    /// every system drops it (their `removed` hooks see its components),
    /// onDelete and removal of each component, then onto the pool. Tag and
    /// group are left alone. An entity that is not active is left alone, so
    /// an object never enters the pool twice.
    void remove(Entity* entity);
    /// Adds the component under the type of its class. A component of a
    /// class the entity already holds is replaced in place: the old one
    /// leaves the entity's list and the tables, without onDelete.
    void addComponent(Entity* entity, Ref<EntityComponent> component);
    /// onDelete, then removal, of every component in list order.
    void removeEntityComponents(Entity* entity);
    void removeComponent(Entity* entity, EntityComponent* component);
    /// Removes the entity's component of the type from its list, the table
    /// and the mask, and the entity from the type's list. Systems are not
    /// told. Does nothing for a type never given to any entity here.
    void removeComponentByType(Entity* entity, ComponentType* type);
    /// Every system of the world looks at the entity at once.
    void refresh(Entity* entity);

    void ensureComponentTypeIsRegistered(const ComponentType* type);
    /// The type's table by entity id, made empty on first need.
    ObjectBag* getRegisteredComponentsForType(const ComponentType* type);
    /// The type's entity list, made empty on first need.
    ObjectBag* getComponentsToEntityLookup(const ComponentType* type);

    /// The most recently pooled object, reset; else a new one with the next id.
    Ref<Entity> _getEntityFromPool();
    void _addEntityToPool(Entity* entity);

    World* _world = nullptr;
    Ref<ObjectBag> _activeEntities;
    Ref<ObjectBag> _entityPool;
    int32_t _nextAvailableId = 1;
    int32_t _count = 0;
    int64_t _uniqueEntityId = 0;
    int64_t _totalCreated = 0;
    int64_t _totalRemoved = 0;
    Ref<ObjectBag> _componentsByType;
    Ref<ObjectBag> _entitiesByComponent;

private:
    EntityManager() = default;
    /// Where each entity stands in the type's entity list.
    internal::EntityPositions& entityListPositions(const ComponentType* type);
    std::vector<internal::EntityPositions> _entityListPositions;
};

} // namespace vt
