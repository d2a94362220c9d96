/*
 * Loads tile maps and tile sets through TileMapLoader and reports a null result; a loaded tile set
 * also has its internals updated before _load() returns.
 */
#include "gfx/resources/TileMapResource.h"

#include "gfx/tilemap/TileMapLoader.h"
#include "platform/System.h"

namespace vt {

void TileMapResource::_load()
{
    _tilemap = TileMapLoader::LoadTileMap(_definition->getFileName());
    if (!_tilemap)
        _reportUnloadable();
}

void TileSetResource::_load()
{
    _tileset = TileMapLoader::LoadTileSet(_definition->getFileName());
    if (!_tileset) {
        _reportUnloadable();
        debugOutput("Could not load tileset from: " + _definition->getFileName());
    } else
        _tileset->_updateInternals();
}

} // namespace vt
