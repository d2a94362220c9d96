#include "support/GameServices.h"

#include "scripting/Register.h"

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
    HeadlessTest::TearDown();
}

void GameServicesTest::frame(float frameTime)
{
    kernel->update(frameTime);
    kernel->render(frameTime);
}

} // namespace kxtest
