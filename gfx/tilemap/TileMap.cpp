/*
 * Holds a map's cells in one byte buffer, two bytes a cell, low byte first. Create sets the three
 * sizes before the buffer is sized from them; getTile and setTile then share one bounds check
 * before they work out a byte position.
 */
#include "gfx/tilemap/TileMap.h"

namespace vt {

Ref<TileMap> TileMap::Create(uint16_t width, uint16_t height, uint16_t layers)
{
    if (width < 1 || height < 1 || layers < 1)
        return nullptr;
    Ref<TileMap> map = make<TileMap>();
    map->_width = width;
    map->_height = height;
    map->_layerCount = layers;
    map->_initialiseMapData();
    return map;
}

void TileMap::_initialiseMapData()
{
    // 64-bit: three 16-bit sizes multiply past 32 bits.
    _layerOffset = int64_t(_width) * int64_t(_height) * 2;
    // _layerOffset is the size of one layer in bytes, so this makes room for every layer and sets
    // all cells to 0.
    _mapData.assign(size_t(_layerOffset * _layerCount), 0);
}

bool TileMap::inside(int layer, int x, int y) const noexcept
{
    return layer >= 0 && layer < _layerCount && x >= 0 && x < _width && y >= 0 && y < _height;
}

uint16_t TileMap::getTile(int layer, int x, int y) const
{
    if (!inside(layer, x, y))
        return 65535;
    // With width 3 and height 2 a layer takes 12 bytes, so layer 1, x 2, y 1 is at 12 + (3 + 2) *
    // 2 = 22.
    size_t at = size_t(layer * _layerOffset + (int64_t(y) * _width + x) * 2);
    return uint16_t(_mapData[at] | (_mapData[at + 1] << 8));
}

int TileMap::setTile(int layer, int x, int y, int value)
{
    if (!inside(layer, x, y) || value < 0)
        return 0;
    size_t at = size_t(layer * _layerOffset + (int64_t(y) * _width + x) * 2);
    // 258 is stored as the bytes 2 and 1.
    _mapData[at] = uint8_t(value);
    _mapData[at + 1] = uint8_t(value >> 8);
    return 1;
}

std::string TileMap::getMeta(const std::string& name) const
{
    auto it = _metaData.find(name);
    return it == _metaData.end() ? std::string() : it->second;
}

void TileMap::setMeta(const std::string& name, const std::string& value)
{
    _metaData[name] = value;
}

int TileMap::FillRange(int, int, int, int, int, int)
{
    return 0;
}

int TileMap::addLayer()
{
    return 0;
}

int TileMap::insertLayer(int)
{
    return 0;
}

int TileMap::removeLayer(int)
{
    return 0;
}

} // namespace vt
