// Bad numbers, positions, sizes and texts in a copy of the real data tree,
// loaded as the loading and gameplay screens load them: what stops the
// game, what is skipped with a warning, and that the game's own data
// passes untouched. The checks' placement rules on their own, on a map the
// test gives.

#include "game/DataLimits.h"
#include "components/FieldLimits.h"
#include "content/ComponentSchema.h"
#include "content/ContentDb.h"
#include "content/ContentDbLoader.h"
#include "entities/Entity.h"
#include "game/Register.h"
#include "game/screens/GameplayLoadingScreen.h"
#include "game/screens/GameplayScreen.h"
#include "gfx/VeltrumGfx.h"
#include "platform/Exception.h"
#include "platform/System.h"
#include "support/GameServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace vt;
using namespace kestrix;
using namespace kxtest;

namespace {

namespace fs = std::filesystem;

const char* const kZones = "data/resource_db/levels/overworld/zones.vask";

class DataLimits : public GameServicesTest
{
protected:
    void SetUp() override
    {
        GameServicesTest::SetUp();
        registerGameTypes();
        VeltrumGfx::initGraphics(220, 144, 2.0f, 60, 1, 32, 1, 3);
        openAudio();
        fs::copy(fs::absolute("data"), tree.file("data"), fs::copy_options::recursive);
        _cwd = fs::current_path();
        fs::current_path(tree.path());
        setDebugSink([this](const std::string& line) { lines += line + "\n"; });
    }
    void TearDown() override
    {
        setDebugSink(nullptr);
        fs::current_path(_cwd);
        GameServicesTest::TearDown();
    }

    /// Replaces the one occurrence of `from` in the copy's file.
    void plant(const std::string& file, const std::string& from, const std::string& to)
    {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        std::string s = text.str();
        size_t at = s.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        ASSERT_EQ(s.find(from, at + 1), std::string::npos) << "not unique: " << from;
        s.replace(at, from.size(), to);
        std::ofstream(file, std::ios::trunc) << s;
    }
    /// The loading screen's work, then the overworld as the gameplay screen
    /// builds it; "" when it goes on, else the failure's text.
    std::string loadAndPlay()
    {
        try {
            content->addComponentsFile("data/content_db/components.vask");
            content->addTemplateDirectory("data/content_db/");
            content->loadContent();
            for (const std::string& category : GameplayLoadingScreen::categories())
                resources->loadResourceFile("data/resource_db/" + category + "/resources.vask",
                                            true);
            datalimits::checkContent(*content->getContentDb(), resources->getManager());
            kernel->start();
            session->set("player.current_level", box("trevok.levels.overworld"));
            screens->addScreen(Ref<GameScreen>(new GameplayScreen()), 1);
        } catch (const Exception& e) {
            return e.what();
        }
        return "";
    }

