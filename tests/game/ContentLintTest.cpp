// The committed data tree read by the real loaders, from the folder beside
// the test executable (a link to data/, as beside the game): schemas,
// templates, instance files, every resource, and the names the code uses.

#include "components/CollectableItemComponent.h"
#include "components/CollidableBodyComponent.h"
#include "components/ProjectileComponent.h"
#include "components/ProjectileLauncherComponent.h"
#include "components/RenderBodyComponent.h"
#include "components/ZoneTeleporterComponent.h"
#include "content/ContentDb.h"
#include "content/ContentDbLoader.h"
#include "content/EntityFactory.h"
#include "content/VaskFile.h"
#include "entities/Entity.h"
#include "entities/World.h"
#include "game/Register.h"
#include "game/resources/GameLevelResource.h"
#include "game/screens/GameplayLoadingScreen.h"
#include "game/systems/Probes.h"
#include "gfx/resources/AnimationResource.h"
#include "gfx/resources/ResourceManager.h"
#include "gfx/tilemap/TileMap.h"
#include "gfx/tilemap/TileSet.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/image/Image.h"
#include "platform/text/Text.h"
#include "support/Headless.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace vt;
using namespace kestrix;
using namespace kxtest;

namespace {

// Paths are formed by plain concatenation, so the trailing slash has to stay. The path is relative
// and resolves against the working directory of the running process.
const std::string kData = "data/";

/// The loading screen's categories and the title's own.
std::vector<std::string> lintedCategories()
{
    // Starting from the loading screen's own list means a category added there is linted without a
    // change here.
    std::vector<std::string> all = GameplayLoadingScreen::categories();
    all.push_back("title");
    return all;
}

// Walks the folder and its subfolders and gives the paths with the .vask extension. Directory
// iteration has no defined order, so the sort is what makes spawning order and failure output
// repeatable. A missing folder throws from the iterator instead of giving an empty list.
std::vector<std::string> vaskFilesUnder(const std::string& dir)
{
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.path().extension() == ".vask")
            out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Each test gets a fresh fixture: SetUp fills db from the data tree, while manager starts empty
// and is filled by levels(). Tests that need other resource categories declare a local manager,
// which hides this one.
class ContentLint : public HeadlessTest
{
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        registerGameTypes();
        // A fatal failure in SetUp makes gtest skip the test body, so a missing data link gives
        // one clear message and no test runs with db still null.
        ASSERT_EQ(fileType(kData + "content_db/components.vask"), FileType::File)
            << "the data link beside the test executable";
        db = ContentDb::Create();
        // Component schemas are read first, then the template files, and the templates are built
        // last. Adding a file or directory and loading it are separate calls, so a new source must
        // be added before the load call of its kind.
        db->addComponentsFile(kData + "content_db/components.vask");
        db->loadComponentsFiles();
        db->addTemplateDirectory(kData + "content_db");
        db->loadTemplates();
        db->buildTemplates();
    }

    /// Every instance file of the levels, with its templates.
    std::vector<std::pair<std::string, std::vector<Ref<EntityTemplate>>>> instances()
    {
        std::vector<std::pair<std::string, std::vector<Ref<EntityTemplate>>>> out;
        for (const std::string& file : vaskFilesUnder(kData + "resource_db/levels"))
            if (stripDirectory(file) != "resources.vask")
                out.emplace_back(file, ContentDbLoader::loadEntityTemplates(db.get(), file));
        return out;
    }

