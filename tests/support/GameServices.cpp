#include "support/GameServices.h"

#include "scripting/Register.h"

#include "framework/GameServiceCollection.h"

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
    kernel->stop();
    events->removeEventHandlers("EVENT_RESUME_PROCESS");
    releaseServices(kernel.get());
    HeadlessTest::TearDown();
}

void releaseServices(GameKernel* kernel)
{
    if (!kernel)
        return;
    // Screens and systems hold the services that hold them, and the kernel
    // and its information service hold each other: undone here, so that a
    // test leaves nothing behind for the leak checker.
    if (auto* screens = kernel->getService<ScreenManagerService>())
        screens->leaveAllScreens();
    if (auto* entities = kernel->getService<GameEntityService>()) {
        entities->clearEntities();
        entities->clearSystems();
    }
    std::vector<Ref<GameService>> all;
    for (int i = 0; i < kernel->getServices()->getSize(); ++i)
        all.emplace_back(kernel->getServices()->get(i));
    for (const Ref<GameService>& service : all)
        kernel->removeService(service->getClass());
}

void GameServicesTest::frame(float frameTime)
{
    kernel->update(frameTime);
    kernel->render(frameTime);
}

} // namespace kxtest
