// The gameplay screen on the real data tree: entry from the loading screen,
// zone moves, the artifact tiles, the level intro, and the loading screen's
// real loader thread.

#include "game/screens/GameplayScreen.h"
#include "components/PlayerComponent.h"
#include "components/PropertiesComponent.h"
#include "components/RenderBodyComponent.h"
#include "components/ZoneComponent.h"
#include "components/ZoneTeleporterComponent.h"
#include "content/ContentDb.h"
#include "content/EntityFactory.h"
#include "drive/HangGuard.h"
#include "entities/Entity.h"
#include "entities/EntityManager.h"
#include "entities/GroupManager.h"
#include "entities/World.h"
#include "framework/GameEvent.h"
#include "game/Register.h"
#include "game/screens/GameplayLoadingScreen.h"
#include "game/screens/LevelIntroOverlay.h"
#include "gfx/Rectangle2D.h"
#include "gfx/VeltrumGfx.h"
#include "gfx/cameras/RenderCamera.h"
#include "gfx/requests/ParallaxBackgroundRequest.h"
#include "platform/Exception.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/Display.h"
#include "platform/media/Input.h"
#include "platform/media/gfx/Draw.h"
#include "platform/reflect/Registry.h"
#include "scripting/GameKeys.h"
#include "scripting/screens/ScreenManager.h"
#include "support/GameServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace vt;
using namespace kestrix;
using namespace kxtest;

namespace {

// Drives the gameplay, level intro and loading screens on headless drivers and checks them through
// the services they change: the screen stack, session, entities, camera and tile map. Tests that
// enter a level put its data in place, start the kernel and set the session's keys before they
// push the screen, because entering reads the level, zone and start position from the session at
// once. After that, game time moves on by frame(), while the loading screen's thread works in real
// time beside it.
class Gameplay : public GameServicesTest
{
protected:
    void SetUp() override
    {
        // The base class is set up first and torn down last, so what this fixture adds lives
        // within the services' lifetime.
        GameServicesTest::SetUp();
        registerGameTypes();
        // The game's graphics set-up, on the headless drivers.
        VeltrumGfx::initGraphics(220, 144, 2.0f, 60, 1, 32, 1, 3);
        openAudio();
    }
    void TearDown() override
    {
        // Input is shared by the whole process, so a test that ended with the key held would leave
        // the next one running right.
        Input::feedKey(VK_RIGHT, false);
        GameServicesTest::TearDown();
    }

    /// What the loading screen does, on this thread.
    void loadData()
    {
        content->addComponentsFile("data/content_db/components.vask");
        content->addTemplateDirectory("data/content_db/");
        content->loadContent();
        // The categories are taken from the loading screen itself, so the tests load the same set
        // as the game without a second list to keep up.
        for (const std::string& category : GameplayLoadingScreen::categories())
            resources->loadResourceFile("data/resource_db/" + category + "/resources.vask", true);
    }
    // Expects loaded data and a started kernel. The level key must be set before addScreen, which
    // enters the screen during the call: callers look at the player, camera and stack without
    // running a frame.
    Ref<GameplayScreen> play()
    {
        session->set("player.current_level", box("trevok.levels.overworld"));
        Ref<GameplayScreen> screen(new GameplayScreen());
        screens->addScreen(screen, 1);
        return screen;
    }
    // Names run from the bottom of the stack to the top, so an overlay comes after the screen it
    // lies over.
    std::vector<std::string> stack() const
    {
        std::vector<std::string> names;
        for (const Ref<IGameScreen>& screen : screens->_screenManager->getScreens())
            names.push_back(screen->getClass()->getName());
        return names;
    }
    Entity* player() const { return entities->getEntityByTag("player"); }
    /// A zone of the level as its zones file gives it; Null when none.
    const ZoneComponent* zone(const std::string& tag) const
    {
        Entity* e = entities->getEntityByTag(tag);
        return e ? e->getComponent<ZoneComponent>() : nullptr;
    }
    // Reaches the gameplay screen even while the intro lies on top of it. The stack must not be
    // empty, since front() is taken unchecked; the result is null when the lowest screen is of
    // another class.
    GameplayScreen* bottom() const
    {
        return dynamic_cast<GameplayScreen*>(screens->_screenManager->getScreens().front().get());
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
};

// The session holds no "player.current_zone" here, so the level's own start zone is used, and the
// fade and the intro come with it.
TEST_F(Gameplay, EnteredFromTheLoadingScreen)
{
    loadData();
    kernel->start();
    Ref<GameplayScreen> screen = play();
    EXPECT_EQ(stack(), (std::vector<std::string>{"GameplayScreen", "LevelIntroOverlay"}));
    for (const char* group : {"background", "map_background", "map_middle", "sprites", "map_front",
                              "foreground", "ui", "effects"})
        EXPECT_NE(rendering->getGroup(group), nullptr) << group;
    RenderCamera* camera = rendering->getCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->getWidth(), 440.0f);
    EXPECT_EQ(camera->getHeight(), 144.0f);
    const ZoneComponent* start = zone("overworld.start_zone");
    ASSERT_NE(start, nullptr);
    // The expected bounds are read from the zone's entity and not written as numbers, so the test
    // still holds when the zone is moved or resized in the data.
    EXPECT_EQ(camera->getBounds()->_position->_yPos, float(start->y_pos));
    EXPECT_EQ(camera->getBounds()->_width, float(start->width));
    // Entering a zone counts a visit under "stats.zones." followed by the zone's tag.
    EXPECT_EQ(session->getInt("stats.zones.overworld.start_zone"), 1);
    EXPECT_EQ(actions->getActions().size(), 1u) << "the fade from black";
    ASSERT_NE(player(), nullptr);
    EXPECT_TRUE(player()->getComponent<RenderBodyComponent>()->getSprite());