    /// A level of the levels' resource file, with its map, its tile set
    /// and the instance files beside its zones file.
    struct Level
    {
        std::string name;
        Ref<TileMap> map;
        Ref<TileSet> tiles;
        std::vector<std::pair<std::string, std::vector<Ref<EntityTemplate>>>> files;
    };
    // Finds the levels by scanning the text of the resource file, then resolves each through
    // manager, so the result keeps the order of the file. A level that does not resolve is
    // reported and left out, and the others are still returned.
    std::vector<Level> levels()
    {
        // Both files go into the same manager before any lookup, because a level refers to its map
        // and tile set by resource name.
        manager.loadResources(kData + "resource_db/tilesets/resources.vask", 1);
        manager.loadResources(kData + "resource_db/levels/resources.vask", 1);
        std::vector<Level> out;
        std::ifstream in(kData + "resource_db/levels/resources.vask");
        for (std::string line; std::getline(in, line);) {
            // The scan matches exact text on a single line: the header and the type must share the
            // line, with this spacing. A level written across several lines would be passed over
            // without a failure here.
            const size_t at = line.find("[t:res, n:");
            if (at == std::string::npos || line.find("type = game_level") == std::string::npos)
                continue;
            // The searched header is 10 characters long, so this is where the name begins. For
            // "[t:res, n:overworld]" the text up to the closing bracket is "overworld", giving
            // "trevok.levels.overworld".
            const size_t from = at + 10;
            const std::string name =
                "trevok.levels." + line.substr(from, line.find(']', from) - from);
            auto level = cast<GameLevelResource>(manager._getResource(name)->get());
            EXPECT_TRUE(level) << name;
            if (!level)
                continue;
            Level l{name,
                    cast<TileMap>(manager._getResource(level->getMapName())->get()),
                    cast<TileSet>(manager._getResource(level->getTilesetName())->get()),
                    {}};
            EXPECT_TRUE(l.map && l.tiles) << name;
            // The folder of the zones file decides which instance files belong to the level. A
            // zones file of "a/zones.vask" gives "data/resource_db/levels/a", and every .vask file
            // below that folder is loaded as entities.
            const std::string dir =
                kData + "resource_db/levels/" +
                std::filesystem::path(level->getZonesFile()).parent_path().string();
            for (const std::string& file : vaskFilesUnder(dir))
                l.files.emplace_back(file, ContentDbLoader::loadEntityTemplates(db.get(), file));
            out.push_back(std::move(l));
        }
        return out;
    }

    // Null until SetUp creates it.
    Ref<ContentDb> db;
    ResourceManager manager;
};

/// What breaks the artifact rule in the instance files: the four item types
/// exactly as the code names them, each once, single use, recorded under
/// its own name. Empty when the rule holds.
std::vector<std::string>
artifactProblems(const std::vector<std::pair<std::string, std::vector<Ref<EntityTemplate>>>>& files)
{
    // The comparison with these names is case sensitive. The set is ordered, so the messages about
    // missing artifacts at the end come out alphabetically, which the test of the broken copy
    // depends on.
    static const std::set<std::string> four{"earth_artifact", "fire_artifact", "water_artifact",
                                            "wind_artifact"};
    std::vector<std::string> problems;
    std::map<std::string, int> seen;
    // The factory is given its world before anything is spawned. It is set back to null further
    // down because this world belongs to the function and must not stay registered after the
    // return.
    Ref<World> world = make<World>();
    EntityFactory::setWorld(world.get());
    for (const auto& [file, templates] : files)
        for (Entity* e : EntityFactory::spawnEntities(templates, true)) {
            auto* item = e ? e->getComponent<CollectableItemComponent>() : nullptr;
            // The search ignores case on purpose: "Earth_artifact" is taken as an attempt at an
            // artifact and then fails the exact check below, where a case-sensitive search would
            // let it slip by as some other item.
            if (!item || toLower(item->item_type).find("artifact") == std::string::npos)
                continue;
            const std::string where = e->getTag() + ": ";
            if (!four.count(item->item_type))
                problems.push_back(where + "item_type \"" + item->item_type +
                                   "\" is none of the four");
            if (!item->single_use)
                problems.push_back(where + "not single use");
            // Compared with the item's own type, not with the four names, so a type misspelt the
            // same way in both fields gives one message and not two.
            if (item->session_identifier != item->item_type)
                problems.push_back(where + "session_identifier \"" + item->session_identifier +
                                   "\"");
            // Counted under the spelling found. A misspelt artifact therefore also leaves the
            // proper name at zero, and the loop below reports that one as missing.
            ++seen[item->item_type];
        }
    EntityFactory::setWorld(nullptr);
    // Looking up a name that was never seen inserts it with a count of 0, so missing and
    // duplicated artifacts are both caught by the one comparison with 1.
    for (const std::string& name : four)
        if (seen[name] != 1)
            problems.push_back(name + " placed " + std::to_string(seen[name]) + " times");
    return problems;
}

