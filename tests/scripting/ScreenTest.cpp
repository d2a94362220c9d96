// Screens and the screen manager service: injection, the stack, input
// focus and popups, and the screens' render groups in the render queue.
#include "framework/DependencyInjector.h"
#include "framework/GameKernel.h"
#include "support/Headless.h"
#include "gfx/requests/RectangleRenderRequest.h"
#include "gfx/SpriteRenderingService.h"
#include "platform/media/Display.h"
#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/reflect/Registry.h"
#include "platform/text/Text.h"
#include "scripting/GameSessionService.h"
#include "scripting/ResourceService.h"
#include "scripting/Register.h"
#include "scripting/screens/ScreenManagerService.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kxtest;

using namespace vt;

namespace {

/// A screen that writes what happens to it into a shared log.
class LoggingScreen : public GameScreen
{
    VT_CLASS(LoggingScreen, GameScreen)
public:
    LoggingScreen() = default;
    // The log is borrowed, not owned, so the vector must outlive every screen that writes to it.
    LoggingScreen(std::string n, std::vector<std::string>* l, bool popup = false)
        : name(std::move(n)), log(l)
    {
        _isPopup = popup ? 1 : 0;
    }
    void note(const std::string& what)
    {
        // A screen built by the default constructor has no log and stays silent.
        if (log)
            log->push_back(name + "." + what);
    }
    void loadResources() override { note("loadResources"); }
    void freeResources() override { note("freeResources"); }
    void enter() override { note("enter"); }
    void leave() override { note("leave"); }
    void afterAdd() override { note("afterAdd"); }
    void handleInput() override { note("handleInput"); }
    void update(float frameTime, int focusTaken, int covered) override
    {
        // The base class goes first, because isCovered is read just below and the logged suffix
        // must show the state of this update.
        GameScreen::update(frameTime, focusTaken, covered);
        // A line such as "play.update 16 1 1 covered" gives the frame time, the focus flag, the
        // covered flag, and then what isCovered answers.
        note("update " + floatToText(frameTime) + " " + intToText(focusTaken) + " " +
             intToText(covered) + (isCovered() ? " covered" : ""));
        // Runs in the middle of the manager's update walk and before this screen's handleInput,
        // which lets a test change the stack at that point.
        if (onUpdate)
            onUpdate();
    }
    // Only logs, without calling the base class. What a test paints still shows, since it is drawn
    // from the screen's group in the render queue.
    void render(float frameTime) override { note("render " + floatToText(frameTime)); }

    std::string name;
    std::vector<std::string>* log = nullptr;
    std::function<void()> onUpdate;
    Ref<ResourceService> _resources;
    Ref<SpriteRenderingService> _renderService;
    Ref<GameSessionService> _session;
};

void registerScreenTestTypes()
{
    registerScriptingTypes();
    registerClass<LoggingScreen>("LoggingScreen")
        .field("_resources", &LoggingScreen::_resources, "injectable=1")
        .field("_renderService", &LoggingScreen::_renderService, "injectable=1")
        .field("_session", &LoggingScreen::_session, "injectable=1");
}

class Screens : public HeadlessTest
{
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        registerScreenTestTypes();
        setDebugSink([this](const std::string& line) { debug.push_back(line); });
        kernel = new GameKernel();
        screens = ScreenManagerService::Create();
        resources = new ResourceService();
        renderer = new SpriteRenderingService();
        kernel->addService(nullptr, screens);
        kernel->addService(nullptr, resources);
        // The renderer may be added after the screen manager, but it has to be there before the
        // first screen is, or that screen gets no renderer.
        kernel->addService(nullptr, renderer);
    }
    void TearDown() override
    {
        // Unset first, because the sink captures this fixture and must not be called once it is
        // gone.
        setDebugSink(nullptr);
        HeadlessTest::TearDown();
    }
    Ref<LoggingScreen> screen(const std::string& name, bool popup = false)
    {
        // All screens write to the same log, so the order of calls between different screens can
        // be checked too.
        return make<LoggingScreen>(name, &log, popup);
    }
    bool queued(const GameScreen* s) const
    {
        return renderer->getRenderQueue()->_renderObjects->contains(s->getRenderGroup());
    }
    // Hands the lines over and leaves the log empty, so the next expectation sees only what
    // happened since this call. Tests also call it just to drop the lines of their setup.
    std::vector<std::string> takeLog()
    {
        std::vector<std::string> l;
        l.swap(log);
        return l;
    }
    /// A filled rectangle of that colour in the screen's group.
    static void paint(GameScreen* s, int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b)
    {
        Ref<RectangleRenderRequest> rect = RectangleRenderRequest::Create(x, y, w, h);
        rect->setBackgroundColor(r, g, b);
        s->add(rect, "");
    }
    void frame()
    {
        // Starts from black, so a coloured pixel afterwards was drawn in this frame and is not
        // left from the one before.
        Display::clear(0, 0, 0);
        kernel->update(16);
        kernel->render(16);
    }

