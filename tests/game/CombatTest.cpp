// Combat in the real start zone with a cast of the real templates, by keys
// through the gameplay screen: the slime's side knocks the player back and
// costs a heart's half, the spiker is punched to death, the rice ball and the
// shuriken are taken. And the rules' tables: hearts, damage timers, stomps.

#include "LevelLoading.h"
#include "components/AttackableComponent.h"
#include "components/CollidableBodyComponent.h"
#include "components/HealthComponent.h"
#include "components/PlayerComponent.h"
#include "components/ProjectileLauncherComponent.h"
#include "components/PropertiesComponent.h"
#include "components/RecentlyDamagedComponent.h"
#include "components/RenderBodyComponent.h"
#include "components/ScriptableComponent.h"
#include "components/ZoneTeleporterComponent.h"
#include "content/EntityFactory.h"
#include "entities/Entity.h"
#include "entities/EntitySystem.h"
#include "entities/World.h"
#include "framework/EventService.h"
#include "framework/GameEvent.h"
#include "game/Register.h"
#include "game/screens/GameOverOverlay.h"
#include "game/screens/GameplayScreen.h"
#include "game/screens/VictoryOverlay.h"
#include "game/systems/Hearts.h"
#include "gfx/VeltrumGfx.h"
#include "gfx/cameras/RenderCamera.h"
#include "gfx/requests/ImageSprite.h"
#include "lisp/Process.h"
#include "platform/Time.h"
#include "platform/media/Display.h"
#include "platform/media/Input.h"
#include "platform/reflect/Registry.h"
#include "scripting/GameKeys.h"
#include "scripting/actions/ShowMessageBoxAction.h"
#include "support/GameServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

using namespace vt;
using namespace kestrix;
using namespace kxtest;

namespace {

// An entity of the meadow's own file, there only while the meadow is the zone.
const char* const kMeadowSpiker = "spiker_overworld_zone_02_1";

/// Records the names of the events it is called for.
class EventLog : public Object
{
    VT_CLASS(EventLog, Object)
public:
    void seen(GameEvent* event)
    {
        std::string data = event && event->extra ? textOf(event->extra) : "";
        names.push_back(event->name + (data.empty() ? "" : ":" + data));
    }
    std::vector<std::string> names;
};

class Combat : public LevelLoadingTest
{
protected:
    void SetUp() override
    {
        LevelLoadingTest::SetUp();
        registerGameTypes();
        registerClass<EventLog>("EventLog").method("seen", &EventLog::seen);
        VeltrumGfx::initGraphics(220, 144, 2.0f, 60, 1, 32, 1, 3);
        openAudio();
        ASSERT_EQ(loadTheLevel(), "");
        frame(); // the sprites and hearts are made
        stage();
        for (const char* e : {"PLAYER_DAMAGED", "EVENT_ENTITY_DAMAGED", "EVENT_ENTITY_DESTROYED",
                              "EVENT_ENTITY_STOMPED"})
            events->addCallback(e, log, "seen");
    }
    /// The real start zone, its floor, door and edges, with a cast of the
    /// real templates in fixed places instead of its own entities: a sign,
    /// a slime that keeps still, a rice ball, a spiker and the shuriken.
    void stage()
    {
        ObjectBag* own = entities->getWorld()->getGroupManager()->getEntities("zone_entities");
        for (int i = 0; own && i < own->getSize(); ++i)
            if (auto* e = dynamic_cast<Entity*>(own->get(i));
                e && e->getTag() != "final_zone_door_instance" &&
                !e->getComponent<ZoneTeleporterComponent>())
                entities->getWorld()->deleteEntity(e);
        frame();
        const struct
        {
            const char *tag, *name;
            float x;
        } cast[] = {{"sign_1", "sign_base", 184},
                    {"slime_1", "slime_base", 224},
                    {"health_restore_1", "health_restore_item", 248},
                    {"spiker_1", "spiker_base", 264},
                    {"shuriken_1", "shuriken_item", 296}};
        for (const auto& c : cast) {
            Entity* e = spawnAt(c.name, c.x, 512, c.tag);
            e->removeComponentByName("path_follower");
            if (auto* text = e->getComponent<PropertiesComponent>();
                text && c.tag == std::string("sign_1"))
                text->set("text", "Find the four artifacts, then come back to the door.");
        }
        frame();
    }
    Entity* spawnAt(const char* name, float x, float y, const std::string& tag = "")
    {
        Entity* e = EntityFactory::spawnObject(content->getTemplate(name).get(), tag);
        e->getComponent<RenderBodyComponent>()->x_pos = x;
        e->getComponent<RenderBodyComponent>()->y_pos = y;
        if (auto* box = e->getComponent<CollidableBodyComponent>())
            box->x_pos = x, box->y_pos = y;
        e->refresh();
        return e;
    }
    void TearDown() override
    {
        for (int vk : {VK_LEFT, VK_RIGHT})
            Input::feedKey(vk, false);
        LevelLoadingTest::TearDown();
    }
    Entity* player() const { return entities->getEntityByTag("player"); }
    RenderBodyComponent* body() const { return player()->getComponent<RenderBodyComponent>(); }
    int heartFrame(int k) const
    {
        auto* heart = dynamic_cast<ImageSprite*>(
            rendering->getGroup("ui")->get("heart_" + std::to_string(k)));
        return heart ? heart->_frame : -1;
    }
    /// The player standing at (x, y), still, facing that way.
    void place(float x, float y, uint8_t direction)
    {
        body()->x_pos = x;
        body()->y_pos = y;
        body()->getSprite()->setPosition(x, y);
        auto* state = player()->getComponent<PlayerComponent>();
        state->_direction = direction;
        state->_x_speed = state->_y_speed = 0;
        state->_is_falling = state->_is_jumping = 0;
        state->stand();
    }
    void remove(const std::string& tag)
    {
        Entity* e = entities->getEntityByTag(tag);
        ASSERT_NE(e, nullptr) << tag;
        entities->getWorld()->deleteEntity(e);
        frames(1);
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }

