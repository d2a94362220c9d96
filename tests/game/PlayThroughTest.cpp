// The game won by keys alone, from `run` on the committed data tree: the
// title, the start, the overworld's two zones, the four artifacts, the
// sign, the door, the tower and its boss, the victory and the title again,
// then a new game showing the pedestals empty. Each step holds keys until
// a condition on the game holds, bounded in frames; the keys are chosen
// from what a player sees (blocked by something: punch it when it has
// health, else jump).

#include "entities/Entity.h"
#include "entities/EntityManager.h"
#include "entities/EntitySystem.h"
#include "entities/World.h"
#include "framework/EventService.h"
#include "framework/GameEvent.h"
#include "game/Register.h"
#include "game/components/CollidableBodyComponent.h"
#include "game/components/HealthComponent.h"
#include "game/components/PlayerComponent.h"
#include "game/components/RenderBodyComponent.h"
#include "game/components/ZoneTeleporterComponent.h"
#include "game/screens/GameplayScreen.h"
#include "game/screens/TitleScreen.h"
#include "game/screens/VictoryOverlay.h"
#include "gfx/Rectangle2D.h"
#include "gfx/cameras/RenderCamera.h"
#include "gfx/tilemap/TileMap.h"
#include "platform/media/Input.h"
#include "platform/reflect/Registry.h"
#include "scripting/actions/ShowMessageBoxAction.h"

#include "SteeredGame.h"
#include "support/GameServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

using namespace vt;
using namespace kestrix;
using namespace kxtest;

namespace {

/// Records the names of the events it is told about, in order.
class EventNames : public Object
{
    VT_CLASS(EventNames, Object)
public:
    Ref<Object> seen(Ref<GameEvent> event)
    {
        names.push_back(event->name);
        return nullptr;
    }
    std::vector<std::string> names;
};

struct Step
{
    std::string name;
    int bound;                  // frames
    std::function<void()> keys; // called every frame of the step
    std::function<bool()> done; // the step ends once it holds
};

class PlayThrough : public HeadlessTest
{
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        registerGameTypes();
        SteeredGame::registerTypes();
        registerClass<EventNames>("EventNames").method("seen", &EventNames::seen);
    }
    void TearDown() override
    {
        release();
        releaseServices(game->getKernel());
        HeadlessTest::TearDown();
    }

    // --- What the player sees -----------------------------------------------------

    Entity* player() const { return game->_entityService->getEntityByTag("player"); }
    RenderBodyComponent* body() const
    {
        Entity* p = player();
        return p ? p->getComponent<RenderBodyComponent>() : nullptr;
    }
    PlayerComponent* state() const
    {
        Entity* p = player();
        return p ? p->getComponent<PlayerComponent>() : nullptr;
    }
    float x() const { return body() ? body()->x_pos : -1.0f; }
    bool onGround() const { return state() && !state()->_is_jumping && !state()->_is_falling; }
    int64_t session(const std::string& key) const { return game->_sessionDbService->getInt(key); }
    std::string top() const
    {
        GameScreen* t = game->top();
        return t ? t->getClass()->getName() : "";
    }
    bool playing() const { return top() == "GameplayScreen" && player(); }
    ShowMessageBoxAction* textBox() const
    {
        for (const Ref<BackgroundAction>& a : game->_backgroundActionsService->getActions())
            if (auto* box = dynamic_cast<ShowMessageBoxAction*>(a.get()))
                return box;
        return nullptr;
    }
    /// The box of a collidable entity just ahead in the player's row.
    Entity* ahead(int direction) const
    {
        ObjectBag* all = game->_entityService->getWorld()->getEntityManager()->getActiveEntities();
        for (int i = 0; i < all->getSize(); ++i) {
            auto* e = dynamic_cast<Entity*>(all->get(i));
            auto* b = e ? e->getComponent<CollidableBodyComponent>() : nullptr;
            if (!b || e == player())
                continue;
            const float px = x(), py = body()->y_pos;
            const bool inRow = b->y_pos < py + 16 && py < b->y_pos + b->height;
            const bool near = direction > 0
                                  ? b->x_pos >= px && b->x_pos <= px + 24
                                  : b->x_pos + b->width <= px + 2 && b->x_pos + b->width >= px - 8;
            if (inRow && near)
                return e;
        }
        return nullptr;
    }

