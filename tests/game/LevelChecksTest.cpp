// What a level's files must agree on: teleporters that lead somewhere, a
// start the screen shows, map cells within the tile set; on cases of their
// own and on every level of the game's data tree. (Through the game, with
// the faults planted in a copy of the tree: PlantedFaultTest.)

#include "game/LevelChecks.h"
#include "LevelLoading.h"
#include "components/ZoneComponent.h"
#include "content/ComponentSchema.h"
#include "content/ContentDb.h"
#include "content/ContentDbLoader.h"
#include "game/Register.h"
#include "game/resources/GameLevelResource.h"
#include "gfx/VeltrumGfx.h"
#include "gfx/resources/ResourceManager.h"
#include "gfx/tilemap/TileMap.h"
#include "gfx/tilemap/TileSet.h"
#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vt;
using namespace kestrix;
using namespace kxtest;

namespace {

namespace fs = std::filesystem;

class LevelChecks : public LevelLoadingTest
{
protected:
    void SetUp() override
    {
        LevelLoadingTest::SetUp();
        registerGameTypes();
        VeltrumGfx::initGraphics(220, 144, 2.0f, 60, 1, 32, 1, 3);
        openAudio();
    }

    GameLevelResource* level(const std::string& name) const
    {
        return dynamic_cast<GameLevelResource*>(
            resources->getManager()->_getResource("trevok.levels." + name).get());
    }
    /// The tags of the level's zones, as its zones file gives them.
    levelchecks::ZoneLookup zonesOf(const std::string& name) const
    {
        std::vector<std::string> tags;
        for (const Ref<EntityTemplate>& t : ContentDbLoader::loadEntityTemplates(
                 content->getContentDb(), levelchecks::kLevelsFolder + level(name)->getZonesFile()))
            if (t->hasComponentTemplate("zone"))
                tags.push_back(t->getIdentifier());
        return [tags](const std::string& tag) {
            return std::find(tags.begin(), tags.end(), tag) != tags.end();
        };
    }
};

/// A template with a teleporter of those fields.
Ref<EntityTemplate> door(const std::vector<std::pair<std::string, std::string>>& fields)
{
    Ref<EntityTemplate> t = EntityTemplate::Create("door", "", "");
    Ref<ComponentTemplate> c =
        ComponentTemplate::Create(ComponentSchema::Create("zone_teleporter", ""));
    for (const auto& [field, value] : fields)
        c->_setFieldValue(field, value);
    t->addComponentTemplate(c);
    return t;
}

TEST_F(LevelChecks, EveryLevelOfTheGameHoldsTogether)
{
    ASSERT_EQ(loadTheLevel(), "");
    for (const char* name : {"overworld", "earth_temple", "tower_of_doom"}) {
        SCOPED_TRACE(name);
        const GameLevelResource* l = level(name);
        ASSERT_TRUE(l);
        // Every teleporter of every zone file leads somewhere.
        int doors = 0;
        for (const fs::directory_entry& f :
             fs::directory_iterator(std::string(levelchecks::kLevelsFolder) + name))
            for (const Ref<EntityTemplate>& t :
                 ContentDbLoader::loadEntityTemplates(content->getContentDb(), f.path().string())) {
                doors += t->hasComponentTemplate("zone_teleporter") ? 1 : 0;
                EXPECT_EQ(
                    levelchecks::teleporterProblems(*t, resources->getManager(), zonesOf(name)),
                    std::vector<std::string>())
                    << t->getName();
            }
        EXPECT_GT(doors, 0);
        // Every cell names a tile of the level's tile set.
        auto map = cast<TileMap>(resources->getObject(l->getMapName(), false));
        auto tiles = cast<TileSet>(resources->getObject(l->getTilesetName(), false));
        ASSERT_TRUE(map && tiles);
        EXPECT_EQ(levelchecks::cellProblems(*l, *map, *tiles, resources->getManager()),
                  std::vector<std::string>());
    }
}

TEST_F(LevelChecks, ATeleporterMustLeadToAZoneOfALevel)
{
    ASSERT_EQ(loadTheLevel(), "");
    const std::string who = "template \"door\": zone_teleporter.";
    const struct
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> fields;
        std::string problem; // "" when it leads somewhere
    } cases[] = {
        {"a zone of this level", {{"target_zone", "overworld.zone_02"}}, ""},
        {"no zone of this level",
         {{"target_zone", "overworld.zone_99"}},
         "target_zone \"overworld.zone_99\" names no zone of this level, so the door leads "
         "nowhere"},
        {"no zone at all", {}, "target_zone \"\" names no zone of this level"},
        {"a zone named in other letters", // the zones are tagged in lower case
         {{"target_zone", "Overworld.Zone_02"}},
         "target_zone \"Overworld.Zone_02\" names no zone of this level"},
        {"another level's zone",
         {{"target_level", "trevok.levels.earth_temple"},
          {"target_zone", "earth_temple.zone_02"},
          {"player_x", "600"}},
         ""},
        {"no level",
         {{"target_level", "trevok.levels.no_such_level"}, {"target_zone", "overworld.zone_02"}},
         "target_level \"trevok.levels.no_such_level\" names no resource (no resource file read "
         "defines it)"},
        {"a resource that is no level",
         {{"target_level", "trevok.backgrounds.overworld_background_1"}},
         "target_level \"trevok.backgrounds.overworld_background_1\" names a resource of type "
         "\"image\", not a level (game_level)"},
        {"no zone of the other level",
         {{"target_level", "trevok.levels.earth_temple"},
          {"target_zone", "overworld.zone_02"},
          {"player_x", "600"}},
         "target_zone \"overworld.zone_02\" names no zone of the level "
         "trevok.levels.earth_temple (no entity of its zones file "
         "data/resource_db/levels/earth_temple/zones.vask has that name)"},
        {"a zone the door does not use (no place for the player)",
         {{"target_level", "trevok.levels.earth_temple"}, {"target_zone", "overworld.zone_02"}},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> problems = levelchecks::teleporterProblems(
            *door(c.fields), resources->getManager(), zonesOf("overworld"));
        if (c.problem.empty()) {
            EXPECT_EQ(problems, std::vector<std::string>());
        } else {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].rfind(who + c.problem, 0), 0u) << problems[0];
        }
    }
    // Without a resource manager or a zone lookup nothing is known, so
    // nothing is said.
    EXPECT_TRUE(
        levelchecks::teleporterProblems(*door({{"target_zone", "x"}}), nullptr, nullptr).empty());
    EXPECT_TRUE(
        levelchecks::teleporterProblems(*door({{"target_level", "x"}}), nullptr, nullptr).empty());
}

