/*
 * Checks a level's data and answers in plain lines of text, one for each problem, with an empty
 * list or string when there is nothing to say. Some checks take a level, map, tile set or image
 * already loaded. Those about entities work on templates that readZoneEntities lays out from the
 * zones' files, so it has to run before zoneFileProblems, exitLoopProblems and
 * repeatedEntityProblems; sharedKeyProblems calls it itself for each level it can read. A zones or
 * entities file that cannot be read is passed over by the checks that read one. Results are built
 * in locals, so no call depends on an earlier one.
 */
#include "game/LevelChecks.h"

#include "components/FieldLimits.h"
#include "components/ZoneComponent.h"
#include "content/ContentDb.h"
#include "content/VaskContentDbSerializer.h"
#include "content/VaskFile.h"
#include "game/resources/GameLevelResource.h"
#include "gfx/resources/ImageResource.h"
#include "gfx/resources/ResourceManager.h"
#include "gfx/resources/SoundResource.h"
#include "gfx/resources/TileMapResource.h"
#include "gfx/tilemap/TileMap.h"
#include "gfx/tilemap/TileSet.h"
#include "platform/fs/FileSystem.h"
#include "platform/media/image/Image.h"
#include "platform/stream/Stream.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <set>

namespace kestrix::levelchecks {

using namespace vt;

namespace {

// Puts names in quotes so that an empty one or one with spaces still shows in a message: an empty
// name comes out as "".
std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

/// The entity names of a level's zones file, as its zones are tagged;
/// false when the file cannot be read (the level's own load says why).
bool zonesFileNames(const GameLevelResource& level, std::vector<std::string>& names)
{
    const std::string path = kLevelsFolder + level.getZonesFile();
    // Tested before Load, so that a missing file or a folder ends the check here and names stays
    // as it was.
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
    // The bare pointer returned outlives this function's own Ref, so it lasts as long as the
    // manager goes on holding the resource.
    Ref<BaseResource> resource = resources._getResource(name);
    auto* level = dynamic_cast<GameLevelResource*>(resource.get());
    // The cast of a Null resource is Null too, so the missing resource has to be asked about
    // first; otherwise it would be reported as one of the wrong type. When a level is found, why
    // is left untouched.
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
    // An unreadable file and a found zone give the same "" on purpose: without the list of names
    // nothing can be said against the zone.
    std::vector<std::string> names;
    if (!zonesFileNames(level, names) || std::find(names.begin(), names.end(), zone) != names.end())
        return "";
    return "names no zone of the level " + level.getName() + " (no entity of its zones file " +
           kLevelsFolder + level.getZonesFile() + " has that name)";
}

} // namespace

// Checks one template's door. With no target_level the door stays in this level and only zoneHere
// can judge its zone; with one, the level is looked up first and its zones file is read only when
// the door would use the zone. Each missing helper (an empty zoneHere, Null resources) switches
// off the part that needs it, so a caller can run the rest.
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
    // Trimming comes before this test, so a target_level of blanks counts as none and the door is
    // taken as one within the level.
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
    // Reached only with a zone name and a player_x other than 0. A door with target_zone "cave"
    // and player_x 0 has returned above, and its zone name is not looked at.
    std::string wrong = zoneOfOtherLevel(zone, *level);
    if (!wrong.empty())
        problems.push_back(who + "target_zone " + quoted(zone) + " " + wrong);
    return problems;
}

// Works out the part of the world the screen can ever show of a zone, as left, top, right and
// bottom. It can be larger than the zone itself, because the camera is clamped with half the
// screen's height but shows all of it.
Area shownArea(const ZoneComponent& zone, int screenWidth, int screenHeight)
{
    // The camera's bounds test is as wide as the screen and half as high
    // (the camera is made twice the screen wide and one screen high); its
    // position is clamped between the zone's near edge and its far edge
    // minus that size, and from there it shows a whole screen.
    const double boundW = screenWidth, boundH = screenHeight / 2.0;
    // x0 and x1 are the two ends of the camera's travel. For a zone at 0, 0 of 2000 x 1000 and a
    // screen of 640 x 480 they are 0 and 1360, and y0 and y1 are 0 and 760.
    const double x0 = zone.x_pos, x1 = zone.x_pos + zone.width - boundW;
    const double y0 = zone.y_pos, y1 = zone.y_pos + zone.height - boundH;
    // In a zone smaller than the bounds the far end comes before the near one, hence min and max:
    // a width of 320 on a 640 screen gives x1 = -320, so the area runs from -320 to 640. With the
    // 2000 x 1000 zone it runs to 1360 + 640 = 2000 and 760 + 480 = 1240.
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + screenWidth,
            std::max(y0, y1) + screenHeight};
}

