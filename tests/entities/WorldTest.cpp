/*
 * Checks the order of work inside a world frame through the event log that the test systems and
 * components write to. Refreshing and deleting only queue an entity; execute then walks the
 * refresh queue, the deletion queue and finally the systems in the order they were added. The
 * tests also cover entities queued twice or during a walk, objects reused before the sweep, and
 * systems replaced or removed. A seeded random run compares the entity lists with the component
 * masks after each frame.
 */
#include "platform/Exception.h"
#include "support/Failure.h"

#include "EntityTestTypes.h"

#include <random>

using namespace vt;
using namespace vt::test;

namespace {

using WorldTest = EntityTest;

using kxtest::failureOf;

TEST_F(WorldTest, RefreshedEntityJoinsEverySystemBeforeAnySystemProcesses)
{
    add(make<MoverSystem>());
    add(make<HealthSystem>());
    add(make<InitSystem>());
    Entity* e = makeEntity({positionClass(), velocityClass(), healthClass()});
    e->refresh();
    // Refreshing only queues the entity, so no system has heard of it yet.
    EXPECT_EQ(logText(), "");
    world->execute(16);
    // The init system processes the entity while the refresh queue is handled, which puts
    // init.process ahead of the first check. The other systems process it in the later pass, once
    // all three have added it.
    EXPECT_EQ(logText(), "mover.added:e1 health.added:e1 init.added:e1 init.process:e1 "
                         "mover.check mover.process:e1 health.check health.process:e1");
}

TEST_F(WorldTest, DeletionWaitsForTheNextFrameAndSweepsBeforeRemoving)
{
    Ref<SweepSystem> sweep = make<SweepSystem>();
    // Records whether the components can still be read when the sweeper gets the entity.
    sweep->onProcess = [](Entity* e) {
        eventLog().push_back(e->getComponent(typeOf(healthClass())) ? "intact" : "emptied");
    };
    Ref<HealthSystem> deleter = make<HealthSystem>();
    deleter->onProcess = [this](Entity* e) { world->deleteEntity(e); };
    // Captures what is left of the entity's group and tag at the moment a system is told of the
    // removal.
    deleter->onRemoved = [this](Entity* e) {
        eventLog().push_back("group=" + world->getGroupManager()->getGroupOf(e) +
                             " tag=" + e->getTag());
    };
    // Added after the deleter to show that an entity deleted in mid-frame is still processed by
    // the systems that follow.
    Ref<LookupBaseSystem> later = make<LookupBaseSystem>();
    later->tag = "later";
    add(sweep);
    add(deleter);
    add(later);
    Entity* e = makeEntity({healthClass()});
    e->setTag("bat");
    e->setGroup("enemies");
    e->refresh();

    world->execute(16);
    EXPECT_EQ(logText(), "sweep.added:e1 health.added:e1 later.added:e1 health.check "
                         "health.process:e1 later.check later.process:e1");
    EXPECT_TRUE(e->isActive());

    eventLog().clear();
    world->execute(16);
    // The sweeper sees the entity with its components, then the systems drop it in their order,
    // and the component is deleted last. The group is already gone when health.removed runs, while
    // the tag can still be read.
    EXPECT_EQ(logText(), "sweep.process:e1 intact sweep.removed:e1 health.removed:e1 "
                         "group= tag=bat later.removed:e1 delete:health health.check later.check");
    EXPECT_FALSE(e->isActive());
    EXPECT_EQ(world->getTagManager()->getEntity("bat"), nullptr);
    EXPECT_EQ(world->getGroupManager()->getEntities("enemies")->getSize(), 0);
    EXPECT_EQ(world->getDeletedEntities()->getSize(), 0);
    // The removed object goes back for reuse, so a pointer kept past the sweep may come to mean
    // another entity.
    EXPECT_EQ(world->createEntity(), e);
}

TEST_F(WorldTest, DeletingTwiceRemovesOnceAndRefreshingTwiceAddsOnce)
{
    add(make<HealthSystem>());
    Entity* e = makeEntity({healthClass()});
    e->refresh();
    world->refreshEntity(e);
    world->refreshEntity(nullptr);
    // The refresh queue keeps duplicates: two requests for e give two entries, and the null adds
    // none. Adding only once is therefore settled when the queue is walked.
    EXPECT_EQ(world->getRefreshedEntities()->getSize(), 2);
    world->execute(16);
    world->deleteEntity(e);
    world->deleteEntity(e);
    // The deletion queue, in contrast, holds an entity once.
    EXPECT_EQ(world->getDeletedEntities()->getSize(), 1);
    world->execute(16);
    EXPECT_EQ(logText(), "health.added:e1 health.check health.process:e1 health.removed:e1 "
                         "delete:health health.check");
    EXPECT_EQ(world->getEntityManager()->getTotalRemoved(), 1);
}

TEST_F(WorldTest, DeletionQueueStaysExactForAnEntityInManyLists)
{
    // Forty systems' lists take the entity after it was queued, more lists
    // than an entity usually stands in at once.
    Entity* e = makeEntity({healthClass()});
    world->deleteEntity(e);
    std::vector<Ref<HealthSystem>> systems;
    for (int i = 0; i < 40; ++i) {
        systems.push_back(make<HealthSystem>());
        add(systems.back());
        // All forty systems share a class, so without the reset the bits set for one would make
        // the next take the entity as already present, and it would not enter so many lists.
        e->setSystemBits(0); // as if each were the only system of its class
        systems.back()->change(e);
    }
    // The entity must still be recognised as queued after all those lists have recorded their own
    // positions for it.
    world->deleteEntity(e);
    EXPECT_EQ(world->getDeletedEntities()->getSize(), 1);

    // Removed at once and reused before the sweep: the newcomer survives.
    world->getEntityManager()->remove(e);
    Entity* reused = world->createEntity();
    ASSERT_EQ(reused, e);
    world->execute(16);
    EXPECT_EQ(world->getEntity(reused->getId()), reused);
}

TEST_F(WorldTest, EntityDeletedDuringTheSweepIsRemovedInTheSameSweep)
{
    Entity* first = makeEntity({healthClass()});
    Entity* second = makeEntity({healthClass()});
    Ref<SweepSystem> sweep = make<SweepSystem>();
    // Handling the first entity queues the second while the queue is being walked. The guard keeps
    // the second from asking for its own deletion.
    sweep->onProcess = [this, second](Entity* e) {
        if (e != second)
            world->deleteEntity(second);
    };
    add(sweep);
    world->deleteEntity(first);
    world->execute(16);
    // Both entities are swept before either loses its components, so a sweeper can still read an
    // entity queued earlier in the same sweep.
    EXPECT_EQ(logText(), "sweep.process:e1 sweep.process:e2 delete:health delete:health");
    EXPECT_EQ(world->countEntities(), 0);
}

TEST_F(WorldTest, QueuesAreWalkedLiveAndRefreshComesBeforeDeletion)
{
    Entity* first = makeEntity({positionClass(), healthClass()});
    Entity* second = makeEntity({positionClass(), healthClass()});
    Ref<InitSystem> init = make<InitSystem>();
    // Being added makes the first entity refresh the second, which lengthens the refresh queue
    // during its own walk.
    init->onAdded = [second](Entity* e) {
        if (e != second)
            second->refresh();
    };
    add(init);
    add(make<SweepSystem>());
    first->refresh();
    // The first entity now stands in both queues, so it joins the systems and leaves them within
    // one frame.
    world->deleteEntity(first);
    world->execute(16);
    // Both entities are added before sweep.process:e1 appears, which shows that the refresh queue,
    // including its late entry, is finished before deletion starts.
    EXPECT_EQ(logText(), "init.added:e1 init.process:e1 sweep.added:e1 init.added:e2 "
                         "init.process:e2 sweep.added:e2 sweep.process:e1 init.removed:e1 "
                         "sweep.removed:e1 delete:position delete:health");
    EXPECT_EQ(world->getRefreshedEntities()->getSize(), 0);
}

TEST_F(WorldTest, FrameTimeIsStoredAfterTheQueuesAreHandled)
{
    Ref<InitSystem> init = make<InitSystem>();
    init->onProcess = [this](Entity*) {
        eventLog().push_back("delta=" + std::to_string(int(world->getDelta())));
    };
    add(init);
    world->execute(16);
    EXPECT_EQ(world->getDelta(), 16);
    EXPECT_EQ(logText(), "");
    makeEntity({positionClass(), healthClass()})->refresh();
    // The init system runs during the refresh walk, before the new time is stored, so it still
    // reads 16 from the previous frame although 20 was passed in.
    world->execute(20);
    EXPECT_EQ(logText(), "init.added:e1 init.process:e1 delta=16");
    EXPECT_EQ(world->getDelta(), 20);
}

TEST_F(WorldTest, SystemsAreProcessedInTheOrderFirstAdded)
{
    SystemManager* systems = world->getSystemManager();
    Ref<HealthSystem> first = make<HealthSystem>();
    Ref<HealthSystem> second = make<HealthSystem>();
    first->tag = "first";
    second->tag = "second";
    EXPECT_EQ(systems->addSystem(first), first.get());
    add(make<MoverSystem>());
    // The second system takes over the lookup by class, but the first keeps its place in the
    // processing list.
    systems->setSystem(second);
    // Adding the same system again neither duplicates nor moves it: first, mover and second make
    // three.
    systems->addSystem(second);
    EXPECT_EQ(systems->countSystems(), 3);
    EXPECT_EQ(systems->getSystem(HealthSystem::staticClass()), second.get());
    EXPECT_EQ(systems->getSystem<MoverSystem>()->tag, "mover");
    EXPECT_EQ(systems->getSystem(TickSystem::staticClass()), nullptr);
    EXPECT_EQ(first->getWorld(), world.get());
    world->execute(16);
    EXPECT_EQ(logText(), "first.check mover.check second.check");
}

TEST_F(WorldTest, AddingASystemFailsWithoutAUsableMetadata)
{
    SystemManager* systems = world->getSystemManager();
    EXPECT_EQ(failureOf([&] { systems->addSystem(nullptr); }), "Cannot add a null system");
    EXPECT_EQ(failureOf([&] { systems->setSystem(nullptr); }), "Cannot add a null system");
    EXPECT_EQ(failureOf([&] { systems->addSystem(make<NoMetadataSystem>()); }),
              "Cannot get ComponentType for Null TTypeId");
    EXPECT_EQ(failureOf([&] { systems->addSystem(make<TrailingCommaSystem>()); }),
              "Cannot get ComponentType for Null TTypeId");
    // The failed calls leave nothing half registered.
    EXPECT_EQ(systems->countSystems(), 0);
}

TEST_F(WorldTest, RemovingAndClearingSystemsCallCleanupAndLeaveEntitiesAlone)
{
    SystemManager* systems = world->getSystemManager();
    Ref<HealthSystem> health = make<HealthSystem>();
    Ref<SweepSystem> sweep = make<SweepSystem>();
    add(health);
    add(sweep);
    add(make<MoverSystem>());
    Entity* e = makeEntity({positionClass(), velocityClass(), healthClass()});
    e->refresh();
    world->execute(16);
    eventLog().clear();
    // Taken after the frame that joined the entity to the systems, to compare once they are gone.
    int64_t bits = e->getSystemBits();

    systems->removeSystem(sweep.get());
    EXPECT_EQ(systems->countSystems(), 2);
    // A sweeper stands in a list of its own besides the main one, and removal has to clear both.
    EXPECT_EQ(systems->_sweeperList->getSize(), 0);
    EXPECT_EQ(systems->getSystem(SweepSystem::staticClass()), nullptr);
    systems->clearSystems();
    // The sweeper's cleanup comes first because it was removed on its own; clearing then follows
    // the order of adding. No removed events appear, since the entities are not taken out.
    EXPECT_EQ(logText(), "sweep.cleanup health.cleanup mover.cleanup");
    EXPECT_EQ(systems->countSystems(), 0);
    EXPECT_EQ(systems->getSystem(HealthSystem::staticClass()), nullptr);
    // The entity keeps its bits and the detached system keeps its active list, so neither side
    // reflects that the systems have left the manager.
    EXPECT_EQ(e->getSystemBits(), bits);
    EXPECT_EQ(health->getActives()->getSize(), 1);
}

TEST_F(WorldTest, ClearEntitiesRemovesEveryEntityWithItsTagAndGroupAndEmptiesTheQueues)
{
    add(make<HealthSystem>());
    Entity* player = makeEntity({healthClass()});
    player->setTag("player");
    player->setGroup("zone_entities");
    Entity* queued = makeEntity({healthClass()});
    queued->setGroup("zone_entities");
    queued->refresh();
    // This entity waits in both queues when the world is cleared, so a leftover entry would reach
    // whichever entity reuses the object.
    world->deleteEntity(queued);
    world->clearEntities();
    EXPECT_EQ(world->countEntities(), 0);
    // Components are deleted without a frame being run, and health.added is missing because the
    // queued refresh was never handled.
    EXPECT_EQ(logText(), "delete:health delete:health");

    // The next level reuses the objects; nothing of the old one reaches them.
    Entity* newcomer = makeEntity({healthClass()});
    Entity* other = makeEntity({healthClass()});
    EXPECT_EQ(world->getTagManager()->getEntity("player"), nullptr);
    EXPECT_EQ(world->getGroupManager()->getEntities("zone_entities")->getSize(), 0);
    EXPECT_EQ(world->getGroupManager()->getGroupOf(newcomer), "");
    EXPECT_EQ(world->getGroupManager()->getGroupOf(other), "");
    eventLog().clear();
    world->execute(16);
    // The newcomers were not refreshed, so an added or removed event here could only come from a
    // stale queue entry.
    EXPECT_EQ(logText(), "health.check");
    EXPECT_TRUE(newcomer->isActive());
    EXPECT_TRUE(other->isActive());
}

// Every list that holds entities at most once (the systems' active lists,
// the per-type lists, the groups, the deletion queue) remembers where each
// stands; a stale index would leave an entity behind or take out another.
// A seeded run of creations, queued and immediate deletions, component
// changes and regroupings, with objects reused within a frame, checked
// against the masks after every frame.
TEST_F(WorldTest, EntityListsStayExactThroughChurn)
{
    MoverSystem* mover = add(make<MoverSystem>());
    HealthSystem* health = add(make<HealthSystem>());
    world->getSystemManager()->initializeAll();
    const std::vector<const Class*> classes = {positionClass(), velocityClass(), healthClass()};
    EntityManager* em = world->getEntityManager();
    // The fixed seed makes a failure repeatable. Taking the remainder of the raw output, rather
    // than using a standard distribution, keeps the sequence the same across library
    // implementations.
    std::mt19937 random(11);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Copies the active entities, skipping the empty slots that the bag may hold.
    auto actives = [&] {
        std::vector<Entity*> out;
        for (int i = 0; i < em->getActiveEntities()->getSize(); ++i)
            if (auto* e = static_cast<Entity*>(em->getActiveEntities()->get(i)))
                out.push_back(e);
        return out;
    };
    // Counts instead of asking for membership, so a duplicate fails as well as a gap. A null bag
    // counts as zero, as for a group that has not been used yet.
    auto count = [](const ObjectBag* bag, const Entity* e) {
        int n = 0;
        for (int i = 0; bag && i < bag->getSize(); ++i)
            n += bag->get(i) == e;
        return n;
    };

    for (int frame = 0; frame < 300; ++frame) {
        for (int op = 0; op < 12; ++op) {
            // Taken anew for each operation because the one before may have removed an entity.
            std::vector<Entity*> live = actives();
            // With nothing alive the choice is null, which also avoids a remainder by zero in
            // pick.
            Entity* some = live.empty() ? nullptr : live[size_t(pick(int(live.size())))];
            const Class* cls = classes[size_t(pick(3))];
            switch (pick(6)) {
            case 0:
                // The second class may be the position class again, so creation with a repeated
                // class is covered too.
                makeEntity({positionClass(), cls})->refresh();
                break;
            case 1:
                // May pass null, unlike the cases below, which test for it first.
                world->deleteEntity(some);
                break;
            case 2:
                // Removal at once frees the object for reuse within the same frame, possibly while
                // queue entries for it remain.
                if (some)
                    em->remove(some);
                break;
            case 3:
                if (some) {
                    // The component change alters the mask; the refresh queues the entity so that
                    // the systems compare it again in execute.
                    some->removeComponentByType(typeOf(cls));
                    some->refresh();
                }
                break;
            case 4:
                if (some) {
                    // The entity may already own a component of this class, so replacement is
                    // exercised as well.
                    some->addComponent(cast<EntityComponent>(cls->create()));
                    some->refresh();
                }
                break;
            default:
                if (some)
                    some->setGroup(pick(2) ? "a" : "b");
            }
        }
        world->execute(16);
        // The text is not checked here, and clearing it keeps the log from growing over 300
        // frames.
        eventLog().clear();

        ASSERT_EQ(world->getDeletedEntities()->getSize(), 0);
        for (Entity* e : actives()) {
            for (EntitySystem* system :
                 {static_cast<EntitySystem*>(mover), static_cast<EntitySystem*>(health)}) {
                // A system wants an entity that has all of its required bits. With flags 011, a
                // mask of 111 gives 011 and matches, while 101 gives 001 and does not.
                const bool wanted =
                    (e->getTypeBits() & system->getTypeFlags()) == system->getTypeFlags();
                ASSERT_EQ(count(system->getActives(), e), wanted ? 1 : 0)
                    << "frame " << frame << " " << system->getClass()->getName();
            }
            for (const Class* c : classes)
                ASSERT_EQ(count(em->getEntitiesWithComponent(typeOf(c)), e),
                          e->hasComponent(typeOf(c)) ? 1 : 0)
                    << "frame " << frame << " " << c->getName();
            for (const char* group : {"a", "b"})
                ASSERT_EQ(count(world->getGroupManager()->getEntities(group), e),
                          world->getGroupManager()->getGroupOf(e) == group ? 1 : 0)
                    << "frame " << frame << " group " << group;
        }
        // The loop above starts from active entities and would miss a removed one left in a
        // system's list, so the lists are walked from the other side too.
        for (EntitySystem* system :
             {static_cast<EntitySystem*>(mover), static_cast<EntitySystem*>(health)})
            for (int i = 0; i < system->getActives()->getSize(); ++i)
                ASSERT_TRUE(static_cast<Entity*>(system->getActives()->get(i))->isActive());
    }
}

TEST_F(WorldTest, FurtherManagersAreKeptByTheirClass)
{
    Ref<TagManager> extra = TagManager::Create(world.get());
    // Creating a manager for the world does not register it, and the world's own tag manager is
    // not found by this lookup.
    EXPECT_EQ(world->getManager(TagManager::staticClass()), nullptr);
    world->setManager(extra);
    EXPECT_EQ(world->getManager(TagManager::staticClass()), extra.get());
    // The extra manager sits beside the built-in one and does not replace it.
    EXPECT_NE(world->getTagManager(), extra.get());
}

} // namespace
