#pragma once
// XML tile sets, the only format that carries animated tiles:
//
//   <Tileset>
//     <Info><width>16</width><height>16</height>...</Info>
//     <Tiles><Tile id="3" cleft="0" cup="1" cdown="0" cright="0" alpha="1"/>...</Tiles>
//     <AnimatedTiles>
//       <Water name="water" loop="true"><Frame tile="3" time="100"/>...</Water>
//     </AnimatedTiles>
//   </Tileset>
//
// Any root and tile element name is accepted; tile attributes other than the
// six above become tile meta entries. The writer writes neither tile meta
// data nor animated tiles. Documents are parsed from the file's lines joined
// with nothing between them, with network access and external entities off.
// Meta texts are bytes: written as ISO-8859-1 characters, read back to the
// same bytes.

#include "gfx/tilemap/TileMapSerializer.h"

namespace vt {

class XmlTileSetSerializer : public TileSetSerializer
{
    VT_CLASS(XmlTileSetSerializer, TileSetSerializer)
public:
    /// Null when the bytes are not well-formed XML or have no root element;
    /// a document cut short (it opens an element and the bytes end before
    /// it closes) fails with TileReadException, saying where it ends.
    Ref<TileSet> Load(Stream& stream) override;
    /// Writes with indentation; returns 0. A meta key that cannot be an
    /// element name writes nothing and returns -1.
    int Save(Stream& stream, const TileSet& tileSet) override;
    /// 0 for the six tile attributes, 1 for any other name.
    [[nodiscard]] virtual uint8_t isMetaField(const std::string& name) const;
};

} // namespace vt