// Tells whether a start position can be seen at all, by testing the single point x, y against
// shownArea; the size of the body plays no part.
std::string startProblem(double x, double y, const ZoneComponent& zone, int screenWidth,
                         int screenHeight)
{
    const Area shown = shownArea(zone, screenWidth, screenHeight);
    // Left and top belong to the area, right and bottom do not. With an area of 0 to 2000 by 0 to
    // 1240, the point (1999, 1239) passes and (2000, 0) is reported.
    if (x >= shown.left && x < shown.right && y >= shown.top && y < shown.bottom)
        return "";
    return "render_body (" + doubleToText(x) + ", " + doubleToText(y) +
           ") lies outside what the screen shows of the start zone " + zone.name + " (x " +
           doubleToText(shown.left) + " to " + doubleToText(shown.right) + ", y " +
           doubleToText(shown.top) + " to " + doubleToText(shown.bottom) +
           "), so the player would not be seen";
}

// Names the level for the messages and adds where it was defined when that is known; a level
// without a definition, or with an empty source, gets its name alone.
std::string describeLevel(const GameLevelResource& level)
{
    Ref<ResourceDefinition> d = level.getDefinition();
    const std::string where = d ? d->describeSource() : std::string();
    return "the level " + level.getName() + (where.empty() ? "" : " (" + where + ")");
}

