// Bad data in a copy of the data tree: every failure to load a level first
// says which file, line and entity it was handling, and what is missing
// never leaves a zone silently empty.

#include "LevelLoading.h"
#include "components/ZoneComponent.h"
#include "components/ZoneTeleporterComponent.h"
#include "entities/Entity.h"
#include "entities/GroupManager.h"
#include "entities/World.h"
#include "game/KestrixGame.h"
#include "game/Register.h"
#include "game/screens/GameplayScreen.h"
#include "gfx/VeltrumGfx.h"
#include "platform/System.h"
#include "support/GameServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace vt;
using namespace kestrix;
using namespace kxtest;
namespace fs = std::filesystem;

namespace {

// Relative on purpose: it resolves inside the temporary tree once SetUp has moved there, and the
// expected messages quote it exactly as spelled here.
const char* const kZones = "data/resource_db/levels/overworld/zones.vask";

// The table-driven cases call TearDown and SetUp themselves before each row, so both must bear
// being run several times on one object and leave nothing of the last row behind.
class LoadFailure : public LevelLoadingTest
{
protected:
    void SetUp() override
    {
        // The real tree as links, file by file, so a case replaces one file.
        fs::remove_all(tree.file("data"));
        // Made absolute before the directory changes: a link with a relative target would be
        // resolved from the link's own folder and lead nowhere.
        const fs::path real = fs::canonical("data");
        // The walk gives a directory before what is in it, so the parent folder exists by the time
        // a file's link is made.
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(real)) {
            const fs::path copy = tree.file("data") / fs::relative(e.path(), real);
            if (e.is_directory())
                fs::create_directories(copy);
            else
                fs::create_symlink(e.path(), copy);
        }
        // Kept before moving, since the next SetUp looks for the real "data" from here again.
        _cwd = fs::current_path();
        fs::current_path(tree.path());
        LevelLoadingTest::SetUp();
        // A row's lines must not count for the next one, as the same fixture object serves them
        // all.
        debug.clear();
        // The sink holds `this`, so it may not outlive the fixture; TearDown takes it off.
        setDebugSink([this](const std::string& line) { debug.push_back(line); });
        registerGameTypes();
        VeltrumGfx::initGraphics(220, 144, 2.0f, 60, 1, 32, 1, 3);
        openAudio();
    }
    void TearDown() override
    {
        // First, so that nothing written while the services go down lands in `debug`.
        setDebugSink(nullptr);
        LevelLoadingTest::TearDown();
        // Last, and needed for a repeated SetUp: from inside the tree, "data" would name the copy
        // that SetUp has just removed.
        fs::current_path(_cwd);
    }