    TempDir tree;
    fs::path _cwd;
    std::string lines;
};

TEST_F(DataLimits, TheGamesOwnDataPassesAsItIs)
{
    EXPECT_EQ(loadAndPlay(), "");
    EXPECT_EQ(lines.find("out of range"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("Skipped"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("names no"), std::string::npos) << lines;
    // Every level's zone files, not only the overworld's start.
    for (const char* level : {"overworld", "earth_temple", "tower_of_doom"})
        for (const fs::directory_entry& f :
             fs::directory_iterator(std::string("data/resource_db/levels/") + level)) {
            auto list =
                ContentDbLoader::loadEntityTemplates(content->getContentDb(), f.path().string());
            for (const Ref<EntityTemplate>& t : list)
                EXPECT_TRUE(limits::checkFieldLimits(*t).empty()) << t->getName();
        }
}

TEST_F(DataLimits, PlacesAreCheckedAgainstTheMap)
{
    const datalimits::MapArea area{320, 160};
    auto problemsOf = [&](const std::string& component,
                          const std::vector<std::pair<std::string, std::string>>& fields) {
        Ref<EntityTemplate> t = EntityTemplate::Create("thing", "", "");
        Ref<ComponentTemplate> c =
            ComponentTemplate::Create(ComponentSchema::Create(component, ""));
        for (const auto& [field, value] : fields)
            c->_setFieldValue(field, value);
        t->addComponentTemplate(c);
        return datalimits::placementProblems(*t, area);
    };
    using Fields = std::vector<std::pair<std::string, std::string>>;
    const std::string map = "the map (320 x 160 pixels)";
    const struct
    {
        const char* component;
        Fields fields;
        std::string problem; // "" when it fits
    } cases[] = {
        {"render_body", {{"x_pos", "319.5"}, {"y_pos", "0"}}, ""},
        {"render_body",
         {{"x_pos", "320"}, {"y_pos", "0"}},
         "render_body (320, 0) lies outside " + map},
        {"render_body",
         {{"x_pos", "-1"}, {"y_pos", "10"}},
         "render_body (-1, 10) lies outside " + map},
        {"collidable_body",
         {{"x_pos", "304"}, {"y_pos", "144"}, {"width", "16"}, {"height", "16"}},
         ""},
        {"collidable_body",
         {{"x_pos", "305"}, {"y_pos", "144"}, {"width", "16"}, {"height", "16"}},
         "collidable_body (305, 144, 16 x 16) does not lie within " + map},
        {"zone", {{"x_pos", "0"}, {"y_pos", "0"}, {"width", "320"}, {"height", "160"}}, ""},
        {"zone",
         {{"x_pos", "0"}, {"y_pos", "0"}, {"width", "0"}, {"height", "72"}},
         "zone (0, 0, 0 x 72) is empty"},
        {"zone_teleporter",
         {{"x_pos", "10"}, {"y_pos", "10"}, {"player_x", "400"}, {"player_y", "20"}},
         "zone_teleporter puts the player at (400, 20), outside " + map},
        {"zone_teleporter", // another level's map, unknown here
         {{"player_x", "4000"},
          {"player_y", "20"},
          {"target_level", "trevok.levels.tower_of_doom"}},
         ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> expected;
        if (!c.problem.empty())
            expected.push_back("template \"thing\": " + c.problem);
        EXPECT_EQ(problemsOf(c.component, c.fields), expected) << c.component;
    }
}

struct PlantedFault
{
    std::string name;
    std::string file;
    std::string from;
    std::string to;
    std::string stop; // the start of the failure's text; "" when the game goes on
    std::string line; // part of a line written on the way
};

void PrintTo(const PlantedFault& f, std::ostream* os)
{
    *os << f.name;
}

class PlantedFaults : public DataLimits, public ::testing::WithParamInterface<PlantedFault>
{
};

TEST_P(PlantedFaults, StopTheGameOrAreSkippedNamingFileAndField)
{
    const PlantedFault& f = GetParam();
    plant(f.file, f.from, f.to);
    std::string failure = loadAndPlay();
    if (f.stop.empty()) {
        EXPECT_EQ(failure, "");
        EXPECT_NE(entities->getEntityByTag("player"), nullptr) << "the level is played";
    } else {
        EXPECT_EQ(failure.substr(0, f.stop.size()), f.stop) << failure;
    }
    EXPECT_NE(lines.find(f.line), std::string::npos) << lines;
}

const std::string kTooLong(limits::kMaxTextLength, '!');

INSTANTIATE_TEST_SUITE_P(
    DataTree, PlantedFaults,
    ::testing::Values(
        PlantedFault{"HugeMaxHealth", "data/content_db/base.vask",
                     "max_health = 6; current_health = 6;",
                     "max_health = 2000000000; current_health = 6;",
                     "Refused the content data: 1 bad value(s)",
                     "data/content_db/base.vask: template \"player_base\": health.max_health = "
                     "2000000000 is out of range (1 to 36)"},
        PlantedFault{"TextHealth", "data/content_db/base.vask", "current_health = 6;",
                     "current_health = lots;", "Refused the content data: 1 bad value(s)",
                     "health.current_health = lots is not a number (1 to 36)"},
        PlantedFault{"ParticleCount", "data/content_db/combat.vask",
                     "min_particles = 3; max_particles = 5;",
                     "min_particles = 3; max_particles = 5000000;",
                     "Refused the content data: 1 bad value(s)",
                     "template \"enemy_exploded_base\": particle_generator.max_particles = "
                     "5000000 is out of range (0 to 2000)"},
        PlantedFault{"PathWithoutPoints", "data/content_db/combat.vask",
                     "[path_follower] { [points] { [left] { frameset_name = walk_left; x_speed = "
                     "-0.25; x_distance = 32; } [right] { frameset_name = walk_right; x_speed = "
                     "0.25; x_distance = 32; } } }",
                     "[path_follower] { [points] { } }", "Refused the content data: 1 bad value(s)",
                     "template \"slime_base\": path_follower.points has 0 points (1 to 1024)"},
        PlantedFault{"LauncherIntervalZero", "data/content_db/combat.vask", "interval = 2500;",
                     "interval = 0;", "Refused the content data: 1 bad value(s)",
                     "template \"launcher_base\": projectile_launcher.interval = 0 is out of "
                     "range (1 to 3600000)"},
        PlantedFault{"PlayerFarAway", kZones, "[render_body] { x_pos = 32; y_pos = 512; }",
                     "[render_body] { x_pos = 1e30; y_pos = 512; }",
                     std::string("Refused the player of ") + kZones,
                     "template \"player\": render_body.x_pos = 1e30 is out of range (-16776960 "
                     "to 16776960)"},
        PlantedFault{"StartZoneOutOfRange", kZones, "x_pos = 0; y_pos = 416; width = 416;",
                     "x_pos = 99999999999; y_pos = 416; width = 416;",
                     std::string("Refused the start zone `overworld.start_zone` of ") + kZones,
                     "zone.x_pos = 99999999999 is out of range (0 to 16776960)"},
        PlantedFault{"StartZoneOffTheMap", kZones, "x_pos = 0; y_pos = 416; width = 416;",
                     "x_pos = 4000; y_pos = 416; width = 416;",
                     std::string("Refused the start zone `overworld.start_zone` of ") + kZones,
                     "zone (4000, 416, 416 x 72) does not lie within the map (4288 x 576 "
                     "pixels)"},
        PlantedFault{"ZoneOfNegativeSize", kZones, "x_pos = 512; y_pos = 416; width = 544;",
                     "x_pos = 512; y_pos = 416; width = -544;", "",
                     std::string("Skipped zone \"overworld.zone_02\" of ") + kZones},
        PlantedFault{"TileWidthZero", "data/resource_db/tilesets/overworld_tileset.xml",
                     "<width>16</width>", "<width>0</width>",
                     "Refused the tile set \"trevok.tilesets.overworld_tileset\"",
                     "overworld_tileset.xml: tile set \"trevok.tilesets.overworld_tileset\": "
                     "tile width 0 is out of range (1 to 256)"},
        PlantedFault{"SpriteNamingNoResource", "data/content_db/base.vask",
                     "sprite_name = trevok.entities.player;",
                     "sprite_name = trevok.entities.nobody;", "",
                     "template \"player_base\": render_body.sprite_name "
                     "\"trevok.entities.nobody\" names no image resource"},
        PlantedFault{"OverlongSignText", "data/resource_db/levels/overworld/start_zone.vask",
                     "text = Four artifacts", "text = " + kTooLong + "Four artifacts", "",
                     "template \"sign_1\": properties.text is 4202 characters long (at most "
                     "4096)\nSkipped entity \"sign_1\" of "
                     "data/resource_db/levels/overworld/start_zone.vask"}),
    [](const ::testing::TestParamInfo<PlantedFault>& info) { return info.param.name; });

} // namespace