// Finds the cells whose value lies past the end of the tile set and sums them up in one line for
// each layer, so a map made for another tile set does not give thousands of lines. Resources serve
// only to name the map's file and may be Null.
std::vector<std::string> cellProblems(const GameLevelResource& level, const TileMap& map,
                                      const TileSet& tiles, const ResourceManager* resources)
{
    std::vector<std::string> problems;
    // Animated tiles are counted after the plain ones in one run of numbers, so both make up the
    // range a cell may name.
    const int count = tiles.countTiles() + tiles.countAnimatedTiles();
    Ref<BaseResource> resource = resources ? resources->_getResource(level.getMapName()) : nullptr;
    const std::string file = resource && resource->getDefinition()
                                 ? " (file " + resource->getDefinition()->getFileName() + ")"
                                 : "";
    for (int layer = 0; layer < map.countLayers(); ++layer) {
        // Reset for each layer, because the count, the first cell and the largest value are
        // reported for that layer alone.
        int bad = 0, firstX = 0, firstY = 0, first = 0, largest = 0;
        for (int y = 0; y < map.getHeight(); ++y)
            for (int x = 0; x < map.getWidth(); ++x) {
                const int value = map.getTile(layer, x, y);
                // 0 is an empty cell. With 10 tiles, value 10 names tile 9 and passes, while 11
                // names tile 10 and is counted.
                if (value == 0 || value - 1 < count)
                    continue;
                // The old count is 0 only at the first bad cell. Since rows are the outer loop,
                // that is the leftmost one of the topmost row that has any.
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

// --- What would draw nothing ----------------------------------------------------------

namespace {

/// " (file F)" of the resource of that name, or "".
std::string fileOf(const ResourceManager* resources, const std::string& name)
{
    // Null resources, an unknown name and a resource without a definition all end in "", so
    // callers can append the result without asking.
    Ref<BaseResource> resource = resources ? resources->_getResource(name) : nullptr;
    return resource && resource->getDefinition()
               ? " (file " + resource->getDefinition()->getFileName() + ")"
               : "";
}

// Adds an s for anything but 1: "1 layer", "0 layers", "3 cells".
std::string plural(int n, const std::string& word)
{
    return intToText(n) + " " + word + (n == 1 ? "" : "s");
}

/// The animated tile of that name; Null when the set has none.
const AnimatedTile* animatedTileNamed(const TileSet& tiles, const std::string& name)
{
    // A walk through the whole list with an exact comparison of names; Null entries are skipped,
    // and the first match wins.
    for (const Ref<AnimatedTile>& tile : tiles.m_AnimatedTileLookup)
        if (tile && tile->getName() == name)
            return tile.get();
    return nullptr;
}

/// The frames an animated tile shows that the image lacks, as a list.
std::string framesOutside(const TileSet& tiles, const AnimatedTile& animated, int frames)
{
    std::string outside;
    for (const std::string& text : animated.m_TileList) {
        // The list holds tile numbers as text. Each is turned into its tile first, because it is
        // the tile's id, not its place in the list, that is the frame drawn.
        Ref<Tile> shown = tiles.getTileInfo(int(textToInt(text)));
        if (!shown)
            continue; // a frame naming no tile draws nothing, but names no frame either
        // Frames count from 0, so with 64 of them id 63 is the last that fits and 64 is listed. A
        // frame shown twice by the animation is listed twice.
        if (shown->id < 0 || shown->id >= frames)
            outside += (outside.empty() ? "" : ", ") + intToText(shown->id);
    }
    return outside;
}

} // namespace

// Reports a map with fewer layers than the level draws, in one line naming each layer that is not
// there. Layers beyond those drawn are no problem, so a larger map gives an empty list.
std::vector<std::string> layerProblems(const GameLevelResource& level, const TileMap& map,
                                       const ResourceManager* resources)
{
    const int layers = map.countLayers();
    if (layers >= kDrawnLayers)
        return {};
    std::string missing;
    // Joins the numbers with commas and a last "and". If four layers were drawn and the map had
    // one, it would give "1, 2 and 3"; with two, "2 and 3". The first number gets no separator,
    // even when it is also the last.
    for (int layer = layers; layer < kDrawnLayers; ++layer)
        missing += (layer == layers             ? ""
                    : layer + 1 == kDrawnLayers ? " and "
                                                : ", ") +
                   intToText(layer);
    // The verb has to agree as well: one missing layer gives "layer 3 draws", several give "layers
    // 2 and 3 draw".
    missing = (layers + 1 == kDrawnLayers ? "layer " + missing + " draws"
                                          : "layers " + missing + " draw");
    return {"In " + describeLevel(level) + ", the tile map " + level.getMapName() +
            fileOf(resources, level.getMapName()) + " has " + plural(layers, "layer") +
            ", but the level draws layers 0 to " + intToText(kDrawnLayers - 1) + ": " + missing +
            " nothing"};
}

// Compares what the map's cells show with the frames the image really has. Cells naming a frame
// past the last are summed up in one line for the whole map; animations are gathered by name on
// the way and checked afterwards, so each is reported once however many cells use it.
std::vector<std::string> frameProblems(const GameLevelResource& level, const TileMap& map,
                                       const TileSet& tiles, const Image& image)
{
    std::vector<std::string> problems;
    const int frames = image.frameCount();
    const int count = tiles.countTiles() + tiles.countAnimatedTiles();
    const std::string imageName =
        image.source().empty() ? "the tile image " + level.getTilesetImage() : image.source();
    // lowest starts at INT_MAX so that the first bad cell sets it. These values are read only when
    // bad is above 0.
    int bad = 0, firstX = 0, firstY = 0, firstLayer = 0, lowest = INT_MAX, highest = 0;
    std::set<std::string> animations;
    // Layers past the drawn ones are left out, since nothing in them would show anyway.
    for (int layer = 0; layer < std::min(map.countLayers(), kDrawnLayers); ++layer)
        for (int y = 0; y < map.getHeight(); ++y)
            for (int x = 0; x < map.getWidth(); ++x) {
                // The cell's value less one is the tile number, so an empty cell gives -1 and is
                // skipped. Numbers past the tile set are skipped too: cellProblems reports those,
                // and counting them here would say it twice.
                const int index = int(map.getTile(layer, x, y)) - 1;
                if (index < 0 || index >= count)
                    continue;
                // A tile's number is taken as its frame here. With 64 frames, value 64 is tile 63
                // and fits, while value 65 is tile 64 and counts as bad.
                if (index >= frames) {
                    if (bad++ == 0)
                        firstX = x, firstY = y, firstLayer = layer;
                    lowest = std::min(lowest, index);
                    highest = std::max(highest, index);
                } else if (Ref<Tile> tile = tiles.getTileInfo(index)) {
                    // The tile's metadata names the animation it belongs to; a tile with no such
                    // entry is a plain one and needs no more checking.
                    const std::string name = textOf(tile->getMeta("animation_name"));
                    if (!name.empty())
                        animations.insert(name);
                }
            }
    const std::string in = "In " + describeLevel(level) + ", ";
    if (bad > 0)
        problems.push_back(
            in + imageName + " has " + plural(frames, "frame") + ": " + plural(bad, "cell") +
            " of the tile map " + level.getMapName() + " show tiles " + intToText(lowest) + " to " +
            intToText(highest) + " of the tile set " + level.getTilesetName() +
            ", past its last frame (the first at column " + intToText(firstX) + ", row " +
            intToText(firstY) + " of layer " + intToText(firstLayer) + "), so they draw nothing");
    // The set is sorted, so the lines come in the order of the names. A name that no animated tile
    // bears gives no frames and so no line.
    for (const std::string& name : animations) {
        const AnimatedTile* animated = animatedTileNamed(tiles, name);
        const std::string outside = animated ? framesOutside(tiles, *animated, frames) : "";
        if (!outside.empty())
            problems.push_back(in + "the animated tile " + name + " of the tile set " +
                               level.getTilesetName() + " shows frames " + outside +
                               ", past the last of the " + plural(frames, "frame") + " of " +
                               imageName + ", so it draws nothing while it shows them");
    }
    return problems;
}

// --- Resources not there to load -------------------------------------------------------

namespace {

struct Needed
{
    // The word for the resource in the message, such as "tile map"; type below is the word for its
    // kind.
    const char* what;
    std::string name;
    const char* type; ///< as a resource file writes it
    // Tests the class of the loaded resource. A plain function pointer, so that one table can hold
    // a different isA for each row.
    bool (*fits)(const BaseResource&);
};

// Uses dynamic_cast on the object's real class, so a class derived from T fits as well.
template <class T>
bool isA(const BaseResource& r)
{
    return dynamic_cast<const T*>(&r) != nullptr;
}

/// Why the resource is not there to load; "" when it is.
std::string whyNotThere(const ResourceManager& resources, const Needed& n)
{
    // The reasons are tried in order: not defined, wrong type, file unreadable. Only the first
    // that applies is given, since the later ones mean little once an earlier one holds.
    Ref<BaseResource> resource = resources._getResource(n.name);
    if (!resource)
        return "no resource file read defines it";
    Ref<ResourceDefinition> d = resource->getDefinition();
    const std::string where =
        d && !d->describeSource().empty() ? " (" + d->describeSource() + ")" : "";
    // The class decides, not the type text of the definition, which is only quoted in the message
    // and is empty without a definition.
    if (!n.fits(*resource))
        return "it is a resource of type \"" + (d ? d->getType() : std::string()) + "\"" + where +
               ", not " + n.type;
    const std::string file = d ? d->getFileName() : std::string();
    // Asked last, so that a file is looked at only for a resource of the right kind.
    const std::string why = whyUnreadable(file);
    return why.empty() ? "" : "its file " + file + where + " cannot load: " + why;
}

} // namespace

// Lists what the level needs by name and asks whyNotThere about each. The table's order is the
// order of the lines: map, tile set, tile image, background images, then the tune.
std::vector<std::string> resourceProblems(const GameLevelResource& level,
                                          const ResourceManager& resources,
                                          const std::vector<std::string>& backgroundImages)
{
    std::vector<Needed> needed = {
        {"tile map", level.getMapName(), "tilemap", isA<TileMapResource>},
        {"tile set", level.getTilesetName(), "tileset", isA<TileSetResource>},
        {"tile image", level.getTilesetImage(), "imagestrip", isA<ImageResource>}};
    for (const std::string& image : backgroundImages)
        needed.push_back({"background layer image", image, "image", isA<ImageResource>});
    // A level may go without music, so an empty name asks for nothing; the map, tile set and tile
    // image are always asked for.
    if (!level.getMusicName().empty())
        needed.push_back({"tune", level.getMusicName(), "sound", isA<SoundResource>});
    std::vector<std::string> problems;
    for (const Needed& n : needed) {
        const std::string why = whyNotThere(resources, n);
        if (!why.empty())
            problems.push_back("In " + describeLevel(level) + ", the " + n.what + " " + n.name +
                               ": " + why);
    }
    return problems;
}

// --- Teleporters of zones not yet entered ----------------------------------------------

namespace {

/// The entity of an instance group as loading its zone would make it, or
/// Null when its template is missing (the zone's own load says so).
Ref<EntityTemplate> instanceOf(ContentDb& db, const VaskGroup& group, const std::string& file)
{
    // The template an instance group builds on. It is dereferenced below, so the Null test has to
    // come first.
    Ref<EntityTemplate> parent = db.getObjectTemplate(group.getFieldString("specializes"));
    if (!parent)
        return nullptr;
    return VaskContentDbSerializer::layInstance(db, *parent, group, file, false);
}

} // namespace

// --- Launchers that launch launchers --------------------------------------------------

namespace {

/// The shot a template's launcher names, as the launcher looks it up when
/// it fires; nothing without a launcher.
std::optional<std::string> shotNamed(const EntityTemplate* t)
{
    // Accepts a Null template, so a lookup that failed can be passed straight in. The result tells
    // two cases apart: nothing means there is no launcher, "" means a launcher whose
    // projectile_type is empty.
    Ref<ComponentTemplate> launcher = t ? t->getComponentTemplate("projectile_launcher") : nullptr;
    if (!launcher)
        return std::nullopt;
    return launcher->getFieldValue("projectile_type");
}

} // namespace

// Looks one step ahead: the template's shot is found by name, and it is a problem if that shot has
// a launcher too. A template that names itself is caught in the same way, as its shot is then
// itself a launcher.
std::vector<std::string> launcherProblems(const EntityTemplate& t, const ContentDb& db)
{
    const std::string shotName = shotNamed(&t).value_or("");
    // No launcher and an empty projectile_type both give "" here and end the check without a
    // lookup; shotProblems is the one that speaks of the empty name.
    Ref<EntityTemplate> shot = shotName.empty() ? nullptr : db.getObjectTemplate(shotName);
    if (!shot || !shot->hasComponentTemplate("projectile_launcher"))
        return {};
    const std::string where = shot->describeSource();
    return {limits::describe(t) + ": projectile_launcher.projectile_type " + quoted(shotName) +
            " names a launcher (the template " + quoted(shot->getName()) +
            (where.empty() ? "" : ", " + where) +
            "), so its shots would fire shots of their own and their number grow without end"};
}

// Reports a launcher whose shot is not named or not found. The line goes to the template that
// brings the bad name in, not to all those that inherit it.
std::vector<std::string> shotProblems(const EntityTemplate& t, const ContentDb& db)
{
    const std::optional<std::string> shot = shotNamed(&t);
    // A template without a launcher leaves at once, as does one whose shot is found. An empty name
    // skips the lookup and goes on to be reported.
    if (!shot || (!shot->empty() && db.getObjectTemplate(*shot)))
        return {};
    // The name it keeps from what it specializes is said there.
    if (shotNamed(db.getObjectTemplate(t.getParentTemplate()).get()) == shot)
        return {};
    return {limits::describe(t) + ": projectile_launcher" +
            (shot->empty() ? std::string(" names no projectile_type")
                           : ".projectile_type " + quoted(*shot) + " names no template") +
            ", so the launcher fires nothing"};
}

// --- What every zone's entities hold together --------------------------------------------

std::vector<ZoneEntities> readZoneEntities(const std::vector<Ref<EntityTemplate>>& zones,
                                           ContentDb& db)
{
    // One entry for each zone whose file could be read, in the order given. Null zones, templates
    // without a zone component and unreadable files add none, so an index here need not match the
    // one in zones.
    std::vector<ZoneEntities> out;
    for (const Ref<EntityTemplate>& zone : zones) {
        Ref<ComponentTemplate> z = zone ? zone->getComponentTemplate("zone") : nullptr;
        if (!z)
            continue;
        const std::string path = kLevelsFolder + trim(z->getFieldValue("entities_file"));
        Ref<VaskFile> file = whyUnreadable(path).empty() ? VaskFile::Load(path) : nullptr;
        if (!file)
            continue;
        // The path is kept with the zone because two zones may name the same file, which
        // zoneFileProblems needs to know.
        ZoneEntities entities{zone->getIdentifier(), path, {}};
        for (const Ref<VaskGroup>& group : file->getNodes("[t:entity]"))
            if (Ref<EntityTemplate> entity = instanceOf(db, *group, path))
                entities.entities.push_back(entity);
        out.push_back(std::move(entities));
    }
    return out;
}

// Runs teleporterProblems over the entities of all the zones but skipZone, so that doors can be
// checked before the player reaches them.
std::vector<std::string> zoneFileProblems(const std::vector<ZoneEntities>& zones,
                                          const std::string& skipZone,
                                          const ResourceManager* resources,
                                          const ZoneLookup& zoneHere)
{
    std::vector<std::string> problems;
    std::set<std::string> seen;
    for (const ZoneEntities& zone : zones) {
        // The order of the two tests matters: the skipped zone leaves before its file is marked as
        // seen, so another zone sharing that file is still checked. Otherwise a file is checked
        // for the first zone that names it and passed over for the rest, which would repeat the
        // same lines.
        if (zone.zone == toLower(skipZone) || !seen.insert(zone.file).second)
            continue;
        for (const Ref<EntityTemplate>& entity : zone.entities)
            for (std::string& line : teleporterProblems(*entity, resources, zoneHere))
                problems.push_back(std::move(line));
    }
    return problems;
}

namespace {

/// A teleporter that moves the player within the level, as its zone holds it.
struct Exit
{
    // Not owned: it points into the ZoneEntities the exit was made from, which must live as long
    // as the exits are used.
    const EntityTemplate* entity;
    std::string zone; ///< the zone it stands in
    Area area;
    bool byUp;
    // Trimmed and in lower case, because lands compares it directly with the zone's identifier.
    std::string target;
    double x, y; ///< where the player arrives
};

// Flattens the zones into one list of exits, zone by zone and in each file's order. nextExits
// relies on that order to pick the exit tried first, and indices into this list stand for exits
// from here on.
std::vector<Exit> exitsOf(const std::vector<ZoneEntities>& zones)
{
    std::vector<Exit> exits;
    for (const ZoneEntities& zone : zones)
        for (const Ref<EntityTemplate>& t : zone.entities) {
            Ref<ComponentTemplate> door = t->getComponentTemplate("zone_teleporter");
            // A door to another level cannot send the player back within this one, so it is no
            // part of a loop here.
            if (!door || !trim(door->getFieldValue("target_level")).empty())
                continue;
            const auto number = [&](const char* field) {
                return double(textToInt(door->getFieldValue(field)));
            };
            // The fields are read as whole numbers, and the size is added to get the far edges:
            // x_pos 100 and width 32 give an area from 100 to 132.
            const double x = number("x_pos"), y = number("y_pos");
            exits.push_back({t.get(),
                             zone.zone,
                             {x, y, x + number("width"), y + number("height")},
                             number("requires_input") != 0,
                             toLower(trim(door->getFieldValue("target_zone"))),
                             number("player_x"),
                             number("player_y")});
        }
    return exits;
}

/// The player's top-left point is what the teleporters test.
bool lands(const Exit& from, const Exit& in)
{
    // The far edges are outside: in an area from 100 to 132 an arrival at 100 or 131 lands, one at
    // 132 does not. The zone has to match too, since two zones may use the same coordinates.
    return in.zone == from.target && from.x >= in.area.left && from.x < in.area.right &&
           from.y >= in.area.top && from.y < in.area.bottom;
}

std::string arrival(const Exit& e)
{
    return "(" + doubleToText(e.x) + ", " + doubleToText(e.y) + ") in the zone " + e.target;
}

// Describes the exit the player would take next, not the one that brought him.
std::string sentOn(const Exit& e)
{
    return e.byUp ? "while Up is held" : "at once";
}

/// For each exit, the exit that takes the player on from where it puts
/// him: the first of the target zone, in its file's order, whose area
/// holds that point, as the teleporters are tried each frame. None (-1)
/// for an exit into its own zone, which is said on its own.
std::vector<int> nextExits(const std::vector<Exit>& exits)
{
    std::vector<int> next(exits.size(), -1);
    for (size_t i = 0; i < exits.size(); ++i) {
        if (exits[i].target == exits[i].zone)
            continue;
        // The search ends at the first match, which keeps it to one next exit each; exitRings
        // depends on that.
        for (size_t j = 0; j < exits.size() && next[i] < 0; ++j)
            if (lands(exits[i], exits[j]))
                next[i] = int(j);
    }
    return next;
}

/// The rings of three or more exits, each leading into the next one's
/// area and the last into the first's: each ring once, from its first
/// exit. Every exit has one next at most, so each walk ends in a ring or
/// at an exit that leads on to none, and the whole takes time linear in
/// the number of exits.
std::vector<std::vector<int>> exitRings(const std::vector<int>& next)
{
    std::vector<std::vector<int>> rings;
    enum State : char
    {
        Unseen,
        OnPath,
        Done
    };
    // Unseen is not yet walked, OnPath belongs to the walk under way, and Done to an earlier one.
    // Meeting OnPath closes a new ring; meeting Done leads to something already dealt with.
    std::vector<State> state(next.size(), Unseen);
    for (size_t start = 0; start < next.size(); ++start) {
        std::vector<int> path;
        int at = int(start);
        while (at >= 0 && state[size_t(at)] == Unseen) {
            state[size_t(at)] = OnPath;
            path.push_back(at);
            at = next[size_t(at)];
        }
        // The ring starts where the walk met itself, and what came before only leads into it. With
        // next = {3, 2, 3, 1} the walk from 0 gives the path 0, 3, 1, 2 and comes back to 3, so
        // the ring is 3, 1, 2 and exit 0 is left out.
        if (at >= 0 && state[size_t(at)] == OnPath) {
            std::vector<int> ring(std::find(path.begin(), path.end(), at), path.end());
            // Rings of two are left to the pairwise test in exitLoopProblems, which would
            // otherwise report them a second time.
            if (ring.size() >= 3) {
                // Turned so that the lowest index leads: 3, 1, 2 becomes 1, 2, 3. The order round
                // the ring stays, and the line is reported at the exit that comes first in the
                // list.
                std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end()), ring.end());
                rings.push_back(std::move(ring));
            }
        }
        // Done only after the ring test, and for the tail as well; an exit left OnPath would make
        // a later walk that reaches it look like a new ring.
        for (int visited : path)
            state[size_t(visited)] = Done;
    }
    return rings;
}

// Writes one line for the whole ring, placed at its first exit. The ring must not be empty, as its
// front is read at once.
std::string ringProblem(const std::vector<Exit>& exits, const std::vector<int>& ring)
{
    const Exit& first = exits[size_t(ring.front())];
    std::string line = limits::describe(*first.entity) + ": zone_teleporter leads to ";
    bool byUp = false;
    // For a ring A, B, C the first turn says where A arrives and that B leads on "to", the second
    // where B arrives and that C leads "back to", and the last closes the sentence with C's
    // arrival in A's area.
    for (size_t k = 0; k < ring.size(); ++k) {
        const Exit& e = exits[size_t(ring[k])];
        // One exit that waits for Up is enough to hold up the whole ring, so the note is added if
        // any of them needs it.
        byUp = byUp || e.byUp;
        if (k + 1 < ring.size())
            line += arrival(e) + ", inside the area of " +
                    limits::describe(*exits[size_t(ring[k + 1])].entity) + ", which leads " +
                    (k + 2 < ring.size() ? "to " : "back to ");
        else
            line += arrival(e) + ", inside this one's area: the " + intToText(int(ring.size())) +
                    " exits lead round a ring, so the player is sent round it without end" +
                    (byUp ? " while Up is held" : "");
    }
    return line;
}

} // namespace

// Finds the exits that send the player round without end. Loops of one or two are found by
// comparing the exits in pairs, longer ones through nextExits and exitRings; the exits point into
// zones, which stays alive throughout.
std::vector<std::string> exitLoopProblems(const std::vector<ZoneEntities>& zones)
{
    std::vector<std::string> problems;
    const std::vector<Exit> exits = exitsOf(zones);
    for (size_t i = 0; i < exits.size(); ++i) {
        const Exit& e = exits[i];
        // Starts from 0, not from i + 1: an exit may land in its own area or in that of an earlier
        // exit of its zone.
        for (size_t j = 0; j < exits.size(); ++j) {
            const Exit& in = exits[j];
            if (!lands(e, in))
                continue;
            const std::string who = limits::describe(*e.entity) + ": zone_teleporter";
            // An exit into its own zone gets a line for each area its arrival point lies in.
            // Between different zones the pair must land in each other, and j > i keeps it from
            // being said again from the other side.
            if (e.target == e.zone)
                problems.push_back(
                    who + " leads into its own zone, to " + arrival(e) + ", inside " +
                    (i == j ? std::string("its own area")
                            : "the area of " + limits::describe(*in.entity)) +
                    ", so the player arriving there is sent through it again " + sentOn(in));
            else if (j > i && lands(in, e))
                problems.push_back(who + " leads to " + arrival(e) + ", inside the area of " +
                                   limits::describe(*in.entity) + ", which leads back to " +
                                   arrival(in) +
                                   ", inside this one's area: the two exits lead "
                                   "into each other, so the player is bounced "
                                   "between them");
        }
    }
    for (const std::vector<int>& ring : exitRings(nextExits(exits)))
        problems.push_back(ringProblem(exits, ring));
    return problems;
}

// Looks for names used twice among the entities present together: those of the level's zones file,
// which count in every zone, plus those of one zone's file. The same name in two different zones
// is no problem.
std::vector<std::string>
repeatedEntityProblems(const std::vector<Ref<EntityTemplate>>& zoneEntities,
                       const std::vector<ZoneEntities>& zones)
{
    std::vector<std::string> problems;
    const auto repeated = [&](const std::vector<const EntityTemplate*>& entities) {
        std::map<std::string, const EntityTemplate*> first;
        for (const EntityTemplate* t : entities) {
            // emplace keeps the first entity of a name and hands it back for later ones, so a
            // third of the same name is also reported against the first.
            auto [at, fresh] = first.emplace(t->getIdentifier(), t);
            if (!fresh)
                problems.push_back(limits::describe(*t) +
                                   ": an entity of that name is already in the zone (" +
                                   limits::describe(*at->second) +
                                   "); both are placed, but the name finds only one of them");
        }
    };
    std::vector<const EntityTemplate*> level;
    for (const Ref<EntityTemplate>& t : zoneEntities)
        if (t)
            level.push_back(t.get());
    for (const ZoneEntities& zone : zones) {
        // A fresh copy for each zone, with the level's entities in front; so a clash between the
        // two files is reported at the zone's entity.
        std::vector<const EntityTemplate*> here = level;
        for (const Ref<EntityTemplate>& t : zone.entities)
            here.push_back(t.get());
        repeated(here);
    }
    // The zones file's own, said once and not again with every zone.
    std::sort(problems.begin(), problems.end());
    problems.erase(std::unique(problems.begin(), problems.end()), problems.end());
    return problems;
}

// Looks through all the levels the resources define for single-use items with the same session
// key. The map of keys is shared by all levels, because a clash counts even when the two items lie
// in different ones.
std::vector<std::string> sharedKeyProblems(const ResourceManager& resources, ContentDb& db)
{
    std::vector<std::string> problems;
    std::map<std::string, const EntityTemplate*> keys;
    std::vector<Ref<EntityTemplate>> keep; // the entities the map points to
    for (const std::string& name : resources.getResourceList()) {
        auto* level = dynamic_cast<GameLevelResource*>(resources._getResource(name).get());
        const std::string zonesFile = level ? kLevelsFolder + level->getZonesFile() : "";
        Ref<VaskFile> file =
            level && whyUnreadable(zonesFile).empty() ? VaskFile::Load(zonesFile) : nullptr;
        // A resource that is no level and a level whose zones file cannot be read both end up
        // without a file and are skipped.
        if (!file)
            continue;
        std::vector<Ref<EntityTemplate>> zones;
        for (const Ref<VaskGroup>& group : file->getNodes("[t:entity]"))
            if (Ref<EntityTemplate> zone = instanceOf(db, *group, zonesFile))
                zones.push_back(zone);
        for (const ZoneEntities& zone : readZoneEntities(zones, db))
            for (const Ref<EntityTemplate>& t : zone.entities) {
                Ref<ComponentTemplate> item = t->getComponentTemplate("collectable_item");
                // Only the exact text "true" counts as single use; an item that can be taken again
                // does not use up its key.
                if (!item || item->getFieldValue("single_use") != "true")
                    continue;
                // The list from readZoneEntities goes when its loop ends, while the map is read
                // for later levels; without this the entity to be described in a clash could be
                // gone.
                keep.push_back(t);
                const std::string key = item->getFieldValue("session_identifier");
                // The first item with a key stays in the map, so later ones are all reported
                // against it.
                auto [at, fresh] = keys.emplace(key, t.get());
                if (!fresh)
                    problems.push_back(limits::describe(*t) +
                                       ": collectable_item.session_identifier " + quoted(key) +
                                       " is also the key of " + limits::describe(*at->second) +
                                       ": once one of the two is taken, the other is never there");
            }
    }
    return problems;
}

// Compares the tile size of the set with that of the image's frames; one dimension that differs is
// enough for a line, which gives both sizes in full.
std::vector<std::string> tileSizeProblems(const GameLevelResource& level, const TileSet& tiles,
                                          const Image& image, const ResourceManager* resources)
{
    if (tiles.getTileWidth() == image.width() && tiles.getTileHeight() == image.height())
        return {};
    const auto size = [](int w, int h) { return intToText(w) + " x " + intToText(h); };
    // The image's own source is the better name; one without a source is named after the level's
    // tile image.
    const std::string imageName =
        image.source().empty() ? "the tile image " + level.getTilesetImage() : image.source();
    return {"In " + describeLevel(level) + ", the tile set " + level.getTilesetName() +
            fileOf(resources, level.getTilesetName()) + " has tiles of " +
            size(tiles.getTileWidth(), tiles.getTileHeight()) + " pixels, but the frames of " +
            imageName + " are " + size(image.width(), image.height()) +
            ", so the map is drawn wrong"};
}

// Words what the database noted about a file that ended inside a group. The text begins with "it",
// so the caller has to name the file in front of it; a file with no such note gives "".
std::string cutShortProblem(const ContentDb& db, const std::string& path)
{
    const ContentDb::CutShort* cut = db.entitiesFileCutShort(path);
    if (!cut)
        return "";
    return "it ends at line " + intToText(cut->lines) + " (byte " + intToText(cut->bytes) +
           ") inside the group begun at line " + intToText(cut->groupLine) +
           ", so that group and all it holds are lost";
}

} // namespace kestrix::levelchecks