    /// The file's text in the tree (through its link).
    static std::string text(const std::string& path)
    {
        // Binary, so that what `change` writes back differs from the original only in the replaced
        // part. A file that cannot be opened reads as "".
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    /// Puts a file of its own in place of the link.
    static void plant(const std::string& path, const std::string& bytes)
    {
        // The link must go first. Opening it for writing would follow it and overwrite the real
        // data file.
        fs::remove(path);
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the load begins.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    /// The file with its first `from` replaced by `to`.
    static void change(const std::string& path, const std::string& from, const std::string& to)
    {
        std::string bytes = text(path);
        // Only the first match counts, so a `from` found in several entities has to carry enough
        // text to pick the right one.
        size_t at = bytes.find(from);
        // This leaves `change` alone, not the test that called it: the case is marked failed but
        // runs on with the file unchanged.
        ASSERT_NE(at, std::string::npos) << from;
        plant(path, bytes.replace(at, from.size(), to));
    }
    /// The lines written holding every fragment.
    [[nodiscard]] size_t linesWith(std::initializer_list<std::string> fragments) const
    {
        // The fragments must all be in one line, in whatever order; spread over two lines they
        // count for nothing.
        size_t n = 0;
        for (const std::string& line : debug) {
            bool all = true;
            for (const std::string& f : fragments)
                all = all && line.find(f) != std::string::npos;
            n += all ? 1 : 0;
        }
        return n;
    }
    [[nodiscard]] size_t zoneEntities() const
    {
        // The group may have no bag at all, which counts as no entities.
        ObjectBag* bag = entities->getWorld()->getGroupManager()->getEntities("zone_entities");
        return bag ? size_t(bag->getSize()) : 0;
    }
    GameplayScreen* gameplay() const
    {
        // Null when the front screen is of another kind. `moveTo` uses the result unchecked, so a
        // case calls it only after a load that succeeded.
        return dynamic_cast<GameplayScreen*>(screens->_screenManager->getScreens().front().get());
    }
    void moveTo(const std::string& zone)
    {
        // A teleporter made by hand, on no entity: just the target and the player's place, so a
        // move needs no walking. The Ref keeps it alive through the call.
        Ref<ZoneTeleporterComponent> teleporter(new ZoneTeleporterComponent());
        teleporter->target_zone = zone;
        teleporter->player_x = 600;
        teleporter->player_y = 450;
        gameplay()->moveToZone(teleporter.get());
    }

    TempDir tree;
    // In the order written, so `back()` is the last line said before a load gave up.
    std::vector<std::string> debug;

private:
    fs::path _cwd;
};

// Each file for what it is: missing, not a regular file, empty, or holding
// no entity. Another zone's file is said once, on the first move into the
// zone, and the zone stays empty; the start zone's stops the level.
TEST_F(LoadFailure, AZoneEntitiesFileThatCannotBeReadIsSaidOnceOrStopsTheStart)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing; they can still call the
        // fixture's `plant` because it is static.
        void (*plant)(const std::string& path);
        const char* said;
    };
    // The device row links to /dev/zero, which never comes to an end: the file has to be refused
    // for its kind, before an attempt to read it whole.
    const Case cases[] = {
        {"missing", [](const std::string& p) { fs::remove(p); }, ": it is missing, "},
        {"a directory", [](const std::string& p) { fs::remove(p), fs::create_directory(p); },
         ": it is a directory, not a regular file, "},
        {"a device",
         [](const std::string& p) { fs::remove(p), fs::create_symlink("/dev/zero", p); },
         ": it is a device, not a regular file, "},
        {"empty", [](const std::string& p) { plant(p, ""); }, ": it is empty, "},
        {"holding no entity", [](const std::string& p) { plant(p, "// none\n"); },
         ": it holds no entity (no \"[t:entity, n:NAME]\" group), "},
    };
    const std::string startZone = "data/resource_db/levels/overworld/start_zone.vask";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the SetUp that ran before the test body, or the row before. The last SetUp is
        // left for the framework's own TearDown.
        TearDown();
        SetUp();
        // The second zone's file is already bad during the load, yet the level must come: only the
        // start zone's entities are needed for that.
        c.plant("data/resource_db/levels/overworld/zone_02.vask");
        ASSERT_EQ(loadTheLevel(), "");
        // Moving in twice says it once; the move itself is made.
        moveTo("overworld.zone_02");
        // Back out in between, so that the third move enters the bad zone afresh and would say the
        // line again if it were not remembered.
        moveTo("overworld.start_zone");
        moveTo("overworld.zone_02");
        EXPECT_EQ(linesWith({"line 10, the zone overworld.zone_02 names the entities file "
                             "data/resource_db/levels/overworld/zone_02.vask",
                             c.said, "so the zone has no entities"}),
                  1u);
        // Zero also shows that the start zone's entities left the group when the move was made.
        EXPECT_EQ(zoneEntities(), 0u);

        // A new tree, so the second zone's file is whole again and the start zone's is the only
        // bad one.
        TearDown();
        SetUp();
        c.plant(startZone);
        EXPECT_EQ(loadTheLevel(), "Couldn't load " + startZone);
        ASSERT_FALSE(debug.empty());
        EXPECT_EQ(debug.back(), "In file data/resource_db/levels/overworld/zones.vask, line 5, the "
                                "start zone overworld.start_zone names the entities file " +
                                    startZone + c.said +
                                    "and the level cannot start without them:");
    }
}

