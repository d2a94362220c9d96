#pragma once
// TileMap: a grid of unsigned 16-bit cells in one or more layers, with text
// meta data. Cells are stored little-endian, layer after layer, each layer
// row after row with x running fastest: cell (layer, x, y) is at byte
// layer * _layerOffset + (y * _width + x) * 2. A cell value v names tile-set
// index v - 1; reads outside the map give 65535.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vt {

class TileMap : public Object
{
    VT_CLASS(TileMap, Object)
public:
    /// A map of that size, or Null when any size is below 1. Its cells hold
    /// no defined value until written.
    static Ref<TileMap> Create(uint16_t width, uint16_t height, uint16_t layers);

    /// The cell, or 65535 outside the map.
    [[nodiscard]] virtual uint16_t getTile(int layer, int x, int y) const;
    /// Stores the low 16 bits of value and returns 1; 0 (and no change)
    /// outside the map or for a negative value.
    virtual int setTile(int layer, int x, int y, int value);
    [[nodiscard]] virtual int countMetaFields() const { return int(_metaData.size()); }
    [[nodiscard]] virtual int getHeight() const { return _height; }
    [[nodiscard]] virtual int getWidth() const { return _width; }
    [[nodiscard]] virtual int countLayers() const { return _layerCount; }
    /// "" when absent.
    [[nodiscard]] virtual std::string getMeta(const std::string& name) const;
    virtual void setMeta(const std::string& name, const std::string& value);
    /// Editing the layout is not offered: these return 0 and leave the map
    /// as it is.
    virtual int FillRange(int layer, int x, int y, int width, int height, int value);
    virtual int addLayer();
    virtual int insertLayer(int index);
    virtual int removeLayer(int index);

    [[nodiscard]] const std::map<std::string, std::string>& metaData() const noexcept
    {
        return _metaData;
    }

    int _layerCount = 0;
    int _width = 0;
    int _height = 0;
    std::map<std::string, std::string> _metaData;
    std::vector<uint8_t> _mapData;
    int64_t _layerOffset = 0;

protected:
    virtual void _initialiseMapData();

private:
    [[nodiscard]] bool inside(int layer, int x, int y) const noexcept;
};

} // namespace vt