    bool doorTeleporter() const
    {
        ObjectBag* all = game->_entityService->getWorld()->getEntityManager()->getActiveEntities();
        for (int i = 0; i < all->getSize(); ++i)
            if (auto* e = dynamic_cast<Entity*>(all->get(i)))
                if (auto* t = e->getComponent<ZoneTeleporterComponent>();
                    t && t->target_level == "trevok.levels.tower_of_doom")
                    return true;
        return false;
    }

    // --- Keys -------------------------------------------------------------------------

    void hold(int vk)
    {
        for (int k : {VK_LEFT, VK_RIGHT, VK_UP})
            if (k != vk)
                Input::feedKey(k, false);
        if (vk)
            Input::feedKey(vk, true);
    }
    void release() { hold(0); }

    /// Hold the direction; when the player stands blocked, punch what has
    /// health, jump over anything else.
    void travel(int direction)
    {
        hold(direction > 0 ? VK_RIGHT : VK_LEFT);
        const float now = x();
        stuck = std::fabs(now - lastX) < 0.01f && onGround() ? stuck + 1 : 0;
        lastX = now;
        if (stuck < 4 || cooldown > 0) {
            --cooldown;
            return;
        }
        // Against the zone's own wall the player waits for its teleporter.
        const Rectangle2D* zone = game->_renderingService->getCamera()->getBounds();
        if (direction < 0 ? now < zone->_position->_xPos + 8
                          : now + 16 > zone->_position->_xPos + zone->_width - 8)
            return;
        Entity* e = ahead(direction);
        pressKey(e && e->getComponent<HealthComponent>() ? 'D' : 'S');
        cooldown = 32;
        stuck = 0;
    }

    /// Runs the steps in order inside the game's loop; the name of the step
    /// that ran out of frames, "" when all held.
    std::string play(const std::vector<Step>& steps)
    {
        size_t current = 0;
        int frames = 0;
        std::string failed;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
        game->onFrame = [&](int) {
            if (!recorder) {
                recorder = new EventNames();
                for (const char* name :
                     {"ARTIFACT_COLLECTED", "PLAYER_WON", "PLAYER_DIED", "EVENT_ENTITY_DESTROYED"})
                    game->_gameEventService->addCallback(name, recorder, "seen");
            }
            if (everyFrame)
                everyFrame();
            if (current >= steps.size())
                return false;
            const Step& step = steps[current];
            if (step.done()) {
                release();
                reached.push_back(step.name);
                ++current;
                frames = 0;
                stuck = 0;
                cooldown = 0;
                return true;
            }
            if (++frames > step.bound || std::chrono::steady_clock::now() > deadline) {
                failed = step.name;
                return false;
            }
            if (step.keys)
                step.keys();
            if (top() == "GameplayLoadingScreen")
                std::this_thread::sleep_for(std::chrono::microseconds(200)); // the loader's turn
            return true;
        };
        EXPECT_EQ(game->run(), 0);
        return failed;
    }

    std::function<void()> everyFrame;
    Ref<SteeredGame> game{new SteeredGame()};
    Ref<EventNames> recorder;
    std::vector<std::string> reached;
    float lastX = -1.0f;
    int stuck = 0;
    int cooldown = 0;
};