    // Declared before the kernel and the services, so it is destroyed after them and screens they
    // still hold keep a valid log pointer.
    std::vector<std::string> log;
    std::vector<std::string> debug;
    Ref<GameKernel> kernel;
    Ref<ScreenManagerService> screens;
    Ref<ResourceService> resources;
    Ref<SpriteRenderingService> renderer;
};

} // namespace

TEST_F(Screens, AddingInjectsHandsTheGroupOverThenLoadsAndEnters)
{
    EXPECT_EQ(screens->_kernelInfo.get(), kernel->getService<KernelInformationService>());
    Ref<LoggingScreen> title = screen("title");
    screens->addScreen(title, 1);
    EXPECT_EQ(title->_resources, resources);
    EXPECT_EQ(title->_renderService, renderer);
    EXPECT_EQ(title->_session, nullptr) << "a service not registered is injected as Null";
    EXPECT_TRUE(queued(title.get()));
    EXPECT_EQ(title->getRenderer(), renderer);
    EXPECT_EQ(title->getParent(), screens->getScreenManager());
    // Resources are loaded before enter runs, and afterAdd comes last.
    EXPECT_EQ(takeLog(),
              (std::vector<std::string>{"title.loadResources", "title.enter", "title.afterAdd"}));
    ASSERT_EQ(screens->getScreens().size(), 1u);
    EXPECT_EQ(screens->getScreens()[0], title);
}

TEST_F(Screens, ADestroyedScreenTakesItsInjectionRecordWithIt)
{
    // Outlives the screen on purpose. After the inner block it serves only as a lookup key and
    // must not be dereferenced.
    const Object* address = nullptr;
    {
        Ref<LoggingScreen> s = screen("gone");
        screens->addScreen(s, 1);
        address = s.get();
        EXPECT_TRUE(DependencyInjector::hasDependencies(const_cast<Object*>(address)));
        // Drops the manager's reference; the end of the block drops the last one, which destroys
        // the screen.
        screens->popScreen();
    }
    // The record is looked up by address only; a stale one would still list
    // the old screen's fields.
    EXPECT_FALSE(DependencyInjector::hasDependencies(const_cast<Object*>(address)));
    // If the check above fails, this keeps the stale record from being taken for that of a later
    // object at the same address.
    DependencyInjector::forget(address);
}

TEST_F(Screens, APopupTakesTheFocusAndCoversTheScreensBelow)
{
    Ref<LoggingScreen> play = screen("play");
    Ref<LoggingScreen> intro = screen("intro", true);
    screens->addScreen(play, 1);
    screens->addScreen(intro, 1);
    takeLog();
    screens->update(16.7f);
    // The popup on top is updated first and sees both flags as 0. The screen below gets 1 and 1
    // and no handleInput. The frame time of 16.7 arrives as 16, its fraction dropped.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"intro.update 16 0 0", "intro.handleInput",
                                                   "play.update 16 1 1 covered"}));
    EXPECT_TRUE(play->focusTaken());
    EXPECT_TRUE(play->isCovered());
    EXPECT_FALSE(intro->isCovered());

    intro->disableInput();
    screens->update(16);
    EXPECT_EQ(takeLog(),
              (std::vector<std::string>{"intro.update 16 0 0", "play.update 16 1 1 covered"}))
        << "a popup keeps the focus even while it does not handle input";
}

