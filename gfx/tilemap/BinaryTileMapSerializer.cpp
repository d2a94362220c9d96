/*
 * Reads and writes tile maps and tile sets in a binary form: a two-letter mark, 16-bit counts, the
 * cells or tile records, then a meta-data section. Each Save() and its Load() must handle the same
 * fields in the same order and widths, as nothing in the stream labels them. Header fields,
 * lengths and texts are read through helpers that check the bytes left, and errors gain the entry
 * or record they occurred in on their way up. A wrong mark gives null, whereas a stream that ends
 * too soon inside a field throws.
 */
#include "gfx/tilemap/BinaryTileMapSerializer.h"

#include "gfx/tilemap/TileReadException.h"
#include "platform/stream/Stream.h"
#include "platform/text/Text.h"

#include <functional>

namespace vt {

namespace {

int64_t remaining(const Stream& stream)
{
    return stream.size() - stream.pos();
}

/// Fails, saying what was being read, unless the stream still holds n
/// bytes: a header or length that promises more than the file has is
/// refused before anything is allocated for it.
void need(const Stream& stream, int64_t n, const char* part)
{
    // Value lengths are signed 32-bit numbers, so a bad one can be negative. It would pass the
    // test below and turn into a huge size_t in readText().
    if (n < 0)
        throw TileReadException(part, stream.pos(), n, stream.size(), true);
    if (n > remaining(stream))
        throw TileReadException(part, stream.pos(), n, stream.size());
}

uint16_t readU16(Stream& stream, const char* part)
{
    need(stream, 2, part);
    return stream.readShort();
}

int32_t readI32(Stream& stream, const char* part)
{
    need(stream, 4, part);
    return stream.readInt();
}

uint8_t readU8(Stream& stream, const char* part)
{
    need(stream, 1, part);
    return stream.readByte();
}

std::string readText(Stream& stream, int64_t n, const char* part)
{
    need(stream, n, part);
    return stream.readString(size_t(n));
}

// Callers pass a number counted from 1, so index 2 of 5 entries reads "3 of 5".
std::string ofCount(int number, int count)
{
    return intToText(number) + " of " + intToText(count);
}

void readMetaSection(Stream& stream,
                     const std::function<void(const std::string&, const std::string&)>& store)
{
    uint16_t count = readU16(stream, "the meta-data entry count");
    for (uint16_t i = 0; i < count; ++i) {
        try {
            // The length is an argument of readText(), so it is read before the text itself, which
            // is the order in the stream.
            std::string key = readText(stream, readU16(stream, "the key length"), "the key");
            std::string value = readText(stream, readI32(stream, "the value length"), "the value");
            store(key, value);
        } catch (TileReadException& e) {
            // Adds the entry to the same exception and rethrows it; for a tile's meta-data,
            // _readTiles() then adds the tile record too.
            e.within("meta-data entry " + ofCount(i + 1, count));
            throw;
        }
    }
}

void writeEntry(Stream& stream, const std::string& key, const std::string& value)
{
    // The key length takes 16 bits and the value length 32, as readMetaSection() expects, so a key
    // may have at most 65535 bytes. Key "a" with value "bc" takes 2 + 1 + 4 + 2 = 9 bytes.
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

// Takes the tile size from the meta-data, so it must run after that section is read. A missing or
// empty value leaves the tile set's own size as it is.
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
    if (readText(stream, 2, "the magic \"VM\"") != HEADER)
        return nullptr;
    uint16_t width = readU16(stream, "the width");
    uint16_t height = readU16(stream, "the height");
    uint16_t layers = readU16(stream, "the layer count");
    // A map without cells counts as no map and gives null rather than an exception.
    if (width == 0 || height == 0 || layers == 0)
        return nullptr;
    // Widened before multiplying, since 65535 x 65535 alone overflows 32 bits. A cell takes two
    // bytes: 100 x 50 x 2 gives 10000 cells and needs 20000 bytes, which are checked before the
    // map is created.
    const int64_t cells = int64_t(width) * height * layers;
    if (cells * 2 > remaining(stream))
        throw TileReadException("the " + intToText(width) + " x " + intToText(height) + " x " +
                                    intToText(layers) + " cells",
                                stream.pos(), cells * 2, stream.size());
    Ref<TileMap> map = TileMap::Create(width, height, layers);
    _readLayers(stream, *map);
    // The meta-data section is optional when reading: a stream that ends after the cells still
    // gives a map.
    if (!stream.eof())
        _readMetaData(stream, *map);
    return map;
}

// Fills the map's buffer in one read of its whole size, so the map must have its final dimensions,
// and Load() must have checked the cells against the stream, before this is called.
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
    // Layers are outermost, then rows, then columns, which must match the order of the buffer that
    // _readLayers() fills. In a 3 x 2 map, layer 1, x 2, y 1 is cell 1 * 6 + 1 * 3 + 2 = 11, at
    // byte 22 of the cells.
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
    if (readText(stream, 2, "the magic \"VT\"") != HEADER)
        return nullptr;
    Ref<TileSet> tileSet = TileSet::Create();
    int tiles = readU16(stream, "the tile count");
    // Read although no animated tiles follow; without it the tile records would start two bytes
    // too early.
    int animated = readU16(stream, "the animated tile count");
    _readTiles(stream, *tileSet, tiles);
    _readAnimatedTiles(stream, *tileSet, animated);
    if (!stream.eof())
        _readMetaData(stream, *tileSet);
    applyTileSize(*tileSet);
    return tileSet;
}

void BinaryTileSetSerializer::_readTiles(Stream& stream, TileSet& tileSet, int count)
{
    // A stream that ends exactly between two records ends the loop quietly with fewer tiles than
    // the count; one that ends inside a record throws.
    for (int i = 0; i < count && !stream.eof(); ++i) {
        try {
            if (Ref<Tile> tile = _readTile(stream))
                tileSet.addTile(tile);
        } catch (TileReadException& e) {
            e.within("tile record " + ofCount(i + 1, count));
            throw;
        }
    }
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
    // The fields follow the order in _writeTile(): 4 bytes of id, 4 flags, 1 byte of alpha and a
    // 2-byte entry count, so a tile without meta-data takes 11 bytes.
    tile->id = readI32(stream, "the id");
    tile->collideUp = readU8(stream, "the up flag");
    tile->collideRight = readU8(stream, "the right flag");
    tile->collideDown = readU8(stream, "the down flag");
    tile->collideLeft = readU8(stream, "the left flag");
    tile->alpha = float(readU8(stream, "the alpha")) / 255.0f;
    // Each value comes back as a boxed string, whatever type it had when _writeTile() turned it
    // into text.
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
    // Alpha is expected to lie between 0 and 1. The fraction is cut off, not rounded: 1.0 gives
    // 255 and 0.5 gives 127.
    stream.writeByte(uint8_t(int(tile.alpha * 255.0f)));
    // This count must equal the number of entries written below, because the reader takes exactly
    // that many. A tile with no meta-data map writes the count and nothing more.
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
