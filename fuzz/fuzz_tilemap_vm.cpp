// Bytes as a "VM" tile map; what it reads, saved and read again, is equal.
#include "FuzzInput.h"
#include "gfx/tilemap/BinaryTileMapSerializer.h"
#include "gfx/tilemap/TileMap.h"
#include "gfx/tilemap/TileReadException.h"

#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vt::MemoryStream stream = kxfuzz::streamOf(data, size);
    vt::Ref<vt::BinaryTileMapSerializer> serializer(new vt::BinaryTileMapSerializer());
    vt::Ref<vt::TileMap> map;
    try {
        map = serializer->Load(stream);
    } catch (const vt::TileReadException& e) {
        // A refused input is tested too: the exception's description is held against the number of
        // bytes that were given.
        KX_FUZZ_CHECK(kxfuzz::saysWhereItEnds(e.describe(), size));
        return 0;
    } catch (const std::exception&) {
        return 0;
    }
    if (!map)
        return 0;
    vt::MemoryStream saved;
    serializer->Save(saved, *map);
    // Back to the first byte, so that the load below reads what was just saved.
    saved.seek(0);
    // This load stands outside the try on purpose: if it throws on what Save wrote, the exception
    // escapes and the run fails.
    vt::Ref<vt::TileMap> again = serializer->Load(saved);
    KX_FUZZ_CHECK(again);
    KX_FUZZ_CHECK(again->getWidth() == map->getWidth() && again->getHeight() == map->getHeight() &&
                  again->countLayers() == map->countLayers());
    KX_FUZZ_CHECK(again->metaData() == map->metaData());
    // Both maps have the same layers and size by now, so one set of indexes fits both.
    for (int l = 0; l < map->countLayers(); ++l)
        for (int y = 0; y < map->getHeight(); ++y)
            for (int x = 0; x < map->getWidth(); ++x)
                KX_FUZZ_CHECK(again->getTile(l, x, y) == map->getTile(l, x, y));
    return 0;
}