TEST(LevelStart, MustLieWhereTheScreenLooksInTheStartZone)
{
    // The overworld's start zone on the 220 x 144 screen: the camera's
    // bounds keep 220 x 72 of it inside, so the screen shows 72 more below.
    ZoneComponent zone;
    zone.name = "overworld.start_zone";
    zone.x_pos = 0, zone.y_pos = 416, zone.width = 416, zone.height = 72;
    const levelchecks::Area shown = levelchecks::shownArea(zone, 220, 144);
    EXPECT_EQ((std::vector<double>{shown.left, shown.top, shown.right, shown.bottom}),
              (std::vector<double>{0, 416, 416, 560}));
    const struct
    {
        double x, y;
        bool seen;
    } points[] = {{32, 512, true},  {0, 416, true},   {415.5, 559, true}, {416, 500, false},
                  {-1, 500, false}, {32, 560, false}, {32, 415, false}};
    for (const auto& p : points)
        EXPECT_EQ(levelchecks::startProblem(p.x, p.y, zone, 220, 144).empty(), p.seen)
            << p.x << ", " << p.y;
    EXPECT_EQ(levelchecks::startProblem(600, 512, zone, 220, 144),
              "render_body (600, 512) lies outside what the screen shows of the start zone "
              "overworld.start_zone (x 0 to 416, y 416 to 560), so the player would not be seen");
    // A zone narrower than the screen: the camera stands at its far edge
    // less a screen (or at its near edge), so the screen shows that much.
    zone.width = 100;
    const levelchecks::Area narrow = levelchecks::shownArea(zone, 220, 144);
    EXPECT_EQ(narrow.left, -120);
    EXPECT_EQ(narrow.right, 220);
}

TEST_F(LevelChecks, CellsNamingTilesTheSetLacksAreCountedPerLayer)
{
    ASSERT_EQ(loadTheLevel(), "");
    const GameLevelResource& l = *level("overworld");
    Ref<TileSet> tiles = TileSet::Create();
    for (int i = 0; i < 3; ++i)
        tiles->addTile(Tile::Create(0, 0, 0, 0, 1.0f));
    tiles->addAnimatedTile(make<AnimatedTile>()); // tile 3, so values up to 4
    Ref<TileMap> map = TileMap::Create(3, 2, 2);
    const int cells[2][2][3] = {{{0, 1, 4}, {4, 3, 2}}, {{5, 0, 9}, {65535, 6, 1}}};
    for (int layer = 0; layer < 2; ++layer)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                map->setTile(layer, x, y, cells[layer][y][x]);
    std::vector<std::string> lines =
        levelchecks::cellProblems(l, *map, *tiles, resources->getManager());
    ASSERT_EQ(lines.size(), 1u) << "layer 0 is whole";
    EXPECT_NE(lines[0].find("In the level trevok.levels.overworld (resource file "
                            "data/resource_db/levels/resources.vask, line 5), the tile map "
                            "trevok.tilesets.overworld_map (file "),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find("overworld_map.vm): layer 1 has 4 cells naming a tile the tile set "
                            "trevok.tilesets.overworld_tileset does not have (it has 4; a cell's "
                            "value v names tile v - 1): the first at column 0, row 0 (value 5), "
                            "the largest value 65535; such a cell draws nothing and blocks "
                            "nothing"),
              std::string::npos)
        << lines[0];
}

} // namespace
