/*
 * Pairs each change to a bag with the matching change to its remembered indexes. The bag decides
 * what is held; an index counts only if the bag has that entity there.
 */
#include "entities/EntitySlots.h"

#include "entities/Entity.h"

#include <algorithm>

namespace vt::internal {

int EntityPositions::find(const Entity& entity) const noexcept
{
    const auto id = size_t(entity._id);
    return id < _at.size() ? _at[id] - 1 : -1;
}

void EntityPositions::set(const Entity& entity, int index)
{
    const auto id = size_t(entity._id);
    // At least doubles, so rising ids rarely reallocate: with 8 entries, id 9 gives 16 and id 40
    // gives 41.
    if (id >= _at.size())
        _at.resize(std::max(id + 1, _at.size() * 2), 0);
    _at[id] = index + 1;
}

void EntityPositions::forget(const Entity& entity) noexcept
{
    const auto id = size_t(entity._id);
    if (id < _at.size())
        _at[id] = 0;
}

void addEntity(ObjectBag& bag, EntityPositions& positions, Entity& entity)
{
    bag.add(Ref<Object>(&entity));
    positions.set(entity, bag.getSize() - 1);
}

bool removeEntity(ObjectBag& bag, EntityPositions& positions, Entity& entity)
{
    int index = positions.find(entity);
    if (index < 0 || bag.get(index) != &entity)
        index = bag.findObject(&entity);
    // Forgotten even when the bag lacks the entity, so no stale index remains.
    positions.forget(entity);
    if (index < 0)
        return false;
    bag.remove(index);
    // The last element moved into the hole; it now stands at `index`.
    // Entity is final: its class alone tells one.
    Object* moved = bag.get(index);
    // Removing A from [A, B, C] puts C at index 0, so C's index must follow. If the removed entity
    // was last, nothing stands here.
    if (moved && moved->getClass() == Entity::staticClass())
        positions.set(*static_cast<Entity*>(moved), index);
    return true;
}

bool vacateEntity(ObjectBag& bag, EntityPositions& positions, Entity& entity)
{
    const int index = positions.find(entity);
    if (index < 0 || bag.get(index) != &entity)
        return false;
    // Nothing moves, so the remembered indexes of the others stay right.
    bag.set(index, nullptr);
    positions.forget(entity);
    return true;
}

bool holdsEntity(const ObjectBag& bag, const EntityPositions& positions, const Entity& entity)
{
    const int index = positions.find(entity);
    return index >= 0 && bag.get(index) == &entity;
}

} // namespace vt::internal