TEST_F(ContentLint, SchemasMirrorTheComponentClasses)
{
    // An exact count, so adding or removing a component schema means changing this number too.
    ASSERT_EQ(db->getComponentSchemaList().size(), 20u);
    for (const Ref<ComponentSchema>& schema : db->getComponentSchemaList()) {
        SCOPED_TRACE(schema->getName());
        // The schema's name is the key to the run-time class. The check runs from schema to class,
        // so a class member without a schema field is not reported.
        const Class* cls = ComponentTypeManager::_getTypeForMeta(schema->getName());
        ASSERT_NE(cls, nullptr) << "a schema names a component class";
        for (const Ref<ComponentField>& field : schema->getFields()) {
            const Field* f = cls->findField(field->getName());
            // Fatal because f is used just below; the first unknown field ends the test, and later
            // schemas are not looked at until it is corrected.
            ASSERT_NE(f, nullptr) << field->getName();
            EXPECT_NE(field->getName()[0], '_') << "run-time state is no schema field";
            // A schema "bool" is stored in a member whose reflected type is "Byte". For other
            // field types the test checks that the member exists, not that the types agree.
            if (field->getType() == "bool") {
                EXPECT_EQ(f->getType()->getName(), "Byte") << field->getName();
            }
        }
    }
}

TEST_F(ContentLint, TemplatesAndInstancesKeepTheContentRules)
{
    for (const char* name : {"base_zone", "player_base", "door_base", "base_zone_teleporter"})
        EXPECT_TRUE(db->getObjectTemplate(name)) << name;
    // Goes over the whole data tree, so component definitions, templates, resources and instance
    // files all pass through here, and the checks below pick their groups by the "t" meta value.
    for (const std::string& file : vaskFilesUnder(kData)) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        Ref<VaskFile> doc = VaskFile::Load(file);
        ASSERT_TRUE(doc) << file;
        for (const Ref<VaskGroup>& group : doc->m_Groups) {
            if (group->GetMeta("t") == "entity") {
                EXPECT_NE(group->getFieldString("specializes"), "")
                    << file << " " << group->GetMeta("n");
                // A tag passes if lower-casing leaves it unchanged: "sign_1" does, "Sign_1" does
                // not.
                EXPECT_EQ(group->GetMeta("n"), toLower(group->GetMeta("n")))
                    << "tags are lower case";
                if (group->GetMeta("n") == "player") {
                    EXPECT_EQ(stripDirectory(file), "zones.vask")
                        << "the player only in a zones file";
                }
                for (const Ref<VaskGroup>& c : group->children()) {
                    // Both positions must be written out on the entity itself; a body that gives
                    // just one of them, or leaves both to its template, fails.
                    if (c->getIdentifier() == "render_body") {
                        EXPECT_TRUE(c->getFieldString("x_pos") != "" &&
                                    c->getFieldString("y_pos") != "")
                            << file << ": both body positions";
                    }
                }
            }
            for (const Ref<VaskGroup>& c : group->children()) {
                Ref<ComponentSchema> schema = db->getComponentSchema(c->getIdentifier());
                // Component definitions are skipped, as their children describe fields and do not
                // set values. Children whose name matches no schema are skipped as well, so a
                // misspelt component name is not caught at this point.
                if (group->GetMeta("t") == "component" || !schema)
                    continue;
                for (const Ref<ComponentField>& f : schema->getFields()) {
                    std::string v = c->getFieldString(f->getName());
                    // An empty string means the field is not set here, which is allowed. Otherwise
                    // the two literal words are required, so "1" or "True" fails.
                    if (f->getType() == "bool" && v != "") {
                        EXPECT_TRUE(v == "true" || v == "false")
                            << file << " " << f->getName() << " = " << v;
                    }
                    // Applies to fields of every type: a value holding two slashes fails, for
                    // instance when a trailing remark has become part of the value.
                    EXPECT_EQ(v.find("//"), std::string::npos) << file;
                }
            }
        }
    }
    // An instance file without entities would pass the loops above with nothing to check, so
    // emptiness is tested by itself.
    for (const auto& [file, templates] : instances())
        EXPECT_FALSE(templates.empty()) << file << " holds an entity";
}

TEST_F(ContentLint, EveryInstanceFileSpawns)
{
    // One world takes the entities of all the instance files, so they are spawned side by side and
    // not file by file into a clean world.
    Ref<World> world = make<World>();
    EntityFactory::setWorld(world.get());
    for (auto& [file, templates] : instances()) {
        std::vector<Entity*> spawned = EntityFactory::spawnEntities(templates, true);
        // A null entry in the result stands for a template that gave no entity. The other tests
        // skip such entries, which makes this the place where they are reported.
        for (Entity* e : spawned)
            EXPECT_NE(e, nullptr) << file;
    }
    EntityFactory::setWorld(nullptr);
}

