#include "game/systems/Probes.h"

namespace kestrix::probes {

vt::Ref<vt::Tile> floorTile(const vt::TileMap* map, const vt::TileSet* tiles, int column, int row)
{
    if (!map || !tiles)
        return nullptr;
    int index = int(map->getTile(0, column, row)) - 1;
    return tiles->getTileInfo(index < 0 ? 0 : index);
}

} // namespace kestrix::probes
