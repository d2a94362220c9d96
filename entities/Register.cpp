/*
 * Describes the entity system's classes to the type registry: each class under a string name, some
 * with fields and methods attached by name and member pointer. registerEntityTypes runs the three
 * groups after the framework's types: basic managers and component types, then entities and the
 * world with its own managers, then the system kinds. The strings are separate from the C++
 * identifiers, so renaming a member in C++ leaves its registered name as it was. A member that is
 * not listed, such as World::execute, gets no entry from this code.
 */
#include "entities/Register.h"

#include "entities/ComponentTypeManager.h"
#include "entities/DelayedEntityProcessingSystem.h"
#include "entities/EntityComponentMapper.h"
#include "entities/EntityProcessingSystem.h"
#include "entities/InitializerEntityProcessingSystem.h"
#include "entities/InitializerEntitySystem.h"
#include "entities/IntervalEntityProcessingSystem.h"
#include "entities/SweeperEntityProcessingSystem.h"
#include "entities/SystemBitManager.h"
#include "entities/World.h"
#include "framework/Register.h"
#include "platform/reflect/Registry.h"

namespace vt {

namespace registration {

void registerManagers()
{
    registerClass<SystemBitManager>("SystemBitManager");
    registerClass<ComponentType>("ComponentType")
        .field("_bit", &ComponentType::_bit)
        .field("_id", &ComponentType::_id)
        .method("getBit", &ComponentType::getBit)
        .method("getId", &ComponentType::getId);
    registerClass<ComponentTypeManager>("ComponentTypeManager");
    // Registered in this first group, ahead of SystemManager, TagManager and GroupManager, which
    // derive from it and follow in registerEntityClasses.
    registerClass<BaseManager>("BaseManager");
}

void registerEntityClasses()
{
    registerClass<EntityComponentMapper>("EntityComponentMapper");
    registerClass<Entity>("Entity")
        .field("_id", &Entity::_id)
        .field("_uniqueId", &Entity::_uniqueId)
        .field("_typeBits", &Entity::_typeBits)
        .field("_systemBits", &Entity::_systemBits)
        .field("_components", &Entity::_components)
        .method("getId", &Entity::getId)
        .method("getUniqueId", &Entity::getUniqueId)
        .method("isActive", &Entity::isActive)
        .method("getTag", &Entity::getTag)
        .method("setTag", &Entity::setTag)
        .method("setGroup", &Entity::setGroup)
        .method("refresh", &Entity::refresh);
    registerClass<EntityComponent>("EntityComponent").field("_parent", &EntityComponent::_parent);
    // Treat the _deleted queue reached by name as read-only: deleteEntity's duplicate test relies
    // on _deletedPositions, which a direct add to the bag does not update. A value written to
    // _delta lasts only until the next execute stores its own.
    registerClass<World>("World")
        .field("_delta", &World::_delta)
        .field("_refreshed", &World::_refreshed)
        .field("_deleted", &World::_deleted)
        .method("createEntity", &World::createEntity)
        .method("deleteEntity", &World::deleteEntity)
        .method("refreshEntity", &World::refreshEntity)
        .method("getEntity", &World::getEntity)
        .method("countEntities", &World::countEntities)
        .method("getDelta", &World::getDelta);
    // Adding getSystem here would need a cast to pick one overload, since the class has both a
    // plain and a template version and the bare address is ambiguous.
    registerClass<SystemManager>("SystemManager")
        .field("_world", &SystemManager::_world)
        .field("_systemList", &SystemManager::_systemList)
        .field("_sweeperList", &SystemManager::_sweeperList)
        .method("countSystems", &SystemManager::countSystems);
    registerClass<EntityManager>("EntityManager")
        .field("_world", &EntityManager::_world)
        .field("_nextAvailableId", &EntityManager::_nextAvailableId)
        .field("_count", &EntityManager::_count)
        .field("_uniqueEntityId", &EntityManager::_uniqueEntityId)
        .method("getEntity", &EntityManager::getEntity)
        .method("getEntityCount", &EntityManager::getEntityCount);
    // The two tag maps have no entry, so users of these names change tags through "register" and
    // "unregister", which update both maps together.
    registerClass<TagManager>("TagManager")
        .field("_world", &TagManager::_world)
        .method("getEntityTag", &TagManager::getEntityTag)
        .method("getEntity", &TagManager::getEntity)
        .method("isRegistered", &TagManager::isRegistered)
        .method("register", &TagManager::registerTag)
        .method("unregister", &TagManager::unregister);
    // Neither remove nor isGrouped has an entry. As set ignores the group "", these names can move
    // an entity between groups but not take it out of its group.
    registerClass<GroupManager>("GroupManager")
        .field("_world", &GroupManager::_world)
        .method("getEntities", &GroupManager::getEntities)
        .method("getGroupOf", &GroupManager::getGroupOf)
        .method("set", &GroupManager::set);
}

void registerSystemKinds()
{
    // SystemBitManager looks this class up by the exact string "EntitySystem". Until it is
    // registered, getBitFor throws for every class, so addSystem cannot complete; changing the
    // string has the same effect.
    registerClass<EntitySystem>("EntitySystem")
        .field("_isEnabled", &EntitySystem::_isEnabled)
        .field("_systemBit", &EntitySystem::_systemBit)
        .field("_typeFlags", &EntitySystem::_typeFlags)
        .field("_world", &EntitySystem::_world)
        .field("_actives", &EntitySystem::_actives)
        .method("enableSystem", &EntitySystem::enableSystem)
        .method("disableSystem", &EntitySystem::disableSystem)
        .method("isEnabled", &EntitySystem::isEnabled);
    registerClass<EntityProcessingSystem>("EntityProcessingSystem");
    // The class has no setter for _interval, so it is written directly. A change keeps the time
    // already counted: with 50 counted, lowering the interval from 100 to 20 makes the next frame
    // run the pass.
    registerClass<IntervalEntitySystem>("IntervalEntitySystem")
        .field("_timeSinceLastExecution", &IntervalEntitySystem::_timeSinceLastExecution)
        .field("_interval", &IntervalEntitySystem::_interval);
    // This class is abstract, as processEntity is pure virtual, so registerClass has to accept
    // types that cannot be instantiated.
    registerClass<IntervalEntityProcessingSystem>("IntervalEntityProcessingSystem");
    registerClass<DelayedEntitySystem>("DelayedEntitySystem")
        .field("_delay", &DelayedEntitySystem::_delay)
        .field("_running", &DelayedEntitySystem::_running)
        .field("_acc", &DelayedEntitySystem::_acc)
        .method("startDelayedRun", &DelayedEntitySystem::startDelayedRun)
        .method("isRunning", &DelayedEntitySystem::isRunning)
        .method("stop", &DelayedEntitySystem::stop);
    registerClass<DelayedEntityProcessingSystem>("DelayedEntityProcessingSystem")
        .field("_accumulatedDelta", &DelayedEntityProcessingSystem::_accumulatedDelta);
    registerClass<SweeperEntitySystem>("SweeperEntitySystem");
    registerClass<SweeperEntityProcessingSystem>("SweeperEntityProcessingSystem");
    registerClass<InitializerEntitySystem>("InitializerEntitySystem");
    registerClass<InitializerEntityProcessingSystem>("InitializerEntityProcessingSystem");
}

} // namespace registration

void registerEntityTypes()
{
    registerFrameworkTypes();
    registration::registerManagers();
    registration::registerEntityClasses();
    registration::registerSystemKinds();
}

} // namespace vt
