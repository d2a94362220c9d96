/*
 * Runs the game's main loop against a fake clock and checks frame times, service order, event
 * delivery and closing. Small services drive the loop from inside: one logs calls and can spend
 * time, one counts frames down until the game reports itself finished, and one asks for a close.
 * The fixture must register the types and install the clock before a game runs. Close requests end
 * the process, so they are tested in a child process.
 */
#include "framework/GameBase.h"
#include "framework/Register.h"
#include "platform/Exception.h"
#include "platform/Hooks.h"
#include "platform/Time.h"
#include "platform/reflect/Registry.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <utility>

using namespace vt;

namespace {

std::string g_log;
// Lets services move the fixture's clock; SetUp points it at the current fixture before any frame
// can run.
FakeClock* g_clock = nullptr;

class FrameService : public GameService
{
    VT_CLASS(FrameService, GameService)
public:
    std::vector<float> frameTimes;
    // Milliseconds of pretended work per update, spent by advancing the fake clock rather than by
    // sleeping.
    int costMs = 0;
    void onResume() override { g_log += "start "; }
    void onSuspend() override { g_log += "stop "; }
    void update(float t) override
    {
        g_log += "update ";
        frameTimes.push_back(t);
        g_clock->advance(uint64_t(costMs));
    }
    void render(float) override { g_log += "render "; }
};

// Finishes once framesLeft reaches 0. Nothing in this class lowers it, so a loop test needs a
// Countdown service as well.
class TestGame : public GameBase
{
    VT_CLASS(TestGame, GameBase)
public:
    int framesLeft = 3;
    int events = 0;
    void handleEvent(PlatformEvent* e) override
    {
        // The handler can be called without an event; only real ones are counted.
        if (e)
            ++events;
    }
    bool isFinished() const override { return framesLeft <= 0; }
};

void registerGameBaseTestTypes()
{
    registerFrameworkTypes();
    // The kernel calls update and render only on services whose class lists them here; overriding
    // the methods is not enough.
    registerClass<FrameService>("FrameService", "implements=\"update, render\"");
    registerClass<TestGame>("TestGame");
}

class MainLoop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerGameBaseTestTypes();
        g_log.clear();
        g_clock = &clock_;
        setClock(&clock_);
    }
    void TearDown() override { setClock(nullptr); }
    FakeClock clock_{5000};
};

/// Counts frames down from inside the loop.
class Countdown : public GameService
{
    VT_CLASS(Countdown, GameService)
public:
    // Must be set before the loop starts, since update uses it unchecked.
    TestGame* game = nullptr;
    void update(float) override { --game->framesLeft; }
};

/// Asks the game to close in its second frame.
class Closer : public GameService
{
    VT_CLASS(Closer, GameService)
public:
    std::function<void()> request;
    int frames = 0;
    void update(float) override
    {
        // Waiting for the second frame makes sure the request arrives while the loop is already
        // running.
        if (++frames == 2)
            request();
    }
};

} // namespace

TEST_F(MainLoop, FirstFrameTimeAndServiceOrder)
{
    registerClass<Countdown>("Countdown", "implements=update");
    Ref<TestGame> game(new TestGame());
    Ref<FrameService> s(new FrameService());
    Ref<Countdown> c(new Countdown());
    c->game = game.get();
    game->_addKernelService(s, nullptr);
    game->_addKernelService(c, nullptr);
    game->runLoop();
    // Countdown takes framesLeft from 3 to 0 and logs nothing. It reaches 0 during the third
    // update, yet that frame is still rendered, because the loop checks for the end between
    // frames.
    EXPECT_EQ(g_log, "start update render update render update render stop ");
    ASSERT_EQ(s->frameTimes.size(), 3u);
    // The first frame has no earlier one to measure from, so it gets a fixed 16 ms.
    EXPECT_FLOAT_EQ(s->frameTimes[0], 16.0f);
    // Later frames get the measured time of a 60 Hz tick: 16 or 17 ms.
    EXPECT_GE(s->frameTimes[1], 16.0f);
    EXPECT_LE(s->frameTimes[1], 17.0f);
}

