#pragma once
// DataLimits: what the game does with data that breaks a limit, at the two
// places data is loaded. The limits themselves are components/FieldLimits.
//
// The content database (read by the loading screen) must be whole: any bad
// value stops the game. Of a level's zones file and zone entity files (read
// by the gameplay screen) a broken entity is skipped with a warning, except
// the start zone and the player, without which there is no level: those
// stop the game. Positions and sizes are also checked against the level's
// map there, the only place the map is known. Every line goes through
// vt::reportProblem and names the file and the template.

#include "content/EntityTemplate.h"
#include "game/LevelChecks.h"

#include <string>
#include <vector>

namespace vt {
class ContentDb;
class ResourceManager;
class TileMap;
class TileSet;
} // namespace vt

namespace kestrix {

class GameLevelResource;

namespace datalimits {

/// The pixels a level's map covers.
struct MapArea
{
    double width = 0;
    double height = 0;
};

/// The map's cells times the tile size; 0 x 0 without either.
[[nodiscard]] MapArea mapArea(const vt::TileMap* map, const vt::TileSet* tiles);

/// Lines about the template's place on the map: a point outside it, a box
/// or zone not within it, an empty zone; empty when it fits.
[[nodiscard]] std::vector<std::string> placementProblems(const vt::EntityTemplate& t, MapArea area);

/// Warnings about sprite and particle images that name no image resource;
/// the entity still spawns, without that picture.
[[nodiscard]] std::vector<std::string> spriteWarnings(const vt::EntityTemplate& t,
                                                      const vt::ResourceManager* resources);

/// Every template of the database against the field limits and for a
/// launcher whose shot is a launcher, and its sprites and shot against the
/// registered resources and templates; then the items of every level
/// that keep one session key (levelchecks::sharedKeyProblems, which reads
/// every level's zone files). Reports each problem, then fails with
/// "Refused the content data: N bad value(s)"; sprite warnings, shots that
/// name no template and shared keys alone do not fail. Run once, when the
/// content is loaded.
void checkContent(vt::ContentDb& db, const vt::ResourceManager* resources);

/// The level's tile set must have a tile width and height from 1 to
/// kMaxTileSize, and its title at most kMaxTextLength characters: else the
/// problem is reported (naming the tile set's file) and this fails with
/// "Refused the tile set \"<name>\"" or "Refused the level \"<name>\"".
void checkLevel(const GameLevelResource& level, const vt::TileSet* tiles,
                const vt::ResourceManager* resources);

/// The entities of a zones or zone entity file that may be spawned: each
/// one that breaks a limit, does not fit the map, has a teleporter that
/// leads nowhere (its zone looked up through `zoneHere`) or a launcher
/// whose shot is a launcher (its shot looked up in `db`, when given) is
/// reported and skipped ("Skipped zone ..." or "Skipped entity ..."); one
/// whose shot names no template is spawned after a warning, said once. The zone tagged
/// `startZone` and the player cannot be skipped: for them this fails with
/// "Refused the start zone `<tag>` of <file>" or "Refused the player of
/// <file>".
[[nodiscard]] std::vector<vt::Ref<vt::EntityTemplate>>
keepUsable(const std::vector<vt::Ref<vt::EntityTemplate>>& templates, const std::string& startZone,
           MapArea area, const vt::ResourceManager* resources,
           const levelchecks::ZoneLookup& zoneHere = nullptr, const vt::ContentDb* db = nullptr);

/// What the gameplay screen calls where it spawns the zones: checkLevel,
/// the map's cells against the tile set (warnings), then keepUsable with
/// the level's start zone on its map, its teleporters against its zones.
[[nodiscard]] std::vector<vt::Ref<vt::EntityTemplate>>
usableZones(const GameLevelResource& level, const vt::TileMap* map, const vt::TileSet* tiles,
            const vt::ResourceManager* resources,
            const std::vector<vt::Ref<vt::EntityTemplate>>& zones,
            const vt::ContentDb* db = nullptr);

/// What it calls where it spawns a zone's entities: keepUsable on its map,
/// its teleporters against the zones spawned into the factory's world.
[[nodiscard]] std::vector<vt::Ref<vt::EntityTemplate>> usableEntities(
    const vt::TileMap* map, const vt::TileSet* tiles, const vt::ResourceManager* resources,
    const std::vector<vt::Ref<vt::EntityTemplate>>& entities, const vt::ContentDb* db = nullptr);

} // namespace datalimits
} // namespace kestrix