TEST_F(ContentLint, EveryResourceLoads)
{
    // Hides the fixture's manager, so the resources checked are exactly those of the linted
    // categories.
    ResourceManager manager;
    for (const std::string& category : lintedCategories())
        manager.loadResources(kData + "resource_db/" + category + "/resources.vask", 1);
    // With nothing loaded the loops over the resources would pass without checking anything.
    ASSERT_FALSE(manager._resources.empty());
    for (const auto& [name, resource] : manager._resources) {
        SCOPED_TRACE(name);
        const std::string type = resource->getDefinition()->getType();
        // The call is made for each type, but for levels and animations a null result is accepted
        // here; the two loops further down look at those.
        Ref<Object> loaded = resource->get();
        if (type == "game_level" || type == "animation")
            continue; // names only
        ASSERT_TRUE(loaded) << type;
        // The number of frames in the loaded image has to equal the "frames" field of its
        // definition: a strip declared with 4 frames must load with 4.
        if (type == "imagestrip") {
            auto image = cast<Image>(loaded);
            EXPECT_EQ(image->frameCount(),
                      int(textToInt(resource->getDefinition()->getField("frames", ""))));
        }
    }
    // Every frame set an animation declares reads as frames (tools/build_maps
    // checks that they lie inside the strip the animation was made for).
    for (const auto& [name, resource] : manager._resources) {
        // The cast is on the resource object itself, not on the result of get(), because the frame
        // sets are read from the AnimationResource and its definition.
        auto anim = cast<AnimationResource>(Ref<Object>(resource.get()));
        if (!anim)
            continue;
        // An animation may declare no frame data, and the pointer is then null; the empty map
        // makes the loop run zero times. The conditional yields a temporary map, which the
        // range-for keeps alive until the loop ends.
        for (const auto& [set, frames] : anim->getDefinition()->getData("animation_frames")
                                             ? *anim->getDefinition()->getData("animation_frames")
                                             : ResourceDefinition::Fields{})
            EXPECT_FALSE(anim->getFrameset(set).empty()) << name << " " << set;
    }
    // Each level's map: three layers, every cell inside its tile set.
    int levels = 0;
    for (const auto& [name, resource] : manager._resources) {
        auto level = cast<GameLevelResource>(Ref<Object>(resource->get()));
        if (!level)
            continue;
        SCOPED_TRACE(name);
        ++levels;
        auto map = cast<TileMap>(manager._getResource(level->getMapName())->get());
        auto tiles = cast<TileSet>(manager._getResource(level->getTilesetName())->get());
        ASSERT_TRUE(map && tiles);
        EXPECT_EQ(map->countLayers(), 3);
        // Cell values count from 1, so a value equal to countTiles() is still the last tile and 0
        // never counts as outside. With 100 tiles, 100 passes and 101 is counted. Counting first
        // gives one failure per level instead of one per cell.
        int outside = 0;
        for (int layer = 0; layer < 3; ++layer)
            for (int y = 0; y < map->getHeight(); ++y)
                for (int x = 0; x < map->getWidth(); ++x)
                    outside += map->getTile(layer, x, y) > tiles->countTiles();
        EXPECT_EQ(outside, 0) << "cells naming no tile";
    }
    // An exact count, so a new level has to be entered here as well. It also keeps the loop above
    // from passing because no level was found.
    EXPECT_EQ(levels, 3);
}

// A box meant to be touched lies in the player's 16 px row: at most 16 high,
// its bottom on a tile that carries.
TEST_F(ContentLint, TouchableBoxesStandOnTheFloorRow)
{
    Ref<World> world = make<World>();
    EntityFactory::setWorld(world.get());
    for (const Level& level : levels())
        for (auto& [file, templates] : level.files)
            for (Entity* e : EntityFactory::spawnEntities(templates, true)) {
                auto* box = e ? e->getComponent<CollidableBodyComponent>() : nullptr;
                if (!box)
                    continue;
                SCOPED_TRACE(file + " " + e->getTag());
                EXPECT_LE(box->height, 16.0f);
                // The tile is taken below the middle of the box. A box at x 32, y 48, 16 wide and
                // 16 high gives column 40 / 16 = 2 and row 64 / 16 = 4, the row just under it.
                // With its bottom at 63 the row would be 3, the one the box itself is in.
                int column = int(box->x_pos + box->width / 2) / 16;
                int row = int(box->y_pos + box->height) / 16;
                // Layer 0 is the one examined. Its cells count from 1 while tile indices count
                // from 0, hence the subtraction; a cell without tile information fails the check
                // below.
                Ref<Tile> under =
                    level.tiles->getTileInfo(int(level.map->getTile(0, column, row)) - 1);
                EXPECT_TRUE(under && under->collideUp) << "its bottom on a floor";
            }
    EntityFactory::setWorld(nullptr);
    // These templates are looked up by name in db and not spawned, so no world is needed any more.
    for (const char* name : {"enemy_exploded_base", "water_splash", "projectile_punch_fireball",
                             "projectile_shuriken", "launcher_base", "launcher_shot"})
        EXPECT_TRUE(db->getObjectTemplate(name)) << name;
}

