// The game's own data tree, loaded as the loading and gameplay screens load
// it, passes the checks of numbers, positions, sizes and texts untouched;
// the checks' placement rules on their own, on a map the test gives. (Bad
// values planted in a copy of the tree: PlantedFaultTest.)

#include "game/DataLimits.h"
#include "LevelLoading.h"
#include "components/FieldLimits.h"
#include "content/ComponentSchema.h"
#include "content/ContentDb.h"
#include "content/ContentDbLoader.h"
#include "entities/Entity.h"
#include "game/Register.h"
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

// Each test works on its own copy of the data tree, with the working directory moved into it, so
// the relative "data/..." paths read and write the copy. What the loaders and checks send to the
// debug sink gathers in one string. The first two tests search it, one for complaints that must be
// absent, the other for one that must be there; the placement test compares returned lists
// instead.
class DataLimits : public LevelLoadingTest
{
protected:
    void SetUp() override
    {
        LevelLoadingTest::SetUp();
        registerGameTypes();
        VeltrumGfx::initGraphics(220, 144, 2.0f, 60, 1, 32, 1, 3);
        openAudio();
        // The copy has to come before the change of directory: fs::absolute resolves "data"
        // against the current one, which after the change would be the tree itself.
        fs::copy(fs::absolute("data"), tree.file("data"), fs::copy_options::recursive);
        _cwd = fs::current_path();
        fs::current_path(tree.path());
        // The sink holds this fixture's pointer, so TearDown takes it out before the fixture goes.
        setDebugSink([this](const std::string& line) { lines += line + "\n"; });
    }
    void TearDown() override
    {
        setDebugSink(nullptr);
        // The working directory belongs to the whole process; left in the tree, the next SetUp
        // would look for "data" there.
        fs::current_path(_cwd);
        LevelLoadingTest::TearDown();
    }

    TempDir tree;
    fs::path _cwd;
    std::string lines;
};

TEST_F(DataLimits, TheGamesOwnDataPassesAsItIs)
{
    EXPECT_EQ(loadTheLevel(), "");
    // A load can succeed and still have complained, so the gathered text is searched too; on
    // failure it is printed whole.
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

// Items of every level that keep one key do not depend on the level
// played: they are said with the content's checks, run once when the
// content loads, before any level is entered (and its zone files read).
TEST_F(DataLimits, ItemsSharingAKeyAreSaidWithTheContentChecks)
{
    const std::string zone = "data/resource_db/levels/overworld/zone_09.vask";
    std::stringstream text;
    // The temporary stream closes at the end of this statement, before the same file is opened for
    // writing below.
    text << std::ifstream(zone).rdbuf();
    std::string bytes = text.str();
    const std::string from = "session_identifier = heart_grove;";
    // If the zone no longer holds this text the test stops here; replace() would otherwise throw
    // on npos.
    ASSERT_NE(bytes.find(from), std::string::npos);
    // The new key adds a character but no line break, so the template keeps the line number the
    // expected message names.
    bytes.replace(bytes.find(from), from.size(), "session_identifier = heart_temple;");
    // The temporary closes at the semicolon, which flushes the text to disk before the loaders
    // read it.
    std::ofstream(zone, std::ios::trunc) << bytes;

    content->addComponentsFile("data/content_db/components.vask");
    content->addTemplateDirectory("data/content_db/");
    content->loadContent();
    for (const std::string& category : GameplayLoadingScreen::categories())
        resources->loadResourceFile("data/resource_db/" + category + "/resources.vask", true);
    datalimits::checkContent(*content->getContentDb(), resources->getManager());
    // The text stops at the second "line ", so the other item may move within its file without
    // failing the test.
    EXPECT_NE(lines.find(zone + ", line 18: template \"health_increase_overworld_zone_09_1\": "
                                "collectable_item.session_identifier \"heart_temple\" is also "
                                "the key of file data/resource_db/levels/earth_temple/"
                                "zone_03.vask, line "),
              std::string::npos)
        << lines;
}

TEST_F(DataLimits, PlacesAreCheckedAgainstTheMap)
{
    const datalimits::MapArea area{320, 160};
    auto problemsOf = [&](const std::string& component,
                          const std::vector<std::pair<std::string, std::string>>& fields) {
        Ref<EntityTemplate> t = EntityTemplate::Create("thing", "", "");
        // The schema gets a component name and no fields here; the values go in as plain text.
        Ref<ComponentTemplate> c =
            ComponentTemplate::Create(ComponentSchema::Create(component, ""));
        for (const auto& [field, value] : fields)
            c->_setFieldValue(field, value);
        t->addComponentTemplate(c);
        return datalimits::placementProblems(*t, area);
    };
    using Fields = std::vector<std::pair<std::string, std::string>>;
    const std::string map = "the map (320 x 160 pixels)";
    // The cases sit on the edges. A point at x 319.5 is inside and 320 is outside. A box must fit
    // whole: 304 + 16 = 320 passes, 305 + 16 = 321 does not, though its corner is on the map.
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
        // The whole list is compared, so a fitting case must give no problem and a faulty one
        // exactly this one.
        if (!c.problem.empty())
            expected.push_back("template \"thing\": " + c.problem);
        EXPECT_EQ(problemsOf(c.component, c.fields), expected) << c.component;
    }
}

} // namespace
