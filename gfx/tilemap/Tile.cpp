/*
 * Builds tiles and keeps their meta data in a map that is allocated on the first write, so a tile
 * without meta data holds a null pointer that the read methods test first.
 */
#include "gfx/tilemap/Tile.h"

namespace vt {

Ref<Tile> Tile::Create(uint8_t up, uint8_t right, uint8_t down, uint8_t left, float alpha)
{
    Ref<Tile> tile = make<Tile>();
    tile->collideUp = up;
    tile->collideRight = right;
    tile->collideDown = down;
    tile->collideLeft = left;
    tile->alpha = alpha;
    return tile;
}

Ref<Object> Tile::getMeta(const std::string& name) const
{
    if (!_meta)
        return nullptr;
    // An absent key and a stored Null look the same to the caller.
    auto it = _meta->find(name);
    return it == _meta->end() ? nullptr : it->second;
}

void Tile::setMeta(const std::string& name, const Ref<Object>& value)
{
    if (!_meta)
        _meta = std::make_unique<Meta>();
    (*_meta)[name] = value;
}

uint16_t Tile::countMeta() const
{
    return _meta ? uint16_t(_meta->size()) : 0;
}

std::string AnimatedTile::getName() const
{
    return textOf(getMeta("name"));
}

} // namespace vt