    void waitForTheIntro()
    {
        for (int i = 0; i < 300 && screens->getScreens().size() > 1; ++i)
            frames(1); // keys go to the top screen
    }

    /// Right from the start until the sign stops the player, within a
    /// punch's reach.
    void walkToTheSign()
    {
        waitForTheIntro();
        Input::feedKey(VK_RIGHT, true);
        float last = -1.0f;
        for (int i = 0, still = 0; i < 300 && still < 5; ++i) {
            frames(1);
            still = body()->x_pos == last ? still + 1 : 0;
            last = body()->x_pos;
        }
        Input::feedKey(VK_RIGHT, false);
        frames(10);
        EXPECT_GT(body()->x_pos, 184.0f - 24.0f) << "stopped at the sign";
    }
    /// D; the text box that opens (Null when none).
    Ref<ShowMessageBoxAction> punch()
    {
        pressKey(KEY_ATTACK);
        for (int frame = 0; frame < 60; ++frame) {
            frames(1);
            for (const Ref<BackgroundAction>& a : actions->getActions())
                if (auto box = cast<ShowMessageBoxAction>(Ref<Object>(a)))
                    return box;
        }
        return nullptr;
    }

    Ref<EventLog> log{new EventLog()};
};

TEST_F(Combat, TheHeartRule)
{
    // 6 of 6, then 3 of 6: full, half, empty.
    EXPECT_EQ(heartFrame(1), 0);
    EXPECT_EQ(heartFrame(3), 0);
    EXPECT_EQ(hearts::frameFor(1, 3), 0);
    EXPECT_EQ(hearts::frameFor(2, 3), 1);
    EXPECT_EQ(hearts::frameFor(3, 3), 2);
    EXPECT_EQ(heartFrame(4), -1) << "max_health / 2 hearts";
}

TEST_F(Combat, TheSlimesSideKnocksBackAndAHitCostsHalfAHeart)
{
    place(208, 512, PlayerComponent::DIRECTION_RIGHT); // touching the slime's box at 224
    frames(1);
    auto* state = player()->getComponent<PlayerComponent>();
    EXPECT_LT(body()->x_pos, 208.0f) << "knocked back";
    EXPECT_LT(body()->y_pos, 512.0f) << "and up";
    EXPECT_EQ(state->_direction, PlayerComponent::DIRECTION_LEFT) << "facing the knock-back";
    frames(1); // the record is taken at the next frame
    EXPECT_EQ(player()->getComponent<HealthComponent>()->current_health, 5);
    EXPECT_EQ(heartFrame(3), 1) << "half";
    EXPECT_EQ(heartFrame(2), 0);
    EXPECT_EQ(session->getInt("player.start_health"), 5);
    ASSERT_EQ(log->names.size(), 1u);
    EXPECT_EQ(log->names.front().substr(0, 14), "PLAYER_DAMAGED");
    frames(40); // 13 runs of the 33 ms timer
    EXPECT_EQ(player()->getComponent<RecentlyDamagedComponent>(), nullptr);
}

TEST_F(Combat, AStompLeavesACorpseForItsLifespan)
{
    Entity* slime = entities->getEntityByTag("slime_1");
    ASSERT_NE(slime, nullptr);
    place(218, 500, PlayerComponent::DIRECTION_RIGHT); // the right foot above the slime
    auto* state = player()->getComponent<PlayerComponent>();
    state->_is_falling = 1;
    state->_y_speed = 2.0f;
    frames(1);
    EXPECT_TRUE(state->_is_jumping) << "bounced";
    EXPECT_EQ(state->_y_speed, -3.5f + 0.0f) << "no gravity in the stomp's frame";
    frames(1);
    EXPECT_FALSE(slime->getComponent<AttackableComponent>()) << "a harmless corpse";
    frames(30);
    EXPECT_EQ(entities->getEntityByTag("slime_1"), nullptr) << "gone after 400 ms";
    EXPECT_EQ(session->getInt("stats.enemies_defeated"), 0) << "not counted";
    EXPECT_TRUE(log->names.empty()) << "no event for a stomp death";
}

TEST_F(Combat, PunchesKillTheSpikerOneRecordAtATime)
{
    remove("health_restore_1");
    for (int punch = 0; punch < 2; ++punch) {
        place(248, 512, PlayerComponent::DIRECTION_RIGHT); // reaching the spiker at 264
        pressKey(KEY_ATTACK);
        frames(2);
        place(150, 512, PlayerComponent::DIRECTION_RIGHT); // out of its reach
        frames(40);                                        // its record expires
    }
    EXPECT_EQ(entities->getEntityByTag("spiker_1"), nullptr);
    EXPECT_EQ(session->getInt("stats.enemies_defeated"), 1);
    EXPECT_EQ(log->names,
              (std::vector<std::string>{"EVENT_ENTITY_DAMAGED:1", "EVENT_ENTITY_DESTROYED"}));
}

TEST_F(Combat, PickupsAreTakenTheirKeysWrittenFirst)
{
    remove("slime_1");
    place(232, 512, PlayerComponent::DIRECTION_RIGHT); // touching the rice ball at 248
    frames(2);
    EXPECT_EQ(entities->getEntityByTag("health_restore_1"), nullptr);
    EXPECT_EQ(player()->getComponent<HealthComponent>()->current_health, 6) << "full stays full";
    EXPECT_EQ(session->getInt("stats.items_collected"), 0) << "a restore is not counted";
    EXPECT_EQ(log->names.size(), 1u) << "the record of no damage redraws the hearts";

    place(280, 512, PlayerComponent::DIRECTION_RIGHT); // touching the shuriken at 296
    frames(2);
    EXPECT_EQ(entities->getEntityByTag("shuriken_1"), nullptr);
    EXPECT_TRUE(player()->getComponent<PlayerComponent>()->has_shuriken);
    EXPECT_EQ(session->getInt("trevok.powerups.shuriken"), 1);
    EXPECT_EQ(session->getInt("stats.items_collected"), 1);
}

/// Window pixels of the health bar's fill (green) and its background (red).
std::pair<int, int> barPixels()
{
    int green = 0, red = 0;
    for (uint32_t p : Display::readPixels(0, 0, 440, 288)) {
        green += (p & 0xFFFFFF) == 0x46A946;
        red += (p & 0xFFFFFF) == 0xAC3242;
    }
    return {green, red};
}

// A leftward launcher's shot flies over a floor enemy and knocks the player
// back; shurikens hurt the enemy, whose bar shows while it is hurt, then
// kill it, the bar going with it.
TEST_F(Combat, ALauncherShotPassesOverAnEnemyAndItsBarShowsWhileItIsHurt)
{
    for (const char* tag : {"slime_1", "health_restore_1", "spiker_1", "shuriken_1"})
        remove(tag);
    auto spawn = [&](const char* name, float x, float y) { return spawnAt(name, x, y); };
    Entity* enemy = spawn("spiker_base", 240, 512);
    auto* health = enemy->getComponent<HealthComponent>();
    health->max_health = health->current_health = 3;
    Entity* launcher = spawn("launcher_base", 300, 503);
    launcher->getComponent<ProjectileLauncherComponent>()->direction = "left";
    launcher->getComponent<ProjectileLauncherComponent>()->_current_interval = 0;
    place(200, 512, PlayerComponent::DIRECTION_RIGHT);
    player()->getComponent<PlayerComponent>()->has_shuriken = 1;

    int shotFrames = 0;
    while (body()->x_pos >= 200.0f && shotFrames < 80) {
        Display::clear(0, 0, 0);
        frame();
        ++shotFrames;
    }
    EXPECT_LT(body()->x_pos, 200.0f) << "knocked back by the shot";
    EXPECT_GT(shotFrames, 40) << "50 px at 2 a frame, over the enemy on the way";
    EXPECT_EQ(health->current_health, 3);
    EXPECT_EQ(barPixels(), std::make_pair(0, 0)) << "no bar before the enemy is hurt";
    frames(1);
    EXPECT_EQ(heartFrame(3), 1) << "half a heart gone";
    entities->getWorld()->deleteEntity(launcher);
    frames(40);

    place(200, 512, PlayerComponent::DIRECTION_RIGHT);
    pressKey(KEY_ATTACK);
    for (int i = 0; i < 12 && health->current_health == 3; ++i)
        frames(1);
    EXPECT_EQ(health->current_health, 1) << "a shuriken's 2";
    Display::clear(0, 0, 0);
    frame();
    auto [green, red] = barPixels();
    EXPECT_GT(green, 0);
    EXPECT_GT(red, green) << "a third full";
    frames(40);
    Display::clear(0, 0, 0);
    frame();
    EXPECT_EQ(barPixels(), std::make_pair(0, 0)) << "hidden once the record is over";

    place(200, 512, PlayerComponent::DIRECTION_RIGHT);
    pressKey(KEY_ATTACK);
    for (int i = 0; i < 12 && enemy->isActive(); ++i) {
        Display::clear(0, 0, 0);
        frame();
        if (enemy->isActive()) {
            EXPECT_EQ(barPixels(), std::make_pair(0, 0)) << i;
        }
    }
    EXPECT_FALSE(enemy->isActive()) << "killed by the second";
    Display::clear(0, 0, 0);
    frame();
    EXPECT_EQ(barPixels(), std::make_pair(0, 0));
}

// A stomp writes a fresh record even while one is pending, so the enemy is
// hurt once per stretch of stomps less than a record's life apart.
struct StompCase
{
    float bounce;
    int frames, offFrames, stomps;
};

class CombatStomps : public Combat, public ::testing::WithParamInterface<StompCase>
{
};

TEST_P(CombatStomps, LessThanARecordApartHurtOnce)
{
    const StompCase& c = GetParam();
    Entity* slime = entities->getEntityByTag("slime_1");
    ASSERT_NE(slime, nullptr);
    slime->getComponent<AttackableComponent>()->stomp_bounce = c.bounce;
    slime->getComponent<HealthComponent>()->current_health = 9;
    const int componentsBefore = slime->getComponents()->getSize();
    auto stompFrom = [&] {
        place(218, 500, PlayerComponent::DIRECTION_RIGHT);
        auto* state = player()->getComponent<PlayerComponent>();
        state->_is_falling = 1;
        state->_y_speed = 2.0f;
        frames(c.frames);
    };
    stompFrom();
    if (c.offFrames) {
        place(150, 512, PlayerComponent::DIRECTION_RIGHT);
        frames(c.offFrames);
        stompFrom();
    }
    int stomps = 0;
    for (const std::string& name : log->names)
        stomps += name.rfind("EVENT_ENTITY_STOMPED", 0) == 0;
    EXPECT_EQ(stomps, c.stomps);
    EXPECT_EQ(slime->getComponent<HealthComponent>()->current_health, 9 - 2 * c.stomps);
    EXPECT_LE(slime->getComponents()->getSize(), componentsBefore + 1) << "one record at most";
}

// Bounce 0 stomps every frame; 3.5 lands every 25 frames, inside 528 ms;
// 40 frames off let the record run out between two stomps.
INSTANTIATE_TEST_SUITE_P(Cadence, CombatStomps,
                         ::testing::Values(StompCase{0.0f, 60, 0, 1}, StompCase{3.5f, 180, 0, 1},
                                           StompCase{3.5f, 30, 40, 2}),
                         [](const auto& info) {
                             return std::string(info.index == 0   ? "EveryFrame"
                                                : info.index == 1 ? "Bouncing"
                                                                  : "TwoApart");
                         });

// Only a box within the player's 16 px row blocks it: a 32 px one is walked
// through, its lower 16 px block.
TEST_F(Combat, OnlyABoxInThePlayersRowBlocks)
{
    for (const char* tag : {"slime_1", "health_restore_1", "spiker_1", "shuriken_1"})
        remove(tag);
    struct Case
    {
        float y, h;
        bool blocks;
    } cases[] = {{496, 32, false}, {512, 16, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        Entity* wall = entities->createEntity();
        Ref<CollidableBodyComponent> box(new CollidableBodyComponent());
        box->x_pos = 240, box->y_pos = c.y, box->width = 16, box->height = c.h;
        box->collide_left = box->collide_right = box->collide_top = box->collide_bottom = 1;
        wall->addComponent(box);
        wall->refresh();
        place(200, 512, PlayerComponent::DIRECTION_RIGHT);
        Input::feedKey(VK_RIGHT, true);
        frames(90);
        Input::feedKey(VK_RIGHT, false);
        EXPECT_EQ(body()->x_pos < 240.0f, c.blocks) << body()->x_pos;
        entities->getWorld()->deleteEntity(wall);
        frames(1);
    }
}

// The walls between the overworld's zones lead through: a fade to black,
// the player placed in the other zone, its entities there instead.
TEST_F(Combat, EdgeTeleportersCrossBetweenTheZones)
{
    for (const char* tag : {"slime_1", "health_restore_1", "spiker_1", "shuriken_1"})
        remove(tag);
    place(280, 512, PlayerComponent::DIRECTION_RIGHT);
    Input::feedKey(VK_RIGHT, true);
    for (int i = 0; i < 120 && !entities->getEntityByTag(kMeadowSpiker); ++i)
        frames(1);
    Input::feedKey(VK_RIGHT, false);
    ASSERT_NE(entities->getEntityByTag(kMeadowSpiker), nullptr) << "zone 02's entities";
    EXPECT_EQ(entities->getEntityByTag("final_zone_door_instance"), nullptr);
    EXPECT_NEAR(body()->x_pos, 688.0f, 4.0f) << "its arrival, eleven cells in";
    EXPECT_EQ(session->getInt("stats.zones.overworld.zone_02"), 1);
    EXPECT_FLOAT_EQ(rendering->getCamera()->getBounds()->getX(), 512.0f);
    frames(40); // the fade in ends

    Input::feedKey(VK_LEFT, true);
    for (int i = 0; i < 120 && !entities->getEntityByTag("final_zone_door_instance"); ++i)
        frames(1);
    Input::feedKey(VK_LEFT, false);
    ASSERT_NE(entities->getEntityByTag("final_zone_door_instance"), nullptr) << "back";
    EXPECT_NEAR(body()->x_pos, 176.0f, 4.0f) << "its arrival, the door on screen";
    EXPECT_EQ(entities->getEntityByTag(kMeadowSpiker), nullptr);
}

// "G" gives up: the game-over overlay fades its picture in, darkens the
// level after half a second, and only once the level is dark does a Space,
// pressed early, take the game back to the title, alone on the stack.
TEST_F(Combat, GameOverWaitsForItsPromptThenReturnsToTheTitle)
{
    waitForTheIntro();
    Ref<Image> picture = resources->getImage("trevok.ui.game_over");
    ASSERT_NE(picture, nullptr);
    auto shown = [&] { return pixels(59, 24, picture->width(), picture->height()); };
    pressKey(KEY_GIVE_UP);
    frames(1);
    Ref<GameScreen> top = screens->getScreens().back(); // kept alive past its leaving
    auto* overlay = dynamic_cast<GameOverOverlay*>(top.get());
    ASSERT_NE(overlay, nullptr);
    std::vector<std::vector<uint32_t>> drawn{shown()}; // one a frame
    frames(10);
    EXPECT_GT(overlay->_gameOverText->getAlpha(), 0.15f);
    EXPECT_FLOAT_EQ(overlay->_backgroundHider->_backgroundAlpha, 0.0f) << "not before 500 ms";
    pressKey(VK_SPACE);
    int waited = 0;
    while (screens->getScreens().back() == top && waited < 300) {
        EXPECT_FALSE(overlay->_pushStart->isVisible());
        frames(1);
        drawn.push_back(shown());
        ++waited;
    }
    EXPECT_TRUE(overlay->_pushStart->isVisible()) << "Space taken once the prompt shows";
    EXPECT_GT(waited, 100) << "100 steps of 0.01 after 500 ms";
    // Its pixels come nearer their final look (the picture opaque on
    // black, a few frames before the end) at every sampled step.
    ASSERT_GT(drawn.size(), 40u);
    const std::vector<uint32_t>& last = drawn[drawn.size() - 3];
    EXPECT_GT(std::count_if(last.begin(), last.end(), [](uint32_t c) { return c != 0; }),
              std::ptrdiff_t(last.size() / 10))
        << "the picture shows on the black";
    int64_t before = distance(drawn.front(), last);
    EXPECT_GT(before, 0);
    for (size_t i : {5u, 15u, 30u, 45u}) {
        int64_t now = distance(drawn[i], last);
        EXPECT_LT(now, before) << "frame " << i;
        before = now;
    }
    std::vector<Ref<GameScreen>> left = screens->getScreens();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front()->getClass()->getName(), "TitleScreen");
}

// The victory overlay's statistics: the time, the counts and their shares
// of the fixed totals, each line on its frame once the window opens.
TEST_F(Combat, VictoryShowsItsStatisticsLineByLine)
{
    VictoryOverlay percent;
    for (const auto& [value, total, text] : std::vector<std::tuple<int, int, std::string>>{
             {1, 9, "12%"}, {11, 22, "50%"}, {9, 9, "100%"}, {0, 9, "0%"}})
        EXPECT_EQ(percent._percentage(value, total), text);
    for (const auto& [ago, text] :
         std::vector<std::pair<int64_t, std::string>>{{125000, "Time Taken: 2:05"},
                                                      {59999, "Time Taken: 0:59"},
                                                      {600000, "Time Taken: 10:00"}}) {
        VictoryOverlay timed;
        timed._sessionDb = session;
        session->setInt("stats.start_time", int64_t(millis()) - ago);
        timed.enter();
        EXPECT_EQ(timed._timeTaken->getText(), text);
    }

    for (int i = 0; i < 300 && screens->getScreens().size() > 1; ++i)
        frames(1); // the level's intro leaves
    session->setInt("stats.start_time", int64_t(millis()) - 125000);
    session->setInt("stats.enemies_defeated", 4);
    session->setInt("stats.items_collected", 1);
    session->setInt("stats.zones.zone_a", 1); // with the start zone's own key: 2 zones
    auto* gameplay = dynamic_cast<GameplayScreen*>(screens->getScreens().front().get());
    ASSERT_NE(gameplay, nullptr);
    gameplay->victory();
    frames(1);
    Ref<GameScreen> top = screens->getScreens().back();
    auto* overlay = dynamic_cast<VictoryOverlay*>(top.get());
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->_timeTaken->getText(), "Time Taken: 2:05");
    EXPECT_EQ(overlay->_enemiesDefeated->getText(), "Enemies Defeated: 4");
    EXPECT_EQ(overlay->_itemsCollected->getText(), "Items Collected: 1 (12%)");
    EXPECT_EQ(overlay->_zonesExplored->getText(), "Zones Explored: 2 (10%)");
    auto windowColoured = [&] {
        std::vector<uint32_t> window = pixels(10, 55, 200, 71);
        return std::count(window.begin(), window.end(), 0x533B1Cu);
    };
    int frame = 0;
    int64_t colouredBefore = -1;
    while (!overlay->_windowAppearing && frame < 300) {
        colouredBefore = windowColoured();
        frames(1);
        ++frame;
    }
    ASSERT_TRUE(overlay->_windowAppearing) << "the cover at three quarters";
    EXPECT_FALSE(overlay->_timeTaken->isVisible());
    EXPECT_EQ(colouredBefore, 0) << "no window before";
    frames(16); // 256 ms
    EXPECT_TRUE(overlay->_timeTaken->isVisible());
    EXPECT_FALSE(overlay->_enemiesDefeated->isVisible());
    frames(130); // past 2250 ms
    for (auto* line : {overlay->_enemiesDefeated.get(), overlay->_itemsCollected.get(),
                       overlay->_zonesExplored.get(), overlay->_pushStart.get()})
        EXPECT_TRUE(line->isVisible()) << line->getText();
    EXPECT_TRUE(overlay->_allDone);
    EXPECT_GT(windowColoured(), 2 * 200 * 2 * 71 / 2) << "the window's own colour fills it";
    pressKey(VK_SPACE);
    frames(1);
    ASSERT_EQ(screens->getScreens().size(), 1u);
    EXPECT_EQ(screens->getScreens().front()->getClass()->getName(), "TitleScreen");
}

