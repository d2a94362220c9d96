/*
 * Follows named game events from fireEvent to the event service's handlers or, when none take
 * them, on to the game object. Handlers and the game append to one shared string, so its text
 * shows both who was called and in what order. The service dispatches only while the kernel runs,
 * which is why the fixture adds it to the game and starts the kernel before a test fires anything.
 */
#include "framework/EventService.h"
#include "framework/Register.h"
#include "framework/GameBase.h"
#include "platform/reflect/Registry.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

// Each call appends one word and a space; tests clear it between steps so that a comparison covers
// only the latest event.
std::string g_log;

class Listener : public Object
{
    VT_CLASS(Listener, Object)
public:
    Ref<Object> onDied(Ref<GameEvent> e)
    {
        g_log += "listener:" + e->name + " ";
        return nullptr;
    }
};

// Sees the events that were not consumed earlier. The cast leaves out platform events that carry
// no name.
class WatchingGame : public GameBase
{
    VT_CLASS(WatchingGame, GameBase)
public:
    void handleEvent(PlatformEvent* e) override
    {
        if (auto* ge = dynamic_cast<GameEvent*>(e))
            g_log += "game:" + ge->name + " ";
    }
};

void registerEventTestTypes()
{
    registerFrameworkTypes();
    // The method has to be registered by name, because addCallback looks it up through reflection.
    registerClass<Listener>("Listener").method("onDied", &Listener::onDied);
    registerClass<WatchingGame>("WatchingGame");
}

class NamedEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerEventTestTypes();
        g_log.clear();
        game = new WatchingGame();
        events = new EventService();
        game->_addKernelService(events, nullptr);
        game->getKernel()->start();
    }
    EventHandler::Callback logAs(const std::string& tag)
    {
        // The tag is captured by value because the callback is stored and runs after logAs has
        // returned.
        return [tag](GameEvent* e) {
            g_log += tag + ":" + e->name + " ";
            return Ref<Object>();
        };
    }
    Ref<WatchingGame> game;
    Ref<EventService> events;
};

} // namespace

TEST_F(NamedEvents, HandlersInOrderConsumeTheEvent)
{
    events->addHandler("PLAYER_DIED", logAs("a"));
    events->addHandler("PLAYER_DIED", logAs("b"));
    // Both handlers run in the order they were added, and the missing "game:" word shows that the
    // event went no further.
    GameEvent::fireEvent("PLAYER_DIED");
    EXPECT_EQ(g_log, "a:PLAYER_DIED b:PLAYER_DIED ");
    g_log.clear();
    GameEvent::fireEvent("PLAYER_WON");
    EXPECT_EQ(g_log, "game:PLAYER_WON ") << "without handlers the game object sees it";
    g_log.clear();
    GameEvent::fireEvent("player_died");
    EXPECT_EQ(g_log, "game:player_died ") << "names are case-sensitive";
}

TEST_F(NamedEvents, IdsAreAllocatedOncePerName)
{
    int id = GameEventMapper::getEventId("SOME_NEW_EVENT");
    EXPECT_GE(id, int(EVENT_USER_FIRST));
    EXPECT_EQ(GameEventMapper::getEventId("SOME_NEW_EVENT"), id);
    EXPECT_NE(GameEventMapper::getEventId("some_new_event"), id);
    EXPECT_EQ(GameEventMapper::getEventName(id), "SOME_NEW_EVENT");
    // An ID that was never allocated gives an empty name rather than an error.
    EXPECT_EQ(GameEventMapper::getEventName(12345), "");
    Ref<Object> src = box("s"), extra = box("x");
    Ref<GameEvent> e = GameEvent::CreateEvent("SOME_NEW_EVENT", src, extra);
    EXPECT_EQ(e->id, id);
    EXPECT_EQ(e->source, src);
    EXPECT_EQ(e->extra, extra);
    EXPECT_EQ(e->data, 0);
}

TEST_F(NamedEvents, StoppedServiceCallsNoHandler)
{
    events->addHandler("PLAYER_DIED", logAs("a"));
    // Stopping the service keeps its handler list but takes it out of dispatch, so the event
    // passes on to the game.
    game->getKernel()->stop();
    GameEvent::fireEvent("PLAYER_DIED");
    EXPECT_EQ(g_log, "game:PLAYER_DIED ");
}

TEST_F(NamedEvents, MethodHandlersAndTheirRemoval)
{
    Ref<Listener> l(new Listener());
    // The method is found without regard to case, but the handler keeps the declared spelling, as
    // its text form shows. Removal compares with that spelling, so "ONDIED" removes nothing.
    events->addCallback("PLAYER_DIED", l, "ONDIED");
    GameEvent::fireEvent("PLAYER_DIED");
    EXPECT_EQ(g_log, "listener:PLAYER_DIED ");
    auto* h = events->getHandlers("PLAYER_DIED")->getAs<EventHandler>(0);
    EXPECT_EQ(h->toString(), "<EventHandler> Listener.onDied");
    EXPECT_EQ(EventHandler::Create(nullptr)->toString(), "<EventHandler> callback");
    EXPECT_EQ(EventHandler::CreateCallback(l, "missing")->toString(), "<EventHandler> Listener");
    // A handler whose method was not found can still be called and returns null.
    EXPECT_EQ(EventHandler::CreateCallback(l, "missing")->call(nullptr), nullptr);

    events->removeCallback("PLAYER_DIED", l.get(), "ONDIED");
    EXPECT_EQ(events->getHandlers("PLAYER_DIED")->getSize(), 1) << "method name compared exactly";
    events->removeCallback("PLAYER_DIED", l.get(), "onDied");
    EXPECT_EQ(events->getHandlers("PLAYER_DIED")->getSize(), 0);
    g_log.clear();
    GameEvent::fireEvent("PLAYER_DIED");
    EXPECT_EQ(g_log, "") << "an empty bag still consumes the event";
    // Removing single callbacks leaves an empty bag that still takes the event; this call drops
    // the bag itself, and the game sees the event again.
    events->removeEventHandlers("PLAYER_DIED");
    GameEvent::fireEvent("PLAYER_DIED");
    EXPECT_EQ(g_log, "game:PLAYER_DIED ");
}

TEST_F(NamedEvents, HandlersChangingTheListMidDispatch)
{
    events->addHandler("E", [&](GameEvent*) {
        g_log += "first ";
        // The dispatch checks the bag's size as it goes, so a handler added now still runs for the
        // same event.
        events->addHandler("E", logAs("added"));
        return Ref<Object>();
    });
    GameEvent::fireEvent("E");
    EXPECT_EQ(g_log, "first added:E ");
    g_log.clear();
    events->removeEventHandlers("E");
    events->addHandler("E", [&](GameEvent*) {
        g_log += "dropper ";
        // Drops the bag while it is being walked; "second" must still run from the bag the
        // dispatch holds.
        events->removeEventHandlers("E");
        return Ref<Object>();
    });
    events->addHandler("E", logAs("second"));
    GameEvent::fireEvent("E");
    EXPECT_EQ(g_log, "dropper second:E ") << "the running dispatch keeps its bag";
}
