// What a level's files must agree on: teleporters that lead somewhere, a
// start the screen shows, map cells within the tile set, launchers whose
// shots launch nothing; on cases of their own and on every level of the
// game's data tree. (Through the game, with the faults planted in a copy
// of the tree: PlantedFaultTest.)

#include "game/LevelChecks.h"
#include "LevelLoading.h"
#include "components/ZoneComponent.h"
#include "content/ComponentSchema.h"
#include "content/ContentDb.h"
#include "content/ContentDbLoader.h"
#include "game/Register.h"
#include "game/resources/GameLevelResource.h"
#include "game/screens/GameplayScreen.h"
#include "gfx/VeltrumGfx.h"
#include "gfx/resources/ResourceManager.h"
#include "gfx/tilemap/TileMap.h"
#include "gfx/tilemap/TileSet.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/image/Image.h"
#include "platform/media/image/Pixmap.h"
#include "platform/text/Text.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vt;
using namespace kestrix;
using namespace kxtest;

namespace {

namespace fs = std::filesystem;

// Runs the functions of levelchecks on good and bad level data and compares the problem texts they
// return word for word, an empty list or string meaning that nothing is wrong. Tests on this
// fixture get the game types, graphics and audio from SetUp; those that judge the game's own
// levels then call loadTheLevel before they fetch a level or the zone tags through the helpers.
// The plain tests need none of that and build templates, zones or a content database by hand. The
// texts quote source files and line numbers, so moving a definition in the data or in a test's own
// input changes what is expected.
class LevelChecks : public LevelLoadingTest
{
protected:
    void SetUp() override
    {
        LevelLoadingTest::SetUp();
        registerGameTypes();
        // The first two numbers are the screen size, the same 220 x 144 that the LevelStart test
        // passes by hand.
        VeltrumGfx::initGraphics(220, 144, 2.0f, 60, 1, 32, 1, 3);
        openAudio();
    }

