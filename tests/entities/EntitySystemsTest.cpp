/*
 * Checks when systems take, keep and drop entities and when each kind of system processes them. A
 * test adds recording systems to the fixture's world, marks entities with refresh(), steps frames
 * with execute() and compares the event log, where the order of entries is part of the result.
 * Membership changes are applied inside execute(), ahead of processing, and the systems take their
 * turns in the order they were added. For the interval and delayed systems the timers are checked
 * as well.
 */
#include "platform/Exception.h"

#include "EntityTestTypes.h"

using namespace vt;
using namespace vt::test;

namespace {

using EntitySystems = EntityTest;

TEST_F(EntitySystems, SystemTakesTheEntitiesHoldingEveryClassItsMetadataNames)
{
    MoverSystem* mover = add(make<MoverSystem>());
    // The flags are ready as soon as the system is added; initializeAll() has not run here.
    EXPECT_EQ(mover->getTypeFlags(),
              typeOf(positionClass())->getBit() | typeOf(velocityClass())->getBit());
    Entity* both = makeEntity({positionClass(), velocityClass(), healthClass()});
    Entity* partial = makeEntity({positionClass()});
    both->refresh();
    partial->refresh();
    world->execute(16);
    EXPECT_EQ(mover->getActives()->getSize(), 1);
    EXPECT_TRUE(mover->getActives()->contains(both));
    EXPECT_EQ(both->getSystemBits(), mover->getSystemBit());
    EXPECT_EQ(partial->getSystemBits(), 0);

    both->removeComponentByType(typeOf(velocityClass()));
    world->execute(16); // not refreshed: still a member
    EXPECT_TRUE(mover->getActives()->contains(both));
    both->refresh();
    world->execute(16);
    EXPECT_EQ(mover->getActives()->getSize(), 0);
    EXPECT_EQ(both->getSystemBits(), 0);
    // In the last frame the removal comes before the check, so mover.check is still logged but no
    // entity is left to process.
    EXPECT_EQ(logText(), "mover.added:e1 mover.check mover.process:e1 mover.check "
                         "mover.process:e1 mover.removed:e1 mover.check");
}

TEST_F(EntitySystems, ComponentsRegisteredByTheSystemItselfSkipTheMetadata)
{
    // The constructor registers a null entry, which adds no bit, and a class name in capitals,
    // which still resolves.
    ManualSystem* manual = add(make<ManualSystem>());
    EXPECT_EQ(manual->getTypeFlags(),
              typeOf(positionClass())->getBit() | typeOf(bodyClass())->getBit());
}

TEST_F(EntitySystems, InitializeFillsTheOwnFieldsCarryingComponentTypeMetadata)
{
    MoverSystem* mover = add(make<MoverSystem>());
    DerivedLookupSystem* derived = add(make<DerivedLookupSystem>());
    // Adding a system leaves the lookup fields null. Initialization fills them, raw pointers and
    // Ref fields alike.
    EXPECT_EQ(mover->_positionLookup, nullptr);
    world->getSystemManager()->initializeAll();
    EXPECT_EQ(mover->_positionLookup, typeOf(positionClass()));
    EXPECT_EQ(mover->_velocityLookup.get(), typeOf(velocityClass()));
    EXPECT_EQ(mover->_untouched, nullptr);
    EXPECT_EQ(derived->_ownLookup, typeOf(bodyClass()));
    EXPECT_EQ(derived->_baseLookup, nullptr); // declared by a base class

    // This system arrives after initializeAll(), so it is initialized by hand. Its component_types
    // name a real class; the failure comes from the field whose metadata names an unknown one.
    BadLookupSystem* bad = add(make<BadLookupSystem>());
    try {
        bad->initialize();
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot get ComponentType for Null TTypeId");
    }
}

TEST_F(EntitySystems, DisabledSystemIsNotAskedButKeepsItsActiveList)
{
    MoverSystem* mover = add(make<MoverSystem>());
    // While disabled the system still gets its added hook, but no check and no processing. It can
    // therefore process e in the first frame after enabling, without another refresh.
    mover->disableSystem();
    EXPECT_FALSE(mover->isEnabled());
    Entity* e = makeEntity({positionClass(), velocityClass()});
    e->refresh();
    world->execute(16);
    mover->enableSystem();
    world->execute(16);
    EXPECT_EQ(logText(),
              "mover.disabled mover.added:e1 mover.enabled mover.check mover.process:e1");
}

TEST_F(EntitySystems, IntervalSystemCarriesTheRemainderOver)
{
    TickSystem* tick = add(make<TickSystem>());
    makeEntity({positionClass()})->refresh();
    std::vector<int> processedIn;
    std::vector<float> carried;
    // With interval 33 and 16 per frame the timer reads 16, 32, 48, so frame 3 processes and keeps
    // 48 - 33 = 15. Next come 31 and 47, leaving 14 in frame 5, then 30 and 46, leaving 13 in
    // frame 7. A reset to 0 would process in frames 3 and 6 instead.
    for (int frame = 1; frame <= 7; ++frame) {
        eventLog().clear();
        world->execute(16);
        if (logText().find("tick.process") != std::string::npos) {
            processedIn.push_back(frame);
            carried.push_back(tick->_timeSinceLastExecution);
        }
    }
    EXPECT_EQ(processedIn, (std::vector<int>{3, 5, 7}));
    EXPECT_EQ(carried, (std::vector<float>{15, 14, 13}));
}

TEST_F(EntitySystems, IntervalSystemCountsNoTimeWhileDisabledAndZeroMeansEveryFrame)
{
    TickSystem* tick = add(make<TickSystem>());
    makeEntity({positionClass()})->refresh();
    tick->disableSystem();
    // Five frames make 80, more than two intervals of 33, yet the timer must not move.
    for (int i = 0; i < 5; ++i)
        world->execute(16);
    EXPECT_EQ(tick->_timeSinceLastExecution, 0);

    tick->enableSystem();
    tick->_interval = 0;
    eventLog().clear();
    world->execute(16);
    world->execute(16);
    EXPECT_EQ(logText(), "tick.process:e1 tick.process:e1");
}

TEST_F(EntitySystems, DelayedSystemProcessesOnceWhenTheTruncatedSumReachesTheDelay)
{
    DelaySystem* delay = add(make<DelaySystem>());
    makeEntity({positionClass()})->refresh();
    world->execute(16.6f);
    EXPECT_EQ(logText(), "delay.added:e1"); // not running: nothing counted
    EXPECT_EQ(delay->getRemainingTimeUntilProcessing(), 0);

    delay->startDelayedRun(100);
    EXPECT_TRUE(delay->isRunning());
    EXPECT_EQ(delay->getInitialTimeDelay(), 100);
    std::vector<int> acc;
    int processedIn = 0;
    // The sum is cut to an int after each frame: 16, 32, 48, 64, 80, 96, then 112, which passes
    // 100 in frame 7. Uncut it would be about 116.2. Processing sets _acc back to 0 and ends the
    // run, while _accumulatedDelta keeps the last sum.
    for (int frame = 1; frame <= 9; ++frame) {
        eventLog().clear();
        world->execute(16.6f);
        acc.push_back(delay->_acc);
        // Keeps the last frame that logged anything, so a second processing in frame 8 or 9 would
        // show up.
        if (!logText().empty())
            processedIn = frame;
        if (frame == 3) {
            EXPECT_EQ(delay->getRemainingTimeUntilProcessing(), 100 - 48);
        }
    }
    EXPECT_EQ(processedIn, 7);
    EXPECT_EQ(delay->_accumulatedDelta, 112);
    EXPECT_EQ(acc, (std::vector<int>{16, 32, 48, 64, 80, 96, 0, 0, 0}));
    EXPECT_FALSE(delay->isRunning());
    EXPECT_EQ(delay->getRemainingTimeUntilProcessing(), 0);
}

TEST_F(EntitySystems, InitializerProcessesOncePerStartOfMatchingEvenWhenDisabled)
{
    InitSystem* init = add(make<InitSystem>());
    init->disableSystem();
    eventLog().clear();
    Entity* e = makeEntity({positionClass(), healthClass()});
    // Refreshing an entity that already matches is no new start, so three frames process it once.
    // Losing the health component ends the match, and getting one back begins another.
    for (int i = 0; i < 3; ++i) {
        e->refresh();
        world->execute(16);
    }
    e->removeComponentByType(typeOf(healthClass()));
    e->refresh();
    world->execute(16);
    e->addComponent(make<HealthComponent>());
    e->refresh();
    world->execute(16);
    EXPECT_EQ(logText(), "init.added:e1 init.process:e1 init.removed:e1 "
                         "init.added:e1 init.process:e1");
}

TEST_F(EntitySystems, DisabledSweeperSeesNothing)
{
    SweepSystem* sweep = add(make<SweepSystem>());
    sweep->disableSystem();
    // The entity was never refreshed, so the sweeper does not hold it as a member and logs no
    // hooks for it. The component still gets its onDelete.
    world->deleteEntity(makeEntity({healthClass()}));
    world->execute(16);
    EXPECT_EQ(logText(), "sweep.disabled delete:health");
}

TEST_F(EntitySystems, SweeperAfterADeleterAlsoSeesTheEntityInThePerFramePass)
{
    Ref<HealthSystem> deleter = make<HealthSystem>();
    deleter->onProcess = [this](Entity* e) { world->deleteEntity(e); };
    add(deleter);
    // The deleter was added first, so its request is already queued when the sweeper's own turn
    // comes, which gives the first sweep.process. The second comes from the sweep itself, just
    // ahead of the removed hooks and onDelete.
    add(make<SweepSystem>());
    makeEntity({healthClass()})->refresh();
    world->execute(16);
    world->execute(16);
    EXPECT_EQ(logText(), "health.added:e1 sweep.added:e1 health.check health.process:e1 "
                         "sweep.process:e1 sweep.process:e1 health.removed:e1 "
                         "sweep.removed:e1 delete:health health.check");
}

} // namespace
