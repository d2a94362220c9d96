/*
 * Plays the game from the title screen to victory and on into a new game by feeding keys, one step
 * at a time. winningSteps builds the route as a list of steps, each with a name, a frame bound,
 * the keys for a frame and a condition that ends it; Route's helpers make most of them. play sets
 * a frame callback that tests the current step's condition, then presses its keys, and gives back
 * an empty string or what stopped the run. Steps carry their own progress, so a list is good for a
 * single play.
 */
#include "drive/WinningRun.h"

#include "drive/HangGuard.h"

#include "components/AttackableComponent.h"
#include "components/CollidableBodyComponent.h"
#include "components/HealthComponent.h"
#include "components/PlayerComponent.h"
#include "components/ZoneComponent.h"
#include "entities/Entity.h"
#include "entities/EntitySystem.h"
#include "framework/EventService.h"
#include "framework/GameEvent.h"
#include "game/screens/TitleScreen.h"
#include "game/screens/VictoryOverlay.h"
#include "gfx/tilemap/TileMap.h"
#include "platform/media/Input.h"
#include "platform/reflect/Registry.h"
#include "scripting/GameKeys.h"
#include "scripting/actions/ShowMessageBoxAction.h"

#include <algorithm>
#include <cmath>
#include <memory>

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
    // The event service is given the callback as the string "seen", so the method has to be
    // registered under that name before play runs.
    registerClass<EventNames>("EventNames").method("seen", &EventNames::seen);
}

std::string WinningRun::play(const std::vector<Step>& steps)
{
    size_t current = 0;
    int frames = 0;
    std::string failed;
    bool handedOver = false;
    Ref<EventNames> recorder;
    const HangGuard guard(hangLimit);
    _game.onFrame = [&](int) {
        // Made on the first frame and not before run(), because the event service it registers
        // with comes up with the game. The empty Ref doubles as the sign that this is still to do.
        if (!recorder) {
            recorder = new EventNames();
            recorder->names = &events;
            for (const char* name : {"ARTIFACT_COLLECTED", "PLAYER_WON", "PLAYER_DIED",
                                     "EVENT_ENTITY_DESTROYED", "EVENT_ENTITY_DAMAGED"})
                _game._gameEventService->addCallback(name, recorder, "seen");
        }
        // Called before the step's condition, so what it notes in this frame, such as a new
        // overlay, is already there when done() reads it.
        if (everyFrame)
            everyFrame();
        // Once handOverWhen has held, handedOver keeps the run with handOver even if the condition
        // lapses. From then on handOver's answer decides whether the loop goes on, and no step or
        // bound is looked at.
        if (handOver && (handedOver || (handOverWhen && handOverWhen()))) {
            handedOver = true;
            return handOver();
        }
        if (current >= steps.size())
            return false;
        const Step& step = steps[current];
        // The condition is tested before the keys: a step that already holds presses nothing, and
        // a finished one uses up this frame, so the next step starts on the frame after with a
        // fresh frame count.
        if (step.done()) {
            pilot.release();
            reached.push_back(step.name);
            auto* health =
                pilot.player() ? pilot.player()->getComponent<HealthComponent>() : nullptr;
            // One entry per finished step, in line with reached; -1 stands for no player or no
            // health component.
            healthAt.push_back(health ? health->current_health : -1);
            ++current;
            frames = 0;
            pilot.reset();
            return true;
        }
        // The guard spans the whole run and is asked during loading too, when the frame bound
        // below does not count.
        if (guard.ranOut()) {
            failed = guard.report() + " (the run stood in the step \"" + step.name + "\")";
            return false;
        }
        // The loader's frames are the machine's, not the step's.
        const bool loading = _game.loading();
        // A bound of 30 lets the keys run in 30 frames; the 31st frame with the condition still
        // unmet fails the step. During loading the short circuit leaves the count as it is.
        if (!loading && ++frames > step.bound) {
            failed = step.name;
            return false;
        }
        if (step.keys)
            step.keys();
        if (loading)
            SteeredGame::yieldToLoader();
        return true;
    };
    runStatus = _game.run();
    // The callback holds references to this call's locals, so it must not stay set after the
    // return.
    _game.onFrame = nullptr;
    return failed;
}