TEST_F(LoadFailure, AZoneWithoutItsZoneComponentStopsTheStartAndSkipsAMove)
{
    // Parent and group name both change, so the zone component comes neither from the template nor
    // from the entity. The text runs on to "id = 2" because the parent line alone would first
    // match the start zone.
    change(kZones, "specializes = base_zone;\n    [zone] { id = 2;",
           "specializes = decorator_flag;\n    [zone_x] { id = 2;");
    ASSERT_EQ(loadTheLevel(), "");
    // Taken after the load, so it is the start zone's count that both refused moves must leave as
    // it was.
    const size_t before = zoneEntities();
    moveTo("overworld.zone_02");
    moveTo("overworld.no_such_zone");
    EXPECT_EQ(zoneEntities(), before); // neither move replaced the start zone's entities
    EXPECT_EQ(
        linesWith({"In file data/resource_db/levels/overworld/zones.vask, line 10, the zone "
                   "overworld.zone_02 has no zone component, so the move into it is skipped"}),
        1u);
    EXPECT_EQ(linesWith({"Moving to the zone overworld.no_such_zone: no entity of the zones file "
                         "data/resource_db/levels/overworld/zones.vask has that name"}),
              1u);

    TearDown();
    SetUp();
    // The same swap on id 1, the start zone: here there is no zone to stay in, so the load itself
    // fails.
    change(kZones, "specializes = base_zone;\n    [zone] { id = 1;",
           "specializes = decorator_flag;\n    [zone_x] { id = 1;");
    EXPECT_EQ(loadTheLevel(), "Zone data not found");
    ASSERT_FALSE(debug.empty());
    EXPECT_EQ(debug.back(), "In file data/resource_db/levels/overworld/zones.vask, line 5, the "
                            "start zone overworld.start_zone of the level has no zone component:");
}

