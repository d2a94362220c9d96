// Travel by keys alone through a two-level tree this test writes beside the
// real art: through the start zone's east edge into the second zone, back
// through its west edge, then Up at the final zone's door into the second
// level. Every step checks the screen stack, the render groups, the set of
// systems, the zone keys and the camera's bounds; after the level change
// no entity object is live twice (the old level left with its deletions
// queued, and the pool gave them out again).

#include "LevelLoading.h"
#include "components/PlayerComponent.h"
#include "components/RenderBodyComponent.h"
#include "components/ZoneTeleporterComponent.h"
#include "entities/Entity.h"
#include "entities/EntityManager.h"
#include "entities/World.h"
#include "game/Register.h"
#include "game/screens/GameplayScreen.h"
#include "gfx/VeltrumGfx.h"
#include "gfx/cameras/RenderCamera.h"
#include "platform/media/Input.h"
#include "support/GameServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace vt;
using namespace kestrix;
using namespace kxtest;

namespace {

namespace fs = std::filesystem;

const char* const kLevels = R"([resources] {
    namespace = trevok.levels;
    [t:res, n:overworld] { type = game_level; title = Overworld; music_name = trevok.music.overworld; map_name = trevok.tilesets.overworld_map; tileset = trevok.tilesets.overworld_tileset; tileset_image = trevok.tilesets.overworld_image; zones_file = overworld/zones.vask; background = trevok.backgrounds.overworld; start_zone = overworld.start_zone; }
    [t:res, n:tower_of_doom] { type = game_level; title = Tower; map_name = trevok.tilesets.overworld_map; tileset = trevok.tilesets.overworld_tileset; tileset_image = trevok.tilesets.overworld_image; zones_file = tower/zones.vask; background = none; start_zone = tower_of_doom.zone_01; }
}
)";

const char* const kOverworldZones = R"(
[t:entity, n:overworld.start_zone] {
    specializes = base_zone;
    [zone] { id = 1; name = overworld.start_zone; x_pos = 0; y_pos = 416; width = 416; height = 72; entities_file = overworld/start_zone.vask; }
}
[t:entity, n:overworld.zone_02] {
    specializes = base_zone;
    [zone] { id = 2; name = overworld.zone_02; x_pos = 512; y_pos = 416; width = 544; height = 72; entities_file = overworld/zone_02.vask; }
}
[t:entity, n:player] {
    specializes = player_base;
    [render_body] { x_pos = 32; y_pos = 512; }
}
)";

const char* const kStartZone = R"(
[t:entity, n:final_zone_door_instance] {
    specializes = door_base;
    [render_body] { x_pos = 80; y_pos = 496; }
}
[t:entity, n:east_edge] {
    specializes = base_zone_teleporter;
    [zone_teleporter] { x_pos = 380; y_pos = 464; width = 24; height = 64; requires_input = 0; target_zone = overworld.zone_02; player_x = 560; player_y = 512; }
}
)";

const char* const kZone02 = R"(
[t:entity, n:west_edge] {
    specializes = base_zone_teleporter;
    [zone_teleporter] { x_pos = 524; y_pos = 464; width = 24; height = 64; requires_input = 0; target_zone = overworld.start_zone; player_x = 150; player_y = 512; }
}
)";

// The door gives no start, so the second level begins in its own start
// zone, where the player template stands.
const char* const kTowerZones = R"(
[t:entity, n:tower_of_doom.zone_01] {
    specializes = base_zone;
    [zone] { id = 1; name = tower_of_doom.zone_01; x_pos = 0; y_pos = 416; width = 416; height = 72; entities_file = tower/zone_01.vask; }
}
[t:entity, n:player] {
    specializes = player_base;
    [render_body] { x_pos = 40; y_pos = 512; }
}
)";

const char* const kTowerZone01 = R"(
[t:entity, n:tower_flag] {
    specializes = decorator_flag;
    [render_body] { x_pos = 200; y_pos = 496; }
}
)";

class LevelTravel : public LevelLoadingTest
{
protected:
    void SetUp() override
    {
        // The real data tree but for its levels, which come from here.
        const fs::path real = fs::absolute("data");
        for (const fs::directory_entry& entry : fs::directory_iterator(real / "resource_db"))
            if (entry.path().filename() != "levels") {
                fs::create_directories(tree.file("data/resource_db"));
                fs::create_directory_symlink(
                    entry.path(),
                    tree.file("data/resource_db/" + entry.path().filename().string()));
            }
        fs::create_directory_symlink(real / "content_db", tree.file("data/content_db"));
        for (const auto& [name, text] :
             {std::pair<const char*, const char*>{"resources.vask", kLevels},
              {"overworld/zones.vask", kOverworldZones},
              {"overworld/start_zone.vask", kStartZone},
              {"overworld/zone_02.vask", kZone02},
              {"tower/zones.vask", kTowerZones},
              {"tower/zone_01.vask", kTowerZone01}})
            tree.write(std::string("data/resource_db/levels/") + name, text);
        _cwd = fs::current_path();
        fs::current_path(tree.path());

        LevelLoadingTest::SetUp();
        registerGameTypes();
        VeltrumGfx::initGraphics(220, 144, 2.0f, 60, 1, 32, 1, 3);
        openAudio();
        ASSERT_EQ(loadTheLevel(), "");
    }
    void TearDown() override
    {
        for (int vk : {VK_LEFT, VK_RIGHT, VK_UP})
            Input::feedKey(vk, false);
        LevelLoadingTest::TearDown();
        fs::current_path(_cwd);
    }