std::string WinningRun::whyStopped(const std::string& failed)
{
    // A failure is either the guard's report, which can stand as it is, or a bare step name that
    // is put into a sentence here. Call it only with a failure, since an empty string would come
    // out as a step without a name.
    if (HangGuard::said(failed))
        return failed;
    return "the step \"" + failed + "\" ran out of its frames";
}

std::string WinningRun::play()
{
    Ref<GameScreen> lastNoted; // kept, so that no later screen takes its address
    auto outer = everyFrame;
    everyFrame = [&] {
        if (outer)
            outer();
        const std::string t = _game.topName();
        // Noted once for each screen object rather than each name, so the level's intro and the
        // tower's later one make two entries, while a screen that stays on top for 200 frames
        // makes one.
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

namespace {

// What each step of the route is made of. Columns and rows are cells of the
// room of the zone the player is in (a zone's rectangle starts at its room's
// top-left cell), so the route reads like the level sources.
struct Route
{
    SteeredGame& game;
    Pilot& p;
    WinningRun& run;

    bool settled() const { return game._backgroundActionsService->getActionCount() == 0; }
    int64_t session(const std::string& key) const { return p.session(key); }
    bool inZone(const std::string& tag) const
    {
        // The stats entry alone is not enough, as it may stand from an earlier visit: the woods
        // are entered a second time from the grove. The room's corner must also match the zone's
        // to half a pixel, with the background actions done and the player in play.
        Entity* zone = game._entityService->getEntityByTag(tag);
        auto* z = zone ? zone->getComponent<ZoneComponent>() : nullptr;
        return z && session("stats.zones." + tag) == 1 && settled() && p.playing() &&
               std::fabs(p.left() - float(z->x_pos)) < 0.5f &&
               std::fabs(p.top() - float(z->y_pos)) < 0.5f;
    }

    /// Walks (fighting what comes) through the edge of the zone into the next.
    Step go(const std::string& name, int direction, const std::string& next, int bound = 1800)
    {
        return {name, bound, [this, direction] { p.advance(direction); },
                [this, next] { return inZone(next); }};
    }
    /// Walks, fighting, until the condition holds.
    Step until(const std::string& name, int direction, std::function<bool()> done, int bound = 1800)
    {
        return {name, bound, [this, direction] { p.advance(direction); }, std::move(done)};
    }
    /// Stops at a column of the room.
    Step to(const std::string& name, float column, int bound = 600)
    {
        // Shared by the two lambdas, which are separate objects. A frame spent fighting clears it,
        // so the step ends only after a frame in which no fight was on and steer reported the
        // column reached.
        auto settledAt = std::make_shared<bool>(false);
        return {name, bound,
                [this, column, settledAt] {
                    if (p.fight())
                        *settledAt = false;
                    else
                        *settledAt = p.steer(p.col(column));
                },
                [settledAt] { return *settledAt; }};
    }
    /// Turns to face a direction without leaving the spot.
    Step face(const std::string& name, int direction)
    {
        const uint8_t want =
            direction > 0 ? PlayerComponent::DIRECTION_RIGHT : PlayerComponent::DIRECTION_LEFT;
        // Frame 1 holds the key if the player looks the other way, frame 2 lets it go, and frame 3
        // is the first in which the condition can hold. The key gets no second try; the step then
        // just waits for the turn and the speed.
        auto pressed = std::make_shared<int>(0);
        return {name, 30,
                [this, direction, want, pressed] {
                    const bool turn = *pressed == 0 && p.state()->_direction != want;
                    p.hold(turn ? (direction > 0 ? VK_RIGHT : VK_LEFT) : 0);
                    ++*pressed;
                },
                [this, want, pressed] {
                    return *pressed > 1 && p.state()->_direction == want &&
                           p.state()->_x_speed < 0.05f;
                }};
    }
    /// A jump from a column, running towards it first, steering in the air
    /// until over the landing column; with `twice`, the second jump at the top
    /// of the first.
    Step jump(const std::string& name, int direction, float from, float over, bool twice = false,
              int bound = 600)
    {
        struct State
        {
            int phase = 0; // 0 running up, 1 in the air, 2 landed
            int airborne = 0;
            bool doubled = false;
        };
        auto st = std::make_shared<State>();
        return {name, bound,
                [this, direction, from, over, twice, st] {
                    const int key = direction > 0 ? VK_RIGHT : VK_LEFT;
                    const float x = p.x();
                    if (st->phase == 0) {
                        p.hold(key);
                        // A jump from column 20 to 23 runs right until x reaches col(20); to the
                        // left the comparison flips. A player already past the column jumps as
                        // soon as he stands on the ground.
                        const bool reached = direction > 0 ? x >= p.col(from) : x <= p.col(from);
                        if (reached && p.onGround()) {
                            tapKey(KEY_JUMP);
                            st->phase = 1;
                        }
                        return;
                    }
                    ++st->airborne;
                    const bool beyond = direction > 0 ? x >= p.col(over) : x <= p.col(over);
                    p.hold(beyond ? 0 : key);
                    // Upward speed is negative, so above -0.6 means the rise is nearly over or the
                    // fall has begun. The doubled flag keeps it to one extra tap.
                    if (twice && !st->doubled && st->airborne > 4 && p.state()->_y_speed > -0.6f) {
                        tapKey(KEY_JUMP);
                        st->doubled = true;
                    }
                    // The first frames are left out, since the player may still read as on the
                    // ground just after the tap. Touching ground anywhere ends the step, whatever
                    // the column.
                    if (st->airborne > 3 && p.onGround())
                        st->phase = 2;
                },
                [st] { return st->phase == 2; }};
    }
    /// A running jump at the enemy with the tag, steered over its middle in
    /// the air, until it has been stomped.
    Step stomp(const std::string& name, const std::string& tag, int bound = 600)
    {
        auto cooldown = std::make_shared<int>(0);
        return {name, bound,
                [this, tag, cooldown] {
                    Entity* enemy = game._entityService->getEntityByTag(tag);
                    auto* b = enemy ? enemy->getComponent<CollidableBodyComponent>() : nullptr;
                    if (!b)
                        return p.release();
                    // The player's x that puts his middle over the enemy's, taking him as 16 wide:
                    // an enemy at 100 that is 24 wide has its middle at 112, so the target is 104.
                    // In the air, 3 pixels either way count as over it.
                    const float centre = b->x_pos + b->width / 2 - 8, x = p.x();
                    if (!p.onGround()) {
                        p.hold(x < centre - 3 ? VK_RIGHT : x > centre + 3 ? VK_LEFT : 0);
                        return;
                    }
                    const bool left = x < centre;
                    const float gap = left ? b->x_pos - (x + 16) : x - (b->x_pos + b->width);
                    p.hold(left ? VK_RIGHT : VK_LEFT);
                    // The gap is between facing edges: a player at 60 with the enemy at 100 gives
                    // 100 - 76 = 24, close enough to jump. The cooldown falls only in such near
                    // frames on the ground, so the next tap comes at the 21st of them.
                    if (gap < 30.0f && --*cooldown < 0) {
                        tapKey(KEY_JUMP);
                        *cooldown = 20;
                    }
                },
                [this, tag] {
                    Entity* enemy = game._entityService->getEntityByTag(tag);
                    // An enemy may stay in the game after the stomp, so losing its
                    // AttackableComponent counts as well as vanishing.
                    return !enemy || !enemy->getComponent<AttackableComponent>();
                }};
    }
    /// Down and S on a plank: through it to what lies below.
    Step drop(const std::string& name)
    {
        auto from = std::make_shared<float>(-1.0f);
        return {name, 120,
                [this, from] {
                    p.release();
                    // A negative height means not started: the first frame notes y and feeds Down
                    // with the jump key, and later ones let Down go. From y 100 the step ends on
                    // ground below 108, so landing back on the same plank does not end it.
                    if (*from < 0) {
                        *from = p.y();
                        Input::feedKey(VK_DOWN, true);
                        tapKey(KEY_JUMP);
                    } else {
                        Input::feedKey(VK_DOWN, false);
                    }
                },
                [this, from] { return *from >= 0 && p.y() > *from + 8 && p.onGround(); }};
    }
    /// Up held before a door until the zone or the level has changed.
    Step door(const std::string& name, std::function<bool()> through, int bound = 300)
    {
        return {name, bound, [this] { p.hold(VK_UP); }, std::move(through)};
    }
    /// The attack key once (a punch, or a shuriken once found).
    Step strike(const std::string& name, std::function<bool()> done, int bound = 240)
    {
        auto cooldown = std::make_shared<int>(0);
        return {name, bound,
                [this, cooldown] {
                    p.release();
                    // The count falls every frame, so after a tap in frame 1 the next can come in
                    // frame 42, and the default 240 frames hold at most six tries. A punch still
                    // under way puts the tap off.
                    if (--*cooldown < 0 && !p.state()->_is_punching) {
                        tapKey(KEY_ATTACK);
                        *cooldown = 40;
                    }
                },
                std::move(done)};
    }
    /// A sign punched where the player stands, every box of its text typed
    /// out and closed with S, the player's input back.
    std::vector<Step> talk(const std::string& name, int boxes = 1, int direction = +1)
    {
        // A sign with two boxes makes six steps: faced, punched, then typed and closed for each
        // box.
        std::vector<Step> steps{
            face(name + ": faced", direction),
            strike(name + ": punched", [this] { return p.textBox() != nullptr; })};
        for (Step& s : listen(name, boxes))
            steps.push_back(std::move(s));
        return steps;
    }
    /// Walks on until someone speaks (the hermit greets whoever comes near).
    Step untilSpoken(const std::string& name, int direction)
    {
        return until(name, direction, [this] { return p.textBox() != nullptr; });
    }
    /// Every box of an open text typed out and closed with S, the player's
    /// input back.
    std::vector<Step> listen(const std::string& name, int boxes)
    {
        std::vector<Step> steps;
        for (int i = 0; i < boxes; ++i) {
            // D held types a character a frame, as a reader in a hurry does.
            steps.push_back({name + ": box typed", 900,
                             [this] {
                                 p.release();
                                 Input::feedKey(KEY_ATTACK, true);
                             },
                             [this] {
                                 // The condition also lets the attack key go, so that it is up
                                 // before the next step closes the box.
                                 const bool typed =
                                     p.textBox() &&
                                     p.textBox()->_state == ShowMessageBoxAction::STATE_WAITING;
                                 if (typed)
                                     Input::feedKey(KEY_ATTACK, false);
                                 return typed;
                             }});
            auto tapped = std::make_shared<bool>(false);
            steps.push_back(
                {name + ": box closed", 120,
                 [tapped] {
                     if (!*tapped)
                         tapKey(KEY_JUMP);
                     *tapped = true;
                 },
                 [this, i, boxes] {
                     // Between boxes, the next one is told from the one just closed by its state,
                     // which is not waiting yet. After the last, the box must be gone and the
                     // player's input system on again. With boxes set too high, the wait for the
                     // extra one runs out of its 120 frames.
                     if (i + 1 < boxes)
                         return p.textBox() != nullptr &&
                                p.textBox()->_state != ShowMessageBoxAction::STATE_WAITING;
                     return !p.textBox() &&
                            game._entityService->getSystem("PlayerInputSystem")->isEnabled();
                 }});
        }
        // Noted while the steps are built, not when they are played: the list names the texts the
        // route has steps for.
        run.signsRead.push_back(name);
        return steps;
    }
    /// Waits for the condition, keys released.
    Step wait(const std::string& name, std::function<bool()> done, int bound = 300)
    {
        return {name, bound, [this] { p.release(); }, std::move(done)};
    }
    bool has(const char* key) const { return session(std::string("trevok.powerups.") + key) == 1; }
    bool level(const char* name) const
    {
        // The session's level name alone does not show that the level can be played, so the
        // background actions must also be done and the player in play.
        return game._sessionDbService->getString("player.current_level") ==
                   std::string("trevok.levels.") + name &&
               settled() && p.playing();
    }
};

void append(std::vector<Step>& to, std::vector<Step> more)
{
    for (Step& s : more)
        to.push_back(std::move(s));
}

} // namespace

std::vector<Step> WinningRun::winningSteps()
{
    SteeredGame& game = _game;
    Pilot& p = pilot;
    auto r = std::make_shared<Route>(Route{game, p, *this});
    // Route's helpers capture a bare pointer to it in their steps, so it has to live as long as
    // they are played; the WinningRun keeps it.
    _route = r;
    // The flag lives in the lambda itself, so each call to tapOnce gives a tap of its own, and a
    // step once played taps nothing more. Build a new list for another run.
    auto tapOnce = [](int vk) {
        bool tapped = false;
        return [vk, tapped]() mutable {
            if (!tapped)
                tapKey(vk);
            tapped = true;
        };
    };
    auto title = [&game] { return dynamic_cast<TitleScreen*>(game.top()); };
    // Counts what play() without arguments notes in overlays, so this route is meant to be played
    // through it: the level's intro makes 1, the tower's 2.
    auto intros = [this] {
        return std::count(overlays.begin(), overlays.end(), "LevelIntroOverlay");
    };
    auto in = [r](const char* tag) { return [r, tag] { return r->inZone(tag); }; };
    auto has = [r](const char* key) { return [r, key] { return r->has(key); }; };

    std::vector<Step> s{
        {"the title's prompt", 400, nullptr, [=] { return title() && title()->_animFinished; }},
        {"the menu", 30, tapOnce(VK_SPACE),
         [=] { return title() && title()->_buttonStart->isVisible(); }},
        {"down to the credits", 30, tapOnce(VK_DOWN), [=] { return title()->_currentButton == 3; }},
        {"back up to start", 30, tapOnce(VK_UP), [=] { return title()->_currentButton == 1; }},
        {"start", 60, tapOnce(VK_SPACE), [&game] { return game.topName() != "TitleScreen"; }},
        {"loading and the level's intro", 2000, nullptr,
         [=, &p] { return intros() == 1 && p.playing(); }},
    };
    // The start zone: the sign, the slime, east.
    s.push_back(r->to("start: before the sign", 7.5f));
    append(s, r->talk("the start zone's sign", 2));
    s.push_back(r->to("start: over the sign", 11.0f));
    s.push_back(r->stomp("start: the slime stomped flat", "slime_overworld_start_zone_1"));
    s.push_back(r->go("start: east", +1, "overworld.zone_02"));
    // The meadow: its sign, the spiker, the pool, east.
    s.push_back(r->to("meadow: before the sign", 11.5f));
    append(s, r->talk("the meadow's sign"));
    s.push_back(r->go("meadow: the spiker, the pool, east", +1, "overworld.zone_03"));
    // The woods: the sign, down through the deck, the shuriken and the guard,
    // up the hole to the grove and back, then east over the deck.
    s.push_back(r->to("woods: before the sign", 11.5f));
    append(s, r->talk("the woods' sign"));
    s.push_back(r->to("woods: on the deck", 16.0f));
    s.push_back(r->drop("woods: down through the planks"));
    // Three things must hold at once: the shuriken picked up, no enemy found ahead with a reach of
    // 200, and the player past column 19. The pickup alone does not end the step while the guard
    // stands.
    s.push_back(r->until("woods: the shuriken and the guard", +1, [r] {
        return r->has("shuriken") && r->p.enemyAhead(+1, 200) == nullptr && r->p.x() > r->p.col(19);
    }));
    s.push_back(r->to("woods: at the hole", 11.0f));
    s.push_back(r->door("woods: up into the hole", in("overworld.zone_09")));
    s.push_back(r->until("grove: the golden heart", +1, has("heart_grove")));
    s.push_back(r->to("grove: back at the hole", 3.0f));
    s.push_back(r->door("grove: down the hole", in("overworld.zone_03")));
    s.push_back(r->to("woods: under the deck", 19.0f));
    s.push_back(r->jump("woods: up through the planks", +1, 19.0f, 21.0f));
    s.push_back(r->go("woods: east over the deck", +1, "overworld.zone_04"));
    // The river: the sign, a shuriken at the switch, the bridge, east.
    s.push_back(r->to("river: before the sign", 10.5f));
    append(s, r->talk("the river's sign", 2));
    s.push_back(r->to("river: at the gorge", 13.5f));
    s.push_back(r->face("river: facing the far bank", +1));
    // The bridge is read from the map: the switch has worked once the cell at column 15, row 4 of
    // the room holds a tile. Dividing col and row by 16 turns pixels into cells of the map, so in
    // a room starting at map column 30 this is column 45.
    s.push_back(r->strike("river: a shuriken at the switch", [r] {
        return r->p.session("stats.zones.overworld.zone_04") == 1 &&
               r->game._mapHelperService->getCurrentTilemap()->getTile(0, int(r->p.col(15) / 16),
                                                                       int(r->p.row(4) / 16)) != 0;
    }));
    s.push_back(r->go("river: over the bridge, east", +1, "overworld.zone_05"));
    // The temple's gate: the sign, the guard, back to the gate and in.
    s.push_back(r->to("gate: before the sign", 14.5f));
    append(s, r->talk("the gate's sign"));
    s.push_back(r->until("gate: the guard", +1, [r] { return r->p.x() > r->p.col(19); }));
    s.push_back(r->to("gate: at the temple's door", 13.5f));
    s.push_back(r->door(
        "gate: into the temple", [r] { return r->level("earth_temple"); }, 400));
    // The earth temple.
    // The hermit greets the player coming out of the passage, then steps up
    // onto the ledge beside him.
    s.push_back(r->untilSpoken("temple: through the passage to the hermit", +1));
    append(s, r->listen("the hermit", 2));
    s.push_back(r->wait("temple: the hermit steps aside", [r] {
        return r->p.enemyAhead(+1, 0) == nullptr && r->p.ahead(+1) == nullptr;
    }));
    s.push_back(r->go("temple: east through the passage", +1, "earth_temple.zone_02"));
    s.push_back(r->go("root cavern: bats and a spiker", +1, "earth_temple.zone_03"));
    s.push_back(
        r->until("flooded hall: to the island", +1, [r] { return r->p.x() > r->p.col(18.5f); }));
    s.push_back(r->until("flooded hall: the heart under water", +1, has("heart_temple")));
    s.push_back(r->go("flooded hall: east", +1, "earth_temple.zone_04"));
    s.push_back(r->to("shrine: before the sign", 11.5f));
    append(s, r->talk("the shrine's sign"));
    s.push_back(r->until("shrine: the winged sandals", +1, has("double_jump")));
    s.push_back(r->to("shrine: back from the wall", 16.0f));
    s.push_back(r->jump("shrine: a double jump up the wall", +1, 20.0f, 23.0f, true));
    s.push_back(r->go("shrine: east", +1, "earth_temple.zone_05"));
    s.push_back(r->to("gate hall: under the ledge", 4.0f));
    s.push_back(r->jump("gate hall: a double jump onto the ledge", +1, 5.0f, 7.5f, true));
    s.push_back(r->strike("gate hall: the switch", [r] {
        TileMap* map = r->game._mapHelperService->getCurrentTilemap();
        // The gate counts as open when its cell at column 20, row 6 shows the same tile as the
        // cell to its left, so no tile number has to be written here.
        const int column = int(r->p.col(20) / 16), row = int(r->p.row(6) / 16);
        return map->getTile(0, column, row) == map->getTile(0, column - 1, row); // the back wall
    }));
    s.push_back(r->go("gate hall: through the gate, east", +1, "earth_temple.zone_06"));
    s.push_back(r->to("sanctum: before the altar", 8.5f));
    s.push_back(r->jump("sanctum: a double jump onto the altar", +1, 9.0f, 11.5f, true));
    s.push_back(r->until("sanctum: the earth artifact", +1, has("earth_artifact")));
    s.push_back(r->to("sanctum: at the arch", 22.5f, 900));
    s.push_back(r->door(
        "sanctum: up to the gate", [r] { return r->level("overworld"); }, 400));
    // Back in the overworld: up the cliff to the lake, the cave, the cliffs.
    s.push_back(r->to("gate: back from the cliff", 16.5f));
    s.push_back(r->jump("gate: a double jump up the cliff", +1, 19.5f, 22.0f, true));
    s.push_back(r->go("gate: east to the lake", +1, "overworld.zone_07"));
    s.push_back(r->until("lake: the water artifact", +1, has("water_artifact"), 2400));
    s.push_back(r->go("lake: east to the cave", +1, "overworld.zone_08"));
    s.push_back(r->until("cave: over the first crate", +1,
                         [r] { return r->p.x() > r->p.col(10.5f) && r->p.onGround(); }));
    // Clear of the pillar hanging over the first crate: a jump under its
    // corner slides off it.
    s.push_back(r->to("cave: before the crate", 12.0f));
    s.push_back(r->jump("cave: onto the crate", +1, 12.0f, 13.0f));
    s.push_back(r->jump("cave: onto the plank", +1, 13.2f, 15.5f));
    s.push_back(r->until("cave: the fire artifact", +1, has("fire_artifact")));
    s.push_back(r->until("cave: down, the spiker, the second crate", +1,
                         [r] { return r->p.x() > r->p.col(24.5f) && r->p.onGround(); }));
    s.push_back(r->to("cave: at the passage", 27.5f));
    s.push_back(r->door("cave: up to the cliffs", in("overworld.zone_06")));
    s.push_back(r->to("cliffs: right of the island", 26.5f));
    s.push_back(r->jump("cliffs: a double jump onto the island", -1, 26.5f, 24.0f, true));
    s.push_back(r->until("cliffs: the wind artifact", -1, has("wind_artifact")));
    s.push_back(r->until("cliffs: west to the vines", -1,
                         [r] { return r->p.x() < r->p.col(4.0f) && r->p.onGround(); }));
    s.push_back(r->to("cliffs: at the vines", 2.5f));
    s.push_back(r->door("cliffs: down the vines", in("overworld.zone_02")));
    s.push_back(r->go("meadow: back west", -1, "overworld.start_zone", 2400));
    // Presses nothing and holds at once: the step is there to note what doorTeleporter gives
    // before the player walks up to the door.
    s.push_back({"the door open", 60, nullptr, [this, &p] {
                     doorOpen = p.doorTeleporter();
                     return true;
                 }});
    s.push_back(r->to("start: at the door", 5.5f, 900));
    s.push_back({"up at the door", 300, [&p] { p.hold(VK_UP); },
                 [this, &p, r] {
                     // Written each time the condition is tested, so what stays is the player's x
                     // in the frame where the session first named the tower.
                     doorX = p.x();
                     return r->game._sessionDbService->getString("player.current_level") ==
                            "trevok.levels.tower_of_doom";
                 }});
    s.push_back(
        {"the tower's intro", 2000, nullptr, [=, &p] { return intros() == 2 && p.playing(); }});
    // The tower, floor by floor.
    s.push_back(r->to("hall: before the sign", 4.5f));
    append(s, r->talk("the hall's sign"));
    s.push_back(r->until("hall: the spiker", +1, [r] { return r->p.x() > r->p.col(16); }));
    s.push_back(r->to("hall: at the stairs", 24.5f));
    s.push_back(r->door("hall: up", in("tower_of_doom.zone_02")));
    s.push_back(r->until("armoury: to the crate", +1,
                         [r] { return r->p.y() < r->p.row(5.5f) && r->p.onGround(); }));
    s.push_back(r->jump("armoury: onto the planks", +1, 6.5f, 9.0f));
    s.push_back(r->until("armoury: along the planks, down into the lane", +1,
                         [r] { return r->p.x() > r->p.col(22) && r->p.onGround(); }));
    s.push_back(r->to("armoury: at the stairs", 24.5f));
    s.push_back(r->door("armoury: up", in("tower_of_doom.zone_03")));
    s.push_back(r->until("furnace: the guard, over the buttress", +1,
                         [r] { return r->p.x() > r->p.col(24) && r->p.onGround(); }));
    s.push_back(r->to("furnace: at the stairs", 29.5f));
    s.push_back(r->door("furnace: up", in("tower_of_doom.zone_04")));
    s.push_back(r->to("gallery: before the ledge", 6.5f));
    s.push_back(r->jump("gallery: a double jump onto the ledge", +1, 8.0f, 11.0f, true));
    s.push_back(r->until("gallery: the golden heart", +1, has("heart_tower")));
    s.push_back(r->until("gallery: the bats", +1, [r] { return r->p.x() > r->p.col(25); }));
    s.push_back(r->to("gallery: at the stairs", 26.5f));
    s.push_back(r->door("gallery: up", in("tower_of_doom.zone_05")));
    s.push_back(r->until(
        "cistern: through the water, the bat", +1,
        [r] { return r->p.x() > r->p.col(26.5f) && r->p.enemyAhead(+1, 200) == nullptr; }, 2400));
    s.push_back(r->to("cistern: at the stairs", 27.5f));
    s.push_back(r->door("cistern: up", in("tower_of_doom.zone_06")));
    s.push_back(r->to("antechamber: before the sign", 6.5f));
    append(s, r->talk("the antechamber's sign"));
    s.push_back(
        r->until("antechamber: the rice balls", +1, [r] { return r->p.x() > r->p.col(17); }));
    s.push_back(r->to("antechamber: at the door", 20.5f));
    s.push_back(r->door("antechamber: up to the top", in("tower_of_doom.zone_07")));
    // Hit once, then stomped once while he stands, so that his hall shakes
    // at both; then on until he falls. A stomp's bounce may land the player
    // on his far side: on towards him, whichever side he is.
    auto bossHealth = [r]() -> int {
        // Looked up anew each time, since the boss can be gone by then. Without him the result is
        // -1, which is below both limits used here, so he must be in the hall before the first of
        // these steps; the door's step has waited for the zone to settle.
        Entity* boss = r->game._entityService->getEntityByTag("boss_1");
        auto* health = boss ? boss->getComponent<HealthComponent>() : nullptr;
        return health ? health->current_health : -1;
    };
    auto towardsTheMaster = [r, &p] {
        Entity* boss = r->game._entityService->getEntityByTag("boss_1");
        auto* b = boss ? boss->getComponent<CollidableBodyComponent>() : nullptr;
        // Compares middles, the player's being x + 8: a boss at 100 that is 32 wide has his at
        // 116, so a player at 120 (middle 128) goes left. With no boss found he goes right.
        p.advance(b && b->x_pos + b->width / 2 < p.x() + 8 ? -1 : +1);
    };
    constexpr int full = 6; // his template's max_health
    s.push_back({"the master hit once", 1200, towardsTheMaster,
                 [bossHealth] { return bossHealth() < full; }});
    Step stomped = r->stomp("the master stomped once", "boss_1", 900);
    // 6 - 2 = 4: a single shuriken leaves 4, which is not below 4, so the stomp step needs a
    // further hit.
    constexpr int hit = full - 2; // a shuriken's strength
    // Replaces the condition from stomp, which would wait for the boss to vanish or lose his
    // AttackableComponent instead of ending once his health is low enough.
    stomped.done = [bossHealth] { return bossHealth() < hit; };
    s.push_back(stomped);
    s.push_back({"the master of the tower", 3000, towardsTheMaster,
                 [&game] { return game.topName() == "VictoryOverlay"; }});
    s.push_back(
        {"the victory's prompt", 600,
         [this, &game, &p] {
             p.release();
             // Read once, in the first frame the overlay is seen here, while itemsAtVictory is
             // still negative. It has to happen before the steps below leave for the title and
             // start a new game.
             if (auto* v = dynamic_cast<VictoryOverlay*>(game.top()); v && itemsAtVictory < 0) {
                 itemsAtVictory = p.session("stats.items_collected");
                 zonesAtVictory = p.session("stats.zones_explored");
                 victoryLines = {v->_timeTaken->getText(), v->_enemiesDefeated->getText(),
                                 v->_itemsCollected->getText(), v->_zonesExplored->getText()};
             }
         },
         [&game] {
             auto* v = dynamic_cast<VictoryOverlay*>(game.top());
             return v && v->_allDone;
         }});
    // title() looks at the top screen each time it is called, so the same conditions serve the
    // second title screen, and each tapOnce has a fresh flag. After the last step, play finds no
    // step left and ends the loop without a failure.
    append(s, {
                  {"back to the title", 60, tapOnce(VK_SPACE), [=] { return title() != nullptr; }},
                  {"the new title's prompt", 400, nullptr,
                   [=] { return title() && title()->_animFinished; }},
                  {"its menu", 30, tapOnce(VK_SPACE),
                   [=] { return title() && title()->_buttonStart->isVisible(); }},
                  {"its credits chosen", 30, tapOnce(VK_DOWN),
                   [=] { return title()->_currentButton == 3; }},
                  {"and start again", 30, tapOnce(VK_UP),
                   [=] { return title()->_currentButton == 1; }},
                  {"a new game", 60, tapOnce(VK_SPACE),
                   [&game] { return game.topName() != "TitleScreen"; }},
                  {"its level", 2000, nullptr, [&p] { return p.playing(); }},
              });
    return s;
}

} // namespace kxdrive
