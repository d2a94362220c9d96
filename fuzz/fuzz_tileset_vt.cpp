// Bytes as a "VT" tile set; what it reads, saved and read again, is equal.
#include "FuzzInput.h"
#include "gfx/tilemap/BinaryTileMapSerializer.h"
#include "gfx/tilemap/Tile.h"
#include "gfx/tilemap/TileReadException.h"
#include "gfx/tilemap/TileSet.h"

#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vt::MemoryStream stream = kxfuzz::streamOf(data, size);
    vt::Ref<vt::BinaryTileSetSerializer> serializer(new vt::BinaryTileSetSerializer());
    vt::Ref<vt::TileSet> tiles;
    try {
        tiles = serializer->Load(stream);
    } catch (const vt::TileReadException& e) {
        KX_FUZZ_CHECK(kxfuzz::saysWhereItEnds(e.describe(), size));
        return 0;
    } catch (const std::exception&) {
        return 0;
    }
    if (!tiles)
        return 0;
    vt::MemoryStream saved;
    serializer->Save(saved, *tiles);
    saved.seek(0);
    // Outside the try: bytes that Save wrote must load, so an exception here has to escape and
    // fail the run.
    vt::Ref<vt::TileSet> again = serializer->Load(saved);
    KX_FUZZ_CHECK(again);
    // The counts are compared before the loop below, which uses one index for both tile lists.
    KX_FUZZ_CHECK(again->countTiles() == tiles->countTiles() &&
                  again->countAnimatedTiles() == tiles->countAnimatedTiles());
    KX_FUZZ_CHECK(again->getTileWidth() == tiles->getTileWidth() &&
                  again->getTileHeight() == tiles->getTileHeight());
    KX_FUZZ_CHECK(again->metaData() == tiles->metaData());
    for (size_t i = 0; i < tiles->m_Tiles.size(); ++i) {
        const vt::Tile& a = *tiles->m_Tiles[i];
        const vt::Tile& b = *again->m_Tiles[i];
        KX_FUZZ_CHECK(a.collideUp == b.collideUp && a.collideDown == b.collideDown &&
                      a.collideLeft == b.collideLeft && a.collideRight == b.collideRight);
        // NaN is the one value that differs from itself, so a plain == would fail a NaN alpha that
        // came back intact. The second half accepts NaN on both sides; NaN against 1.0 still
        // fails.
        KX_FUZZ_CHECK(a.alpha == b.alpha || (a.alpha != a.alpha && b.alpha != b.alpha));
    }
    return 0;
}
