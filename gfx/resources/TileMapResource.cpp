#include "gfx/resources/TileMapResource.h"

#include "gfx/tilemap/TileMapLoader.h"
#include "platform/System.h"

namespace vt {

void TileMapResource::_load()
{
    _tilemap = TileMapLoader::LoadTileMap(_definition->getFileName());
}

void TileSetResource::_load()
{
    _tileset = TileMapLoader::LoadTileSet(_definition->getFileName());
    if (!_tileset)
        debugOutput("Could not load tileset from: " + _definition->getFileName());
    else
        _tileset->_updateInternals();
}

} // namespace vt