TEST_F(Screens, ScreensThatAreNoPopupsAllHandleInputTopFirst)
{
    Ref<LoggingScreen> a = screen("a");
    Ref<LoggingScreen> b = screen("b");
    screens->addScreen(a, 1);
    screens->addScreen(b, 1);
    takeLog();
    screens->update(16);
    // Without a popup the flags stay 0 all the way down, so the lower screen handles input as
    // well.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"b.update 16 0 0", "b.handleInput",
                                                   "a.update 16 0 0", "a.handleInput"}));
    screens->render(16.9f);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"a.render 16", "b.render 16"}))
        << "rendered bottom up, in whole milliseconds";
    a->setState(GameScreen::STATE_Hidden);
    screens->render(16);
    EXPECT_EQ(takeLog(), std::vector<std::string>{"b.render 16"}) << "a hidden screen is skipped";
}

TEST_F(Screens, TheUpdateWalkSeesTheStackAsItWasWhenItBegan)
{
    Ref<LoggingScreen> bottom = screen("bottom");
    Ref<LoggingScreen> top = screen("top");
    Ref<LoggingScreen> late = screen("late");
    screens->addScreen(bottom, 1);
    screens->addScreen(top, 1);
    bool once = true;
    // The hook captures locals by reference, so it may run only while this test body does. The
    // flag limits it to the first update; otherwise the second one would add the same screen
    // again.
    top->onUpdate = [&] {
        if (!once)
            return;
        once = false;
        screens->removeScreen(bottom.get());
        screens->addScreen(late, 1);
    };
    takeLog();
    screens->update(16);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"top.update 16 0 0", "bottom.freeResources",
                                                   "late.loadResources", "late.enter",
                                                   "late.afterAdd", "top.handleInput"}))
        << "the removed screen is skipped, the added one waits for the next frame";
    screens->update(16);
    // The stack is now top with late above it, so late is updated first.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"late.update 16 0 0", "late.handleInput",
                                                   "top.update 16 0 0", "top.handleInput"}));
}

TEST_F(Screens, SwitchingReplacesTheScreenWithoutLeave)
{
    Ref<LoggingScreen> title = screen("title");
    Ref<LoggingScreen> loading = screen("loading");
    screens->addScreen(title, 1);
    takeLog();
    screens->switchScreen(loading);
    // The old screen frees its resources before the new one loads its own, so the two sets are not
    // held at the same time by this call.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"title.freeResources", "loading.loadResources",
                                                   "loading.enter", "loading.afterAdd"}));
    ASSERT_EQ(screens->getScreens().size(), 1u);
    EXPECT_EQ(screens->getScreens()[0], loading);
    EXPECT_FALSE(queued(title.get()));
    EXPECT_TRUE(queued(loading.get()));
}

TEST_F(Screens, LeavingScreens)
{
    Ref<LoggingScreen> a = screen("a");
    Ref<LoggingScreen> b = screen("b");
    Ref<LoggingScreen> c = screen("c");
    screens->addScreen(a, 1);
    screens->addScreen(b, 1);
    screens->addScreen(c, 1);
    takeLog();
    screens->popScreenAndLeave();
    // Here leave comes before freeResources, the reverse of what exitScreen does.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"c.leave", "c.freeResources"}));
    screens->popScreen();
    EXPECT_EQ(takeLog(), std::vector<std::string>{"b.freeResources"}) << "no leave";
    // A popped screen can be added again; the stack is then a with b above it.
    screens->addScreen(b, 1);
    takeLog();
    screens->leaveAllScreens();
    // Screens leave from the bottom of the stack upwards, each one finishing before the next
    // begins.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"a.leave", "a.freeResources", "b.leave",
                                                   "b.freeResources"}));
    EXPECT_TRUE(screens->getScreens().empty());
    for (auto* s : {a.get(), b.get(), c.get()})
        EXPECT_FALSE(queued(s)) << s->name;
    screens->popScreen(); // an empty stack: nothing
    screens->popScreenAndLeave();
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(Screens, AnExitingScreenLeavesTheStackWithItsGroupEmptied)
{
    Ref<LoggingScreen> play = screen("play");
    Ref<LoggingScreen> intro = screen("intro", true);
    screens->addScreen(play, 1);
    screens->addScreen(intro, 1);
    paint(intro.get(), 0, 0, 10, 10, 255, 0, 0);
    takeLog();
    intro->exitScreen();
    // A screen that exits by itself frees its resources first and is told to leave afterwards.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"intro.freeResources", "intro.leave"}));
    EXPECT_TRUE(intro->exitScreenCalled());
    // The rectangle painted above is gone from the group, although the local reference keeps the
    // screen itself alive.
    EXPECT_EQ(intro->getRenderGroup()->countItems(), 0);
    EXPECT_FALSE(queued(intro.get()));
    ASSERT_EQ(screens->getScreens().size(), 1u);

    // Through the manager, which exits the top screen.
    screens->getScreenManager()->popScreen();
    // The manager's popScreen calls leave, in the same order as exitScreen, while the service's
    // popScreen skips it. The two are not interchangeable.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"play.freeResources", "play.leave"}));
    EXPECT_TRUE(screens->getScreens().empty());
}

