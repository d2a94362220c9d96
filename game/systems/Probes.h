#pragma once
// What the player and projectiles look up around them: the tile of layer 0
// at a cell, and the entities with a box that a test holds. The systems
// differ only in where they probe, so the lookups are shared.

#include "components/CollidableBodyComponent.h"
#include "entities/ComponentTypeManager.h"
#include "entities/Entity.h"
#include "gfx/tilemap/Tile.h"
#include "gfx/tilemap/TileMap.h"
#include "gfx/tilemap/TileSet.h"
#include "scripting/GameEntityService.h"

namespace vt {
class MapHelperService;
} // namespace vt

namespace kestrix::probes {

/// The one way the systems that probe the map take it: the tile map and
/// tile set the level handed the map helper (Null without the helper).
/// Each system caches them as it is initialized, when the helper holds a
/// map (hasMap).
void cacheMap(const vt::MapHelperService* maps, vt::Ref<vt::TileMap>& map,
              vt::Ref<vt::TileSet>& tiles);
[[nodiscard]] bool hasMap(const vt::MapHelperService* maps);

/// Layer 0's tile at (column, row): the value v read as tile v - 1, empty
/// cells as the first tile; Null outside the map or without a map.
vt::Ref<vt::Tile> floorTile(const vt::TileMap* map, const vt::TileSet* tiles, int column, int row);

/// Where a horizontal step dx of a 16 x 16 body at x ends, its top at y
/// (after the frame's vertical step): at the face of a solid side it would
/// overlap in its top row, the row the player's wall probe reads, and out
/// at the face of one it already overlaps there. A body whose middle is
/// under or over a solid tile in that row (a ceiling, a floor), without a
/// map, or far outside it, takes the step whole. Rows below the top are
/// ledges the feet may pass over.
float stepBesideWalls(const vt::TileMap* map, const vt::TileSet* tiles, float x, float dx, float y);

/// Whether the box's horizontal span holds p1 or p2, edges included.
inline bool spansEither(const CollidableBodyComponent* box, float p1, float p2)
{
    return (box->x_pos <= p1 && p1 <= box->x_pos + box->width) ||
           (box->x_pos <= p2 && p2 <= box->x_pos + box->width);
}

/// A new bag of the entities with a box for which `holds(box)` is true, in
/// the entity service's order; empty without the service.
template <class Test>
vt::Ref<vt::ObjectBag> collidablesWhere(vt::GameEntityService* entities, Test holds)
{
    vt::Ref<vt::ObjectBag> found(new vt::ObjectBag());
    vt::ObjectBag* all =
        entities ? entities->getEntitiesWithComponent(
                       vt::ComponentTypeManager::getTypeFor(CollidableBodyComponent::staticClass()))
                 : nullptr;
    for (int i = 0; all && i < all->getSize(); ++i) {
        auto* e = dynamic_cast<vt::Entity*>(all->get(i));
        const auto* box = e ? e->getComponent<CollidableBodyComponent>() : nullptr;
        if (box && holds(box))
            found->add(vt::Ref<vt::Object>(e));
    }
    return found;
}

} // namespace kestrix::probes