    // Keys: run right, jump.
    float x0 = player()->getComponent<RenderBodyComponent>()->x_pos;
    Input::feedKey(VK_RIGHT, true);
    frames(30);
    Input::feedKey(VK_RIGHT, false);
    EXPECT_GT(player()->getComponent<RenderBodyComponent>()->x_pos, x0 + 10);
    pressKey(KEY_JUMP);
    frames(3);
    EXPECT_TRUE(player()->getComponent<PlayerComponent>()->_is_jumping);
    // A frame is 16 ms, so with the 33 frames already run this makes 233 frames or 3728 ms: past
    // the intro's 3000 ms, and long enough for the jump to come down again.
    frames(200); // the intro leaves after 3 s
    EXPECT_EQ(stack(), (std::vector<std::string>{"GameplayScreen"}));
    EXPECT_EQ(player()->getComponent<RenderBodyComponent>()->y_pos, 512.0f) << "landed";
}

// A zone in the session marks an arrival from another level: the player is put at the given
// position in that zone, and neither fade nor intro is added.
TEST_F(Gameplay, EnteredAfterALevelChangeGoesStraightToTheZone)
{
    loadData();
    kernel->start();
    session->set("player.current_zone", box("overworld.zone_02"));
    session->setInt("player.start_x", 560);
    session->setInt("player.start_y", 500);
    play();
    EXPECT_EQ(stack(), (std::vector<std::string>{"GameplayScreen"})) << "no intro";
    EXPECT_TRUE(actions->getActions().empty()) << "no fade";
    // The three keys serve one entry only. If they stayed, the next gameplay screen would find
    // them and go to this zone again.
    for (const char* key : {"player.current_zone", "player.start_x", "player.start_y"})
        EXPECT_FALSE(session->get(key)) << key;
    EXPECT_EQ(player()->getComponent<RenderBodyComponent>()->x_pos, 560.0f);
    EXPECT_EQ(player()->getComponent<RenderBodyComponent>()->y_pos, 500.0f);
    EXPECT_EQ(rendering->getCamera()->getBounds()->_position->_xPos,
              float(zone("overworld.zone_02")->x_pos));
    EXPECT_EQ(session->getInt("stats.zones.overworld.zone_02"), 1);
    // The start zone is not passed through on the way, so its visit count stays at 0.
    EXPECT_EQ(session->getInt("stats.zones.overworld.start_zone"), 0);
}

TEST_F(Gameplay, ALevelWithAnUnknownBackgroundAndNoMusic)
{
    loadData();
    TempDir dir;
    // The level borrows the map, tileset and zones of the real overworld, which is why loadData
    // comes first. It has no music_name, and its background names nothing known.
    resources->loadResourceFile(
        dir.write(
            "levels.vask",
            "[resources] { namespace = test.levels; [t:r, n:plain] { type = game_level; title = "
            "Plain; map_name = trevok.tilesets.overworld_map; tileset = "
            "trevok.tilesets.overworld_tileset; tileset_image = trevok.tilesets.overworld_image; "
            "zones_file = overworld/zones.vask; background = none; start_zone = "
            "overworld.start_zone; } }"),
        true);
    kernel->start();
    session->set("player.current_level", box("test.levels.plain"));
    screens->addScreen(Ref<GameScreen>(new GameplayScreen()), 1);
    RenderGroup* background = rendering->getGroup("background");
    // The group still gets its one parallax request; an unknown background shows as an empty layer
    // list and not as a missing request.
    ASSERT_EQ(background->_items.size(), 1u);
    auto parallax = cast<ParallaxBackgroundRequest>(Ref<Object>(background->_items.front()));
    ASSERT_TRUE(parallax);
    EXPECT_TRUE(parallax->_layers.empty()) << "no layers for an unknown name";
    EXPECT_EQ(audio->getMusicChannel(), nullptr) << "no music";
    screens->leaveAllScreens();
    EXPECT_EQ(rendering->getGroup("sprites"), nullptr) << "the groups go with the screen";

    session->set("player.current_level", box("test.levels.missing"));
    // The level is looked up while the screen is being added, so the exception comes out of
    // addScreen itself. FAIL is reached only when that call returns normally.
    try {
        screens->addScreen(Ref<GameScreen>(new GameplayScreen()), 1);
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid level: test.levels.missing");
    }
}

TEST_F(Gameplay, ALevelWithoutItsBackgroundIsClearedEachFrame)
{
    // What the last frame left on the screen must not show through where
    // no background layer draws: the screen is painted white, then one
    // frame of play is drawn over it.
    loadData();
    TempDir dir;
    resources->loadResourceFile(
        dir.write("levels.vask",
                  "[resources] { namespace = test.levels; [t:r, n:plain] { type = game_level; "
                  "map_name = trevok.tilesets.overworld_map; tileset = "
                  "trevok.tilesets.overworld_tileset; tileset_image = "
                  "trevok.tilesets.overworld_image; zones_file = overworld/zones.vask; "
                  "background = none; start_zone = overworld.start_zone; } }"),
        true);
    kernel->start();
    // Gives the share of pixels still pure white after one frame drawn over a white screen. It
    // takes all screens off at the end, so it can be called once per level.
    auto whiteLeft = [&](const std::string& level) {
        session->set("player.current_level", box(level));
        // Straight into the zone: no fade from black, no intro over the level.
        session->set("player.current_zone", box("overworld.start_zone"));
        // Set again on each call, together with the zone, because entering a level takes these
        // keys out of the session.
        session->setInt("player.start_x", 32);
        session->setInt("player.start_y", 512);
        screens->addScreen(Ref<GameScreen>(new GameplayScreen()), 1);
        frames(2);
        Draw::setClsColor(255, 255, 255);
        Draw::cls();
        // Back to black before the frame is drawn: a clear that used the standing colour would
        // otherwise paint white itself and be counted as left over.
        Draw::setClsColor(0, 0, 0);
        frame();
        const std::vector<uint32_t> shown = Display::readPixels(0, 0, 440, 288);
        size_t white = 0;
        // The mask drops the top byte, so only the three colour bytes decide whether a pixel is
        // white.
        for (uint32_t p : shown)
            white += (p & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
        screens->leaveAllScreens();
        return double(white) / double(shown.size());
    };
    // The area is 440 x 288 = 126720 pixels, so a share below 0.02 allows at most 2534 white ones.
    // This level has no background layers, so the cover cannot come from them.
    EXPECT_LT(whiteLeft("test.levels.plain"), 0.02);
    EXPECT_LT(whiteLeft("trevok.levels.overworld"), 0.02) << "its own background covers it";
}

// Comparing whole vectors checks the names, their number and their order at once, so a system
// added, dropped or moved in the table must be changed here too. No level is needed, only the
// registered types.
TEST_F(Gameplay, TheSystemsRunInTheTablesOrder)
{
    const std::vector<std::string> all24 = {"ResourceLoaderSystem",
                                            "ScriptInitializerSystem",
                                            "HealthBarInitializerSystem",
                                            "ResourceSweeperSystem",
                                            "ScriptableEventSweeperSystem",
                                            "HealthBarSweeperSystem",
                                            "ParticleSweeperSystem",
                                            "PowerupInitializerSystem",
                                            "PlayerAbilitiesInitializerSystem",
                                            "VictoryCheckerSystem",
                                            "PlayerInputSystem",
                                            "PlayerMovementSystem",
                                            "PlayerHealthSystem",
                                            "DamageTimerSystem",
                                            "EntityHealthSystem",
                                            "HealthBarSyncSystem",
                                            "HealthBarVisibilitySystem",
                                            "FollowPathSystem",
                                            "ParticleGeneratorSystem",
                                            "ProjectileLauncherSystem",
                                            "EntityLifespanSystem",
                                            "ScriptableDestroySystem",
                                            "ProjectileSystem",
                                            "ZoneTeleporterSystem"};
    EXPECT_EQ(GameplayScreen::systemClassNames(), all24);
    // A name in the table is of use only if a class is registered under it, so each one is looked
    // up in the registry as well.
    for (const std::string& name : all24)
        EXPECT_NE(Class::forName(name), nullptr) << name;
}

TEST_F(Gameplay, MovingToAZoneReplacesItsEntitiesAndBoundsTheCamera)
{
    loadData();
    kernel->start();
    play();
    // Shows that the door is there before the move; without this the null check after it would
    // pass even if the door had never been made.
    ASSERT_NE(entities->getEntityByTag("final_zone_door_instance"), nullptr);
    // A component made by hand and attached to no entity is enough for moveToZone, which is given
    // the target zone and the player's place through it.
    Ref<ZoneTeleporterComponent> to(new ZoneTeleporterComponent());
    const float meadow = float(zone("overworld.zone_02")->x_pos);
    to->target_zone = "overworld.zone_02";
    // The player's position is in world coordinates, not relative to the zone, so the zone's left
    // edge is added to the offset of 48.
    to->player_x = int(meadow) + 48;
    to->player_y = 512;
    bottom()->moveToZone(to.get());
    EXPECT_EQ(entities->getEntityByTag("final_zone_door_instance"), nullptr) << "the old zone's";
    EXPECT_NE(entities->getEntityByTag("spiker_overworld_zone_02_1"), nullptr) << "the meadow's";
    EXPECT_EQ(rendering->getCamera()->getBounds()->_position->_xPos, meadow);
    EXPECT_EQ(player()->getComponent<RenderBodyComponent>()->x_pos, meadow + 48);
    EXPECT_EQ(session->getInt("stats.zones.overworld.zone_02"), 1);
    // With a tag that no zone has, the visit is still counted, but the camera keeps the bounds of
    // the zone entered before.
    to->target_zone = "overworld.nowhere";
    bottom()->moveToZone(to.get());
    EXPECT_EQ(session->getInt("stats.zones.overworld.nowhere"), 1) << "only the key";
    EXPECT_EQ(rendering->getCamera()->getBounds()->_position->_xPos, meadow);
}

// The final zone's door opens only on a move into the overworld's start
// zone once the four artifacts are in; it then leads to the tower.
TEST_F(Gameplay, TheDoorOpensIntoTheTowerOnlyWithItsConditions)
{
    loadData();
    kernel->start();
    play();
    // Lists the teleporters that lead to another level as "level zone x,y". Slots in the bag can
    // be null and are skipped, and so are teleporters with an empty target_level, which move the
    // player within the level.
    auto doors = [&] {
        std::vector<std::string> out;
        ObjectBag* active = entities->getWorld()->getEntityManager()->getActiveEntities();
        for (int id = 0; id < active->getSize(); ++id)
            if (auto* e = static_cast<Entity*>(active->get(id)))
                if (auto* t = e->getComponent<ZoneTeleporterComponent>();
                    t && !t->target_level.empty())
                    out.push_back(t->target_level + " " + t->target_zone + " " +
                                  std::to_string(t->x_pos) + "," + std::to_string(t->y_pos));
        return out;
    };
    struct Case
    {
        int allArtifacts;
        const char* zone;
        size_t doors;
    };
    size_t expected = 0;
    // The first case lacks the artifacts and the second is the wrong zone; only the third meets
    // both conditions. The expected total therefore runs 0, 0, 1.
    for (const Case& c : {Case{0, "overworld.start_zone", 0}, Case{1, "overworld.zone_02", 0},
                          Case{1, "overworld.start_zone", 1}}) {
        // The flag is set directly here; in play it follows from the four artifacts when
        // ARTIFACT_COLLECTED is fired.
        session->setInt("player.can_enter_final_zone", c.allArtifacts);
        Ref<ZoneTeleporterComponent> to(new ZoneTeleporterComponent());
        to->target_zone = c.zone;
        to->player_x = 150;
        to->player_y = 512;
        bottom()->moveToZone(to.get());
        expected += c.doors; // the teleporters are no zone's entities: they stay
        EXPECT_EQ(doors().size(), expected) << c.allArtifacts << " " << c.zone;
    }
    EXPECT_EQ(doors().back(), "trevok.levels.tower_of_doom tower_of_doom.zone_01 80,496");
    // The unlocking shows on the door entity as well as in the new teleporter. Properties are kept
    // as text, hence the "0" in quotes.
    EXPECT_EQ(entities->getEntityByTag("final_zone_door_instance")
                  ->getComponent<PropertiesComponent>()
                  ->get("is_locked"),
              "0");
}

// A storm of spawns that filled the world must not keep the way to the
// tower shut: the door's teleporter is the level's own, not play's.
TEST_F(Gameplay, TheDoorStillOpensWithTheWorldFull)
{
    loadData();
    kernel->start();
    play();
    World* world = entities->getWorld();
    // Bare entities without components are enough, because the limit is on the number of live
    // entities and not on what they are.
    while (world->countEntities() < EntityFactory::kMaxLiveEntities)
        world->createEntity();
    Ref<EntityTemplate> teleporter = content->getTemplate("base_zone_teleporter");
    // Proves that the limit bites before the move: an ordinary spawn of the same teleporter
    // template is refused with null.
    ASSERT_EQ(EntityFactory::spawnObject(teleporter.get(), ""), nullptr) << "the world is full";

    session->setInt("player.can_enter_final_zone", 1);
    Ref<ZoneTeleporterComponent> to(new ZoneTeleporterComponent());
    to->target_zone = "overworld.start_zone";
    to->player_x = 150;
    to->player_y = 512;
    bottom()->moveToZone(to.get());
    // The world is still full after the move, so the door was not let in merely because the world
    // had emptied.
    EXPECT_GE(world->countEntities(), EntityFactory::kMaxLiveEntities);
    int towerDoors = 0;
    ObjectBag* active = world->getEntityManager()->getActiveEntities();
    for (int id = 0; id < active->getSize(); ++id)
        if (auto* e = static_cast<Entity*>(active->get(id)))
            if (auto* t = e->getComponent<ZoneTeleporterComponent>())
                towerDoors += t->target_level == "trevok.levels.tower_of_doom";
    EXPECT_EQ(towerDoors, 1);
}

TEST_F(Gameplay, ArtifactTilesShowTheSessionAndAreUndoneForANewGame)
{
    loadData();
    kernel->start();
    session->setInt("trevok.powerups.earth_artifact", 1);
    session->setInt("trevok.powerups.water_artifact", 1);
    Ref<GameplayScreen> first = play();
    TileMap* map = maps->getCurrentTilemap();
    // The cell between the two artifact tiles stays untouched and serves as the sample of a bare
    // pedestal. This relies on the loaded map having the same tile at 4, 5 and 6.
    const uint16_t pedestal = map->getTile(1, 5, 30);
    EXPECT_EQ(map->getTile(1, 4, 30), 64);
    EXPECT_EQ(map->getTile(1, 6, 30), 66);
    // Two artifacts of four are not enough for the flag.
    EXPECT_EQ(session->getInt("player.can_enter_final_zone"), 0);
    screens->leaveAllScreens();
    // The screen leaves before the session is reset, and play() then sets the level key again,
    // which the reset took away with the artifacts.
    session->reset();
    play();
    // Both visits share one map object, so tiles written during the first would still show in the
    // second unless they were put back.
    EXPECT_EQ(maps->getCurrentTilemap(), map) << "the same loaded map";
    EXPECT_EQ(map->getTile(1, 4, 30), pedestal) << "the loaded cells again";
    EXPECT_EQ(map->getTile(1, 6, 30), pedestal);
    for (const char* key : {"trevok.powerups.fire_artifact", "trevok.powerups.wind_artifact",
                            "trevok.powerups.earth_artifact", "trevok.powerups.water_artifact"})
        session->setInt(key, 1);
    // Fired after all four keys are in, because the event carries no artifact and the screen has
    // to find them in the session.
    GameEvent::fireEvent("ARTIFACT_COLLECTED", nullptr, nullptr);
    EXPECT_EQ(session->getInt("player.can_enter_final_zone"), 1);
}

TEST_F(Gameplay, TheLevelIntroSlidesInWaitsAndLeaves)
{
    // No data is loaded: the intro stands alone on the stack and needs only its title.
    kernel->start();
    Ref<LevelIntroOverlay> intro(new LevelIntroOverlay());
    intro->setTitle("Overworld");
    screens->addScreen(intro, 1);
    frames(15); // 240 ms
    EXPECT_EQ(intro->_levelTitle->getX(), 220.0f);
    // The sixteenth frame, at 256 ms, is the first seen to move the title: 10 to the left, from
    // 220 to 210.
    frames(1);
    EXPECT_EQ(intro->_levelTitle->getX(), 210.0f);
    // At 10 a frame the remaining 210 take 21 frames, so 30 would overshoot to -90 if the title
    // did not stop at 0.
    frames(30);
    EXPECT_EQ(intro->_levelTitle->getX(), 0.0f) << "stands at 0";
    // 15 + 1 + 30 + 112 = 158 frames, or 2528 ms, so the title has just begun to leave.
    frames(112); // past 2500 ms
    EXPECT_LT(intro->_levelTitle->getX(), 0.0f) << "out to the left";
    // 198 frames in all, or 3168 ms, which is past the end of the intro.
    frames(40);
    EXPECT_TRUE(stack().empty()) << "gone after 3000 ms";
}

TEST_F(Gameplay, TheLoadingScreensThreadFillsThenTheLevelComes)
{
    // loadData is left out on purpose: filling the content and resources is the work of the loader
    // under test.
    kernel->start();
    session->set("player.current_level", box("trevok.levels.overworld"));
    Ref<GameplayLoadingScreen> loading(new GameplayLoadingScreen());
    screens->addScreen(loading, 1);
    // The loader's thread works in real time: only the guard against a
    // hang bounds it.
    const kxdrive::HangGuard guard;
    // Frames go on while the thread loads, as they do in the game, and the short sleep leaves the
    // thread time to work between them.
    while (!loading->isFinished() && !guard.ranOut()) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(loading->isFinished()) << guard.report();
    EXPECT_EQ(loading->getProgress(), 1.0f);
    // The stack is checked only after one more frame, which gives the finished loading screen its
    // turn to hand over to the level.
    frame();
    EXPECT_EQ(stack(), (std::vector<std::string>{"GameplayScreen", "LevelIntroOverlay"}));
    size_t files = resources->getLoadedFiles().size();
    // The number follows the data tree: a resource file added to what the loader reads changes it.
    EXPECT_EQ(files, 11u);

    // A second visit reads nothing again; the bar still runs its steps.
    screens->leaveAllScreens();
    Ref<GameplayLoadingScreen> again(new GameplayLoadingScreen());
    screens->addScreen(again, 1);
    const kxdrive::HangGuard second;
    // No frames are run in this loop, so the loader has to reach its end on its own thread without
    // being driven by the screen's updates.
    while (!again->isFinished() && !second.ranOut())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(again->isFinished()) << second.report();
    EXPECT_EQ(resources->getLoadedFiles().size(), files);
    frame();

    // Taken off the stack while it loads, the screen asks its loader to
    // stop and waits for it.
    screens->leaveAllScreens();
    Ref<GameplayLoadingScreen> left(new GameplayLoadingScreen());
    screens->addScreen(left, 1);
    screens->leaveAllScreens();
    // Checked with no wait in between, so it holds only if leaving returns after the thread has
    // ended. The local Ref keeps the screen alive once the stack has let it go.
    EXPECT_TRUE(left->_loadThread->finished());
}

} // namespace
