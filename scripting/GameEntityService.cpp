/*
 * Puts one World, created in the constructor, behind a single set of calls and passes each request
 * to the manager in charge: entities, groups, tags or systems. Systems are found by class name,
 * which is first resolved to a Class. Set _kernelInformation before adding systems, since they
 * receive the kernel as they are added. Queued removals wait for update, which runs the world.
 */
#include "scripting/GameEntityService.h"

#include "entities/ComponentTypeManager.h"
#include "entities/EntityManager.h"
#include "entities/EntitySystem.h"
#include "entities/GroupManager.h"
#include "entities/SystemManager.h"
#include "entities/TagManager.h"
#include "framework/GameKernel.h"
#include "platform/System.h"
#include "platform/text/Text.h"

namespace vt {

GameEntityService::GameEntityService()
{
    _world = new World();
}

Entity* GameEntityService::createEntity()
{
    return _world->createEntity();
}

void GameEntityService::removeEntity(Entity* entity)
{
    // This goes to the entity manager and takes effect at once, unlike the world's deleteEntity
    // used for bags.
    if (entity)
        _world->getEntityManager()->remove(entity);
}

void GameEntityService::removeEntities(ObjectBag* entities)
{
    if (!entities)
        return;
    // deleteEntity only queues, so the removals do not shift the bag under this index. Elements
    // that are not entities are skipped.
    for (int i = 0; i < entities->getSize(); ++i)
        if (auto* e = entities->getAs<Entity>(i))
            _world->deleteEntity(e);
}

void GameEntityService::removeEntitiesInGroup(const std::string& group)
{
    removeEntities(_world->getGroupManager()->getEntities(group));
}

Entity* GameEntityService::getEntityById(int32_t id) const
{
    return _world->getEntity(id);
}

Entity* GameEntityService::getEntityByTag(const std::string& tag) const
{
    return _world->getTagManager()->getEntity(tag);
}

ObjectBag* GameEntityService::getEntitiesWithComponentName(const std::string& name) const
{
    // Looks the type up by its metadata name, whereas getComponentType expects the name of the
    // class.
    return getEntitiesWithComponent(ComponentTypeManager::getTypeForMetaName(name));
}

ObjectBag* GameEntityService::getEntitiesWithComponent(const ComponentType* type) const
{
    return _world->getEntityManager()->getEntitiesWithComponent(type);
}

ComponentType* GameEntityService::getComponentType(const std::string& className) const
{
    return ComponentTypeManager::getTypeForName(className);
}

void GameEntityService::addSystem(Ref<EntitySystem> system)
{
    if (!system)
        return;
    _world->getSystemManager()->setSystem(system);
    // The kernel is read at this moment: without _kernelInformation the system gets null, and
    // nothing in this class hands it one later.
    system->setKernel(_kernelInformation ? _kernelInformation->getKernel() : nullptr);
}

EntitySystem* GameEntityService::getSystem(const std::string& className) const
{
    const Class* cls = Class::forName(className);
    // An unknown class name and a class with no registered system both give null, which stopSystem
    // and startSystem report as false.
    return cls ? _world->getSystemManager()->getSystem(cls) : nullptr;
}

void GameEntityService::initializeSystems()
{
    _world->getSystemManager()->initializeAll();
}

bool GameEntityService::stopSystem(const std::string& className)
{
    EntitySystem* s = getSystem(className);
    if (!s)
        return false;
    s->disableSystem();
    return true;
}

bool GameEntityService::startSystem(const std::string& className)
{
    EntitySystem* s = getSystem(className);
    if (!s)
        return false;
    s->enableSystem();
    return true;
}

void GameEntityService::update(float frameTimeMs)
{
    _world->execute(frameTimeMs);
}

void GameEntityService::clearSystems()
{
    SystemManager* systems = _world->getSystemManager();
    debugOutput("clearSystems - before: " + intToText(systems->countSystems()));
    systems->clearSystems();
    debugOutput("clearSystems - after: " + intToText(systems->countSystems()));
}

void GameEntityService::clearEntities()
{
    debugOutput("clearEntities - before: " + intToText(_world->countEntities()));
    // The world's clear also drops the entities' tags and group entries and
    // empties its queues, so objects reused later carry nothing over.
    _world->clearEntities();
    debugOutput("clearEntities - after: " + intToText(_world->countEntities()));
}

} // namespace vt
