#pragma once
// Readers and writers of tile maps and tile sets. TileMapLoader offers a
// file to every registered subclass in turn, so a reader returns Null, and
// nothing else, for a stream that does not hold its format.

#include "gfx/tilemap/TileMap.h"
#include "gfx/tilemap/TileSet.h"

namespace vt {

class Stream;

class TileMapSerializer : public Object
{
    VT_CLASS(TileMapSerializer, Object)
public:
    /// The map read from the stream's position, or Null when the stream does
    /// not hold this format. A file cut short inside its data fails with
    /// the stream's read failure (the binary readers' TileReadException
    /// also says where).
    virtual Ref<TileMap> Load(Stream& stream) = 0;
    virtual int Save(Stream& stream, const TileMap& map) = 0;
};

class TileSetSerializer : public Object
{
    VT_CLASS(TileSetSerializer, Object)
public:
    /// As TileMapSerializer::Load, for tile sets.
    virtual Ref<TileSet> Load(Stream& stream) = 0;
    virtual int Save(Stream& stream, const TileSet& tileSet) = 0;
};

} // namespace vt
