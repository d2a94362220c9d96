#include "game/LevelChecks.h"

#include "components/FieldLimits.h"
#include "components/ZoneComponent.h"
#include "content/VaskFile.h"
#include "game/resources/GameLevelResource.h"
#include "gfx/resources/ResourceManager.h"
#include "gfx/tilemap/TileMap.h"
#include "gfx/tilemap/TileSet.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/Text.h"

#include <algorithm>

namespace kestrix::levelchecks {

using namespace vt;

namespace {

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

/// The entity names of a level's zones file, as its zones are tagged;
/// false when the file cannot be read (the level's own load says why).
bool zonesFileNames(const GameLevelResource& level, std::vector<std::string>& names)
{
    const std::string path = kLevelsFolder + level.getZonesFile();
    if (fileType(path) != FileType::File)
        return false;
    Ref<VaskFile> file = VaskFile::Load(path);
    if (!file)
        return false;
    for (const Ref<VaskGroup>& group : file->getNodes("[t:entity]"))
        names.push_back(toLower(group->getIdentifier())); // as the factory tags them
    return true;
}

/// The level a teleporter's target names, or why there is none.
const GameLevelResource* targetLevel(const std::string& name, const ResourceManager& resources,
                                     std::string& why)
{
    Ref<BaseResource> resource = resources._getResource(name);
    auto* level = dynamic_cast<GameLevelResource*>(resource.get());
    if (!resource)
        why = "names no resource (no resource file read defines it)";
    else if (!level)
        why = "names a resource of type " +
              quoted(resource->getDefinition() ? resource->getDefinition()->getType() : "") +
              ", not a level (game_level)";
    return level;
}

/// Why the level's zones file has no zone of that tag; "" when it has, or
/// cannot be read.
std::string zoneOfOtherLevel(const std::string& zone, const GameLevelResource& level)
{
    std::vector<std::string> names;
    if (!zonesFileNames(level, names) || std::find(names.begin(), names.end(), zone) != names.end())
        return "";
    return "names no zone of the level " + level.getName() + " (no entity of its zones file " +
           kLevelsFolder + level.getZonesFile() + " has that name)";
}

} // namespace

std::vector<std::string> teleporterProblems(const EntityTemplate& t,
                                            const ResourceManager* resources,
                                            const ZoneLookup& zoneHere)
{
    std::vector<std::string> problems;
    Ref<ComponentTemplate> door = t.getComponentTemplate("zone_teleporter");
    if (!door)
        return problems;
    const std::string who = limits::describe(t) + ": zone_teleporter.";
    const std::string levelName = trim(door->getFieldValue("target_level"));
    const std::string zone = trim(door->getFieldValue("target_zone"));
    if (levelName.empty()) {
        if (zoneHere && !zoneHere(zone))
            problems.push_back(who + "target_zone " + quoted(zone) +
                               " names no zone of this level, so the door leads nowhere");
        return problems;
    }
    if (!resources)
        return problems;
    std::string why;
    const GameLevelResource* level = targetLevel(levelName, *resources, why);
    if (!level) {
        problems.push_back(who + "target_level " + quoted(levelName) + " " + why);
        return problems;
    }
    // A level door uses its zone only with a place to put the player.
    if (zone.empty() || textToInt(door->getFieldValue("player_x")) == 0)
        return problems;
    std::string wrong = zoneOfOtherLevel(zone, *level);
    if (!wrong.empty())
        problems.push_back(who + "target_zone " + quoted(zone) + " " + wrong);
    return problems;
}

Area shownArea(const ZoneComponent& zone, int screenWidth, int screenHeight)
{
    // The camera's bounds test is as wide as the screen and half as high
    // (the camera is made twice the screen wide and one screen high); its
    // position is clamped between the zone's near edge and its far edge
    // minus that size, and from there it shows a whole screen.
    const double boundW = screenWidth, boundH = screenHeight / 2.0;
    const double x0 = zone.x_pos, x1 = zone.x_pos + zone.width - boundW;
    const double y0 = zone.y_pos, y1 = zone.y_pos + zone.height - boundH;
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + screenWidth,
            std::max(y0, y1) + screenHeight};
}

std::string startProblem(double x, double y, const ZoneComponent& zone, int screenWidth,
                         int screenHeight)
{
    const Area shown = shownArea(zone, screenWidth, screenHeight);
    if (x >= shown.left && x < shown.right && y >= shown.top && y < shown.bottom)
        return "";
    return "render_body (" + doubleToText(x) + ", " + doubleToText(y) +
           ") lies outside what the screen shows of the start zone " + zone.name + " (x " +
           doubleToText(shown.left) + " to " + doubleToText(shown.right) + ", y " +
           doubleToText(shown.top) + " to " + doubleToText(shown.bottom) +
           "), so the player would not be seen";
}

std::string describeLevel(const GameLevelResource& level)
{
    Ref<ResourceDefinition> d = level.getDefinition();
    const std::string where = d ? d->describeSource() : std::string();
    return "the level " + level.getName() + (where.empty() ? "" : " (" + where + ")");
}

std::vector<std::string> cellProblems(const GameLevelResource& level, const TileMap& map,
                                      const TileSet& tiles, const ResourceManager* resources)
{
    std::vector<std::string> problems;
    const int count = tiles.countTiles() + tiles.countAnimatedTiles();
    Ref<BaseResource> resource = resources ? resources->_getResource(level.getMapName()) : nullptr;
    const std::string file = resource && resource->getDefinition()
                                 ? " (file " + resource->getDefinition()->getFileName() + ")"
                                 : "";
    for (int layer = 0; layer < map.countLayers(); ++layer) {
        int bad = 0, firstX = 0, firstY = 0, first = 0, largest = 0;
        for (int y = 0; y < map.getHeight(); ++y)
            for (int x = 0; x < map.getWidth(); ++x) {
                const int value = map.getTile(layer, x, y);
                if (value == 0 || value - 1 < count)
                    continue;
                if (bad++ == 0)
                    firstX = x, firstY = y, first = value;
                largest = std::max(largest, value);
            }
        if (bad == 0)
            continue;
        problems.push_back("In " + describeLevel(level) + ", the tile map " + level.getMapName() +
                           file + ": layer " + intToText(layer) + " has " + intToText(bad) +
                           " cell" + (bad == 1 ? "" : "s") + " naming a tile the tile set " +
                           level.getTilesetName() + " does not have (it has " + intToText(count) +
                           "; a cell's value v names tile v - 1): " + "the first at column " +
                           intToText(firstX) + ", row " + intToText(firstY) + " (value " +
                           intToText(first) + "), the largest value " + intToText(largest) +
                           "; such a cell draws nothing and blocks nothing");
    }
    return problems;
}

} // namespace kestrix::levelchecks
