#include "game/systems/Probes.h"

#include "gfx/ClampToInt.h"
#include "scripting/MapHelperService.h"

#include <algorithm>
#include <cmath>

namespace kestrix::probes {

void cacheMap(const vt::MapHelperService* maps, vt::Ref<vt::TileMap>& map,
              vt::Ref<vt::TileSet>& tiles)
{
    map = maps ? maps->getCurrentTilemap() : nullptr;
    tiles = maps ? maps->getCurrentTileset() : nullptr;
}

bool hasMap(const vt::MapHelperService* maps)
{
    return maps && maps->getCurrentTilemap();
}

vt::Ref<vt::Tile> floorTile(const vt::TileMap* map, const vt::TileSet* tiles, int column, int row)
{
    if (!map || !tiles)
        return nullptr;
    int index = int(map->getTile(0, column, row)) - 1;
    return tiles->getTileInfo(index < 0 ? 0 : index);
}

float stepBesideWalls(const vt::TileMap* map, const vt::TileSet* tiles, float x, float dx, float y)
{
    // Far outside any map there is nothing to meet (and no cell to name);
    // nor is there for a step longer than a screen, which no speed makes.
    if (!map || !tiles || !(std::fabs(x) < 1e9f) || !(std::fabs(dx) < 256.0f) ||
        !(std::fabs(y) < 1e9f))
        return x + dx;
    const int row = vt::clampToInt(y / 16.0f); // the wall probe's row
    // In pieces shorter than half a tile, so only the cells beside the one
    // under the middle can be met.
    float left = dx;
    do {
        const float piece = std::clamp(left, -8.0f, 8.0f);
        left -= piece;
        const int middle = int(std::floor((x + 8.0f) / 16.0f));
        vt::Ref<vt::Tile> own = floorTile(map, tiles, middle, row);
        if (own && (own->collideLeft || own->collideRight))
            return x + piece + left; // over the middle a ceiling or a floor, not a side
        const float columnX = float(middle) * 16.0f;
        vt::Ref<vt::Tile> before = floorTile(map, tiles, middle - 1, row);
        vt::Ref<vt::Tile> after = floorTile(map, tiles, middle + 1, row);
        const float lowest = before && before->collideRight ? columnX : -1e30f;
        const float highest = after && after->collideLeft ? columnX : 1e30f;
        // Already inside (pushed there, or the row just entered): out first.
        x = std::clamp(x, lowest, highest);
        x = std::clamp(x + piece, lowest, highest);
    } while (left != 0.0f);
    return x;
}

} // namespace kestrix::probes
