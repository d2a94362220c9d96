#include "drive/WinningRun.h"

#include "components/CollidableBodyComponent.h"
#include "components/PlayerComponent.h"
#include "entities/Entity.h"
#include "entities/EntitySystem.h"
#include "framework/EventService.h"
#include "framework/GameEvent.h"
#include "game/screens/TitleScreen.h"
#include "game/screens/VictoryOverlay.h"
#include "platform/media/Input.h"
#include "platform/reflect/Registry.h"
#include "scripting/actions/ShowMessageBoxAction.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace kxdrive {

using namespace vt;
using namespace kestrix;

namespace {

/// Records the names of the events it is told about, in order.
class EventNames : public Object
{
    VT_CLASS(EventNames, Object)
public:
    Ref<Object> seen(Ref<GameEvent> event)
    {
        names->push_back(event->name);
        return nullptr;
    }
    std::vector<std::string>* names = nullptr;
};

} // namespace

void WinningRun::registerTypes()
{
    registerClass<EventNames>("EventNames").method("seen", &EventNames::seen);
}

std::string WinningRun::play(const std::vector<Step>& steps)
{
    size_t current = 0;
    int frames = 0;
    std::string failed;
    Ref<EventNames> recorder;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    _game.onFrame = [&](int) {
        if (!recorder) {
            recorder = new EventNames();
            recorder->names = &events;
            for (const char* name :
                 {"ARTIFACT_COLLECTED", "PLAYER_WON", "PLAYER_DIED", "EVENT_ENTITY_DESTROYED"})
                _game._gameEventService->addCallback(name, recorder, "seen");
        }
        if (everyFrame)
            everyFrame();
        if (current >= steps.size())
            return false;
        const Step& step = steps[current];
        if (step.done()) {
            pilot.release();
            reached.push_back(step.name);
            ++current;
            frames = 0;
            pilot.reset();
            return true;
        }
        if (++frames > step.bound || std::chrono::steady_clock::now() > deadline) {
            failed = step.name;
            return false;
        }
        if (step.keys)
            step.keys();
        if (_game.topName() == "GameplayLoadingScreen")
            std::this_thread::sleep_for(std::chrono::microseconds(200)); // the loader's turn
        return true;
    };
    runStatus = _game.run();
    _game.onFrame = nullptr;
    return failed;
}

std::string WinningRun::play()
{
    Ref<GameScreen> lastNoted; // kept, so that no later screen takes its address
    auto outer = everyFrame;
    everyFrame = [&] {
        if (outer)
            outer();
        const std::string t = _game.topName();
        if ((t == "LevelIntroOverlay" || t == "VictoryOverlay" || t == "TitleScreen") &&
            _game.top() != lastNoted.get()) {
            overlays.push_back(t);
            lastNoted = _game.top();
        }
    };
    const std::string failed = play(winningSteps());
    everyFrame = outer;
    return failed;
}