TEST_F(Screens, OverlaysAreDrawnAboveTheScreensBelowAndClearedScreensNotAtAll)
{
    // The surface is twice the size of the 220 by 144 area that the screens paint in. Pixel 30, 30
    // therefore falls on 15, 15, inside the overlay's square from 10 to 29, and pixel 100, 100
    // falls on 50, 50, where only the red screen lies.
    openDisplay(440, 288, 220, 144);
    Ref<LoggingScreen> play = screen("play");
    Ref<LoggingScreen> overlay = screen("overlay", true);
    screens->addScreen(play, 1);
    paint(play.get(), 0, 0, 220, 144, 255, 0, 0);
    screens->addScreen(overlay, 1);
    paint(overlay.get(), 10, 10, 20, 20, 0, 255, 0);
    frame();
    EXPECT_EQ(pixel(100, 100), 0xFF0000u);
    EXPECT_EQ(pixel(30, 30), 0x00FF00u) << "the overlay's group was added later";

    screens->clearScreens();
    EXPECT_TRUE(screens->getScreens().empty());
    EXPECT_FALSE(queued(play.get()));
    EXPECT_FALSE(queued(overlay.get()));
    frame();
    EXPECT_EQ(pixel(100, 100), 0x000000u) << "cleared screens are no longer drawn";
    EXPECT_EQ(pixel(30, 30), 0x000000u);
}

TEST_F(Screens, PushedScreensAndScreensWithoutARenderer)
{
    // A second kernel that holds only a screen manager, so there is no renderer to hand to the
    // screen.
    Ref<GameKernel> bare(new GameKernel());
    Ref<ScreenManagerService> alone = ScreenManagerService::Create();
    bare->addService(nullptr, alone);
    Ref<LoggingScreen> early = screen("early");
    alone->addScreen(early, 1);
    EXPECT_EQ(alone->getRenderer(), nullptr);
    EXPECT_EQ(early->getRenderer(), nullptr) << "added before any renderer: never drawn";

    Ref<LoggingScreen> base = screen("base");
    Ref<LoggingScreen> pushed = screen("pushed");
    screens->addScreen(base, 1);
    // This goes past the service's addScreen, which does the injecting and queues the render
    // group. The screen is on the stack but has neither.
    base->pushScreen(pushed);
    EXPECT_EQ(pushed->_resources, nullptr) << "pushed straight onto the stack: not injected";
    EXPECT_FALSE(queued(pushed.get()));
    ASSERT_EQ(screens->getScreens().size(), 2u);
    EXPECT_EQ(screens->getScreens()[1], pushed);
}

TEST_F(Screens, TraceAndTheDeprecatedLoad)
{
    screens->addScreen(screen("a"), 1);
    // Drops whatever was written while the screen was added, as the comparison below is exact.
    debug.clear();
    screens->traceScreens();
    // The trace names the class of a screen, not the name "a" that the test gave it.
    EXPECT_EQ(debug,
              (std::vector<std::string>{"ScreenManager.TraceScreens {", "    LoggingScreen", "}"}));
    try {
        screens->getScreenManager()->loadContent();
        // Reached only if nothing was thrown; the message is then not checked at all.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "ScreenManager.loadContent -- Method is deprecated");
    }
}