// A shot hits every box in its lane, the enemies' too, so the lanes stay
// clear: no box holds the shot's row anywhere between the muzzle and the
// wall or the lifespan that ends the shot; a launcher has no box of its own.
TEST_F(ContentLint, LauncherLanesAreClear)
{
    Ref<World> world = make<World>();
    EntityFactory::setWorld(world.get());
    // Summed over all levels, so the test cannot pass merely because no launcher was found.
    int launched = 0;
    for (const Level& level : levels()) {
        SCOPED_TRACE(level.name);
        const Ref<TileMap>& map = level.map;
        const Ref<TileSet>& tiles = level.tiles;
        // Boxes and launchers of the whole level are gathered before any lane is walked, since a
        // launcher in one file may fire towards a box placed by another.
        std::vector<CollidableBodyComponent*> boxes;
        std::vector<Entity*> launchers;
        for (auto& [file, templates] : level.files)
            for (Entity* e : EntityFactory::spawnEntities(templates, true)) {
                if (auto* box = e ? e->getComponent<CollidableBodyComponent>() : nullptr)
                    boxes.push_back(box);
                if (e && e->getComponent<ProjectileLauncherComponent>())
                    launchers.push_back(e);
            }
        launched += int(launchers.size());
        // Tells whether a shot at x, y has run into a wall. The probe sits just ahead of the
        // leading edge, 1 px to the left or 11 px to the right, and 5 px down. At x 100 going
        // right this is column 111 / 16 = 6. The side tested is the one facing the shot, so a shot
        // going left is stopped by a tile's right side.
        auto blocked = [&](float x, bool left, float y) {
            int column = left ? int((x - 1.0f) / 16.0f) : int((x + 11.0f) / 16.0f);
            Ref<Tile> t =
                probes::floorTile(map.get(), tiles.get(), column, int((y + 5.0f) / 16.0f));
            return t && (left ? t->collideRight : t->collideLeft);
        };
        for (Entity* e : launchers) {
            SCOPED_TRACE(e->getTag());
            auto* launcher = e->getComponent<ProjectileLauncherComponent>();
            auto* from = e->getComponent<RenderBodyComponent>();
            EXPECT_FALSE(e->getComponent<CollidableBodyComponent>());
            Ref<EntityTemplate> t = db->getObjectTemplate(launcher->projectile_type);
            ASSERT_TRUE(t && from);
            // A real shot is spawned so that its speed and lifespan come from the template. The
            // box list was completed earlier, so a box on the shot itself is not taken for an
            // obstacle.
            Entity* shotEntity = EntityFactory::spawnObject(t.get(), "");
            auto* shot = shotEntity ? shotEntity->getComponent<ProjectileComponent>() : nullptr;
            ASSERT_TRUE(shot);
            // Any direction other than "left" is treated as right.
            const bool left = launcher->direction == "left";
            const float v = left ? -shot->x_velocity : shot->x_velocity;
            // The shot starts 6 px below the launcher's top, at its left edge when going left and
            // 16 px further on when going right.
            const float y = from->y_pos + 6.0f;
            float x = left ? from->x_pos : from->x_pos + 16.0f;
            float lo = x, hi = x;
            // Walks the shot in steps of a 60th of a second, with the lifespan in milliseconds:
            // 1000 gives about 60 steps, so 3 px a step covers about 180 px. A lifespan of -1
            // means no time limit, and then a wall or the map's edge must end the walk, which
            // needs a speed other than zero.
            for (float lived = 0; lived <= shot->lifespan || shot->lifespan == -1.0f;
                 lived += 1000.0f / 60) {
                x += v;
                // Widened before the wall test, so the position at which the shot stops still
                // belongs to the lane.
                lo = std::min(lo, x), hi = std::max(hi, x);
                if (blocked(x, left, y) || x < 0 || x > map->getWidth() * 16.0f)
                    break;
            }
            for (CollidableBodyComponent* b : boxes) {
                // Both ends count as inside. With y at 54, a box from 48 to 64 is in the row.
                bool inRow = b->y_pos <= std::floor(y) && std::floor(y) <= b->y_pos + b->height;
                // x is the shot's left edge, so 10 px are added to reach its right edge at the far
                // end. For a lane from 100 to 180, a box starting at 190 is in the span and one
                // starting at 191 is not.
                bool inSpan = b->x_pos <= hi + 10.0f && lo <= b->x_pos + b->width;
                EXPECT_FALSE(inRow && inSpan) << "a box at " << b->x_pos << ", " << b->y_pos
                                              << " in the lane from " << lo << " to " << hi;
            }
        }
    }
    EXPECT_GE(launched, 2) << "the overworld's and the tower's";
    EntityFactory::setWorld(nullptr);
}

