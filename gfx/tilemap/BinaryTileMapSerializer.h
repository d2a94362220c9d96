#pragma once
// The binary formats: tile maps ("VM") and tile sets ("VT").
//
// All integers are little-endian. Text is one byte per character without a
// terminator, its length in the field before it. A meta-data section is a
// uint16 count N and N entries of (uint16 key length, key, int32 value
// length, value), written in ascending key order.
//
//   tile map:  "VM", uint16 W, H, L, then L*W*H uint16 cells (layer 0
//              first, row by row, x fastest), then the map's meta section
//              (absent when the file ends after the cells).
//   tile set:  "VT", uint16 tile count T, uint16 animated count A (written,
//              never read back: animated tiles live only in the XML
//              format), T tile records, then the set's meta section whose
//              "width" and "height" give the tile size as decimal text.
//   tile:      int32 id, bytes collideUp, collideRight, collideDown,
//              collideLeft, alpha * 255, uint16 M and M meta entries.
//
// A header or length that announces more bytes than the stream still holds
// (or a negative value length) fails as a read failure before anything is
// allocated for it: a TileReadException, which says which part of which
// record or entry it was, from which byte.

#include "gfx/tilemap/TileMapSerializer.h"

namespace vt {

class BinaryTileMapSerializer : public TileMapSerializer
{
    VT_CLASS(BinaryTileMapSerializer, TileMapSerializer)
public:
    static constexpr const char* HEADER = "VM";

    Ref<TileMap> Load(Stream& stream) override;
    /// Always writes the meta section, even an empty one. Returns 0.
    int Save(Stream& stream, const TileMap& map) override;

protected:
    virtual void _readLayers(Stream& stream, TileMap& map);
    virtual void _readMetaData(Stream& stream, TileMap& map);
    virtual void _writeLayers(Stream& stream, const TileMap& map);
    virtual void _writeMetaData(Stream& stream, const TileMap& map);
};

class BinaryTileSetSerializer : public TileSetSerializer
{
    VT_CLASS(BinaryTileSetSerializer, TileSetSerializer)
public:
    static constexpr const char* HEADER = "VT";

    /// A file cut short gives what it holds: fewer tiles where the records
    /// stop, no meta data where that section is gone. The lookup copies are
    /// not rebuilt.
    Ref<TileSet> Load(Stream& stream) override;
    /// Returns 0.
    int Save(Stream& stream, const TileSet& tileSet) override;

protected:
    virtual void _readTiles(Stream& stream, TileSet& tileSet, int count);
    virtual void _readAnimatedTiles(Stream& stream, TileSet& tileSet, int count);
    virtual void _readMetaData(Stream& stream, TileSet& tileSet);
    /// Null at the end of the stream.
    virtual Ref<Tile> _readTile(Stream& stream);
    virtual void _writeTiles(Stream& stream, const TileSet& tileSet);
    virtual void _writeTile(Stream& stream, const Tile& tile);
    virtual void _writeAnimatedTiles(Stream& stream, const TileSet& tileSet);
    virtual void _writeMetaData(Stream& stream, const TileSet& tileSet);
};

} // namespace vt
