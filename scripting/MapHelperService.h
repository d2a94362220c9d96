#pragma once
// MapHelperService: the tile map and tile set of the level being played,
// set by the gameplay screen when it builds a level.

#include "framework/GameService.h"
#include "gfx/tilemap/TileMap.h"
#include "gfx/tilemap/TileSet.h"

namespace vt {

class MapHelperService : public GameService
{
    VT_CLASS(MapHelperService, GameService)
public:
    void setup(Ref<TileMap> tileMap, Ref<TileSet> tileSet)
    {
        _currentTilemap = std::move(tileMap);
        _currentTileset = std::move(tileSet);
    }
    [[nodiscard]] TileMap* getCurrentTilemap() const { return _currentTilemap.get(); }
    [[nodiscard]] TileSet* getCurrentTileset() const { return _currentTileset.get(); }

    Ref<TileMap> _currentTilemap;
    Ref<TileSet> _currentTileset;
};

} // namespace vt