TEST_F(LoadFailure, EachStopNamesTheFileAndTheEntityItWasHandling)
{
    struct Case
    {
        const char* name;
        void (*plant)();
        std::string message;
        std::vector<std::string> said; // fragments of the line written before it
    };
    // Each row breaks one thing, then gives the exception's whole text and pieces of the last
    // line. Pieces leave the varying parts unchecked, such as what follows "looked for from ".
    const Case cases[] = {
        {"a zone naming a missing template",
         [] { change(kZones, "specializes = base_zone;", "specializes = base_zone_typo;"); },
         "Could not spawn entity from undefined template: base_zone_typo",
         {"In file data/resource_db/levels/overworld/zones.vask, line 5, the entity "
          "'overworld.start_zone' specializes the template 'base_zone_typo', but no template file "
          "read defines it:"}},
        {"a truncated template file",
         [] {
             // Cuts just before the first closing brace that stands alone on its line: "a {\n
             // b\n}\n" becomes "a {\n  b", a group that never ends.
             std::string bytes = text("data/content_db/base.vask");
             plant("data/content_db/base.vask", bytes.substr(0, bytes.find("\n}\n")));
         },
         "Could not spawn entity from undefined template: base_zone",
         {"the entity 'overworld.start_zone' specializes the template 'base_zone', but no "
          "template file read defines it; ",
          "base.vask ends inside the group begun at line 6, which was not read:"}},
        {"a self-inheriting template",
         [] {
             change("data/content_db/base.vask", "[t:template, n:base_zone] {",
                    "[t:template, n:base_zone] {\n    specializes = base_zone;");
         },
         "Template 'base_zone' inherits from itself",
         {"base.vask, line 6, the template 'base_zone' specializes 'base_zone', and that chain "
          "of parents leads back to itself:"}},
        {"a missing zones file",
         [] { fs::remove(kZones); },
         std::string("Couldn't load ") + kZones,
         {"In the level trevok.levels.overworld (resource file "
          "data/resource_db/levels/resources.vask, line 5), the zones file "
          "data/resource_db/levels/overworld/zones.vask: it is missing, and the level has no "
          "zones without it:"}},
        {"a zones file holding no entity",
         [] { plant(kZones, "// zones to come\n"); },
         std::string("Couldn't load ") + kZones,
         {"the zones file data/resource_db/levels/overworld/zones.vask: it holds no entity"}},
        {"a missing tile map",
         [] { fs::remove("data/resource_db/tilesets/overworld_map.vm"); },
         "Level data not found: trevok.tilesets.overworld_map",
         {"the level trevok.levels.overworld (resource file "
          "data/resource_db/levels/resources.vask, line 5), the tile map "
          "trevok.tilesets.overworld_map: it did not load from "
          "data/resource_db/tilesets/overworld_map.vm (defined in resource file "
          "data/resource_db/tilesets/resources.vask, line "}},
        {"a missing components file",
         [] { fs::remove("data/content_db/components.vask"); },
         "Attempted to add invalid file 'data/content_db/components.vask'",
         {"the components file data/content_db/components.vask (looked for from ",
          "): it is missing:"}},
        {"an empty components file",
         [] { plant("data/content_db/components.vask", ""); },
         "Attempted to add invalid file 'data/content_db/components.vask'",
         {"the components file data/content_db/components.vask (looked for from ",
          "): it is empty:"}},
        {"a components file holding no schema",
         [] { plant("data/content_db/components.vask", "// schemas to come\n"); },
         "Refused the content data: no component schema",
         {"Reading the components file data/content_db/components.vask: it holds no component "
          "schema"}},
        {"an empty template file",
         [] { plant("data/content_db/base.vask", ""); },
         "Could not spawn entity from undefined template: base_zone",
         {"the template 'base_zone', but no template file read defines it; the template file ",
          "data/content_db/base.vask was skipped (it is empty):"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // After SetUp, which would replace the planted file with a link again, and before the load
        // that is to meet it.
        c.plant();
        EXPECT_EQ(loadTheLevel(), c.message);
        // Stops the test here, since `back()` on an empty vector is undefined.
        ASSERT_FALSE(debug.empty());
        for (const std::string& fragment : c.said)
            EXPECT_NE(debug.back().find(fragment), std::string::npos) << debug.back();
    }
}

TEST_F(LoadFailure, ANamelessTemplateIsSkippedAndTheLevelComes)
{
    plant("data/content_db/base.vask", text("data/content_db/base.vask") + "\n[t:template] { }\n");
    EXPECT_EQ(loadTheLevel(), "");
    // The templates before the nameless one still count: the player was made from them.
    EXPECT_TRUE(entities->getEntityByTag("player"));
    EXPECT_EQ(linesWith({"base.vask, line 85: a template without a name (no \"n:\" in its "
                         "identifier) is skipped"}),
              1u);
}

} // namespace

// Said before any window opens: where the data is missing, how to start the
// game; where the components file was emptied, what to restore.
TEST(GameData, AMissingTreeSaysHowToStartAndAnEmptyComponentsFileWhatToRestore)
{
    // One folder in three stages: nothing in it, then an empty components file, then one with a
    // schema.
    TempDir dir;
    EXPECT_NE(KestrixGame::missingData(dir.path()).find("start the game with ./scripts/play.sh"),
              std::string::npos);
    dir.write("data/content_db/components.vask", "");
    const std::string empty = KestrixGame::missingData(dir.path());
    // Compared whole, unlike the first stage, as the exact file to restore is the point of the
    // message.
    EXPECT_EQ(empty, "Kestrix found its game data in " + dir.path() +
                         " without its components (its data/content_db/components.vask: it is "
                         "empty): restore that file from the project (git checkout -- "
                         "data/content_db/components.vask in the project's folder); every "
                         "entity's components are read from it");
    // One schema is enough for "", which means nothing is missing, though this folder holds
    // neither templates nor resources.
    dir.write("data/content_db/components.vask", "[t:component, n:health] { }\n");
    EXPECT_EQ(KestrixGame::missingData(dir.path()), "");
}
