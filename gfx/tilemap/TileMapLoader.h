#pragma once
// TileMapLoader: opens a tile-map or tile-set file and offers it to the
// registered readers, first registered first. The stream is rewound before
// every offer, so a reader that reads some of it and declines leaves the
// next one a whole file.

#include "gfx/tilemap/TileMapSerializer.h"

#include <string>

namespace vt {

class TileMapLoader : public Object
{
    VT_CLASS(TileMapLoader, Object)
public:
    /// The serializer whose Load accepts the file, or Null.
    static Ref<TileSetSerializer> GetTilesetSerializer(const std::string& url);
    /// Null when the file cannot be opened or seeked, or no reader takes it.
    /// A file cut short fails with the reader's TileReadException, which
    /// then names the file.
    static Ref<TileMap> LoadTileMap(const std::string& url);
    static Ref<TileSet> LoadTileSet(const std::string& url);
    /// Writes nothing and returns 0; BinaryTileMapSerializer::Save writes maps.
    static int SaveTileMap(const std::string& url, const TileMap& map);
    /// Writes the tile set with the serializer: 1, or -1 when the file cannot
    /// be opened for writing.
    static int SaveTileSet(const std::string& url, const TileSet& tileSet,
                           TileSetSerializer& serializer);

    /// The URL opened for reading; Null when it fails or cannot seek.
    static Ref<Stream> _openFile(const std::string& url);
    /// The URL opened for writing; Null when it fails or cannot seek.
    static Ref<Stream> _writeFile(const std::string& url);
};

} // namespace vt
