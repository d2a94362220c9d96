// The game's services registered as the game does it: order, injections,
// the kernel's lists, and a first few frames with a screen.
#include "support/GameServices.h"
#include "framework/EventService.h"
#include "framework/GameKernel.h"
#include "gfx/SpriteRenderingService.h"
#include "gfx/behaviours/SpriteBehaviourService.h"
#include "platform/reflect/Registry.h"
#include "scripting/AudioService.h"
#include "scripting/ContentDbService.h"
#include "scripting/GameEntityService.h"
#include "scripting/GameSessionService.h"
#include "scripting/MapHelperService.h"
#include "scripting/Register.h"
#include "scripting/ResourceService.h"
#include "scripting/ScriptEngineService.h"
#include "scripting/actions/BackgroundActionsService.h"
#include "scripting/screens/ScreenManagerService.h"

#include <gtest/gtest.h>

using namespace kxtest;

using namespace vt;

namespace {

// The three references start out null and are filled by injection when the screen is added,
// through the fields registered in SetUp. The counter goes up once per update call, after the base
// class has done its part.
class CountingScreen : public GameScreen
{
    VT_CLASS(CountingScreen, GameScreen)
public:
    void update(float frameTime, int focusTaken, int covered) override
    {
        GameScreen::update(frameTime, focusTaken, covered);
        ++updates;
    }
    int updates = 0;
    Ref<ScreenManagerService> _screens;
    Ref<BackgroundActionsService> _actions;
    Ref<GameSessionService> _session;
};

// Lists the class names in the collection's own order, so one comparison catches a missing, an
// extra and a misplaced service.
std::vector<std::string> names(GameServiceCollection* list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list->getSize(); ++i)
        out.push_back(list->get(i)->getClass()->getName());
    return out;
}

class GameServices : public GameServicesTest
{
protected:
    void SetUp() override
    {
        GameServicesTest::SetUp();
        // The fields must be registered as injectable before a test adds the screen, since
        // injection finds them through this registration.
        registerClass<CountingScreen>("CountingScreen")
            .field("_screens", &CountingScreen::_screens, "injectable=1")
            .field("_actions", &CountingScreen::_actions, "injectable=1")
            .field("_session", &CountingScreen::_session, "injectable=1");
    }
};

} // namespace

TEST_F(GameServices, RegisteredInTheGamesOrderWithTheirInjections)
{
    auto* info = kernel->getService<KernelInformationService>();
    // Ids run from 1 in order of registration. The script engine's 13 matches the thirteen names
    // in the full service list below.
    EXPECT_EQ(info->getId(), 1);
    EXPECT_EQ(screens->getId(), 2);
    EXPECT_EQ(scripts->getId(), 13);
    EXPECT_EQ(screens->_kernelInfo.get(), info);
    EXPECT_EQ(entities->_kernelInformation.get(), info);
    EXPECT_EQ(audio->_resources, resources) << "the resource service comes first";
    EXPECT_EQ(actions->_kernelInformation.get(), info);
    EXPECT_EQ(scripts->_kernelInformation.get(), info);
    EXPECT_EQ(scripts->_events, events) << "the event service comes second to last";
    EXPECT_EQ(kernel->getServiceByName("screenmanagerservice"), screens.get());

    // Seven of the thirteen services are updated, with the screen manager first. The three that
    // also render stand in the same order at the head of this list.
    EXPECT_EQ(
        names(kernel->_updateServices.get()),
        (std::vector<std::string>{"ScreenManagerService", "SpriteRenderingService",
                                  "GameEntityService", "AudioService", "BackgroundActionsService",
                                  "SpriteBehaviourService", "ScriptEngineService"}));
    EXPECT_EQ(names(kernel->_renderServices.get()),
              (std::vector<std::string>{"ScreenManagerService", "SpriteRenderingService",
                                        "GameEntityService"}));
    // This order is not that of the ids: the kernel information service has id 1 but comes last
    // here, and the script engine with id 13 comes eleventh.
    EXPECT_EQ(names(kernel->getServices()),
              (std::vector<std::string>{
                  "SpriteRenderingService", "ScreenManagerService", "MapHelperService",
                  "ResourceService", "GameSessionService", "ContentDbService", "AudioService",
                  "BackgroundActionsService", "SpriteBehaviourService", "EventService",
                  "ScriptEngineService", "GameEntityService", "KernelInformationService"}))
        << "the order services start in";
}

TEST_F(GameServices, AScreenAddedBeforeTheStartRunsWithTheServices)
{
    Ref<CountingScreen> title(new CountingScreen());
    screens->addScreen(title, 1);
    // Injection is done by addScreen itself, so the references are set although the kernel has not
    // started yet.
    EXPECT_EQ(title->_screens, screens);
    EXPECT_EQ(title->_actions, actions);
    EXPECT_EQ(title->_session, session);
    EXPECT_FALSE(scripts->getLisp()) << "nothing is started before the loop";

    kernel->start();
    EXPECT_TRUE(scripts->isRunning());
    // The interpreter was still null before start, so starting the services is what creates it.
    // The assertion is fatal because the frames below make no sense without it.
    ASSERT_TRUE(scripts->getLisp());
    ASSERT_NE(events->getHandlers("EVENT_RESUME_PROCESS"), nullptr);
    for (int i = 0; i < 3; ++i) {
        kernel->update(16);
        kernel->render(16);
    }
    // Three kernel updates give exactly three screen updates, so the manager passes each one on
    // once.
    EXPECT_EQ(title->updates, 3);
    EXPECT_TRUE(rendering->getRenderQueue()->_renderObjects->contains(title->getRenderGroup()));
}
