/*
 * Checks how a world and its entity manager create, look up, change, remove and reuse entities,
 * and how component masks and per-type entity lists follow along. The tests build entities through
 * the shared fixture and compare pointers, counts and the text of the common event log. Adding or
 * removing a component changes the entity at once, while a system learns of it only after a
 * refresh. Removal through the manager is immediate, whereas world->deleteEntity() queues the
 * entity until execute(). Removed objects go to a pool, so an old pointer can come back as a new
 * entity.
 */
#include "entities/EntityComponentMapper.h"
#include "platform/Exception.h"

#include "EntityTestTypes.h"

using namespace vt;
using namespace vt::test;

namespace {

using EntityManagerTest = EntityTest;

// Two counters run side by side: the id starts at 1 and is the key for getEntity(), the unique id
// starts at 0. Ids that were not handed out, such as 3 or -1 here, give null.
TEST_F(EntityManagerTest, NewEntitiesCountIdsFromOneAndUniqueIdsFromZero)
{
    Entity* a = world->createEntity();
    Entity* b = world->createEntity();
    EXPECT_EQ(a->getId(), 1);
    EXPECT_EQ(a->getUniqueId(), 0);
    EXPECT_EQ(b->getId(), 2);
    EXPECT_EQ(b->getUniqueId(), 1);
    EXPECT_EQ(world->countEntities(), 2);
    EXPECT_EQ(world->getEntity(2), b);
    EXPECT_EQ(world->getEntity(3), nullptr);
    EXPECT_EQ(world->getEntity(-1), nullptr);
    EXPECT_TRUE(a->isActive());
    EXPECT_EQ(a->getWorld(), world.get());
    EXPECT_EQ(a->getEntityManager(), world->getEntityManager());
}

// Reuse takes no new id, so the third entity, which needs a new object, gets id 3. Unique ids run
// on regardless, to 2, 3 and 4, and so tell apart two entities that used the same object.
TEST_F(EntityManagerTest, RemovedObjectsAreReusedLastInFirstOutWithNewUniqueIds)
{
    EntityManager* em = world->getEntityManager();
    Entity* one = makeEntity({positionClass()});
    Entity* two = makeEntity({velocityClass()});
    two->setSystemBits(4);
    // The pool works as a stack: two goes in first and one last, so one comes out first.
    em->remove(two);
    em->remove(one);
    EXPECT_FALSE(one->isActive());
    EXPECT_EQ(world->getEntity(1), nullptr);
    EXPECT_EQ(world->countEntities(), 0);

    Entity* first = world->createEntity();
    Entity* second = world->createEntity();
    Entity* third = world->createEntity();
    EXPECT_EQ(first, one);
    EXPECT_EQ(second, two);
    EXPECT_EQ(third->getId(), 3);
    EXPECT_EQ(first->getUniqueId(), 2);
    EXPECT_EQ(second->getUniqueId(), 3);
    EXPECT_EQ(third->getUniqueId(), 4);
    EXPECT_EQ(second->getTypeBits(), 0);
    EXPECT_EQ(second->getSystemBits(), 0);
    EXPECT_EQ(second->getComponents()->getSize(), 0);
    // The reused objects answer for their new entities, not the old.
    EXPECT_EQ(first->getComponent(typeOf(positionClass())), nullptr);
    EXPECT_EQ(second->getComponent(typeOf(velocityClass())), nullptr);
    Ref<VelocityComponent> fresh = make<VelocityComponent>();
    second->addComponent(fresh);
    EXPECT_EQ(second->getComponent(typeOf(velocityClass())), fresh.get());
    EXPECT_EQ(em->getComponent(second, typeOf(velocityClass())), fresh.get());
    // A reused object counts as a creation like a new one: two before the removals and three after
    // them.
    EXPECT_EQ(em->getTotalCreated(), 5);
    EXPECT_EQ(em->getTotalRemoved(), 2);
}

// Nothing in this test calls a refresh, so the health system stays empty although the entity holds
// its component. The log stays empty too, because taking components off one by one runs no
// onDelete.
TEST_F(EntityManagerTest, MasksFollowComponentsAndSystemsNoticeOnlyOnRefresh)
{
    HealthSystem* system = add(make<HealthSystem>());
    Entity* e = world->createEntity();
    Ref<HealthComponent> health = make<HealthComponent>();
    EXPECT_EQ(e->addComponent(health), e);
    e->addComponent(make<PositionComponent>());

    EXPECT_TRUE(e->hasComponent(typeOf(healthClass())));
    EXPECT_FALSE(e->hasComponent(typeOf(velocityClass())));
    EXPECT_EQ(e->getTypeBits(),
              typeOf(healthClass())->getBit() | typeOf(positionClass())->getBit());
    EXPECT_EQ(e->getComponent(typeOf(healthClass())), health.get());
    // The name is the one from the class metadata, not the class name HealthComponent.
    EXPECT_EQ(e->getComponentByName("health"), health.get());
    EXPECT_EQ(health->getParent(), e);
    EXPECT_EQ(system->getActives()->getSize(), 0);

    e->removeComponentByType(typeOf(healthClass()));
    EXPECT_FALSE(e->hasComponent(typeOf(healthClass())));
    EXPECT_EQ(e->getComponent(typeOf(healthClass())), nullptr);
    EXPECT_FALSE(
        world->getEntityManager()->getEntitiesWithComponent(typeOf(healthClass()))->contains(e));
    EXPECT_EQ(e->getTypeBits(), typeOf(positionClass())->getBit());
    EXPECT_EQ(e->getComponents()->getSize(), 1);

    // A registered name whose component is absent is ignored, as the second call shows. An
    // unregistered name throws instead.
    e->removeComponentByName("position");
    e->removeComponentByName("position"); // nothing left to remove
    EXPECT_EQ(e->getTypeBits(), 0);
    EXPECT_EQ(e->getComponents()->getSize(), 0);
    EXPECT_EQ(logText(), "");
}

// Systems come first: their removed hooks run while the components are still attached, so a hook
// can read them one last time. Then each component gets onDelete, in the order in which it was
// added.
TEST_F(EntityManagerTest, RemovalDeletesEveryComponentAfterTheSystemsDropTheEntity)
{
    Ref<HealthSystem> system = make<HealthSystem>();
    system->onRemoved = [](Entity* e) {
        eventLog().push_back(e->getComponent(typeOf(healthClass())) ? "has-health" : "no-health");
    };
    add(system);
    Entity* e = makeEntity({positionClass(), velocityClass(), healthClass(), bodyClass()});
    // Refreshing through the manager tells the systems without waiting for execute(). Without this
    // call the health system would not hold e, and its removed hook would stay silent.
    world->getEntityManager()->refresh(e);
    eventLog().clear();

    world->getEntityManager()->remove(e);
    EXPECT_EQ(logText(), "health.removed:e1 has-health delete:position delete:velocity "
                         "delete:health delete:render_body");
    for (const Class* cls : {positionClass(), velocityClass(), healthClass(), bodyClass()}) {
        EXPECT_EQ(world->getEntityManager()->getComponent(e, typeOf(cls)), nullptr);
        EXPECT_EQ(world->countEntitiesWithComponent(typeOf(cls)), 0);
    }
    // The pool hands the same object back, so a component left over from its former entity would
    // show up in the lookups below.
    Entity* reused = world->createEntity();
    ASSERT_EQ(reused, e);
    for (const Class* cls : {positionClass(), velocityClass(), healthClass(), bodyClass()})
        EXPECT_EQ(reused->getComponent(typeOf(cls)), nullptr);
}

// reset() strips the components and clears both masks, but unlike remove() it calls no onDelete.
// The per-type lists lose the entity as well.
TEST_F(EntityManagerTest, ResetRemovesComponentsWithoutOnDelete)
{
    Entity* e = makeEntity({positionClass(), healthClass()});
    e->setSystemBits(3);
    e->reset();
    EXPECT_EQ(logText(), "");
    EXPECT_EQ(e->getTypeBits(), 0);
    EXPECT_EQ(e->getSystemBits(), 0);
    EXPECT_EQ(e->getComponents()->getSize(), 0);
    EXPECT_EQ(e->getComponent(typeOf(positionClass())), nullptr);
    EXPECT_EQ(world->countEntitiesWithComponent(typeOf(healthClass())), 0);
}

TEST_F(EntityManagerTest, MaskBitOperationsChainAndClearOnlyTheirBit)
{
    Entity* e = world->createEntity();
    // Type bits go 0, 1, 5, 4 and system bits 7, 5, 13. Each call returns the entity, which lets
    // them chain.
    e->addTypeBit(1)->addTypeBit(4)->removeTypeBit(1);
    e->setSystemBits(7)->removeSystemBit(2)->addSystemBit(8);
    EXPECT_EQ(e->getTypeBits(), 4);
    EXPECT_EQ(e->getSystemBits(), 13);
}

TEST_F(EntityManagerTest, LookupsThatMissGiveNullAndUnknownNamesFail)
{
    Entity* e = world->createEntity();
    // A type never given to any entity of this manager.
    ComponentType* never = typeOf<FastPositionComponent>();
    // A type that was never used has a null list, not an empty one, so callers must check before
    // using it. The count turns that case into 0, and removing such a type does nothing. Once
    // used, a type keeps its list even when the last entity leaves it.
    EXPECT_EQ(world->getEntityManager()->getEntitiesWithComponent(never), nullptr);
    EXPECT_EQ(world->countEntitiesWithComponent(never), 0);
    EXPECT_EQ(e->getComponent(never), nullptr);
    e->removeComponentByType(never);
    world->getEntityManager()->removeComponentByType(e, never);

    // Component names are matched with their case: "health" is registered, so "Health" is unknown
    // and throws instead of giving null.
    try {
        (void)e->getComponentByName("Health");
        FAIL() << "no failure";
    } catch (const Exception& ex) {
        EXPECT_STREQ(ex.what(), "Cannot get ComponentType for Null TTypeId");
    }
    EXPECT_THROW(e->removeComponentByName("nothing"), Exception);
    try {
        Entity::Create(nullptr, 1);
        FAIL() << "no failure";
    } catch (const Exception& ex) {
        EXPECT_STREQ(ex.what(), "Entity must belong to a valid World instance");
    }
}

// Removing twice must leave one pool entry. With two, the next two createEntity() calls would
// return the same object for two entities.
TEST_F(EntityManagerTest, RemovingAnInactiveEntityDoesNotPoolItTwice)
{
    EntityManager* em = world->getEntityManager();
    Entity* e = makeEntity({healthClass()});
    em->remove(e);
    em->remove(e);
    EXPECT_EQ(em->getEntityCount(), 0);
    EXPECT_EQ(em->getTotalRemoved(), 1);
    Entity* a = world->createEntity();
    Entity* b = world->createEntity();
    EXPECT_NE(a, b);
    EXPECT_EQ(em->getEntityCount(), 2);
}

TEST_F(EntityManagerTest, EntityRemovedAtOnceAndThenSweptIsPooledOnce)
{
    Entity* e = makeEntity({healthClass()});
    // The deletion asked for here is carried out by the direct removal on the next line. When
    // execute() runs, it must not be done, counted or pooled a second time.
    world->deleteEntity(e);
    world->getEntityManager()->remove(e);
    world->execute(16);
    EXPECT_EQ(world->getEntityManager()->getTotalRemoved(), 1);
    Entity* a = world->createEntity();
    Entity* b = world->createEntity();
    EXPECT_NE(a, b);
    EXPECT_EQ(world->countEntities(), 2);
}

TEST_F(EntityManagerTest, ObjectReusedBeforeTheSweepIsNotDeleted)
{
    Entity* e = makeEntity({healthClass()});
    world->deleteEntity(e);
    world->getEntityManager()->remove(e);
    // The object now stands for a new entity that nobody asked to delete, although the earlier
    // request was made with the same pointer. The sweep must tell the two apart.
    Entity* reused = world->createEntity();
    ASSERT_EQ(reused, e) << "the pool hands the object out again";
    world->execute(16);
    EXPECT_EQ(world->getEntityManager()->getEntity(reused->getId()), reused);
    EXPECT_EQ(world->countEntities(), 1);
}

TEST_F(EntityManagerTest, DeletingAnEntityNoLongerActiveQueuesNothing)
{
    // A stale handle deleted after its entity was swept must not reach the
    // entity that reuses the object.
    Entity* e = makeEntity({healthClass()});
    world->deleteEntity(e);
    world->execute(16);
    world->deleteEntity(e);
    EXPECT_EQ(world->getDeletedEntities()->getSize(), 0);
    Entity* reused = world->createEntity();
    ASSERT_EQ(reused, e);
    world->execute(16);
    EXPECT_TRUE(reused->isActive());
    // Puts the object back into the pool, so the second half starts with no active entity and
    // first gets this object again.
    world->getEntityManager()->remove(reused);

    // Nor may a removed hook that deletes its own entity during the sweep.
    Entity* first = nullptr;
    Entity* newcomer = nullptr;
    Ref<HealthSystem> health = make<HealthSystem>();
    // The hook captures first and newcomer by reference, so it sees the values assigned later. For
    // first it only asks for the deletion again; for second it also creates one entity.
    health->onRemoved = [&](Entity* removed) {
        world->deleteEntity(removed);
        if (removed != first && !newcomer)
            newcomer = world->createEntity();
    };
    add(health);
    first = makeEntity({healthClass()});
    Entity* second = makeEntity({healthClass()});
    first->refresh();
    second->refresh();
    // This frame lets the health system take both entities; without it no removed hook would run
    // in the sweep.
    world->execute(16);
    world->deleteEntity(first);
    world->deleteEntity(second);
    // The sweep removes first and pools its object, then the hook for second creates newcomer from
    // that object. Had the repeated deletion of first been queued, it would now hit newcomer. The
    // one entity left is newcomer.
    world->execute(16);
    ASSERT_EQ(newcomer, first) << "the first object was pooled before the second's hook ran";
    EXPECT_TRUE(newcomer->isActive());
    EXPECT_EQ(world->countEntities(), 1);
}

TEST_F(EntityManagerTest, SecondComponentOfAClassReplacesTheFirst)
{
    EntityManager* em = world->getEntityManager();
    Entity* e = makeEntity({positionClass(), healthClass()});
    Ref<HealthComponent> replacement = make<HealthComponent>();
    // The replacement leaves the component count at 2 and sits at index 1, and the entity is not
    // listed a second time under the type.
    e->addComponent(replacement);

    EXPECT_EQ(e->getComponent(typeOf(healthClass())), replacement.get());
    ASSERT_EQ(e->getComponents()->getSize(), 2);
    EXPECT_EQ(e->getComponents()->get(1), replacement.get());
    EXPECT_EQ(em->getEntitiesWithComponent(typeOf(healthClass()))->getSize(), 1);

    // Nothing older may reappear once the replacement is gone, neither through the type, nor
    // through the class template, nor in the list of entities.
    e->removeComponentByType(typeOf(healthClass()));
    EXPECT_EQ(e->getComponent(typeOf(healthClass())), nullptr);
    EXPECT_EQ(e->getComponent<HealthComponent>(), nullptr);
    EXPECT_FALSE(em->getEntitiesWithComponent(typeOf(healthClass()))->contains(e));
    EXPECT_EQ(e->getComponents()->getSize(), 1);

    // Of the four health components attached in this test only the last gets onDelete. Those
    // replaced or taken off singly go without a log entry.
    e->addComponent(make<HealthComponent>());
    e->addComponent(make<HealthComponent>());
    em->remove(e);
    EXPECT_EQ(logText(), "delete:position delete:health");
    EXPECT_EQ(em->getEntitiesWithComponent(typeOf(healthClass()))->getSize(), 0);
    EXPECT_EQ(em->getEntitiesWithComponent(typeOf(positionClass()))->getSize(), 0);
}

// Adding the very object that is already attached is the edge case of replacement: the entity must
// still hold it, once, and be listed once.
TEST_F(EntityManagerTest, SameComponentAddedTwiceStaysOnce)
{
    Entity* e = world->createEntity();
    Ref<PositionComponent> position = make<PositionComponent>();
    e->addComponent(position);
    e->addComponent(position);
    EXPECT_EQ(e->getComponents()->getSize(), 1);
    EXPECT_EQ(world->countEntitiesWithComponent(typeOf(positionClass())), 1);
}

TEST_F(EntityManagerTest, EntityListsOfATypeStayExactUnderChurn)
{
    // Removal moves the last entity into the hole; the lists must still hold
    // exactly the entities that have the component.
    std::vector<Entity*> entities;
    for (int i = 0; i < 40; ++i)
        entities.push_back(makeEntity({positionClass()}));
    // Indexes 0, 3, up to 39 lose the component (14 entities) and 1, 4, up to 37 are removed whole
    // (13). That leaves the 13 entities with i % 3 == 2, from 2 to 38.
    for (int i = 0; i < 40; i += 3)
        entities[size_t(i)]->removeComponentByType(typeOf(positionClass()));
    for (int i = 1; i < 40; i += 3)
        world->getEntityManager()->remove(entities[size_t(i)]);
    ObjectBag* list = world->getEntityManager()->getEntitiesWithComponent(typeOf(positionClass()));
    int expected = 0;
    for (int i = 0; i < 40; ++i) {
        bool holds = i % 3 == 2;
        expected += holds;
        EXPECT_EQ(list->contains(entities[size_t(i)]), holds) << i;
    }
    EXPECT_EQ(list->getSize(), expected);

    // Changed from outside, the list still loses exactly the right entity.
    Entity* moved = static_cast<Entity*>(list->get(list->getSize() - 1));
    // Taking slot 0 out without the manager shifts moved from the last slot into slot 0. The
    // manager must then find it where it is now, not where it was put. The list ends with 13 - 2 =
    // 11 entities.
    Ref<Object> taken = list->remove(0);
    moved->removeComponentByType(typeOf(positionClass()));
    EXPECT_FALSE(list->contains(moved));
    EXPECT_EQ(list->getSize(), expected - 2);
    EXPECT_TRUE(taken != nullptr);
}

TEST_F(EntityManagerTest, DumpComponentsWritesTagAndClassNames)
{
    Entity* e = makeEntity({positionClass(), bodyClass()});
    e->setTag("bat_1");
    // The dump goes to the debug sink installed in SetUp, which appends to debugLines. It prints
    // class names, not metadata names such as "position".
    e->dumpComponents();
    EXPECT_EQ(debugLines,
              (std::vector<std::string>{"Entity[bat_1]", "Available components:",
                                        "  - PositionComponent", "  - RenderBodyComponent"}));
}

TEST_F(EntityManagerTest, MapperFetchesItsClassComponents)
{
    EntityComponentMapper mapper;
    // The mapper is bound to one class and one world before use. After that get() answers as
    // getComponent() does, with null for an entity that lacks the class.
    mapper.initialize(healthClass(), world.get());
    Entity* with = makeEntity({healthClass()});
    Entity* without = makeEntity({positionClass()});
    EXPECT_EQ(mapper.get(with), with->getComponent(typeOf(healthClass())));
    EXPECT_EQ(mapper.get(without), nullptr);
    EXPECT_EQ(mapper._classType, healthClass());
}

TEST_F(EntityManagerTest, WorldReleasesEverythingItOwns)
{
    registerEntityTestTypes();
    for (const Class* cls : {positionClass(), velocityClass(), healthClass(), bodyClass()})
        typeOf(cls); // the process-wide types live on
    // The fixture's world goes before the count is taken, so the baseline holds only what outlives
    // a world. A component type first created inside the block would stay alive after it and upset
    // the comparison.
    world = nullptr;
    long before = Object::liveCount();
    {
        Ref<World> w = make<World>();
        w->getSystemManager()->addSystem(make<MoverSystem>());
        w->getSystemManager()->addSystem(make<SweepSystem>());
        w->getSystemManager()->initializeAll();
        for (int i = 0; i < 5; ++i) {
            Entity* e = w->createEntity();
            e->addComponent(make<PositionComponent>())->addComponent(make<VelocityComponent>());
            e->setTag("t" + std::to_string(i));
            e->setGroup("g");
            e->refresh();
        }
        w->execute(16);
        // Sends one entity through the sweep and into the pool, so the count covers pooled objects
        // as well as active ones.
        w->deleteEntity(w->getEntity(2));
        w->execute(16);
    }
    EXPECT_EQ(Object::liveCount(), before);
}

} // namespace
