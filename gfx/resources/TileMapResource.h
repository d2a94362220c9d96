#pragma once
// TileMapResource ("tilemap") and TileSetResource ("tileset"): a tile map
// or tile set through TileMapLoader. Both keep their object through free().

#include "gfx/resources/BaseResource.h"
#include "gfx/tilemap/TileMap.h"
#include "gfx/tilemap/TileSet.h"

namespace vt {

class TileMapResource : public BaseResource
{
    VT_CLASS(TileMapResource, BaseResource)
public:
    Ref<TileMap> _tilemap;

protected:
    void _load() override;
    void _free() override {}
    Ref<Object> _get() override { return _tilemap; }
    void _loadDefinition() override {}
};

class TileSetResource : public BaseResource
{
    VT_CLASS(TileSetResource, BaseResource)
public:
    Ref<TileSet> _tileset;

protected:
    void _load() override;
    void _free() override {}
    Ref<Object> _get() override { return _tileset; }
    void _loadDefinition() override {}
};

} // namespace vt