// A level teleporter fires under a popup (the systems run beneath it): the
// level's intro, the game-over overlay, the victory overlay. Once the
// screen is black the old gameplay screen and the popup over it leave; one
// new gameplay screen and one set of systems run.
enum class Popup
{
    Intro,
    GameOver,
    Victory
};

class LevelChangeUnder : public Combat, public ::testing::WithParamInterface<Popup>
{
};

TEST_P(LevelChangeUnder, APopupLeavesOneGameplayScreen)
{
    Ref<GameScreen> old = screens->getScreens().front();
    if (GetParam() != Popup::Intro) {
        waitForTheIntro();
        if (GetParam() == Popup::GameOver)
            pressKey(KEY_GIVE_UP);
        else
            dynamic_cast<GameplayScreen*>(old.get())->victory();
        frames(1);
    }
    ASSERT_EQ(screens->getScreens().size(), 2u) << "the popup is up";
    Entity* door = entities->createEntity();
    Ref<ZoneTeleporterComponent> t(new ZoneTeleporterComponent());
    t->x_pos = int(body()->x_pos) - 8, t->y_pos = int(body()->y_pos) - 8;
    t->width = t->height = 32;
    t->target_level = "trevok.levels.overworld";
    t->target_zone = "overworld.zone_02";
    t->player_x = 360;
    door->addComponent(t);
    door->refresh();
    int waited = 0;
    while (screens->getScreens().front() == old && waited < 120) {
        frames(1);
        ++waited;
    }
    EXPECT_GT(waited, 15) << "after the 250 ms fade";
    EXPECT_EQ(session->getString("player.previous_level"), "trevok.levels.overworld");
    frames(2);
    int gameplayScreens = 0;
    for (const Ref<GameScreen>& screen : screens->getScreens()) {
        gameplayScreens += dynamic_cast<GameplayScreen*>(screen.get()) != nullptr;
        EXPECT_EQ(dynamic_cast<GameOverOverlay*>(screen.get()), nullptr);
        EXPECT_EQ(dynamic_cast<VictoryOverlay*>(screen.get()), nullptr);
    }
    EXPECT_EQ(gameplayScreens, 1);
    EXPECT_NE(screens->getScreens().front(), old);
    EXPECT_EQ(entities->getWorld()->getSystemManager()->getSystems()->getSize(),
              int(GameplayScreen::systemClassNames().size()));
    ASSERT_NE(player(), nullptr);
    EXPECT_FLOAT_EQ(body()->x_pos, 360.0f) << "the new level starts where the teleporter said";
}