    GameLevelResource* level(const std::string& name) const
    {
        // The cast gives null when the name belongs to a resource of another type, so callers
        // either assert on the result or rely on loadTheLevel having succeeded. The pointer is raw
        // and owns nothing: it holds only as long as the manager keeps the resource.
        return dynamic_cast<GameLevelResource*>(
            resources->getManager()->_getResource("trevok.levels." + name).get());
    }
    /// The tags of the level's zones, as its zones file gives them.
    levelchecks::ZoneLookup zonesOf(const std::string& name) const
    {
        std::vector<std::string> tags;
        // The zones file also holds templates that are not zones, such as the player, so only
        // those with a zone component give a tag.
        for (const Ref<EntityTemplate>& t : ContentDbLoader::loadEntityTemplates(
                 content->getContentDb(), levelchecks::kLevelsFolder + level(name)->getZonesFile()))
            if (t->hasComponentTemplate("zone"))
                tags.push_back(t->getIdentifier());
        // The tags are captured by value because the local vector is gone once this returns. The
        // comparison is exact, so "Overworld.Zone_02" is not found where the tag is
        // "overworld.zone_02"; a case of the teleporter test below depends on that.
        return [tags](const std::string& tag) {
            return std::find(tags.begin(), tags.end(), tag) != tags.end();
        };
    }
};

/// A template with a teleporter of those fields.
Ref<EntityTemplate> door(const std::vector<std::pair<std::string, std::string>>& fields)
{
    Ref<EntityTemplate> t = EntityTemplate::Create("door", "", "");
    // The schema is made on the spot with nothing but the component's name, so these doors do not
    // depend on the schemas of the game's content.
    Ref<ComponentTemplate> c =
        ComponentTemplate::Create(ComponentSchema::Create("zone_teleporter", ""));
    // Values are given as text, as a data file would give them. A field left out stays unset,
    // which is how the cases below get a door without a target zone or without a place for the
    // player.
    for (const auto& [field, value] : fields)
        c->_setFieldValue(field, value);
    t->addComponentTemplate(c);
    return t;
}

TEST_F(LevelChecks, EveryLevelOfTheGameHoldsTogether)
{
    // An assertion that ends the test, since what follows dereferences the content and resources
    // the load has set up.
    ASSERT_EQ(loadTheLevel(), "");
    for (const char* name : {"overworld", "earth_temple", "tower_of_doom"}) {
        SCOPED_TRACE(name);
        const GameLevelResource* l = level(name);
        ASSERT_TRUE(l);
        // Every teleporter of every zone file leads somewhere.
        int doors = 0;
        // Whatever lies directly in the level's folder is read as a file of entity templates, the
        // zones file included, so zones not entered by the load are covered too. A file of another
        // kind put there would be read the same way.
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
        // Guards against passing for nothing: if the folder gave no templates, or the component
        // were renamed, the loop above would compare nothing and still succeed.
        EXPECT_GT(doors, 0);
        // Every cell names a tile of the level's tile set.
        auto map = cast<TileMap>(resources->getObject(l->getMapName(), false));
        auto tiles = cast<TileSet>(resources->getObject(l->getTilesetName(), false));
        // Both are dereferenced from here on, and either is null when the object is not of the
        // type it is cast to.
        ASSERT_TRUE(map && tiles);
        EXPECT_EQ(levelchecks::cellProblems(*l, *map, *tiles, resources->getManager()),
                  std::vector<std::string>());
        // Nothing it draws is drawn from nothing, and what it names is there.
        Ref<Image> image = resources->getImage(l->getTilesetImage());
        ASSERT_TRUE(image);
        EXPECT_EQ(levelchecks::layerProblems(*l, *map, resources->getManager()),
                  std::vector<std::string>());
        EXPECT_EQ(levelchecks::frameProblems(*l, *map, *tiles, *image), std::vector<std::string>());
        // The level gives its background as one value, and the gameplay screen turns that into
        // image names. Asking the screen for them keeps this check on the same images the game
        // would show.
        EXPECT_EQ(
            levelchecks::resourceProblems(*l, *resources->getManager(),
                                          GameplayScreen::backgroundImages(l->getBackground())),
            std::vector<std::string>());
        EXPECT_EQ(levelchecks::tileSizeProblems(*l, *tiles, *image, resources->getManager()),
                  std::vector<std::string>());
        // No exit bounces the player, and no name is given twice in a zone.
        std::vector<Ref<EntityTemplate>> zones = ContentDbLoader::loadEntityTemplates(
            content->getContentDb(), levelchecks::kLevelsFolder + l->getZonesFile());
        const std::vector<levelchecks::ZoneEntities> files =
            levelchecks::readZoneEntities(zones, *content->getContentDb());
        // The two checks below can judge only the entities that were read, so the count is
        // compared first: with files left out they could find nothing and pass. One is taken off
        // because the player's template in the zones file has no file of its own.
        EXPECT_EQ(files.size(), zones.size() - 1) << "every zone's file but the player's";
        EXPECT_EQ(levelchecks::exitLoopProblems(files), std::vector<std::string>());
        EXPECT_EQ(levelchecks::repeatedEntityProblems(zones, files), std::vector<std::string>());
    }
    // Outside the loop because it looks at the whole resource manager and content database, not at
    // one level.
    EXPECT_EQ(levelchecks::sharedKeyProblems(*resources->getManager(), *content->getContentDb()),
              std::vector<std::string>());
}

/// An exit of zone `zone`, read from line `line` of "zones.vask".
Ref<EntityTemplate> exitOf(const std::string& name, int line, const std::string& x,
                           const std::string& target, const std::string& px,
                           const std::string& up = "0")
{
    // Only x decides whether one exit leads into another: each area is 20 wide and 40 high from y
    // 0, and the player arrives at y 10, which is within that height. An exit at x 100 thus covers
    // 100 to 120, and an arrival at 105 is inside it.
    Ref<EntityTemplate> t = door({{"x_pos", x},
                                  {"y_pos", "0"},
                                  {"width", "20"},
                                  {"height", "40"},
                                  {"requires_input", up},
                                  {"target_zone", target},
                                  {"player_x", px},
                                  {"player_y", "10"}});
    // Set afterwards because door() calls each template "door", and the messages tell exits apart
    // by name and line.
    t->_name = name;
    t->setSource("zones.vask", line);
    return t;
}

// The player arrives at his body's top-left point, tested as the
// teleporters test it: an exit leading into its own zone's exit area, or
// two leading into each other, are said; a pair of doors that put him
// beside each other is not.
TEST(ExitLoops, ExitsLeadingIntoExitsAreSaid)
{
    // Worked through: "self" covers 100 to 120 and leads to 105. "to_edge" leads to 10, inside
    // "edge" (0 to 20), and writes its zone as "A", so zone names match without regard to case.
    // "to_b" leads to 505, inside "to_a" (500 to 520), which leads back to 305, inside 300 to 320.
    // "to_c" leads to 30 and "back" to 380, both outside the other's area, so that pair is quiet.
    const std::vector<levelchecks::ZoneEntities> zones = {
        {"a",
         "a.vask",
         {exitOf("self", 1, "100", "a", "105"), exitOf("edge", 2, "0", "c", "30", "1"),
          exitOf("to_edge", 3, "200", "A", "10"), exitOf("to_b", 4, "300", "b", "505"),
          exitOf("to_c", 5, "400", "c", "30")}},
        {"b", "b.vask", {exitOf("to_a", 6, "500", "a", "305")}},
        {"c", "c.vask", {exitOf("back", 7, "0", "a", "380", "1")}},
    };
    const auto who = [](int line, const char* name) {
        return "file zones.vask, line " + std::to_string(line) + ": template \"" + name + "\"";
    };
    // The order counts, since whole vectors are compared: problems come in the order of the exits.
    // The pair is told once, from "to_b", and not again from "to_a". "while Up is held" is added
    // for "to_edge" because "edge", the exit the player would stand in, requires input.
    EXPECT_EQ(levelchecks::exitLoopProblems(zones),
              (std::vector<std::string>{
                  who(1, "self") + ": zone_teleporter leads into its own zone, to (105, 10) in the "
                                   "zone a, inside its own area, so the player arriving there is "
                                   "sent through it again at once",
                  who(3, "to_edge") +
                      ": zone_teleporter leads into its own zone, to (10, 10) in "
                      "the zone a, inside the area of " +
                      who(2, "edge") +
                      ", so the player arriving there is sent through it again while Up is held",
                  who(4, "to_b") +
                      ": zone_teleporter leads to (505, 10) in the zone b, inside the "
                      "area of " +
                      who(6, "to_a") +
                      ", which leads back to (305, 10) in the zone a, inside this one's area: the "
                      "two exits lead into each other, so the player is bounced between them"}));
}

// Three or more exits, each into the next one's area and the last into
// the first's, bounce the player as two do: each ring is said once, from
// its first exit, and an exit leading into a ring is not part of it.
TEST(ExitLoops, RingsOfExitsAreSaidOnceEach)
{
    // The first ring runs r1 to 105 in r2 (100 to 120), to 205 in r3 (200 to 220), and back to 5
    // in r1 (0 to 20). "into_ring" lands in r2 at 110, but nothing leads back to its own 300 to
    // 320. "nowhere" lands at 600, where zone b has no exit. The second ring lands at 5 in areas
    // of 0 to 20 throughout.
    const std::vector<levelchecks::ZoneEntities> zones = {
        {"a",
         "a.vask",
         {exitOf("r1", 1, "0", "b", "105"), exitOf("into_ring", 2, "300", "b", "110"),
          exitOf("nowhere", 3, "400", "b", "600")}},
        {"b", "b.vask", {exitOf("r2", 4, "100", "c", "205")}},
        {"c", "c.vask", {exitOf("r3", 5, "200", "a", "5")}},
        {"d", "d.vask", {exitOf("u1", 6, "0", "e", "5", "1")}},
        {"e", "e.vask", {exitOf("u2", 7, "0", "f", "5")}},
        {"f", "f.vask", {exitOf("u3", 8, "0", "g", "5")}},
        {"g", "g.vask", {exitOf("u4", 9, "0", "d", "5")}},
    };
    const auto who = [](int line, const char* name) {
        return "file zones.vask, line " + std::to_string(line) + ": template \"" + name + "\"";
    };
    // One exit that needs Up is enough to stop a ring from running by itself, so u1 alone puts
    // "while Up is held" on the second ring's message, though u2 to u4 need no input.
    EXPECT_EQ(
        levelchecks::exitLoopProblems(zones),
        (std::vector<std::string>{
            who(1, "r1") +
                ": zone_teleporter leads to (105, 10) in the zone b, inside the "
                "area of " +
                who(4, "r2") + ", which leads to (205, 10) in the zone c, inside the area of " +
                who(5, "r3") +
                ", which leads back to (5, 10) in the zone a, inside this one's area: the 3 "
                "exits lead round a ring, so the player is sent round it without end",
            who(6, "u1") +
                ": zone_teleporter leads to (5, 10) in the zone e, inside the area "
                "of " +
                who(7, "u2") + ", which leads to (5, 10) in the zone f, inside the area of " +
                who(8, "u3") + ", which leads to (5, 10) in the zone g, inside the area of " +
                who(9, "u4") +
                ", which leads back to (5, 10) in the zone d, inside this one's area: the 4 "
                "exits lead round a ring, so the player is sent round it without end while "
                "Up is held"}));
}

// Names are compared without regard to case and within one zone: "Sign" repeats "sign" in zone_a,
// while the "sign" of zone_b is a different zone's and stays quiet. The templates of the level's
// zones file count as present in a zone too, so a "player" in b.vask clashes with the one there.
// The message is put on the later entity and points back to the earlier one.
TEST(RepeatedNames, TwoEntitiesOfANameInAZoneAreSaidOnceNamingBoth)
{
    const auto entity = [](const std::string& name, const std::string& file, int line) {
        Ref<EntityTemplate> t = EntityTemplate::Create(name, "", "");
        t->setSource(file, line);
        return t;
    };
    const std::vector<Ref<EntityTemplate>> level = {entity("player", "zones.vask", 3),
                                                    entity("zone_a", "zones.vask", 8)};
    const std::vector<levelchecks::ZoneEntities> zones = {
        {"zone_a", "a.vask", {entity("sign", "a.vask", 1), entity("Sign", "a.vask", 9)}},
        {"zone_b", "b.vask", {entity("player", "b.vask", 4), entity("sign", "b.vask", 5)}},
    };
    EXPECT_EQ(levelchecks::repeatedEntityProblems(level, zones),
              (std::vector<std::string>{
                  "file a.vask, line 9: template \"Sign\": an entity of that name is already in "
                  "the zone (file a.vask, line 1: template \"sign\"); both are placed, but the "
                  "name finds only one of them",
                  "file b.vask, line 4: template \"player\": an entity of that name is already in "
                  "the zone (file zones.vask, line 3: template \"player\"); both are placed, but "
                  "the name finds only one of them"}));
}

TEST_F(LevelChecks, ATileSetOfAnotherSizeThanItsFramesIsSaid)
{
    ASSERT_EQ(loadTheLevel(), "");
    Ref<TileSet> tiles = TileSet::Create();
    tiles->m_TileWidth = tiles->m_TileHeight = 256;
    // A strip of 48 x 16 pixels cut into three frames of 16 x 16, the size the message below must
    // quote.
    Pixmap pixels(48, 16);
    Ref<Image> image = Image::fromStrip(pixels, 16, 16, 0, 3);
    ASSERT_TRUE(image);
    image->setSource("the image t.image");
    // The tile set's name and file come from the level and its resources, not from the set made
    // here, which was given no name. The image is named by the source text set on it above.
    EXPECT_EQ(
        levelchecks::tileSizeProblems(*level("overworld"), *tiles, *image, resources->getManager()),
        std::vector<std::string>{
            "In the level trevok.levels.overworld (resource file "
            "data/resource_db/levels/resources.vask, line 5), the tile set "
            "trevok.tilesets.overworld_tileset (file "
            "data/resource_db/tilesets/overworld_tileset.xml) has tiles of 256 x 256 pixels, "
            "but the frames of the image t.image are 16 x 16, so the map is drawn wrong"});
    // Width and height are judged separately: with the width right and the height still 256 there
    // is one problem, and only when both are 16 is there none. The sizes can be compared without a
    // resource manager too.
    tiles->m_TileWidth = 16;
    EXPECT_EQ(levelchecks::tileSizeProblems(*level("overworld"), *tiles, *image, nullptr).size(),
              1u);
    tiles->m_TileHeight = 16;
    EXPECT_EQ(levelchecks::tileSizeProblems(*level("overworld"), *tiles, *image, nullptr),
              std::vector<std::string>());
}

// Told from the reading the level did, without reading the file again: a
// file read whole, or not read, says nothing, and a file cut short that
// has gone since still says where it ended.
TEST(CutShort, AnEntitiesFileEndingInsideAGroupSaysWhereItEnds)
{
    // Needed here because this is a plain test and has no SetUp to register the types.
    registerGameTypes();
    TempDir dir;
    Ref<ContentDb> db = ContentDb::Create();
    // Both entities in the text below specialise "x", so the database has to know that template
    // before the file is read.
    db->registerGameObjectTemplate(EntityTemplate::Create("x", "", ""));
    const std::string whole = "[t:entity, n:a] {\n    specializes = x;\n}\n\n[t:entity, n:b] {\n"
                              "    specializes = x;\n}\n";
    const auto read = [&](const std::string& name, const std::string& text) {
        const std::string path = dir.write(name, text);
        // The templates themselves are not wanted: the call is made so that the database notes how
        // the reading of this path ended, which is what cutShortProblem asks it for.
        ContentDbLoader::loadEntityTemplates(db.get(), path);
        return path;
    };
    const std::string cut = "it ends at line 6 (byte 65) inside the group begun at line 5, so that "
                            "group and all it holds are lost";
    EXPECT_EQ(levelchecks::cutShortProblem(*db, read("whole.vask", whole)), "");
    const std::string path = read("cut.vask", whole.substr(0, 65));
    // With the file gone, the answer checked next can come only from what the database kept of the
    // reading.
    ASSERT_TRUE(deleteFile(path));
    EXPECT_EQ(levelchecks::cutShortProblem(*db, path), cut);
    EXPECT_EQ(levelchecks::cutShortProblem(*db, read("ends_mid_line.vask", whole.substr(0, 60))),
              "it ends at line 5 (byte 60) inside the group begun at line 5, so that group and "
              "all it holds are lost");
    // The same path as the cut file: reading it again whole replaces the earlier result, so an old
    // complaint does not outlive the repaired file. The path asked about after it was never read,
    // and that gives no complaint either.
    EXPECT_EQ(levelchecks::cutShortProblem(*db, read("cut.vask", whole)), "") << "read whole since";
    EXPECT_EQ(levelchecks::cutShortProblem(*db, dir / "missing.vask"), "") << "said by its reader";
}

TEST_F(LevelChecks, ATeleporterMustLeadToAZoneOfALevel)
{
    ASSERT_EQ(loadTheLevel(), "");
    // The doors have no source set, so the messages begin at the template's name, without the file
    // and line that the exits above have.
    const std::string who = "template \"door\": zone_teleporter.";
    // A target zone without a target level is looked up in this level through the lookup passed
    // in; with a target level it is looked up in that level's zones file. In the last case the
    // zone belongs to the wrong level, yet nothing is said, since without player_x the door does
    // not use it. The case before it differs only in having player_x, and is reported.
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
            // Exactly one problem is expected, and it has to be there before its text is read.
            ASSERT_EQ(problems.size(), 1u);
            // rfind with position 0 can match only at the very start, so this tests that the
            // message begins with the expected text. A case may therefore give just the beginning
            // of a long message.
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

// A launcher whose shot is itself a launcher, directly or through what the
// shot's template specialises, would fire without end. (The game's own
// launchers pass: loadTheLevel above checks every template.)
TEST(LauncherCheck, AShotThatIsItselfALauncherIsSaid)
{
    Ref<ContentDb> db = ContentDb::Create();
    int line = 0;
    // Each call stands for one more line of "combat.vask", so the order of the calls sets the line
    // numbers in the expected messages: "self" is the third call and "shell" the fifth. An empty
    // shot makes a template without a launcher.
    auto make = [&](const std::string& name, const std::string& parent, const std::string& shot) {
        Ref<EntityTemplate> t = EntityTemplate::Create(name, "", parent);
        if (!shot.empty()) {
            Ref<ComponentTemplate> c =
                ComponentTemplate::Create(ComponentSchema::Create("projectile_launcher", ""));
            c->_setFieldValue("projectile_type", shot);
            t->addComponentTemplate(c);
        }
        t->setSource("combat.vask", ++line);
        db->registerGameObjectTemplate(t);
    };
    make("turret", "", "bolt");
    make("bolt", "", "");
    make("self", "", "Self"); // names are looked up without regard to case
    // "gun" fires "shell", which has no launcher of its own but specialises "turret", which has
    // one. This is the indirect case, and it is still reported.
    make("gun", "", "shell");
    make("shell", "turret", "");
    make("lost", "", "nothing");
    // Has to follow the last registration and come before the checks: it lets "shell" have the
    // launcher of its parent "turret".
    db->buildTemplates();
    const struct
    {
        const char* name;
        std::string problem; // "" when it fires an end
    } cases[] = {
        {"turret", ""},
        {"bolt", ""},
        {"self", "file combat.vask, line 3: template \"self\": projectile_launcher.projectile_type "
                 "\"Self\" names a launcher (the template \"self\", file combat.vask, line 3), so "
                 "its shots would fire shots of their own and their number grow without end"},
        {"gun", "file combat.vask, line 4: template \"gun\": projectile_launcher.projectile_type "
                "\"shell\" names a launcher (the template \"shell\", file combat.vask, line 5), so "
                "its shots would fire shots of their own and their number grow without end"},
        {"lost", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "lost" names a template that does not exist and gets no message here, because an unknown
        // shot is not a launcher. That problem belongs to shotProblems, tested next.
        std::vector<std::string> problems =
            levelchecks::launcherProblems(*db->getObjectTemplate(c.name), *db);
        EXPECT_EQ(problems, c.problem.empty() ? std::vector<std::string>()
                                              : std::vector<std::string>{c.problem});
    }
}

// A launcher whose shot names no template fires nothing: said where the
// name is written, not again by each template or entity that keeps it.
TEST(LauncherCheck, AShotThatNamesNoTemplateIsSaidWhereItIsNamed)
{
    Ref<ContentDb> db = ContentDb::Create();
    int line = 0;
    auto make = [&](const std::string& name, const std::string& parent, const char* shot) {
        Ref<EntityTemplate> t = EntityTemplate::Create(name, "", parent);
        // Three cases are told apart: a null shot makes no launcher at all, an empty one makes a
        // launcher whose projectile_type is never set, and other text is set as the type. "plain"
        // and "unloaded" need the difference, since only the second is to be reported.
        if (shot) {
            Ref<ComponentTemplate> c =
                ComponentTemplate::Create(ComponentSchema::Create("projectile_launcher", ""));
            if (*shot)
                c->_setFieldValue("projectile_type", shot);
            t->addComponentTemplate(c);
        }
        t->setSource("combat.vask", ++line);
        db->registerGameObjectTemplate(t);
        return t;
    };
    make("bolt", "", nullptr);
    make("turret", "", "Bolt");
    make("lost", "", "no_such_shot");
    make("lost_too", "lost", nullptr); // keeps the parent's name
    make("renamed", "turret", "other_shot");
    make("unloaded", "", "");
    make("plain", "", nullptr);
    db->buildTemplates();
    const auto who = [](int at, const char* name) {
        return "file combat.vask, line " + std::to_string(at) + ": template \"" + name + "\"";
    };
    const struct
    {
        const char* name;
        std::string problem; // "" when it fires what it names, or fires nothing
    } cases[] = {
        {"turret", ""},
        {"lost", who(3, "lost") + ": projectile_launcher.projectile_type \"no_such_shot\" names no "
                                  "template, so the launcher fires nothing"},
        {"lost_too", ""},
        {"renamed", who(5, "renamed") + ": projectile_launcher.projectile_type \"other_shot\" "
                                        "names no template, so the launcher fires nothing"},
        {"unloaded", who(6, "unloaded") + ": projectile_launcher names no projectile_type, so "
                                          "the launcher fires nothing"},
        {"plain", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(levelchecks::shotProblems(*db->getObjectTemplate(c.name), *db),
                  c.problem.empty() ? std::vector<std::string>()
                                    : std::vector<std::string>{c.problem});
        // The only shot here that names a template is "bolt", which has no launcher, so no shot
        // launches anything and launcherProblems has to stay silent even where shotProblems
        // speaks.
        EXPECT_TRUE(levelchecks::launcherProblems(*db->getObjectTemplate(c.name), *db).empty())
            << "a warning, not a refusal";
    }
}

TEST(LevelStart, MustLieWhereTheScreenLooksInTheStartZone)
{
    // The overworld's start zone on the 220 x 144 screen: the camera's
    // bounds keep 220 x 72 of it inside, so the screen shows 72 more below.
    ZoneComponent zone;
    zone.name = "overworld.start_zone";
    zone.x_pos = 0, zone.y_pos = 416, zone.width = 416, zone.height = 72;
    // The area takes in what the camera can show as it moves through the zone. Across, the zone is
    // wider than the screen, so it is 0 to 416. Down, the zone ends at 416 + 72 = 488 and the
    // screen shows 72 more, which gives 560.
    const levelchecks::Area shown = levelchecks::shownArea(zone, 220, 144);
    EXPECT_EQ((std::vector<double>{shown.left, shown.top, shown.right, shown.bottom}),
              (std::vector<double>{0, 416, 416, 560}));
    const struct
    {
        double x, y;
        // The left and top edges belong to the area and the right and bottom ones do not: (0, 416)
        // is seen and so is x 415.5, but x 416 and y 560 are not.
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
    // With the zone from 0 to 100, the camera stands at 100 - 220 = -120 or at 0. From the second
    // place it shows up to 0 + 220 = 220, so the area runs from -120 to 220, wider than both the
    // zone and the screen.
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
    // Animated tiles are numbered after the plain ones and count towards the size of the set:
    // three plain tiles and this one make four, so cell values 1 to 4 name a tile and 0 names
    // none.
    tiles->addAnimatedTile(make<AnimatedTile>()); // tile 3, so values up to 4
    Ref<TileMap> map = TileMap::Create(3, 2, 2);
    // Indexed by layer, row and column, while setTile takes the column before the row. Layer 0
    // uses only 0 to 4. Layer 1 has four values past the set: 5, 9, 65535 and 6; the first of
    // them, read row by row, is the 5 at column 0, row 0.
    const int cells[2][2][3] = {{{0, 1, 4}, {4, 3, 2}}, {{5, 0, 9}, {65535, 6, 1}}};
    for (int layer = 0; layer < 2; ++layer)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                map->setTile(layer, x, y, cells[layer][y][x]);
    std::vector<std::string> lines =
        levelchecks::cellProblems(l, *map, *tiles, resources->getManager());
    ASSERT_EQ(lines.size(), 1u) << "layer 0 is whole";
    // The message is matched in two pieces, which leaves the folder of the map's file open.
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

/// An image of `frames` frames of one pixel.
Ref<Image> imageOf(int frames)
{
    // One row of pixels, as wide as there are frames, so the frames are numbered 0 to frames - 1.
    Pixmap pixels(frames, 1);
    return Image::fromStrip(pixels, 1, 1, 0, frames);
}

TEST_F(LevelChecks, LayersAndTileFramesTheMapWouldDrawFromNothing)
{
    ASSERT_EQ(loadTheLevel(), "");
    const GameLevelResource& l = *level("overworld");
    const std::string in = "In the level trevok.levels.overworld (resource file "
                           "data/resource_db/levels/resources.vask, line 5), ";
    // The level draws three layers, so a map with fewer is reported with the layers it lacks, in
    // the singular or plural as needed. A fourth layer is no problem; it is simply not drawn.
    const struct
    {
        int layers;
        std::string said; // "" for none
    } layers[] = {
        {1, "layers 1 and 2 draw nothing"}, {2, "layer 2 draws nothing"}, {3, ""}, {4, ""}};
    for (const auto& c : layers) {
        std::vector<std::string> lines =
            levelchecks::layerProblems(l, *TileMap::Create(2, 2, uint16_t(c.layers)), nullptr);
        if (c.said.empty()) {
            EXPECT_EQ(lines, std::vector<std::string>()) << c.layers;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.layers;
        EXPECT_EQ(lines[0], in + "the tile map trevok.tilesets.overworld_map has " +
                                intToText(c.layers) + " layer" + (c.layers == 1 ? "" : "s") +
                                ", but the level draws layers 0 to 2: " + c.said);
    }

    // Five plain tiles, the third animated by "water" (frames tile 1 and
    // tile 4, whose own frame is 7), on an image of three frames.
    Ref<TileSet> tiles = TileSet::Create();
    for (int i = 0; i < 5; ++i) {
        Ref<Tile> tile = Tile::Create(0, 0, 0, 0, 1.0f);
        // The fifth tile's frame differs from its number in the set, 7 against 4, so a check that
        // mixed up the two would be caught by the messages below.
        tile->id = i == 4 ? 7 : i;
        if (i == 2)
            tile->setMeta("animation_name", box("water"));
        tiles->addTile(tile);
    }
    Ref<AnimatedTile> water = make<AnimatedTile>();
    // The plain tile and the animation are tied together by this name alone, which has to equal
    // the tile's "animation_name".
    water->setMeta("name", box("water"));
    water->m_TileList = {"1", "4"};
    water->m_TimerList = {"100", "100"};
    tiles->addAnimatedTile(water);
    tiles->_updateInternals();
    Ref<TileMap> map = TileMap::Create(4, 1, 4);
    // Layer 0: tiles 1, 3 (past the frames), the animated 2 and 4; layer 3
    // is not drawn, and a value past the set is cellProblems' to say.
    const int cells[4][4] = {{2, 4, 3, 5}, {0, 0, 0, 0}, {0, 99, 0, 0}, {5, 5, 5, 5}};
    for (int layer = 0; layer < 4; ++layer)
        for (int x = 0; x < 4; ++x)
            map->setTile(layer, x, 0, cells[layer][x]);
    Ref<Image> image = imageOf(3);
    image->setSource("the image pebbles (file pebbles.png)");
    // Frames 0 to 2 exist. In layer 0 tile 1 is in order, tile 3 (frame 3) and tile 4 (frame 7)
    // are past the end, and tile 2 is judged by its animation, whose second step shows frame 7.
    // That makes 2 cells, given by tile number, while the animation is given by frame. Counting
    // layer 3 would have made it 6.
    EXPECT_EQ(levelchecks::frameProblems(l, *map, *tiles, *image),
              (std::vector<std::string>{
                  in + "the image pebbles (file pebbles.png) has 3 frames: 2 cells of the tile "
                       "map trevok.tilesets.overworld_map show tiles 3 to 4 of the tile set "
                       "trevok.tilesets.overworld_tileset, past its last frame (the first at "
                       "column 1, row 0 of layer 0), so they draw nothing",
                  in + "the animated tile water of the tile set trevok.tilesets.overworld_tileset "
                       "shows frames 7, past the last of the 3 frames of the image pebbles (file "
                       "pebbles.png), so it draws nothing while it shows them"}));
    // Eight frames are just enough, since the highest one shown is 7.
    EXPECT_EQ(levelchecks::frameProblems(l, *map, *tiles, *imageOf(8)), std::vector<std::string>());
}

TEST_F(LevelChecks, EveryResourceALevelNamesMustBeThereToLoad)
{
    TempDir dir;
    dir.write("tiles.xml", "");
    dir.write("tiles.png", "not looked at");
    dir.write("resources.vask", R"([resources] {
    namespace = t;
    [t:res, n:map] { type = tilemap; file = gone.vm; }
    [t:res, n:tiles] { type = tileset; file = tiles.xml; }
    [t:res, n:image] { type = imagestrip; file = tiles.png; }
    [t:res, n:tune] { type = image; file = tiles.png; }
    [t:res, n:level] { type = game_level; map_name = t.map; tileset = t.tiles; tileset_image = t.image; music_name = t.tune; }
})");
    // A manager of the test's own, so it knows nothing but the file written above and the game's
    // resources cannot fill a gap. Reading "game_level" needs the types that SetUp registered.
    ResourceManager manager;
    manager.loadResources(dir / "resources.vask", 1);
    auto* l = dynamic_cast<GameLevelResource*>(manager._getResource("t.level").get());
    ASSERT_TRUE(l);
    const std::string in =
        "In the level t.level (resource file " + (dir / "resources.vask") + ", line 7), the ";
    const std::string defined = " (resource file " + (dir / "resources.vask") + ", line ";
    // Four different problems, one of each kind: a file that was never written, a file with
    // nothing in it, a name without a definition, and a resource of the wrong type. "t.image" is
    // quiet both as tile set image and as background, though its file is no real picture: the
    // check does not decode what a file holds.
    EXPECT_EQ(
        levelchecks::resourceProblems(*l, manager, {"t.image", "t.nowhere"}),
        (std::vector<std::string>{
            in + "tile map t.map: its file " + (dir / "gone.vm") + defined +
                "3) cannot load: it is missing",
            in + "tile set t.tiles: its file " + (dir / "tiles.xml") + defined +
                "4) cannot load: it is empty",
            in + "background layer image t.nowhere: no resource file read defines it",
            in + "tune t.tune: it is a resource of type \"image\"" + defined + "6), not sound"}));
}

TEST_F(LevelChecks, TeleportersOfTheZonesNotYetEnteredAreCheckedAtLoad)
{
    ASSERT_EQ(loadTheLevel(), "");
    std::vector<Ref<EntityTemplate>> zones = ContentDbLoader::loadEntityTemplates(
        content->getContentDb(), levelchecks::kLevelsFolder + level("overworld")->getZonesFile());
    // One more zone whose file is not there: said when it is entered.
    Ref<EntityTemplate> lost = EntityTemplate::Create("overworld.lost", "", "");
    Ref<ComponentTemplate> z = ComponentTemplate::Create(ComponentSchema::Create("zone", ""));
    z->_setFieldValue("entities_file", "overworld/no_such_file.vask");
    lost->addComponentTemplate(z);
    zones.push_back(lost);
    // As if zone 02 were gone: every door into it is said, but those of
    // the start zone, whose file is checked as it spawns.
    const levelchecks::ZoneLookup allButZone2 = [](const std::string& tag) {
        return tag != "overworld.zone_02";
    };
    // Read once and used for both calls below, so the two results differ only by the zone lookup
    // they are given.
    const std::vector<levelchecks::ZoneEntities> read =
        levelchecks::readZoneEntities(zones, *content->getContentDb());
    std::vector<std::string> lines = levelchecks::zoneFileProblems(
        read, "overworld.start_zone", resources->getManager(), allButZone2);
    // Without this the loop could run over an empty list and prove nothing: the data must have at
    // least one door into zone 02 outside the start zone.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_NE(line.find("zone_teleporter.target_zone \"overworld.zone_02\" names no zone of "
                            "this level"),
                  std::string::npos)
            << line;
        // The start zone is left out by the name passed to zoneFileProblems, so no line may come
        // from its file.
        EXPECT_EQ(line.find("start_zone.vask"), std::string::npos) << line;
    }
    // With a lookup that accepts any tag the list is empty, which also shows that the added zone's
    // absent file is not reported here.
    EXPECT_EQ(levelchecks::zoneFileProblems(read, "overworld.start_zone", resources->getManager(),
                                            [](const std::string&) { return true; }),
              std::vector<std::string>());
}

} // namespace
