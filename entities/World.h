#pragma once
// World: one self-contained entity world.
//
// It owns an entity manager, a system manager, a tag manager and a group
// manager, the time of the current frame, and two queues of entities that
// wait for the start of the next frame: the refresh queue (in the order
// queued, duplicates allowed) and the deletion queue (in the order queued,
// each entity once).
//
// One frame (execute):
//  1. the refresh queue: every system looks at each queued entity, in queue
//     order; then the deletion queue: every enabled sweeper processes the
//     whole queue while the entities are intact, then each entity leaves its
//     group, the entity manager and its tag, in queue order;
//  2. the frame time is stored (during step 1 getDelta is the previous one);
//  3. every system's process, in the order added.
// The queues are walked live: an entity queued while its queue is walked is
// handled in the same pass; one queued during step 3 waits for the next frame.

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