TEST_F(PlayThrough, TheGameIsWonByKeysAlone)
{
    auto tapOnce = [](int vk) {
        bool tapped = false;
        return [vk, tapped]() mutable {
            if (!tapped)
                pressKey(vk);
            tapped = true;
        };
    };
    auto title = [this] { return dynamic_cast<TitleScreen*>(game->top()); };
    std::vector<std::string> overlays; // the overlays as they came up
    Ref<GameScreen> lastNoted;         // kept, so that no later screen takes its address
    auto note = [&] {
        const std::string t = top();
        if ((t == "LevelIntroOverlay" || t == "VictoryOverlay" || t == "TitleScreen") &&
            game->top() != lastNoted.get()) {
            overlays.push_back(t);
            lastNoted = game->top();
        }
    };
    everyFrame = note;
    auto intros = [&] { return std::count(overlays.begin(), overlays.end(), "LevelIntroOverlay"); };
    float doorX = -1;
    bool doorOpen = false;
    std::vector<std::string> victoryLines;
    int64_t itemsAtVictory = -1, zonesAtVictory = -1;

    const std::vector<Step> steps{
        {"the title's prompt", 400, nullptr, [&] { return title() && title()->_animFinished; }},
        {"the menu", 30, tapOnce(VK_SPACE),
         [&] { return title() && title()->_buttonStart->isVisible(); }},
        {"start", 60, tapOnce(VK_SPACE), [&] { return top() != "TitleScreen"; }},
        {"loading and the level's intro", 2000, nullptr,
         [&] { return intros() == 1 && playing(); }},
        {"east through the start zone, the shuriken taken", 3000, [&] { travel(+1); },
         [&] { return session("stats.zones.overworld.zone_02") == 1; }},
        {"the zone's fade", 60, nullptr,
         [&] { return game->_backgroundActionsService->getActionCount() == 0; }},
        {"east for the artifacts", 3000, [&] { travel(+1); },
         [&] {
             return session("trevok.powerups.earth_artifact") +
                        session("trevok.powerups.fire_artifact") +
                        session("trevok.powerups.water_artifact") +
                        session("trevok.powerups.wind_artifact") ==
                    4;
         }},
        {"back west to the plank", 3000, [&] { travel(-1); },
         [&] { return x() < 384.0f && onGround(); }},
        {"up onto the plank for the double jump", 600,
         [&] {
             release();
             if (onGround() && --cooldown < 0) {
                 pressKey('S');
                 cooldown = 40;
             }
         },
         [&] { return session("trevok.powerups.double_jump") == 1; }},
        {"west to the start zone", 3000, [&] { travel(-1); },
         [&] { return game->_entityService->getEntityByTag("sign_1") && x() < 200.0f; }},
        {"the fade back", 60, nullptr,
         [&] {
             if (game->_backgroundActionsService->getActionCount() != 0)
                 return false;
             doorOpen = doorTeleporter();
             return true;
         }},
        {"right to the sign", 600,
         [&] {
             hold(VK_RIGHT);
             stuck = std::fabs(x() - lastX) < 0.01f ? stuck + 1 : 0;
             lastX = x();
         },
         [&] { return stuck >= 3 && ahead(+1) == game->_entityService->getEntityByTag("sign_1"); }},
        {"the sign punched", 120, tapOnce('D'), [&] { return textBox() != nullptr; }},
        {"its box typed out", 900, nullptr,
         [&] { return textBox() && textBox()->_state == ShowMessageBoxAction::STATE_WAITING; }},
        {"its box closed by S", 120, tapOnce('S'),
         [&] {
             return !textBox() && game->_entityService->getSystem("PlayerInputSystem")->isEnabled();
         }},
        {"left to the door", 1200,
         [&] {
             // Walk, let the run slide out, step back when past it.
             if (x() > 112.0f && std::fabs(state()->_x_speed) < 1.0f)
                 hold(VK_LEFT);
             else if (x() < 84.0f && std::fabs(state()->_x_speed) < 1.0f)
                 hold(VK_RIGHT);
             else if (x() >= 84.0f && x() <= 108.0f)
                 release();
         },
         [&] {
             if (x() >= 84.0f && x() <= 108.0f && std::fabs(state()->_x_speed) < 0.01f &&
                 onGround()) {
                 doorX = x();
                 return true;
             }
             return false;
         }},
        {"up at the door", 300, [&] { hold(VK_UP); },
         [&] {
             return game->_sessionDbService->getString("player.current_level") ==
                    "trevok.levels.tower_of_doom";
         }},
        {"the tower's intro", 2000, nullptr, [&] { return intros() == 2 && playing(); }},
        {"stomps until the boss falls", 3000,
         [&] {
             Entity* boss = game->_entityService->getEntityByTag("boss_1");
             auto* b = boss ? boss->getComponent<CollidableBodyComponent>() : nullptr;
             if (!b)
                 return release();
             const float centre = b->x_pos + b->width / 2 - 8;
             if (!onGround()) {
                 // Steer over the boss's middle while in the air.
                 if (x() < centre - 4)
                     hold(VK_RIGHT);
                 else if (x() > centre + 4)
                     hold(VK_LEFT);
                 else
                     release();
                 return;
             }
             // On the floor: run at it, and jump before its side is reached.
             const bool left = x() < centre;
             const float gap = left ? b->x_pos - (x() + 16) : x() - (b->x_pos + b->width);
             hold(left ? VK_RIGHT : VK_LEFT);
             if (gap < 40.0f && --cooldown < 0) {
                 pressKey('S');
                 cooldown = 20;
             }
         },
         [&] { return top() == "VictoryOverlay"; }},
        {"the victory's prompt", 600,
         [&] {
             if (auto* v = dynamic_cast<VictoryOverlay*>(game->top()); v && itemsAtVictory < 0) {
                 itemsAtVictory = session("stats.items_collected");
                 zonesAtVictory = session("stats.zones_explored");
                 victoryLines = {v->_timeTaken->getText(), v->_enemiesDefeated->getText(),
                                 v->_itemsCollected->getText(), v->_zonesExplored->getText()};
             }
         },
         [&] {
             auto* v = dynamic_cast<VictoryOverlay*>(game->top());
             return v && v->_allDone;
         }},
        {"back to the title", 60, tapOnce(VK_SPACE), [&] { return title() != nullptr; }},
        {"the new title's prompt", 400, nullptr, [&] { return title() && title()->_animFinished; }},
        {"its menu", 30, tapOnce(VK_SPACE),
         [&] { return title() && title()->_buttonStart->isVisible(); }},
        {"a new game", 60, tapOnce(VK_SPACE), [&] { return top() != "TitleScreen"; }},
        {"its level", 2000, nullptr, [&] { return playing(); }},
    };
    const std::string failed = play(steps);
    ASSERT_EQ(failed, "") << "reached: " << ::testing::PrintToString(reached) << "; the player at "
                          << x() << ", health "
                          << (player() ? player()->getComponent<HealthComponent>()->current_health
                                       : -1);

    // The events in order: four artifacts, then the boss's fall winning.
    std::vector<std::string> story;
    for (const std::string& n : recorder->names)
        if (n == "ARTIFACT_COLLECTED" || n == "PLAYER_WON" || n == "PLAYER_DIED")
            story.push_back(n);
    EXPECT_EQ(story,
              (std::vector<std::string>{"ARTIFACT_COLLECTED", "ARTIFACT_COLLECTED",
                                        "ARTIFACT_COLLECTED", "ARTIFACT_COLLECTED", "PLAYER_WON"}));
    ASSERT_GE(overlays.size(), 5u);
    EXPECT_EQ(overlays[0], "TitleScreen") << "the game opens on it";
    EXPECT_EQ(std::vector<std::string>(overlays.begin() + 1, overlays.begin() + 5),
              (std::vector<std::string>{"LevelIntroOverlay", "LevelIntroOverlay", "VictoryOverlay",
                                        "TitleScreen"}));
    EXPECT_TRUE(doorOpen) << "the door's teleporter once the four were in";
    EXPECT_GE(doorX, 80.0f);
    EXPECT_LT(doorX, 112.0f);

    // The victory's lines agree with what the play took and visited.
    ASSERT_EQ(victoryLines.size(), 4u);
    VictoryOverlay shares;
    EXPECT_EQ(victoryLines[2], "Items Collected: " + std::to_string(itemsAtVictory) + " (" +
                                   shares._percentage(int(itemsAtVictory), 9) + ")");
    EXPECT_EQ(victoryLines[3], "Zones Explored: " + std::to_string(zonesAtVictory) + " (" +
                                   shares._percentage(int(zonesAtVictory), 22) + ")");
    EXPECT_EQ(itemsAtVictory, 6) << "the shuriken, the double jump, the four artifacts";
    EXPECT_EQ(zonesAtVictory, 3) << "two zones of the overworld, the tower's";

    // The new game: the pedestals empty, the session fresh.
    TileMap* map = game->_mapHelperService->getCurrentTilemap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(game->_sessionDbService->getString("player.current_level"),
              "trevok.levels.overworld");
    EXPECT_EQ(session("trevok.powerups.earth_artifact"), 0);
    for (int column = 4; column < 8; ++column)
        EXPECT_EQ(map->getTile(1, column, 30), map->getTile(1, 4, 30)) << "column " << column;
    const int pedestal = map->getTile(1, 4, 30);
    EXPECT_TRUE(pedestal < 64 || pedestal > 67) << "a pedestal, no artifact: " << pedestal;
}

} // namespace
