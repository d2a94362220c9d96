#pragma once
// Where entities stand in the unordered entity lists that hold each at most
// once: the systems' active lists, the per-type entity lists, the group
// lists and the deletion queue.
//
// These are plain ObjectBags, and removal keeps the bag's own rule (the
// last element moves into the hole). Each list's owner keeps, beside it,
// the index of every entity in it by entity id, so finding one is a read
// instead of a search, and the entity object itself carries nothing for
// it. A remembered index is checked against the bag before use, and a miss
// falls back to the search, so a bag changed by other means stays correct,
// only slower.

#include <cstdint>
#include <vector>

namespace vt {

class Entity;
class ObjectBag;

namespace internal {

/// The index of each entity in one list, by entity id; ids are dense, so
/// this is four bytes an id the list has seen.
class EntityPositions
{
public:
    /// The remembered index; -1 when none is.
    [[nodiscard]] int find(const Entity& entity) const noexcept;
    void set(const Entity& entity, int index);
    void forget(const Entity& entity) noexcept;

private:
    // index + 1, so that growing fills with "none"
    std::vector<int32_t> _at;
};

/// Appends the entity and remembers where.
void addEntity(ObjectBag& bag, EntityPositions& positions, Entity& entity);
/// Removes the entity (its one occurrence) as ObjectBag::removeObject does;
/// false when the bag does not hold it.
bool removeEntity(ObjectBag& bag, EntityPositions& positions, Entity& entity);
/// Empties the entity's place in the bag (Null stays there, so the order of
/// the others is kept) in one step; false when the bag does not hold it
/// where it was last put.
bool vacateEntity(ObjectBag& bag, EntityPositions& positions, Entity& entity);
/// Whether the bag holds the entity where it was last put. Only for bags
/// that change through addEntity, removeEntity and clear alone.
[[nodiscard]] bool holdsEntity(const ObjectBag& bag, const EntityPositions& positions,
                               const Entity& entity);

} // namespace internal
} // namespace vt
