#pragma once
// Where an entity stands in the unordered entity lists that hold it at most
// once: the systems' active lists, the per-type entity lists, the group
// lists and the deletion queue.
//
// These are plain ObjectBags, and removal keeps the bag's own rule (the
// last element moves into the hole). The entity remembers its index in each
// such bag, so finding it is one read instead of a search; a remembered
// index is checked against the bag before use, and a miss falls back to the
// search, so a bag changed by other means stays correct, only slower.

namespace vt {

class Entity;
class ObjectBag;

namespace internal {

/// Appends the entity and remembers where.
void addEntity(ObjectBag& bag, Entity& entity);
/// Removes the entity (its one occurrence) as ObjectBag::removeObject does;
/// false when the bag does not hold it.
bool removeEntity(ObjectBag& bag, Entity& entity);
/// Empties the entity's place in the bag (Null stays there, so the order of
/// the others is kept) in one step; false when the bag does not hold it
/// where it was last put.
bool vacateEntity(ObjectBag& bag, Entity& entity);
/// Forgets every remembered index but the one in `keep`. For an entity
/// object going to the pool: the lists of systems cleared while it was
/// active may be gone, and their indexes must not pile up on the object.
void forgetSlots(Entity& entity, const ObjectBag* keep);
/// Whether the bag holds the entity where it was last put. Only for bags
/// that change through addEntity, removeEntity and clear alone.
bool holdsEntity(const ObjectBag& bag, const Entity& entity);

} // namespace internal
} // namespace vt