    Entity* player() const { return entities->getEntityByTag("player"); }
    float playerX() const { return player()->getComponent<RenderBodyComponent>()->x_pos; }
    /// Frames with the key held until the condition holds (at most 600);
    /// whether it did.
    template <typename Until>
    bool hold(int vk, Until until)
    {
        Input::feedKey(vk, true);
        int n = 0;
        while (!until() && n++ < 600)
            frame();
        Input::feedKey(vk, false);
        return until();
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
    /// The checks every step makes once the fades are over: one gameplay
    /// screen alone, its own group and its eight, its systems, the zone's key and the
    /// camera held to the zone.
    void expectSettledIn(const std::string& zone, float boundsX, float width)
    {
        SCOPED_TRACE(zone);
        ASSERT_EQ(screens->getScreens().size(), 1u);
        EXPECT_NE(dynamic_cast<GameplayScreen*>(screens->getScreens().front().get()), nullptr);
        EXPECT_EQ(actions->getActionCount(), 0);
        for (const char* group : {"background", "map_background", "map_middle", "sprites",
                                  "map_front", "foreground", "ui", "effects"})
            EXPECT_NE(rendering->getGroup(group), nullptr) << group;
        EXPECT_EQ(rendering->getRenderQueue()->_renderObjects->getSize(), 1 + 8)
            << "the screen's own group and the eight\n"
            << rendering->trace();
        EXPECT_EQ(entities->getWorld()->getSystemManager()->getSystems()->getSize(),
                  int(GameplayScreen::systemClassNames().size()));
        EXPECT_EQ(session->getInt("stats.zones." + zone), 1);
        Rectangle2D* bounds = rendering->getCamera()->getBounds();
        EXPECT_FLOAT_EQ(bounds->_position->_xPos, boundsX);
        EXPECT_FLOAT_EQ(bounds->_position->_yPos, 416.0f);
        EXPECT_FLOAT_EQ(bounds->_width, width);
    }

    TempDir tree;
    fs::path _cwd;
};

TEST_F(LevelTravel, ThroughTheEdgesAndBackThenUpAtTheDoorIntoTheNextLevel)
{
    for (int i = 0; i < 300 && screens->getScreens().size() > 1; ++i)
        frame(); // the level's intro
    expectSettledIn("overworld.start_zone", 0.0f, 416.0f);
    Ref<GameScreen> first = screens->getScreens().front();

    ASSERT_TRUE(hold(VK_RIGHT, [&] { return session->getInt("stats.zones.overworld.zone_02"); }));
    frames(40); // the fade back in
    expectSettledIn("overworld.zone_02", 512.0f, 544.0f);
    EXPECT_NE(entities->getEntityByTag("west_edge"), nullptr);
    EXPECT_EQ(entities->getEntityByTag("east_edge"), nullptr);

    // The four artifacts' due, which the real game earns in the second zone.
    session->setInt("player.can_enter_final_zone", 1);
    ASSERT_TRUE(hold(VK_LEFT, [&] { return entities->getEntityByTag("east_edge") != nullptr; }));
    frames(40);
    expectSettledIn("overworld.start_zone", 0.0f, 416.0f);
    EXPECT_NEAR(playerX(), 150.0f, 8.0f);

    ASSERT_TRUE(hold(VK_LEFT, [&] { return playerX() < 120.0f; }));
    frames(30); // slowing to a stand inside the door's 80..112
    ASSERT_GE(playerX(), 80.0f);
    ASSERT_LT(playerX(), 112.0f);
    EXPECT_EQ(screens->getScreens().front(), first) << "no door without Up";
    ASSERT_TRUE(hold(VK_UP, [&] { return screens->getScreens().front() != first; }));
    frames(60); // the new level's intro, then its time
    for (int i = 0; i < 300 && screens->getScreens().size() > 1; ++i)
        frame();
    expectSettledIn("tower_of_doom.zone_01", 0.0f, 416.0f);
    EXPECT_EQ(session->getString("player.current_level"), "trevok.levels.tower_of_doom");
    EXPECT_EQ(session->getString("player.previous_level"), "trevok.levels.overworld");
    EXPECT_NE(entities->getEntityByTag("tower_flag"), nullptr);
    EXPECT_NEAR(playerX(), 40.0f, 1.0f);
    EXPECT_EQ(entities->getEntityByTag("east_edge"), nullptr);
    EXPECT_EQ(entities->getEntityByTag("final_zone_door_instance"), nullptr);

    std::set<Entity*> seen;
    ObjectBag* active = entities->getWorld()->getEntityManager()->getActiveEntities();
    int live = 0;
    for (int id = 0; id < active->getSize(); ++id) {
        auto* e = static_cast<Entity*>(active->get(id));
        if (!e)
            continue;
        ++live;
        EXPECT_EQ(e->getId(), id);
        EXPECT_TRUE(seen.insert(e).second) << "entity object live twice, id " << id;
    }
    EXPECT_EQ(live, entities->getWorld()->getEntityManager()->getEntityCount());
}

} // namespace
