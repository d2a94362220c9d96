/*
 * Decides what a problem in loaded data leads to: the game stops, one entity is left out, or a
 * warning is printed. The checks return lines of text, with nothing returned when all is well;
 * checkContent, checkLevel and keepUsable report those lines and throw where going on is not
 * possible. usableZones and usableEntities both end in keepUsable and differ in the start zone and
 * in where a teleporter's zone is looked up: in the list of zones itself, or in the factory's
 * world. The zones must therefore be spawned before usableEntities judges teleporters that lead to
 * them.
 */
#include "game/DataLimits.h"

#include "components/FieldLimits.h"
#include "components/ZoneComponent.h"
#include "content/ContentDb.h"
#include "content/EntityFactory.h"
#include "entities/Entity.h"
#include "entities/TagManager.h"
#include "entities/World.h"
#include "framework/Problems.h"
#include "game/resources/GameLevelResource.h"
#include "gfx/ReportOnce.h"
#include "gfx/resources/ImageResource.h"
#include "gfx/resources/ResourceManager.h"
#include "gfx/tilemap/TileMap.h"
#include "gfx/tilemap/TileSet.h"
#include "platform/Exception.h"
#include "platform/text/Text.h"

#include <algorithm>

namespace kestrix::datalimits {

using namespace vt;

namespace {

/// Where a component puts its entity: a point, or a box when it has a size.
struct Placement
{
    const char* component;
    const char* width; ///< nullptr: a point
    const char* height;
};
// The order here is the order of the lines placementProblems returns. A width and a height are
// given together, as checkPlacement tests only the width to tell a point from a box.
const Placement kPlacements[] = {{"render_body", nullptr, nullptr},
                                 {"particle_generator", nullptr, nullptr},
                                 {"collidable_body", "width", "height"},
                                 {"zone_teleporter", "width", "height"},
                                 {"zone", "width", "height"}};

/// The fields that name an image resource.
const std::pair<const char*, const char*> kImageFields[] = {
    {"render_body", "sprite_name"}, {"particle_generator", "particle_sprite"}};

/// A field's text as written ("0" when empty) and its value.
struct Number
{
    // Kept for the messages, so they show what the data file says and not a reformatted number.
    std::string text;
    double value;
};

Number numberOf(const ComponentTemplate& c, const char* field)
{
    std::string text = trim(c.getFieldValue(field));
    return {text.empty() ? "0" : text, textToFloat(text)};
}

std::string areaText(MapArea area)
{
    return "the map (" + doubleToText(area.width) + " x " + doubleToText(area.height) + " pixels)";
}

// The far edges are outside: on a map 320 wide, x = 319.5 is inside and x = 320 is not. A NaN
// fails every comparison and so counts as outside.
bool pointInside(double x, double y, MapArea area)
{
    return x >= 0 && x < area.width && y >= 0 && y < area.height;
}

// Returns the problem as text without the template's name, which placementProblems puts in front,
// or an empty string when the placement fits.
std::string checkPlacement(const ComponentTemplate& c, const Placement& p, MapArea area)
{
    Number x = numberOf(c, "x_pos"), y = numberOf(c, "y_pos");
    // The bracket stays open, as a point and a box end differently: "(400, 20)" or "(400, 20, 16 x
    // 16)".
    const std::string at = std::string(p.component) + " (" + x.text + ", " + y.text;
    if (!p.width)
        return pointInside(x.value, y.value, area) ? "" : at + ") lies outside " + areaText(area);
    Number w = numberOf(c, p.width), h = numberOf(c, p.height);
    const std::string box = at + ", " + w.text + " x " + h.text + ")";
    // A zone bounds the camera: it needs an inside.
    if (std::string_view(p.component) == "zone" && (w.value < 1 || h.value < 1))
        return box + " is empty";
    // Unlike a point, a box may touch the far edge: on a map 320 wide, x = 304 with width 16 ends
    // at 320 and fits, while x = 305 ends at 321 and does not.
    bool within = x.value >= 0 && y.value >= 0 && x.value + w.value <= area.width &&
                  y.value + h.value <= area.height;
    return within ? "" : box + " does not lie within " + areaText(area);
}

/// A door within the level puts the player on this map; one to another
/// level puts it on that level's map, unknown here.
std::string checkDoorTarget(const ComponentTemplate& door, MapArea area)
{
    if (!trim(door.getFieldValue("target_level")).empty())
        return "";
    Number x = numberOf(door, "player_x"), y = numberOf(door, "player_y");
    if (pointInside(x.value, y.value, area))
        return "";
    return "zone_teleporter puts the player at (" + x.text + ", " + y.text + "), outside " +
           areaText(area);
}

// Starts with a space so it can be appended to a message as it is; a template without a source
// file adds nothing.
std::string ofFile(const EntityTemplate& t)
{
    return t.getSourceFile().empty() ? "" : " of " + t.getSourceFile();
}

/// Reports the problems and throws, or reports the skip, as the entity's
/// role demands.
void refuseOrSkip(const EntityTemplate& t, const std::vector<std::string>& problems,
                  const std::string& startZone)
{
    // Every line is reported before anything is thrown, so the reasons are already out when the
    // game stops.
    for (const std::string& line : problems)
        reportProblem(line);
    // The tag is lowercased to match the identifier, so "Cave_1" finds "cave_1". An empty tag, as
    // usableEntities passes, means no entity is treated as the start zone.
    if (!startZone.empty() && t.getIdentifier() == toLower(startZone))
        throw Exception("Refused the start zone `" + startZone + "`" + ofFile(t));
    if (t.getIdentifier() == "player")
        throw Exception("Refused the player" + ofFile(t));
    const char* kind = t.hasComponentTemplate("zone") ? "zone" : "entity";
    reportProblem(std::string("Skipped ") + kind + " \"" + t.getName() + "\"" + ofFile(t));
}

/// The zones of a zones file: its entities with a zone component.
levelchecks::ZoneLookup zonesAmong(const std::vector<Ref<EntityTemplate>>& zones)
{
    std::vector<std::string> tags;
    for (const Ref<EntityTemplate>& t : zones)
        if (t && t->hasComponentTemplate("zone"))
            tags.push_back(t->getIdentifier()); // as the factory tags it
    // Captures the tags by value: the lookup is called after this function's own vector is gone.
    return [tags](const std::string& tag) {
        return std::find(tags.begin(), tags.end(), tag) != tags.end();
    };
}

/// The zones spawned into the factory's world, found as a move finds them
/// (the entity of that tag, with its zone component); none without a world.
levelchecks::ZoneLookup spawnedZones()
{
    World* world = EntityFactory::getWorld();
    if (!world)
        return nullptr;
    // Holds a plain pointer to the world, so the lookup may be used only while that world exists;
    // usableEntities uses it within one call.
    return [world](const std::string& tag) {
        Entity* zone = world->getTagManager()->getEntity(tag);
        // The tag alone is not enough: an entity that has it but no zone component is not a zone a
        // teleporter can lead to.
        return zone && zone->getComponent<ZoneComponent>();
    };
}

} // namespace

MapArea mapArea(const TileMap* map, const TileSet* tiles)
{
    if (!map || !tiles)
        return {};
    // Widened to double before multiplying, as a product of two ints could overflow: 70,000 cells
    // of 40,000 pixels make 2.8 billion, more than a 32-bit int holds.
    return {double(map->getWidth()) * tiles->getTileWidth(),
            double(map->getHeight()) * tiles->getTileHeight()};
}

// One template can give several lines, one for each of its placed components and one more for its
// door's target. The values are compared as numbers, so keepUsable calls this only once the field
// limits have passed.
std::vector<std::string> placementProblems(const EntityTemplate& t, MapArea area)
{
    std::vector<std::string> problems;
    const std::string who = limits::describe(t);
    for (const Placement& p : kPlacements)
        if (Ref<ComponentTemplate> c = t.getComponentTemplate(p.component)) {
            std::string problem = checkPlacement(*c, p, area);
            if (!problem.empty())
                problems.push_back(who + ": " + problem);
        }
    // The loop above checked where the teleporter itself stands; this checks where it puts the
    // player.
    if (Ref<ComponentTemplate> door = t.getComponentTemplate("zone_teleporter")) {
        std::string problem = checkDoorTarget(*door, area);
        if (!problem.empty())
            problems.push_back(who + ": " + problem);
    }
    return problems;
}

std::vector<std::string> spriteWarnings(const EntityTemplate& t, const ResourceManager* resources)
{
    std::vector<std::string> warnings;
    for (const auto& [component, field] : kImageFields) {
        Ref<ComponentTemplate> c = t.getComponentTemplate(component);
        std::string name = c ? trim(c->getFieldValue(field)) : std::string();
        // The cast also fails for a resource of another kind, so a name that is registered but is
        // not an image gets the warning too. Without a resource manager nothing can be looked up
        // and nothing is said.
        if (name.empty() || !resources || cast<ImageResource>(resources->_getResource(name)))
            continue;
        warnings.push_back(limits::describe(t) + ": " + component + "." + field + " \"" + name +
                           "\" names no image resource");
    }
    return warnings;
}

void checkContent(ContentDb& db, const ResourceManager* resources)
{
    // Counts only the lines that stop the game: two field problems, one launcher problem and three
    // sprite warnings end as "3 bad value(s)".
    int bad = 0;
    for (const Ref<EntityTemplate>& t : db._objectTemplateList) {
        if (!t)
            continue;
        for (const std::string& line : limits::checkFieldLimits(*t)) {
            reportProblem(line);
            ++bad;
        }
        for (const std::string& line : levelchecks::launcherProblems(*t, db)) {
            reportProblem(line);
            ++bad;
        }
        for (const std::string& line : spriteWarnings(*t, resources))
            reportProblem(line);
        for (const std::string& line : levelchecks::shotProblems(*t, db))
            reportProblem(line);
    }
    // Every level's items at once, not again at each level's entry: they
    // do not depend on the level played.
    if (resources)
        for (const std::string& line : levelchecks::sharedKeyProblems(*resources, db))
            reportProblem(line);
    // Thrown after the whole database has been read, so one start of the game lists every bad
    // value and not just the first.
    if (bad > 0)
        throw Exception("Refused the content data: " + intToText(bad) + " bad value(s)");
}

void checkLevel(const GameLevelResource& level, const TileSet* tiles,
                const ResourceManager* resources)
{
    if (!tiles)
        return;
    const std::string& name = level.getTilesetName();
    Ref<BaseResource> resource = resources ? resources->_getResource(name) : nullptr;
    // Names the file only when both the resource and its definition are found; otherwise the
    // message starts at the tile set's name.
    const std::string file = resource && resource->getDefinition()
                                 ? "file " + resource->getDefinition()->getFileName() + ": "
                                 : "";
    const std::string range = " is out of range (1 to " + intToText(limits::kMaxTileSize) + ")";
    bool refused = false;
    // Both sizes are checked before the throw below, so a tile set of 0 x 0 tiles gets a line for
    // its width and one for its height.
    for (const auto& [what, size] : {std::pair<const char*, int>{"width", tiles->getTileWidth()},
                                     {"height", tiles->getTileHeight()}})
        if (size < 1 || size > limits::kMaxTileSize) {
            reportProblem(file + "tile set \"" + name + "\": tile " + what + " " + intToText(size) +
                          range);
            refused = true;
        }
    if (refused)
        throw Exception("Refused the tile set \"" + name + "\"");
    if (level.getTitle().size() > limits::kMaxTextLength) {
        reportProblem("level \"" + level.getName() + "\": title is " +
                      intToText(int64_t(level.getTitle().size())) + " characters long (at most " +
                      intToText(limits::kMaxTextLength) + ")");
        throw Exception("Refused the level \"" + level.getName() + "\"");
    }
}

// Runs the checks as a chain in which each stage starts only if those before it found nothing. An
// entity with a bad field that also stands off the map is therefore reported for the field alone,
// and its place comes up once the field is mended.
std::vector<Ref<EntityTemplate>> keepUsable(const std::vector<Ref<EntityTemplate>>& templates,
                                            const std::string& startZone, MapArea area,
                                            const ResourceManager* resources,
                                            const levelchecks::ZoneLookup& zoneHere,
                                            const ContentDb* db)
{
    std::vector<Ref<EntityTemplate>> usable;
    for (const Ref<EntityTemplate>& t : templates) {
        if (!t)
            continue;
        std::vector<std::string> problems = limits::checkFieldLimits(*t);
        if (problems.empty()) // a placement needs numbers to compare
            problems = placementProblems(*t, area);
        if (problems.empty())
            problems = levelchecks::teleporterProblems(*t, resources, zoneHere);
        if (problems.empty() && db)
            problems = levelchecks::launcherProblems(*t, *db);
        // Printed but not added to the problems, so a missing picture does not cost the entity its
        // place in the list.
        for (const std::string& line : spriteWarnings(*t, resources))
            reportProblem(line);
        // A zone's file is read on every visit: its warning is said once.
        if (db)
            for (const std::string& line : levelchecks::shotProblems(*t, *db))
                reportProblemOnce(line);
        // The order of the templates is kept. For the start zone or the player refuseOrSkip throws
        // instead of returning, and the caller then gets no list at all.
        if (problems.empty())
            usable.push_back(t);
        else
            refuseOrSkip(*t, problems, startZone);
    }
    return usable;
}

std::vector<Ref<EntityTemplate>> usableZones(const GameLevelResource& level, const TileMap* map,
                                             const TileSet* tiles, const ResourceManager* resources,
                                             const std::vector<Ref<EntityTemplate>>& zones,
                                             const ContentDb* db)
{
    // Must come first: it throws on tile sizes out of range, and the map's area below is computed
    // from those sizes.
    checkLevel(level, tiles, resources);
    if (map && tiles)
        for (const std::string& line : levelchecks::cellProblems(level, *map, *tiles, resources))
            reportProblem(line);
    // The lookup is built from the whole list before any zone is dropped, so a teleporter may lead
    // to a zone that comes later in the file.
    return keepUsable(zones, level.startZone, mapArea(map, tiles), resources, zonesAmong(zones),
                      db);
}

std::vector<Ref<EntityTemplate>> usableEntities(const TileMap* map, const TileSet* tiles,
                                                const ResourceManager* resources,
                                                const std::vector<Ref<EntityTemplate>>& entities,
                                                const ContentDb* db)
{
    // With no start zone named, the player is the only entity here whose problems stop the game;
    // any other is skipped.
    return keepUsable(entities, "", mapArea(map, tiles), resources, spawnedZones(), db);
}

} // namespace kestrix::datalimits
