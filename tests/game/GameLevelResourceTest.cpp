// Levels as resources: definitions of type "game_level" read into names.

#include "game/resources/GameLevelResource.h"
#include "game/Register.h"
#include "gfx/resources/ResourceManager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace vt;
using namespace kestrix;

namespace {

// Writes a small definition file to a temporary directory, loads it through a ResourceManager and
// checks the level resource that comes back. The helper wraps the fields of a test in a fixed
// namespace and name, so a test states only what it is about. The game's types are registered
// before the load, because the definition names its class by the type string "game_level". No
// kernel or screen takes part.
class GameLevels : public ::testing::Test
{
protected:
    void SetUp() override { registerGameTypes(); }

    // The name looked up is the namespace and the n of the definition joined by a dot, so the two
    // strings must change together.
    Ref<GameLevelResource> level(const std::string& fields)
    {
        _manager.loadResources(
            _dir.write("levels.vask",
                       "[resources] { namespace = trevok.levels; [t:r, n:overworld] { type = "
                       "game_level; " +
                           fields + " } }"),
            1);
        return cast<GameLevelResource>(_manager._getResource("trevok.levels.overworld"));
    }

    kxtest::TempDir _dir;
    ResourceManager _manager;
};

TEST_F(GameLevels, DefinitionsGiveTheLevelsNames)
{
    Ref<GameLevelResource> overworld = level(
        "title = Overworld; music_name = trevok.music.overworld; map_name = m; zones_file = "
        "overworld/zones.vask; tileset = t; tileset_image = i; background = b; script_file = s; "
        "start_zone = overworld.start_zone; start_x = 40; start_y = 7;");
    ASSERT_TRUE(overworld);
    EXPECT_EQ(overworld->getName(), "trevok.levels.overworld");
    EXPECT_EQ(overworld->getTitle(), "Overworld");
    EXPECT_EQ(overworld->getMusicName(), "trevok.music.overworld");
    EXPECT_EQ(overworld->getMapName(), "m");
    EXPECT_EQ(overworld->getZonesFile(), "overworld/zones.vask");
    EXPECT_EQ(overworld->getTilesetName(), "t");
    EXPECT_EQ(overworld->getTilesetImage(), "i");
    EXPECT_EQ(overworld->getBackground(), "b");
    EXPECT_EQ(overworld->_scriptFile, "s");
    EXPECT_EQ(overworld->startZone, "overworld.start_zone");
    EXPECT_EQ(overworld->startX, 40);
    EXPECT_EQ(overworld->startY, 7);
    EXPECT_TRUE(overworld->getAssets().empty());
    EXPECT_EQ(overworld->get().get(), overworld.get()) << "its object is itself";
}

TEST_F(GameLevels, MissingOrBrokenFieldsGiveTheirDefaults)
{
    // Covers both ways to a default: start_x is absent and gives 1, while start_y is present but
    // unreadable as a number and gives 0. The resource itself still loads.
    Ref<GameLevelResource> bare = level("start_y = abc;");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->startX, 1) << "no start_x";
    EXPECT_EQ(bare->startY, 0) << "not a number";
    EXPECT_EQ(bare->getMusicName(), "");
    EXPECT_EQ(bare->startZone, "");
}

} // namespace
