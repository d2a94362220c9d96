/*
 * Keeps two tile lists for adding and two copies of them for lookup, with counts that belong to
 * the copies. Adding changes the lists alone, so _updateInternals has to run after the last add
 * before getTileInfo or tileIsAnimated can find the new tiles.
 */
#include "gfx/tilemap/TileSet.h"

namespace vt {

Ref<TileSet> TileSet::Create()
{
    return make<TileSet>();
}

std::string TileSet::getMeta(const std::string& name) const
{
    auto it = _metaData.find(name);
    return it == _metaData.end() ? std::string() : it->second;
}

Ref<Tile> TileSet::getTileInfo(int index) const
{
    if (index >= 0 && index < _tileCount)
        return m_TileLookup[size_t(index)];
    // With 10 plain and 3 animated tiles, index 11 gives animated tile 1 and index 13 gives Null.
    if (index >= _tileCount && index < _tileCount + _animatedTileCount)
        return m_AnimatedTileLookup[size_t(index - _tileCount)];
    return nullptr;
}

void TileSet::setMeta(const std::string& name, const std::string& value)
{
    _metaData[name] = value;
}

uint8_t TileSet::tileIsAnimated(int index) const
{
    Ref<Tile> tile = getTileInfo(index);
    return tile && !textOf(tile->getMeta("animation_name")).empty();
}

int TileSet::addTile(const Ref<Tile>& tile)
{
    if (!tile)
        return -1;
    m_Tiles.push_back(tile);
    return int(m_Tiles.size()) - 1;
}

int TileSet::addAnimatedTile(const Ref<AnimatedTile>& tile)
{
    if (!tile)
        return -1;
    m_AnimatedTiles.push_back(tile);
    return int(m_AnimatedTiles.size()) - 1;
}

void TileSet::_updateInternals()
{
    m_TileLookup = m_Tiles;
    m_AnimatedTileLookup = m_AnimatedTiles;
    // Counted from the copies, which keeps getTileInfo's range checks inside them.
    _tileCount = int(m_TileLookup.size());
    _animatedTileCount = int(m_AnimatedTileLookup.size());
}

} // namespace vt
