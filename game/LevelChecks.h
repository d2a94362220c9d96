#pragma once
// LevelChecks: what a level's data must agree on across its files, checked
// when the level or a zone is loaded instead of when the player meets it:
// teleporters that lead nowhere (also in zones not yet entered), a player
// who starts where the screen does not look, map cells naming tiles the
// tile set lacks, layers and tile frames that would draw nothing, and the
// resources of every level that are not there to load, and launchers
// whose shots are launchers themselves or name no template. Each function
// gives the lines to report; DataLimits and the gameplay screen decide
// whether the game stops, skips or goes on.

#include "content/EntityTemplate.h"

#include <functional>
#include <string>
#include <vector>

namespace vt {
class ContentDb;
class Image;
class ResourceManager;
class TileMap;
class TileSet;
} // namespace vt

namespace kestrix {

class GameLevelResource;
class ZoneComponent;

namespace levelchecks {

/// The folder a level's zones file and zone entities files are under.
inline constexpr const char* kLevelsFolder = "data/resource_db/levels/";

/// Whether a zone of that tag is there to move into; an empty function
/// checks nothing.
using ZoneLookup = std::function<bool(const std::string& tag)>;

/// Why the template's teleporter cannot take the player where it says: a
/// `target_level` that names no resource or a resource that is no level,
/// or a `target_zone` that names no zone of its level (this one through
/// `zoneHere`, another through that level's zones file, when the teleporter
/// uses its zone). Empty without a teleporter or when it can.
[[nodiscard]] std::vector<std::string> teleporterProblems(const vt::EntityTemplate& t,
                                                          const vt::ResourceManager* resources,
                                                          const ZoneLookup& zoneHere);

/// A map rectangle: left and top inside, right and bottom outside.
struct Area
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

/// What the screen (screenWidth x screenHeight pixels) can show of the map
/// while the gameplay screen's camera is held within the zone: the camera
/// is twice the screen wide and one screen high, so its bounds keep the
/// screen's width and half its height within the zone's rectangle.
[[nodiscard]] Area shownArea(const ZoneComponent& zone, int screenWidth, int screenHeight);

/// Why a player starting at (x, y) would not be seen in the start zone:
/// "" when the point lies in the zone's shown area.
[[nodiscard]] std::string startProblem(double x, double y, const ZoneComponent& zone,
                                       int screenWidth, int screenHeight);

/// One line per layer whose cells name a tile the tile set does not have
/// (a value v names tile v - 1; 0 names none): how many, the first one and
/// the largest value. The map and tile set are named as the level names them.
[[nodiscard]] std::vector<std::string> cellProblems(const GameLevelResource& level,
                                                    const vt::TileMap& map,
                                                    const vt::TileSet& tiles,
                                                    const vt::ResourceManager* resources);

/// "the level N (resource file F, line L)".
[[nodiscard]] std::string describeLevel(const GameLevelResource& level);

/// The map layers the gameplay screen draws: 0, 1 and 2.
inline constexpr int kDrawnLayers = 3;

/// Why the map draws less than the level asks: fewer layers than the
/// screen draws (those layers draw nothing). Empty when it has them all.
[[nodiscard]] std::vector<std::string> layerProblems(const GameLevelResource& level,
                                                     const vt::TileMap& map,
                                                     const vt::ResourceManager* resources);

/// Cells of the drawn layers whose tile the tile image has no frame for
/// (a plain tile draws the frame of its index; an animated one the frame
/// of each tile it shows), which draw nothing. One line for the plain
/// tiles, one per animated tile; cells naming no tile of the set are
/// cellProblems' business.
[[nodiscard]] std::vector<std::string> frameProblems(const GameLevelResource& level,
                                                     const vt::TileMap& map,
                                                     const vt::TileSet& tiles,
                                                     const vt::Image& image);

/// The resources a level names (tile map, tile set, tile image, the
/// background's layer images, the tune) that are not there to load: not
/// defined as that kind of resource, or defined with a file that cannot be
/// read. Nothing is loaded to find out.
[[nodiscard]] std::vector<std::string>
resourceProblems(const GameLevelResource& level, const vt::ResourceManager& resources,
                 const std::vector<std::string>& backgroundImages);

/// The entities of each zone's entities file of the level, as loading the
/// zone will make them (each built on its template): the zone's tag, the
/// file and its entities. Files that cannot be read, and entities naming a
/// missing template, are left out (said when their zone is entered).
struct ZoneEntities
{
    std::string zone;
    std::string file;
    std::vector<vt::Ref<vt::EntityTemplate>> entities;
};
[[nodiscard]] std::vector<ZoneEntities>
readZoneEntities(const std::vector<vt::Ref<vt::EntityTemplate>>& zones, vt::ContentDb& db);

/// The teleporters of the zones' entities (read by readZoneEntities), as
/// they will be when their zone is entered, through teleporterProblems with
/// `zoneHere`; a file two zones share is looked at once. The zone tagged
/// `skipZone` (the start zone, checked as it is spawned) is passed over.
[[nodiscard]] std::vector<std::string> zoneFileProblems(const std::vector<ZoneEntities>& zones,
                                                        const std::string& skipZone,
                                                        const vt::ResourceManager* resources,
                                                        const ZoneLookup& zoneHere);

/// Why the template's launcher would spawn without end: its
/// projectile_type names a template that is itself a launcher (as the
/// template is built, with what it specialises), so every shot fires
/// shots of its own. One line naming both templates, their files and
/// lines; empty without a launcher, or when its shot names no template or
/// one that launches nothing.
[[nodiscard]] std::vector<std::string> launcherProblems(const vt::EntityTemplate& t,
                                                        const vt::ContentDb& db);

/// Why the template's launcher fires nothing: its projectile_type names no
/// template (or it has none). One line naming the template, its file and
/// line, and the name; empty without a launcher, when the name is found,
/// and when the template keeps the name of the one it specializes (whose
/// own line says it). A warning: the level plays on without the shots.
[[nodiscard]] std::vector<std::string> shotProblems(const vt::EntityTemplate& t,
                                                    const vt::ContentDb& db);

/// Exits within the level that put the player inside an exit's area: one
/// leading into its own zone (into its own area or another exit's there),
/// two leading into each other, and a ring of three or more, each leading
/// into the next one's area and the last into the first's (said once, on
/// its first exit). Each sends the player on at once (or while Up is held,
/// for a door), so he is bounced between them or sent round the ring.
[[nodiscard]] std::vector<std::string> exitLoopProblems(const std::vector<ZoneEntities>& zones);

/// Names given twice where one would be looked up: two entities of one
/// name in a zone (its entities file and the zones file together), which
/// the world tags alike, so a lookup finds only one of them. Both files
/// and lines are named; what is spawned stays as it is.
[[nodiscard]] std::vector<std::string>
repeatedEntityProblems(const std::vector<vt::Ref<vt::EntityTemplate>>& zoneEntities,
                       const std::vector<ZoneEntities>& zones);

/// Items of every level that keep one session key while only one of them
/// may be taken: once the first is taken, the other is never there. Both
/// files and lines are named.
[[nodiscard]] std::vector<std::string> sharedKeyProblems(const vt::ResourceManager& resources,
                                                         vt::ContentDb& db);

/// A tile set whose tile size is not the size of its tile image's frames:
/// the map is drawn on a grid of one size from frames of the other.
[[nodiscard]] std::vector<std::string> tileSizeProblems(const GameLevelResource& level,
                                                        const vt::TileSet& tiles,
                                                        const vt::Image& image,
                                                        const vt::ResourceManager* resources);

/// Why an entities file read short when it was last read into the
/// database: it ends inside a group, and what follows its start is lost.
/// "" when it read whole or was not read. The file is not read again.
[[nodiscard]] std::string cutShortProblem(const vt::ContentDb& db, const std::string& path);

} // namespace levelchecks
} // namespace kestrix
