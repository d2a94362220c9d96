/*
 * Drives a game from its title into play, then finds, enters and crowds the zone with the most
 * entities. busiestZone and enterZone walk the zone definitions of the gameplay screen and look up
 * each one's live entity by tag, which gives them the name of its entities file. startPlaying has
 * to succeed first: without a gameplay screen the others find no zone, move nobody and spawn
 * nothing. addEnemies copies from the templates the screen holds at that moment, so the player
 * must already be in the zone to be crowded.
 */
#include "drive/Busiest.h"

#include "components/AttackableComponent.h"
#include "components/RenderBodyComponent.h"
#include "components/ZoneComponent.h"
#include "components/ZoneTeleporterComponent.h"
#include "content/ComponentTemplate.h"
#include "content/ContentDbLoader.h"
#include "content/EntityFactory.h"
#include "content/EntityTemplate.h"
#include "entities/Entity.h"
#include "game/screens/GameplayScreen.h"
#include "platform/media/Input.h"
#include "platform/text/Text.h"
#include "scripting/GameKeys.h"

#include "drive/HangGuard.h"
#include "drive/Pilot.h"

#include <cstdio>
#include <vector>

namespace kxdrive {

using namespace vt;
using namespace kestrix;

namespace {

/// The level's intro and its first frames of play, loading aside.
constexpr int kIntroFrames = 1200;

// The whole stack is searched, since another screen may lie on top. The pointer is borrowed from
// the stack.
GameplayScreen* gameplay(SteeredGame& game)
{
    for (const Ref<GameScreen>& s : game.screens()->getScreens())
        if (auto* g = dynamic_cast<GameplayScreen*>(s.get()))
            return g;
    return nullptr;
}

} // namespace

bool startPlaying(SteeredGame& game, FakeClock& clock)
{
    // The title gets at most 400 frames. Space is tapped at frames 200 and 220, and the loop ends
    // as soon as another screen is on top.
    for (int i = 0; i < 400 && game.topName() == "TitleScreen"; ++i) {
        if (i == 200 || i == 220)
            tapKey(VK_SPACE);
        game.frame(clock);
    }
    // The loader's thread runs in real time while frames step a fake clock,
    // so the frames it takes depend on the machine: they are bounded by the
    // guard against a hang alone, and give the thread its turn.
    Pilot pilot(game);
    const HangGuard guard;
    int frames = 0;
    // Loading frames leave `frames` alone, so up to 1201 frames of play pass before this gives up.
    // playing() is asked before the guard, so a player who has just arrived counts even if the
    // time is over.
    while (!pilot.playing() && frames <= kIntroFrames) {
        if (guard.ranOut()) {
            std::fprintf(stderr, "startPlaying: %s\n", guard.report().c_str());
            return false;
        }
        game.frame(clock);
        if (game.loading())
            SteeredGame::yieldToLoader();
        else
            ++frames;
    }
    return pilot.playing();
}

void busyKeys(int frame)
{
    // Frames 0 to 119 and 240 to 359 run right, 120 to 239 and 360 to 479 left. Both keys are fed
    // on each frame, so the one turned away from is released.
    const int phase = (frame / 120) % 4;
    Input::feedKey(VK_RIGHT, phase == 0 || phase == 2);
    Input::feedKey(VK_LEFT, phase == 1 || phase == 3);
    if (frame % 45 == 0)
        tapKey(KEY_JUMP);
    // Punches fall on frames 35, 105, 175 and so on; frame 315 is the first that has a jump too.
    if (frame % 70 == 35)
        tapKey(KEY_ATTACK);
}

Zone busiestZone(SteeredGame& game)
{
    // Starting at -1 lets a zone whose file spawns nothing still win over none at all. On a tie
    // the earlier definition stays.
    Zone best{"", -1};
    GameplayScreen* screen = gameplay(game);
    if (!screen)
        return {"", 0};
    for (const Ref<EntityTemplate>& t : screen->_zoneDefinitions) {
        Entity* e = game._entityService->getEntityByTag(t->getName());
        auto* zone = e ? e->getComponent<ZoneComponent>() : nullptr;
        if (!zone)
            continue;
        // Counts what the file holds rather than what is alive, so zones not yet visited compare
        // fairly with the current one.
        const int count = int(
            ContentDbLoader::loadEntityTemplates(game._contentService->getContentDb(),
                                                 "data/resource_db/levels/" + zone->entities_file)
                .size());
        if (count > best.entities)
            best = {t->getName(), count};
    }
    return best.entities < 0 ? Zone{"", 0} : best;
}

void enterZone(SteeredGame& game, const std::string& zone)
{
    GameplayScreen* screen = gameplay(game);
    Entity* z = game._entityService->getEntityByTag(zone);
    auto* zc = z ? z->getComponent<ZoneComponent>() : nullptr;
    if (!screen || !zc)
        return;
    Ref<ZoneTeleporterComponent> to(new ZoneTeleporterComponent());
    to->target_zone = zone;
    // The landing place when no teleporter below qualifies.
    to->player_x = zc->x_pos + 40;
    to->player_y = zc->y_pos + 96;
    // Where the level's own teleporters into the zone put the player.
    for (const Ref<EntityTemplate>& t : screen->_zoneDefinitions) {
        Entity* other = game._entityService->getEntityByTag(t->getName());
        auto* oc = other ? other->getComponent<ZoneComponent>() : nullptr;
        if (!oc)
            continue;
        for (const Ref<EntityTemplate>& e :
             ContentDbLoader::loadEntityTemplates(game._contentService->getContentDb(),
                                                  "data/resource_db/levels/" + oc->entities_file)) {
            Ref<ComponentTemplate> c = e->getComponentTemplate("zone_teleporter");
            // Fields are text, hence the comparison with "0". A teleporter that names a level is
            // passed over, and of several that fit the last one decides, as the loop runs on.
            if (c && c->getFieldValue("target_zone") == zone &&
                c->getFieldValue("player_x") != "0" && c->getFieldValue("target_level").empty()) {
                to->player_x = int(textToInt(c->getFieldValue("player_x")));
                to->player_y = int(textToInt(c->getFieldValue("player_y")));
            }
        }
    }
    screen->moveToZone(to.get());
}

int addEnemies(SteeredGame& game, int copies)
{
    GameplayScreen* screen = gameplay(game);
    if (!screen)
        return 0;
    // Judged by the live entity under the template's tag, so a template whose entity is no longer
    // found is not copied.
    std::vector<Ref<EntityTemplate>> enemies;
    for (const Ref<EntityTemplate>& t : screen->_zoneEntityTemplates) {
        Entity* e = game._entityService->getEntityByTag(t->getName());
        if (e && e->getComponent<AttackableComponent>() && e->getComponent<RenderBodyComponent>())
            enemies.push_back(t);
    }
    int spawned = 0;
    for (int copy = 0; copy < copies; ++copy)
        for (const Ref<EntityTemplate>& t : enemies)
            if (Entity* e = EntityFactory::spawnObject(t.get(), "")) {
                e->refresh();
                ++spawned;
            }
    return spawned;
}

} // namespace kxdrive