INSTANTIATE_TEST_SUITE_P(Popups, LevelChangeUnder,
                         ::testing::Values(Popup::Intro, Popup::GameOver, Popup::Victory));

// The player gone while a zone change's fade runs (killed in the dark):
// the move places no one, the zone's entities still come.
TEST_F(Combat, APlayerGoneDuringAZoneFadeStillMovesTheZone)
{
    for (const char* tag : {"slime_1", "health_restore_1", "spiker_1", "shuriken_1"})
        remove(tag);
    for (int i = 0; i < 120 && actions->getActionCount() > 0; ++i)
        frames(1); // the level's fade in
    place(280, 512, PlayerComponent::DIRECTION_RIGHT);
    Input::feedKey(VK_RIGHT, true);
    const int before = actions->getActionCount();
    for (int i = 0; i < 120 && actions->getActionCount() == before; ++i)
        frames(1);
    Input::feedKey(VK_RIGHT, false);
    ASSERT_GT(actions->getActionCount(), before) << "the fade out runs";
    entities->getWorld()->deleteEntity(player());
    frames(60);
    EXPECT_EQ(player(), nullptr);
    EXPECT_NE(entities->getEntityByTag(kMeadowSpiker), nullptr) << "zone 02's entities";
    EXPECT_EQ(session->getInt("stats.zones.overworld.zone_02"), 1);
    EXPECT_FLOAT_EQ(rendering->getCamera()->getBounds()->_position->_xPos, 512.0f);
    EXPECT_EQ(actions->getActionCount(), 0) << "both fades ended";
}