TEST_F(MainLoop, ALongFrameIsMeasuredAndNotWaitedFor)
{
    registerClass<Countdown>("Countdown", "implements=update");
    Ref<TestGame> game(new TestGame());
    Ref<FrameService> s(new FrameService());
    // 40 ms is longer than a 60 Hz tick of about 16.7 ms, so the loop adds no wait and passes on
    // exactly the measured 40.
    s->costMs = 40;
    Ref<Countdown> c(new Countdown());
    c->game = game.get();
    game->_addKernelService(s, nullptr);
    game->_addKernelService(c, nullptr);
    game->runLoop();
    ASSERT_EQ(s->frameTimes.size(), 3u);
    EXPECT_FLOAT_EQ(s->frameTimes[1], 40.0f);
    EXPECT_FLOAT_EQ(s->frameTimes[2], 40.0f);
}

TEST_F(MainLoop, FrameRateBelowOneIsRefused)
{
    Ref<TestGame> game(new TestGame());
    EXPECT_EQ(game->getFrameRate(), 60);
    try {
        game->setFrameRate(0);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Frame rate must be at least 1");
    }
    game->setFrameRate(30);
    EXPECT_EQ(game->getFrameRate(), 30);
}

TEST_F(MainLoop, EventsReachTheGameAndPassOn)
{
    Ref<TestGame> game(new TestGame());
    Ref<PlatformEvent> e(new PlatformEvent(EVENT_KEY_DOWN));
    // Getting the same event back means the game did not consume it, and other receivers can still
    // see it.
    EXPECT_EQ(emitEvent(e), e);
    EXPECT_EQ(game->events, 1);
    {
        // Both games are alive here, so each counts the event. The first game's total goes 1, 2, 3
        // over the three emits.
        Ref<TestGame> second(new TestGame());
        emitEvent(e);
        EXPECT_EQ(second->events, 1);
    }
    // The destroyed game's hook is gone.
    emitEvent(e);
    EXPECT_EQ(game->events, 3);
}

TEST_F(MainLoop, ServiceLookupsThroughTheGame)
{
    Ref<TestGame> game(new TestGame());
    Ref<FrameService> s(new FrameService());
    game->_addKernelService(s, nullptr);
    EXPECT_EQ(game->_getKernelService(FrameService::staticClass()), s.get());
    EXPECT_EQ(game->_getKernelServiceByName("frameservice"), s.get());
    // The game answers an unknown class name with null, while the kernel's own lookup throws.
    EXPECT_EQ(game->_getKernelServiceByName("NoSuchClass"), nullptr);
    EXPECT_THROW((void)game->getKernel()->getServiceByName("NoSuchClass"), Exception);
}

// The window's close button (the platform's close event) and SIGTERM and
// SIGINT, answered at the loop's next wait, end the process at once with 0.
TEST_F(MainLoop, ACloseRequestEndsTheProcessWithZero)
{
    registerClass<Countdown>("Countdown", "implements=update");
    registerClass<Closer>("Closer", "implements=update");
    const std::pair<const char*, std::function<void()>> requests[] = {
        {"close event", [] { emitEvent(Ref<PlatformEvent>(new PlatformEvent(EVENT_APP_CLOSE))); }},
        {"SIGTERM", [] { std::raise(SIGTERM); }},
        {"SIGINT", [] { std::raise(SIGINT); }},
    };
    for (const auto& [name, request] : requests) {
        SCOPED_TRACE(name);
        // The block runs in a child process, which keeps the exit and the signals away from the
        // test runner. Closer asks in frame 2 of at most 10, leaving several waits to answer it.
        // If none does, the loop runs out and the child exits with 7 instead of 0.
        EXPECT_EXIT(
            {
                Ref<TestGame> game(new TestGame());
                game->framesLeft = 10;
                Ref<Closer> closer(new Closer());
                closer->request = request;
                Ref<Countdown> countdown(new Countdown());
                countdown->game = game.get();
                game->_addKernelService(closer, nullptr);
                game->_addKernelService(countdown, nullptr);
                game->runLoop();
                std::_Exit(7); // the loop ended on its own: the request went unanswered
            },
            ::testing::ExitedWithCode(0), "");
    }
}
