#pragma once
// Tile: one entry of a tile set: the frame of the tile image that draws it,
// the sides it blocks, its drawing alpha and its meta data. AnimatedTile
// adds the frame sequence of an animated tile.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vt {

class Tile : public Object
{
    VT_CLASS(Tile, Object)
public:
    using Meta = std::map<std::string, Ref<Object>>;

    /// Note the order of the sides: up, right, down, left.
    static Ref<Tile> Create(uint8_t up, uint8_t right, uint8_t down, uint8_t left, float alpha);

    /// The stored object; Null when absent.
    [[nodiscard]] virtual Ref<Object> getMeta(const std::string& name) const;
    virtual void setMeta(const std::string& name, const Ref<Object>& value);
    [[nodiscard]] virtual uint16_t countMeta() const;
    /// The meta map, Null until the first setMeta.
    [[nodiscard]] const Meta* meta() const noexcept { return _meta.get(); }

    int id = 0;
    uint8_t collideLeft = 0;
    uint8_t collideUp = 0;
    uint8_t collideDown = 0;
    uint8_t collideRight = 0;
    float alpha = 0;
    std::unique_ptr<Meta> _meta;
};

class AnimatedTile : public Tile
{
    VT_CLASS(AnimatedTile, Tile)
public:
    /// The meta entry "name" as text; "" when absent.
    [[nodiscard]] virtual std::string getName() const;

    /// Frame sequence as tile indices, and each frame's time in
    /// milliseconds, parallel lists of texts.
    std::vector<std::string> m_TileList;
    std::vector<std::string> m_TimerList;
    uint8_t isLooped = 0;
};

} // namespace vt