// The sign in the real start zone, by keys: Right to it, D. Its box grows
// and types on its timeline while the handler's process waits; S closes it,
// the process is resumed the frame after, starts the player's input again
// and ends. The pixels under the box read back open and closed.
TEST_F(Combat, TheSignTalksWhenPunchedAndSClosesItsBox)
{
    walkToTheSign();
    const std::vector<uint32_t> closed = pixels(40, 60, 140, 24);
    const int others = scripts->getProcessCount(); // the shuriken's watch
    Ref<ShowMessageBoxAction> box = punch();
    ASSERT_NE(box, nullptr) << "the punch reached the sign";
    ASSERT_EQ(scripts->getProcessCount(), others + 1);
    Ref<Krell_Process> handler(scripts->getProcesses().back());
    EXPECT_FALSE(handler->isRunning()) << "waits for the box";
    EXPECT_FALSE(entities->getSystem("PlayerInputSystem")->isEnabled());
    // Its timeline from its first frame (a quarter of its size): full size
    // on the 4th, the first character on the 7th, then one every 3rd.
    std::vector<float> sizes{box->getBox()->_backgroundSize};
    std::vector<size_t> typed{box->getTextRequest()->getText().size()};
    for (int i = 0; i < 12; ++i) {
        frames(1);
        sizes.push_back(box->getBox()->_backgroundSize);
        typed.push_back(box->getTextRequest()->getText().size());
    }
    const size_t first = size_t(std::find(sizes.begin(), sizes.end(), 0.25f) - sizes.begin());
    ASSERT_LT(first + 9, sizes.size()) << ::testing::PrintToString(sizes);
    EXPECT_FLOAT_EQ(sizes[first + 2], 0.75f) << ::testing::PrintToString(sizes);
    EXPECT_FLOAT_EQ(sizes[first + 3], 1.0f) << ::testing::PrintToString(sizes);
    EXPECT_EQ(typed[first + 5], 0u) << ::testing::PrintToString(typed);
    EXPECT_EQ(typed[first + 6], 1u) << ::testing::PrintToString(typed);
    EXPECT_EQ(typed[first + 8], 1u) << ::testing::PrintToString(typed);
    EXPECT_EQ(typed[first + 9], 2u) << ::testing::PrintToString(typed);
    for (int i = 0; i < 400 && box->_state != ShowMessageBoxAction::STATE_WAITING; ++i)
        frames(1);
    ASSERT_EQ(box->_state, ShowMessageBoxAction::STATE_WAITING) << "typed out";
    const std::vector<uint32_t> open = pixels(40, 60, 140, 24);
    EXPECT_GT(distance(open, closed), int64_t(open.size()) * 30) << "the box covers the level";
    pressKey(KEY_JUMP);
    const int jumpsBefore = player()->getComponent<PlayerComponent>()->_is_jumping;
    int gone = -1;
    for (int i = 0; i < 60 && handler->isRunning() == false; ++i) {
        frames(1);
        if (gone < 0 && box->isFinished())
            gone = i;
    }
    EXPECT_GE(gone, 0);
    frames(2);
    EXPECT_TRUE(handler->isFinished() || scripts->getProcessCount() == others)
        << "the handler ended";
    EXPECT_TRUE(entities->getSystem("PlayerInputSystem")->isEnabled());
    EXPECT_EQ(player()->getComponent<PlayerComponent>()->_is_jumping, jumpsBefore)
        << "the S that closed the box made no jump";
    frames(60);
    for (const Ref<BackgroundAction>& a : actions->getActions())
        EXPECT_EQ(cast<ShowMessageBoxAction>(Ref<Object>(a)), nullptr) << "no box again";
    EXPECT_LT(distance(pixels(40, 60, 140, 24), closed), distance(open, closed) / 4)
        << "the level shows again";
    EXPECT_EQ(scripts->getProcessCount(), others) << "one punch, one talk";
}