// A player arriving through a teleporter lands clear of every teleporter
// (or it would be sent on at once) and of every box.
TEST_F(ContentLint, ArrivalsAreClearOfTeleportersAndBoxes)
{
    Ref<World> world = make<World>();
    EntityFactory::setWorld(world.get());
    for (const Level& level : levels()) {
        SCOPED_TRACE(level.name);
        // Gathered per level, because positions in different levels lie on different maps and
        // cannot be compared.
        std::vector<ZoneTeleporterComponent*> teleporters;
        std::vector<CollidableBodyComponent*> boxes;
        for (auto& [file, templates] : level.files)
            for (Entity* e : EntityFactory::spawnEntities(templates, true)) {
                if (auto* t = e ? e->getComponent<ZoneTeleporterComponent>() : nullptr)
                    teleporters.push_back(t);
                if (auto* b = e ? e->getComponent<CollidableBodyComponent>() : nullptr)
                    boxes.push_back(b);
            }
        for (const ZoneTeleporterComponent* from : teleporters) {
            // A teleporter with a target level lands on another map, so its point says nothing
            // about the boxes of this one. A player_x of 0 is taken as no arrival point given.
            if (!from->target_level.empty() || from->player_x == 0)
                continue;
            const float x = float(from->player_x), y = float(from->player_y);
            SCOPED_TRACE(from->target_zone);
            // The teleporter being left is in the list too, so landing back inside it also fails.
            // The arrival is tested as a single point, with the far edges excluded: a teleporter
            // at 100 that is 16 wide covers 100 up to but not including 116.
            for (const ZoneTeleporterComponent* t : teleporters)
                EXPECT_FALSE(t->x_pos <= x && x < t->x_pos + t->width && t->y_pos <= y &&
                             y < t->y_pos + t->height)
                    << "lands in the teleporter at " << t->x_pos;
            // Against boxes the player counts as a 16 by 16 square, and touching edges are
            // allowed: arriving at x 100, a box starting at 116 is clear and one starting at 115
            // overlaps.
            for (const CollidableBodyComponent* b : boxes)
                EXPECT_FALSE(x < b->x_pos + b->width && b->x_pos < x + 16 &&
                             y < b->y_pos + b->height && b->y_pos < y + 16)
                    << "lands in the box at " << b->x_pos;
        }
    }
    EntityFactory::setWorld(nullptr);
}

// The four artifacts as the code names them, each once and single use; a
// small broken copy shows the rule fail.
TEST_F(ContentLint, TheFourArtifactsAreExactAndSingleUse)
{
    // The files of all levels go into one list, because each artifact must occur once in the whole
    // game and not once per level.
    std::vector<std::pair<std::string, std::vector<Ref<EntityTemplate>>>> all;
    for (const Level& level : levels())
        all.insert(all.end(), level.files.begin(), level.files.end());
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // problems themselves.
    EXPECT_EQ(artifactProblems(all), std::vector<std::string>{});

    TempDir broken;
    // Entity a misspells both fields alike, b overrides just single_use, and c and d keep what
    // their templates give. That c and d produce no message shows that the templates alone satisfy
    // the rule.
    const std::string file = broken.write("zone.vask", R"(
[t:entity, n:a] { specializes = earth_artifact_item; [collectable_item] { item_type = Earth_artifact; session_identifier = Earth_artifact; } }
[t:entity, n:b] { specializes = fire_artifact_item; [collectable_item] { single_use = false; } }
[t:entity, n:c] { specializes = water_artifact_item; }
[t:entity, n:d] { specializes = wind_artifact_item; }
)");
    std::vector<std::string> problems =
        artifactProblems({{file, ContentDbLoader::loadEntityTemplates(db.get(), file)}});
    // Problems of placed items come first, in file order, and missing names last. Entity a gives
    // the first message and, counted under the wrong spelling, also the last; b is reported for
    // single use but still counts as the one fire artifact.
    EXPECT_EQ(problems,
              (std::vector<std::string>{"a: item_type \"Earth_artifact\" is none of the four",
                                        "b: not single use", "earth_artifact placed 0 times"}));
}

