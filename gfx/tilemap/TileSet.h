#pragma once
// TileSet: the plain tiles followed by the animated tiles in one index
// space (0 to _tileCount - 1 plain, then the animated ones), the tile size
// and text meta data.
//
// Lookup goes through copies of the two lists that _updateInternals makes;
// tiles added afterwards are counted but not found until it runs again.

#include "gfx/tilemap/Tile.h"

namespace vt {

class TileSet : public Object
{
    VT_CLASS(TileSet, Object)
public:
    static Ref<TileSet> Create();

    [[nodiscard]] virtual int getTileWidth() const { return m_TileWidth; }
    [[nodiscard]] virtual int getTileHeight() const { return m_TileHeight; }
    /// "" when absent.
    [[nodiscard]] virtual std::string getMeta(const std::string& name) const;
    /// Lengths of the tile lists (not of the lookup copies).
    [[nodiscard]] virtual int countTiles() const { return int(m_Tiles.size()); }
    [[nodiscard]] virtual int countAnimatedTiles() const { return int(m_AnimatedTiles.size()); }
    /// The tile at an index of the lookup copies; Null outside them.
    [[nodiscard]] virtual Ref<Tile> getTileInfo(int index) const;
    [[nodiscard]] virtual int countMetaFields() const { return int(_metaData.size()); }
    virtual void setMeta(const std::string& name, const std::string& value);
    /// 1 when the tile at index has a non-empty meta entry "animation_name".
    [[nodiscard]] virtual uint8_t tileIsAnimated(int index) const;
    /// The tile's position in its list, or -1 for Null.
    virtual int addTile(const Ref<Tile>& tile);
    virtual int addAnimatedTile(const Ref<AnimatedTile>& tile);
    /// Rebuilds the lookup copies and their counts from the lists.
    virtual void _updateInternals();

    [[nodiscard]] const std::map<std::string, std::string>& metaData() const noexcept
    {
        return _metaData;
    }

    std::string m_ImageName;
    int m_TileWidth = 0;
    int m_TileHeight = 0;
    std::vector<Ref<Tile>> m_Tiles;
    std::vector<Ref<AnimatedTile>> m_AnimatedTiles;
    std::vector<Ref<Tile>> m_TileLookup;
    std::vector<Ref<AnimatedTile>> m_AnimatedTileLookup;
    std::map<std::string, std::string> _metaData;
    int _tileCount = 0;
    int _animatedTileCount = 0;
};

} // namespace vt
