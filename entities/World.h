#pragma once
// World: one entity world, with its entity, system, tag and group managers.
//
// What changes during a frame takes effect at the start of the next one:
// refreshes and deletions are queued, and execute applies them before any
// system runs, so a system never meets an entity half made or half gone.
// Refreshes go in queue order and may repeat; a deletion is queued once.
// Sweepers see the whole deletion queue while its entities are still
// whole; only then does each leave its group, its tag and the entity
// manager. The frame time is stored after the queues (getDelta while they
// run is the last frame's), then the systems run in the order added.
// A queue is walked live, so what is queued while it is walked is handled
// in the same pass; what the systems queue waits for the next frame.

#include "entities/EntityManager.h"
#include "entities/GroupManager.h"
#include "entities/SystemManager.h"
#include "entities/TagManager.h"

#include <map>

namespace vt {

class World : public Object
{
    VT_CLASS(World, Object)
public:
    World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    [[nodiscard]] GroupManager* getGroupManager() const noexcept { return _groupManager.get(); }
    [[nodiscard]] SystemManager* getSystemManager() const noexcept { return _systemManager.get(); }
    [[nodiscard]] EntityManager* getEntityManager() const noexcept { return _entityManager.get(); }
    [[nodiscard]] TagManager* getTagManager() const noexcept { return _tagManager.get(); }
    /// Records a further manager under its own class.
    void setManager(Ref<BaseManager> manager);
    /// The manager recorded under the class; Null when none.
    [[nodiscard]] BaseManager* getManager(const Class* cls) const;
    [[nodiscard]] float getDelta() const noexcept { return _delta; }
    void setDelta(float delta) noexcept { _delta = delta; }

    /// A new active entity, unknown to every system until refreshed.
    Entity* createEntity();
    /// Queues the entity for deletion at the start of the next frame, unless
    /// it is queued already or no longer active.
    void deleteEntity(Entity* entity);
    /// Queues the entity to be shown to every system again at the start of
    /// the next frame; Null does nothing.
    void refreshEntity(Entity* entity);
    [[nodiscard]] Entity* getEntity(int32_t id) const noexcept
    {
        return _entityManager->getEntity(id);
    }
    [[nodiscard]] int32_t countEntities() const noexcept
    {
        return _entityManager->getEntityCount();
    }
    [[nodiscard]] int32_t countEntitiesWithComponent(const ComponentType* type) const noexcept;

    /// Removes every active entity at once, in id order, each as the
    /// deletion sweep does (out of its group, the entity manager and its tag,
    /// without sweepers), then empties both queues.
    void clearEntities();
    /// Withdraws an entity removed at once from the deletion queue (its slot
    /// becomes Null, so a sweep under way keeps its places), so the sweep
    /// never reaches a later entity that reuses the object.
    void withdrawDeleted(Entity* entity);

    /// One frame (see above).
    void execute(float delta);
    /// Step 1: the queued refreshes and deletions.
    void loopStart();
    void processAllSystems();
    void runSweepers();

    /// The deletion queue, which sweepers process.
    [[nodiscard]] ObjectBag* getDeletedEntities() const noexcept { return _deleted.get(); }
    /// The refresh queue.
    [[nodiscard]] ObjectBag* getRefreshedEntities() const noexcept { return _refreshed.get(); }

    std::map<const Class*, Ref<BaseManager>> _managers;
    Ref<SystemManager> _systemManager;
    Ref<EntityManager> _entityManager;
    Ref<TagManager> _tagManager;
    Ref<GroupManager> _groupManager;
    float _delta = 0;
    Ref<ObjectBag> _refreshed;
    /// Changed only through deleteEntity and the sweep, which keeps its
    /// duplicate test a single read (EntitySlots.h).
    Ref<ObjectBag> _deleted;
    internal::EntityPositions _deletedPositions;

private:
    void removeDeleted(Entity* entity);
};

} // namespace vt