std::vector<Step> WinningRun::winningSteps()
{
    SteeredGame& game = _game;
    Pilot& p = pilot;
    auto tapOnce = [](int vk) {
        bool tapped = false;
        return [vk, tapped]() mutable {
            if (!tapped)
                tapKey(vk);
            tapped = true;
        };
    };
    auto title = [&game] { return dynamic_cast<TitleScreen*>(game.top()); };
    auto intros = [this] {
        return std::count(overlays.begin(), overlays.end(), "LevelIntroOverlay");
    };
    auto session = [&p](const char* key) { return p.session(key); };

    return {
        {"the title's prompt", 400, nullptr, [=] { return title() && title()->_animFinished; }},
        {"the menu", 30, tapOnce(VK_SPACE),
         [=] { return title() && title()->_buttonStart->isVisible(); }},
        {"start", 60, tapOnce(VK_SPACE), [&game] { return game.topName() != "TitleScreen"; }},
        {"loading and the level's intro", 2000, nullptr,
         [=, &p] { return intros() == 1 && p.playing(); }},
        {"east through the start zone, the shuriken taken", 3000, [&p] { p.travel(+1); },
         [=] { return session("stats.zones.overworld.zone_02") == 1; }},
        {"the zone's fade", 60, nullptr,
         [&game] { return game._backgroundActionsService->getActionCount() == 0; }},
        {"east for the artifacts", 3000, [&p] { p.travel(+1); },
         [=] {
             return session("trevok.powerups.earth_artifact") +
                        session("trevok.powerups.fire_artifact") +
                        session("trevok.powerups.water_artifact") +
                        session("trevok.powerups.wind_artifact") ==
                    4;
         }},
        {"back west to the plank", 3000, [&p] { p.travel(-1); },
         [&p] { return p.x() < 384.0f && p.onGround(); }},
        {"up onto the plank for the double jump", 600,
         [&p] {
             p.release();
             if (p.onGround() && --p.cooldown < 0) {
                 tapKey('S');
                 p.cooldown = 40;
             }
         },
         [=] { return session("trevok.powerups.double_jump") == 1; }},
        {"west to the start zone", 3000, [&p] { p.travel(-1); },
         [&game, &p] { return game._entityService->getEntityByTag("sign_1") && p.x() < 200.0f; }},
        {"the fade back", 60, nullptr,
         [this, &game, &p] {
             if (game._backgroundActionsService->getActionCount() != 0)
                 return false;
             doorOpen = p.doorTeleporter();
             return true;
         }},
        {"right to the sign", 600,
         [&p] {
             p.hold(VK_RIGHT);
             p.stuck = std::fabs(p.x() - p.lastX) < 0.01f ? p.stuck + 1 : 0;
             p.lastX = p.x();
         },
         [&game, &p] {
             return p.stuck >= 3 && p.ahead(+1) == game._entityService->getEntityByTag("sign_1");
         }},
        {"the sign punched", 120, tapOnce('D'), [&p] { return p.textBox() != nullptr; }},
        {"its box typed out", 900, nullptr,
         [&p] {
             return p.textBox() && p.textBox()->_state == ShowMessageBoxAction::STATE_WAITING;
         }},
        {"its box closed by S", 120, tapOnce('S'),
         [&game, &p] {
             return !p.textBox() &&
                    game._entityService->getSystem("PlayerInputSystem")->isEnabled();
         }},
        {"left to the door", 1200,
         [&p] {
             // Walk, let the run slide out, step back when past it.
             const float x = p.x(), speed = std::fabs(p.state()->_x_speed);
             if (x > 112.0f && speed < 1.0f)
                 p.hold(VK_LEFT);
             else if (x < 84.0f && speed < 1.0f)
                 p.hold(VK_RIGHT);
             else if (x >= 84.0f && x <= 108.0f)
                 p.release();
         },
         [this, &p] {
             const float x = p.x();
             if (x >= 84.0f && x <= 108.0f && std::fabs(p.state()->_x_speed) < 0.01f &&
                 p.onGround()) {
                 doorX = x;
                 return true;
             }
             return false;
         }},
        {"up at the door", 300, [&p] { p.hold(VK_UP); },
         [&game] {
             return game._sessionDbService->getString("player.current_level") ==
                    "trevok.levels.tower_of_doom";
         }},
        {"the tower's intro", 2000, nullptr, [=, &p] { return intros() == 2 && p.playing(); }},
        {"stomps until the boss falls", 3000,
         [&game, &p] {
             Entity* boss = game._entityService->getEntityByTag("boss_1");
             auto* b = boss ? boss->getComponent<CollidableBodyComponent>() : nullptr;
             if (!b)
                 return p.release();
             const float centre = b->x_pos + b->width / 2 - 8;
             const float x = p.x();
             if (!p.onGround()) {
                 // Steer over the boss's middle while in the air.
                 if (x < centre - 4)
                     p.hold(VK_RIGHT);
                 else if (x > centre + 4)
                     p.hold(VK_LEFT);
                 else
                     p.release();
                 return;
             }
             // On the floor: run at it, and jump before its side is reached.
             const bool left = x < centre;
             const float gap = left ? b->x_pos - (x + 16) : x - (b->x_pos + b->width);
             p.hold(left ? VK_RIGHT : VK_LEFT);
             if (gap < 40.0f && --p.cooldown < 0) {
                 tapKey('S');
                 p.cooldown = 20;
             }
         },
         [&game] { return game.topName() == "VictoryOverlay"; }},
        {"the victory's prompt", 600,
         [this, &game, session] {
             if (auto* v = dynamic_cast<VictoryOverlay*>(game.top()); v && itemsAtVictory < 0) {
                 itemsAtVictory = session("stats.items_collected");
                 zonesAtVictory = session("stats.zones_explored");
                 victoryLines = {v->_timeTaken->getText(), v->_enemiesDefeated->getText(),
                                 v->_itemsCollected->getText(), v->_zonesExplored->getText()};
             }
         },
         [&game] {
             auto* v = dynamic_cast<VictoryOverlay*>(game.top());
             return v && v->_allDone;
         }},
        {"back to the title", 60, tapOnce(VK_SPACE), [=] { return title() != nullptr; }},
        {"the new title's prompt", 400, nullptr, [=] { return title() && title()->_animFinished; }},
        {"its menu", 30, tapOnce(VK_SPACE),
         [=] { return title() && title()->_buttonStart->isVisible(); }},
        {"a new game", 60, tapOnce(VK_SPACE), [&game] { return game.topName() != "TitleScreen"; }},
        {"its level", 2000, nullptr, [&p] { return p.playing(); }},
    };
}

} // namespace kxdrive
