#pragma once
// SystemManager: a world's systems, in the order first added.
//
// `_systems` finds the system added last for a class; `_systemList` holds
// every system once, in the order first added, and decides the processing
// order; `_sweeperList` holds the sweepers in the same way. The lists are
// walked by index with the size read afresh, so a system added or removed
// by a callback while they are walked does not upset the walk.

#include "entities/BaseManager.h"
#include "framework/ObjectBag.h"

#include <map>

namespace vt {

class Entity;
class EntitySystem;
class World;

class SystemManager final : public BaseManager
{
    VT_CLASS(SystemManager, BaseManager)
public:
    static Ref<SystemManager> Create(World* world);

    /// The list itself, in processing order.
    [[nodiscard]] ObjectBag* getSystems() const noexcept { return _systemList.get(); }
    /// The system recorded for the class; Null when none.
    [[nodiscard]] EntitySystem* getSystem(const Class* cls) const;
    template <class T>
    [[nodiscard]] T* getSystem() const
    {
        return dynamic_cast<T*>(getSystem(T::staticClass()));
    }
    /// Builds the system's required mask from its class metadata, sets its
    /// world, lists it (sweepers also as sweepers) and gives it its class's
    /// system bit; returns it. Neither initializes it nor shows it existing
    /// entities. Fails with "Cannot add a null system".
    EntitySystem* addSystem(Ref<EntitySystem> system);
    /// The same as addSystem.
    EntitySystem* setSystem(Ref<EntitySystem> system);
    /// cleanup of every system in order, then all three records emptied.
    /// Entities keep their system bits and systems their active lists.
    void clearSystems();
    /// cleanup, then the system leaves both lists and its class's record.
    void removeSystem(EntitySystem* system);
    [[nodiscard]] int countSystems() const noexcept { return _systemList->getSize(); }
    /// change(entity) of every system in order.
    void refreshEntity(Entity* entity);
    /// initialize of every system in order.
    void initializeAll();
    /// process of every system in order, sweepers included.
    void processAll();
    /// process of every enabled sweeper in order.
    void processSweepers();

    void _addSystem(EntitySystem* system);
    void _addSweeperSystem(EntitySystem* system);

    World* _world = nullptr;
    std::map<const Class*, Ref<EntitySystem>> _systems;
    Ref<ObjectBag> _systemList;
    Ref<ObjectBag> _sweeperList;

private:
    SystemManager() = default;
};

} // namespace vt
