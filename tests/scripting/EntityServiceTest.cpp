/*
 * Exercises the entity service inside a real kernel: entities are created, tagged, grouped and
 * removed, and a processing system is added, stopped and started again. The fixture registers the
 * types, adds the service to a kernel and gathers debug lines, which the clearing test compares
 * word for word. A marker component ties an entity to the counting system, whose counter shows
 * whether an update reached it. Some removals are only queued, so the tests run an update before
 * they expect those entities to be gone.
 */
#include "entities/EntityComponent.h"
#include "entities/EntityProcessingSystem.h"
#include "entities/GroupManager.h"
#include "entities/TagManager.h"
#include "framework/GameKernel.h"
#include "platform/System.h"
#include "platform/reflect/Registry.h"
#include "scripting/GameEntityService.h"
#include "scripting/Register.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

class MarkerComponent : public EntityComponent
{
    VT_CLASS(MarkerComponent, EntityComponent)
};

class CountingSystem : public EntityProcessingSystem
{
    VT_CLASS(CountingSystem, EntityProcessingSystem)
public:
    int processed = 0;
    // Never holds processing back, so a counter that stands still means the system was stopped or
    // had no matching entity.
    bool checkProcessing() override { return true; }
    void processEntity(Entity*) override { ++processed; }
};

void registerEntityServiceTestTypes()
{
    registerScriptingTypes();
    registerClass<MarkerComponent>("MarkerComponent", "name=marker");
    // Only entities with a MarkerComponent count for this system, which is why marked() adds one.
    registerClass<CountingSystem>("CountingSystem", "component_types=MarkerComponent");
}

class EntityService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerEntityServiceTestTypes();
        // The sink captures this, so TearDown has to unset it; a later debug line would otherwise
        // write into a destroyed fixture.
        setDebugSink([this](const std::string& l) { debug.push_back(l); });
        kernel = new GameKernel();
        service = new GameEntityService();
        kernel->addService(nullptr, service);
    }
    void TearDown() override { setDebugSink(nullptr); }
    Entity* marked()
    {
        Entity* e = service->createEntity();
        e->addComponent(make<MarkerComponent>());
        e->refresh();
        return e;
    }
    std::vector<std::string> debug;
    Ref<GameKernel> kernel;
    Ref<GameEntityService> service;
};

} // namespace

TEST_F(EntityService, QueuedAndImmediateRemoval)
{
    Entity* a = marked();
    Entity* b = marked();
    // The ids are read while both entities still exist, because the checks after a removal go by
    // id.
    int idA = a->getId(), idB = b->getId();
    Ref<ObjectBag> bag(new ObjectBag());
    bag->add(Ref<Object>(a));
    // A boxed string sits beside the entity, so removeEntities has to pass over members that are
    // not entities.
    bag->add(box("not an entity"));
    service->removeEntities(bag.get());
    EXPECT_EQ(service->getEntityById(idA), a) << "queued: still there until the next update";
    service->removeEntity(b);
    EXPECT_EQ(service->getEntityById(idB), nullptr) << "gone at once";
    service->update(16.0f);
    EXPECT_EQ(service->getEntityById(idA), nullptr);
}

TEST_F(EntityService, LookupsByTagGroupAndComponent)
{
    Entity* e = marked();
    e->setTag("player");
    e->setGroup("zone_entities");
    EXPECT_EQ(service->getEntityByTag("player"), e);
    EXPECT_EQ(service->getEntityByTag("nobody"), nullptr);
    EXPECT_EQ(service->getEntitiesWithComponentName("marker")->getSize(), 1);
    EXPECT_EQ(service->getComponentType("markercomponent"),
              service->getComponentType("MarkerComponent"));
    service->removeEntitiesInGroup("zone_entities");
    service->update(16.0f);
    EXPECT_EQ(service->getEntityByTag("player"), nullptr);
}

TEST_F(EntityService, SystemsGetTheKernelAndStartAndStop)
{
    Ref<CountingSystem> sys(new CountingSystem());
    service->addSystem(sys);
    service->initializeSystems();
    EXPECT_EQ(sys->getKernel(), kernel.get());
    EXPECT_EQ(service->getSystem("countingsystem"), sys.get());
    EXPECT_EQ(service->getSystem("NoSuchSystem"), nullptr);
    EXPECT_FALSE(service->startSystem("GameEntityService")) << "a class that is no system";
    marked();
    service->update(16.0f);
    EXPECT_EQ(sys->processed, 1);
    EXPECT_TRUE(service->stopSystem("CountingSystem"));
    service->update(16.0f);
    // The counter stays at 1 through the update while stopped and reaches 2 after the restart,
    // with no need to add the system or the entity again.
    EXPECT_EQ(sys->processed, 1);
    EXPECT_TRUE(service->startSystem("CountingSystem"));
    service->update(16.0f);
    EXPECT_EQ(sys->processed, 2);
    EXPECT_FLOAT_EQ(service->getWorld()->getDelta(), 16.0f);
}

TEST_F(EntityService, ClearingSaysHowManyBeforeAndAfter)
{
    service->clearEntities();
    EXPECT_EQ(debug,
              (std::vector<std::string>{"clearEntities - before: 0", "clearEntities - after: 0"}));
    Entity* e = marked();
    e->setTag("player");
    service->addSystem(make<CountingSystem>());
    // Drops the two lines of the first clear, which would otherwise head the exact comparison
    // below.
    debug.clear();
    service->clearEntities();
    service->clearSystems();
    EXPECT_EQ(debug,
              (std::vector<std::string>{"clearEntities - before: 1", "clearEntities - after: 0",
                                        "clearSystems - before: 1", "clearSystems - after: 0"}));
    EXPECT_EQ(service->getEntityByTag("player"), nullptr);
}