TEST_F(ContentLint, TheNamesTheCodeLooksUpResolve)
{
    ResourceManager manager;
    for (const std::string& category : lintedCategories())
        manager.loadResources(kData + "resource_db/" + category + "/resources.vask", 1);
    // The names are looked up but not loaded here; a renamed resource fails with its name.
    for (const char* name : {"trevok.levels.overworld",
                             "trevok.tilesets.overworld_map",
                             "trevok.tilesets.overworld_tileset",
                             "trevok.tilesets.overworld_image",
                             "trevok.tilesets.tower_of_doom_tileset",
                             "trevok.entities.animations.player.idle",
                             "trevok.entities.animations.player.walk",
                             "trevok.entities.animations.player.jump",
                             "trevok.entities.animations.player.hurt",
                             "trevok.entities.animations.player.attack1",
                             "trevok.sounds.jump",
                             "trevok.sounds.double_jump",
                             "trevok.entities.final_zone_door",
                             "trevok.entities.final_zone_door.open",
                             "trevok.music.overworld",
                             "trevok.levels.tower_of_doom",
                             "trevok.tilesets.tower_of_doom_map",
                             "trevok.tilesets.tower_of_doom_image",
                             "trevok.music.tower_of_doom",
                             "trevok.enemies.boss",
                             "trevok.enemies.animations.boss",
                             "trevok.sounds.artifact_collected"})
        EXPECT_TRUE(manager._getResource(name)) << name;
    // Numbers 1 and 10 are looked up, and those between are not checked here. The int of each pair
    // is not used.
    for (const auto& [name, _] : std::vector<std::pair<const char*, int>>{
             {"overworld_background_1", 0}, {"overworld_background_10", 0}})
        EXPECT_TRUE(manager._getResource(std::string("trevok.backgrounds.") + name)) << name;
    EXPECT_TRUE(db->getObjectTemplate("base_zone_teleporter"));
    Ref<World> world = make<World>();
    EntityFactory::setWorld(world.get());
    // Tags from all instance files go into one set, so the check below asks whether a tag exists
    // somewhere, not in which file or how often.
    std::set<std::string> tags;
    for (auto& [file, templates] : instances())
        for (Entity* e : EntityFactory::spawnEntities(templates, true))
            if (e)
                tags.insert(e->getTag());
    EntityFactory::setWorld(nullptr);
    for (const char* tag :
         {"overworld.start_zone", "overworld.zone_02", "tower_of_doom.zone_01", "player", "sign_1"})
        EXPECT_TRUE(tags.count(tag)) << tag;
    auto level = cast<GameLevelResource>(manager._getResource("trevok.levels.overworld")->get());
    EXPECT_EQ(level->startZone, "overworld.start_zone");
    EXPECT_EQ(level->getTitle(), "Overworld");
    auto tower =
        cast<GameLevelResource>(manager._getResource("trevok.levels.tower_of_doom")->get());
    // Fatal, since the pointer is used in the lines that follow.
    ASSERT_TRUE(tower);
    EXPECT_EQ(tower->startZone, "tower_of_doom.zone_01");
    EXPECT_EQ(tower->getTitle(), "Tower of Doom");
    // The level holds the front part of the background names: with "_background_1" added it
    // becomes the first name looked up below.
    EXPECT_EQ(tower->getBackground(), "trevok.backgrounds.tower_of_doom");
    for (const auto& [name, _] : std::vector<std::pair<const char*, int>>{
             {"tower_of_doom_background_1", 0}, {"tower_of_doom_background_4", 0}})
        EXPECT_TRUE(manager._getResource(std::string("trevok.backgrounds.") + name)) << name;
}

} // namespace
