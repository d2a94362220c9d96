#include "entities/World.h"

#include "entities/EntitySlots.h"

namespace vt {

World::World()
{
    _entityManager = EntityManager::Create(this);
    _systemManager = SystemManager::Create(this);
    _tagManager = TagManager::Create(this);
    _groupManager = GroupManager::Create(this);
    _refreshed = make<ObjectBag>();
    _deleted = make<ObjectBag>();
}

void World::setManager(Ref<BaseManager> manager)
{
    if (manager)
        _managers[manager->getClass()] = std::move(manager);
}

BaseManager* World::getManager(const Class* cls) const
{
    auto it = _managers.find(cls);
    return it == _managers.end() ? nullptr : it->second.get();
}

Entity* World::createEntity()
{
    return _entityManager->createEntity();
}

void World::deleteEntity(Entity* entity)
{
    // An entity no longer active (a stale handle, or one deleting itself
    // while it is being removed) is refused: its object may be handed to a
    // new entity before the sweep, which would then remove that one.
    if (entity && entity->isActive() &&
        !internal::holdsEntity(*_deleted, _deletedPositions, *entity))
        internal::addEntity(*_deleted, _deletedPositions, *entity);
}

void World::withdrawDeleted(Entity* entity)
{
    // Its remembered place in the queue: no search, and the sweep's order
    // of the others stays as it was.
    if (entity)
        internal::vacateEntity(*_deleted, _deletedPositions, *entity);
}

void World::refreshEntity(Entity* entity)
{
    if (entity)
        _refreshed->add(Ref<Object>(entity));
}

int32_t World::countEntitiesWithComponent(const ComponentType* type) const noexcept
{
    ObjectBag* entities = _entityManager->getEntitiesWithComponent(type);
    return entities ? entities->getSize() : 0;
}

void World::removeDeleted(Entity* entity)
{
    Ref<Entity> keep(entity);
    _groupManager->remove(entity);
    _entityManager->remove(entity);
    _tagManager->remove(entity);
}

void World::clearEntities()
{
    // Tags and group entries go too: they are keyed by entity object and id,
    // and the objects are reused, so a later lookup or group removal would
    // otherwise reach the unrelated entities that reuse them.
    ObjectBag* active = _entityManager->getActiveEntities();
    for (int i = 0; i < active->getSize(); ++i)
        if (auto* entity = static_cast<Entity*>(active->get(i)))
            removeDeleted(entity);
    _refreshed->clear();
    _deleted->clear();
}

void World::execute(float delta)
{
    loopStart();
    setDelta(delta);
    processAllSystems();
}

void World::loopStart()
{
    // Both queues are walked by index with the size read afresh, so entities
    // queued by the systems' hooks meanwhile are handled in the same pass.
    if (!_refreshed->isEmpty()) {
        for (int i = 0; i < _refreshed->getSize(); ++i)
            _entityManager->refresh(static_cast<Entity*>(_refreshed->get(i)));
        _refreshed->clear();
    }
    if (!_deleted->isEmpty()) {
        runSweepers();
        for (int i = 0; i < _deleted->getSize(); ++i)
            removeDeleted(static_cast<Entity*>(_deleted->get(i)));
        _deleted->clear();
    }
}

void World::processAllSystems()
{
    _systemManager->processAll();
}

void World::runSweepers()
{
    _systemManager->processSweepers();
}

} // namespace vt
