#include "gfx/tilemap/BinaryTileMapSerializer.h"

#include "platform/stream/Stream.h"
#include "platform/text/Text.h"

#include <functional>

namespace vt {

namespace {

int64_t remaining(const Stream& stream)
{
    return stream.size() - stream.pos();
}

/// n bytes of text, refused before allocating when the stream cannot
/// hold them.
std::string readText(Stream& stream, int64_t n)
{
    if (n < 0 || n > remaining(stream))
        throw StreamReadException();
    return stream.readString(size_t(n));
}

void readMetaSection(Stream& stream,
                     const std::function<void(const std::string&, const std::string&)>& store)
{
    uint16_t count = stream.readShort();
    for (uint16_t i = 0; i < count; ++i) {
        std::string key = readText(stream, stream.readShort());
        std::string value = readText(stream, stream.readInt());
        store(key, value);
    }
}

void writeEntry(Stream& stream, const std::string& key, const std::string& value)
{
    stream.writeShort(uint16_t(key.size()));
    stream.writeString(key);
    stream.writeInt(int32_t(value.size()));
    stream.writeString(value);
}

void writeMetaSection(Stream& stream, const std::map<std::string, std::string>& meta)
{
    stream.writeShort(uint16_t(meta.size()));
    for (const auto& [key, value] : meta)
        writeEntry(stream, key, value);
}

void applyTileSize(TileSet& tileSet)
{
    if (!tileSet.getMeta("width").empty())
        tileSet.m_TileWidth = int(textToInt(tileSet.getMeta("width")));
    if (!tileSet.getMeta("height").empty())
        tileSet.m_TileHeight = int(textToInt(tileSet.getMeta("height")));
}

} // namespace

// ---------------------------------------------------------------------------
// Tile maps
// ---------------------------------------------------------------------------

Ref<TileMap> BinaryTileMapSerializer::Load(Stream& stream)
{
    if (stream.readString(2) != HEADER)
        return nullptr;
    uint16_t width = stream.readShort();
    uint16_t height = stream.readShort();
    uint16_t layers = stream.readShort();
    if (width == 0 || height == 0 || layers == 0)
        return nullptr;
    if (int64_t(width) * height * layers * 2 > remaining(stream))
        throw StreamReadException();
    Ref<TileMap> map = TileMap::Create(width, height, layers);
    _readLayers(stream, *map);
    if (!stream.eof())
        _readMetaData(stream, *map);
    return map;
}

void BinaryTileMapSerializer::_readLayers(Stream& stream, TileMap& map)
{
    // The cells are stored in the file exactly as the map holds them.
    stream.readBytes(map._mapData.data(), map._mapData.size());
}

void BinaryTileMapSerializer::_readMetaData(Stream& stream, TileMap& map)
{
    readMetaSection(stream, [&](const std::string& k, const std::string& v) { map.setMeta(k, v); });
}

int BinaryTileMapSerializer::Save(Stream& stream, const TileMap& map)
{
    stream.writeString(HEADER);
    stream.writeShort(uint16_t(map.getWidth()));
    stream.writeShort(uint16_t(map.getHeight()));
    stream.writeShort(uint16_t(map.countLayers()));
    _writeLayers(stream, map);
    _writeMetaData(stream, map);
    return 0;
}

void BinaryTileMapSerializer::_writeLayers(Stream& stream, const TileMap& map)
{
    for (int layer = 0; layer < map.countLayers(); ++layer)
        for (int y = 0; y < map.getHeight(); ++y)
            for (int x = 0; x < map.getWidth(); ++x)
                stream.writeShort(map.getTile(layer, x, y));
}

void BinaryTileMapSerializer::_writeMetaData(Stream& stream, const TileMap& map)
{
    writeMetaSection(stream, map.metaData());
}

// ---------------------------------------------------------------------------
// Tile sets
// ---------------------------------------------------------------------------

Ref<TileSet> BinaryTileSetSerializer::Load(Stream& stream)
{
    if (stream.readString(2) != HEADER)
        return nullptr;
    Ref<TileSet> tileSet = TileSet::Create();
    int tiles = stream.readShort();
    int animated = stream.readShort();
    _readTiles(stream, *tileSet, tiles);
    _readAnimatedTiles(stream, *tileSet, animated);
    if (!stream.eof())
        _readMetaData(stream, *tileSet);
    applyTileSize(*tileSet);
    return tileSet;
}

void BinaryTileSetSerializer::_readTiles(Stream& stream, TileSet& tileSet, int count)
{
    for (int i = 0; i < count && !stream.eof(); ++i)
        if (Ref<Tile> tile = _readTile(stream))
            tileSet.addTile(tile);
}

void BinaryTileSetSerializer::_readAnimatedTiles(Stream&, TileSet&, int)
{
    // The binary format carries no animated tiles; the count is not used.
}

void BinaryTileSetSerializer::_readMetaData(Stream& stream, TileSet& tileSet)
{
    readMetaSection(stream,
                    [&](const std::string& k, const std::string& v) { tileSet.setMeta(k, v); });
}

Ref<Tile> BinaryTileSetSerializer::_readTile(Stream& stream)
{
    if (stream.eof())
        return nullptr;
    Ref<Tile> tile = make<Tile>();
    tile->id = stream.readInt();
    tile->collideUp = stream.readByte();
    tile->collideRight = stream.readByte();
    tile->collideDown = stream.readByte();
    tile->collideLeft = stream.readByte();
    tile->alpha = float(stream.readByte()) / 255.0f;
    readMetaSection(stream,
                    [&](const std::string& k, const std::string& v) { tile->setMeta(k, box(v)); });
    return tile;
}

int BinaryTileSetSerializer::Save(Stream& stream, const TileSet& tileSet)
{
    stream.writeString(HEADER);
    stream.writeShort(uint16_t(tileSet.countTiles()));
    stream.writeShort(uint16_t(tileSet.countAnimatedTiles()));
    _writeTiles(stream, tileSet);
    _writeAnimatedTiles(stream, tileSet);
    _writeMetaData(stream, tileSet);
    return 0;
}

void BinaryTileSetSerializer::_writeTiles(Stream& stream, const TileSet& tileSet)
{
    for (const Ref<Tile>& tile : tileSet.m_Tiles)
        _writeTile(stream, *tile);
}

void BinaryTileSetSerializer::_writeTile(Stream& stream, const Tile& tile)
{
    stream.writeInt(tile.id);
    stream.writeByte(tile.collideUp);
    stream.writeByte(tile.collideRight);
    stream.writeByte(tile.collideDown);
    stream.writeByte(tile.collideLeft);
    stream.writeByte(uint8_t(int(tile.alpha * 255.0f)));
    stream.writeShort(tile.countMeta());
    if (tile.meta())
        for (const auto& [key, value] : *tile.meta())
            writeEntry(stream, key, textOf(value));
}

void BinaryTileSetSerializer::_writeAnimatedTiles(Stream&, const TileSet&)
{
    // Only the count is written (in the header); see the format notes.
}

void BinaryTileSetSerializer::_writeMetaData(Stream& stream, const TileSet& tileSet)
{
    writeMetaSection(stream, tileSet.metaData());
}

} // namespace vt