// A second hit while the sign talks (a shot already on its way) opens no
// second box over the first.
TEST_F(Combat, ASignHitWhileItTalksOpensNoSecondBox)
{
    walkToTheSign();
    ASSERT_NE(punch(), nullptr);
    Entity* sign = entities->getEntityByTag("sign_1");
    ASSERT_NE(sign, nullptr);
    frames(40); // its first record runs out
    sign->addComponent(RecentlyDamagedComponent::Create(500.0f, 1));
    sign->refresh();
    frames(30);
    int boxes = 0;
    for (const Ref<BackgroundAction>& a : actions->getActions())
        boxes += cast<ShowMessageBoxAction>(Ref<Object>(a)) != nullptr;
    EXPECT_EQ(boxes, 1);
}

// A sign whose handler leaves the player's input running: the input takes
// S first, so the player jumps and the box stays open.
TEST_F(Combat, ASignThatKeepsTheInputRunningLosesItsSToAJump)
{
    auto* scriptable = entities->getEntityByTag("sign_1")->getComponent<ScriptableComponent>();
    ASSERT_NE(scriptable, nullptr);
    scriptable->_triggers->clear();
    scripts->buildAndRunScript("(add-event-listener \"sign_1\" 'event-entity-damaged"
                               " '(when (eq? %self% %target%) (display-textbox \"Hello\""
                               " '(:width 100 :height 30))))",
                               nullptr);
    walkToTheSign();
    Ref<ShowMessageBoxAction> box = punch();
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < 200 && box->_state != ShowMessageBoxAction::STATE_WAITING; ++i)
        frames(1);
    ASSERT_EQ(box->_state, ShowMessageBoxAction::STATE_WAITING);
    const float y = body()->y_pos;
    pressKey(KEY_JUMP);
    frames(5);
    EXPECT_LT(body()->y_pos, y) << "the player jumped";
    EXPECT_EQ(box->_state, ShowMessageBoxAction::STATE_WAITING) << "the box stays open";
}

} // namespace
