#include "support/GameServices.h"

#include "scripting/Register.h"

#include "content/EntityFactory.h"
#include "framework/GameServiceCollection.h"
#include "lisp/Collector.h"

#include <vector>

namespace kxtest {

using namespace vt;

void GameServicesTest::SetUp()
{
    HeadlessTest::SetUp();
    registerScriptingTypes();
    kernel = new GameKernel();
    // Created in the game's order, then registered in its order.
    rendering = new SpriteRenderingService();
    session = new GameSessionService();
    resources = new ResourceService();
    entities = new GameEntityService();
    content = new ContentDbService();
    actions = new BackgroundActionsService();
    audio = new AudioService();
    behaviours = new SpriteBehaviourService();
    scripts = new ScriptEngineService();
    events = new EventService();
    maps = new MapHelperService();
    rendering->presetPriority(200);
    entities->presetPriority(100);
    screens = new ScreenManagerService();
    for (const Ref<GameService>& s :
         std::vector<Ref<GameService>>{screens, maps, resources, session, rendering, entities,
                                       content, audio, actions, behaviours, events, scripts})
        kernel->addService(nullptr, s);
}

void GameServicesTest::TearDown()
{
    releaseServices(kernel.get());
    HeadlessTest::TearDown();
}

namespace {

// A running event service stays in the process-wide event hook chain, where
// it would take the next test's events before that test's own service.
void stopRunningServices(GameKernel* kernel)
{
    for (int i = 0; i < kernel->getServices()->getSize(); ++i)
        if (GameService* service = kernel->getServices()->get(i); service->isRunning())
            service->stop();
}

// Event handlers hold their callers, actions hold the processes they wait
// for, and the interpreter holds script functions that hold the services:
// rings that their counts never free.
void dropScriptHolds(GameKernel* kernel)
{
    if (auto* events = kernel->getService<EventService>())
        events->_handlers.clear();
    if (auto* actions = kernel->getService<BackgroundActionsService>()) {
        actions->_actionList.clear();
        actions->_actionCount = 0;
    }
    if (auto* scripts = kernel->getService<ScriptEngineService>()) {
        scripts->_processes.clear();
        scripts->_processLookup.clear();
        scripts->_processesCount = 0;
        scripts->_listeners.clear();
        scripts->_retired.clear();
        scripts->_lisp = nullptr;
    }
}

} // namespace

void releaseServices(GameKernel* kernel)
{
    if (!kernel)
        return;
    // Screens and systems hold the services that hold them, and the kernel
    // and its information service hold each other: undone here, so that a
    // test leaves nothing behind for the leak checker or the next test.
    stopRunningServices(kernel);
    dropScriptHolds(kernel);
    if (auto* screens = kernel->getService<ScreenManagerService>())
        screens->leaveAllScreens();
    if (auto* entities = kernel->getService<GameEntityService>()) {
        // The factory's world is process-wide: the next test would spawn
        // into this one.
        if (EntityFactory::getWorld() == entities->getWorld())
            EntityFactory::setWorld(nullptr);
        entities->clearEntities();
        entities->clearSystems();
    }
    std::vector<Ref<GameService>> all;
    for (int i = 0; i < kernel->getServices()->getSize(); ++i)
        all.emplace_back(kernel->getServices()->get(i));
    for (const Ref<GameService>& service : all)
        kernel->removeService(service->getClass());
    // The dropped interpreters' environments and closures hold one another.
    KrellCollector::collect();
}

void GameServicesTest::frame(float frameTime)
{
    kernel->update(frameTime);
    kernel->render(frameTime);
}

} // namespace kxtest
