#pragma once
// GroupManager: named, unordered lists of entities; an entity is in at most
// one group.
//
// Groups are keyed by name (exact); "" means no group. The entity's group
// is stored by entity id, so an object reused under the same id keeps the
// entry until it is removed or set again. A group's list stays in the map
// once emptied.

#include "entities/BaseManager.h"
#include "entities/EntitySlots.h"
#include "framework/ObjectBag.h"

#include <map>
#include <string>

namespace vt {

class Entity;
class World;

class GroupManager final : public BaseManager
{
    VT_CLASS(GroupManager, BaseManager)
public:
    static Ref<GroupManager> Create(World* world);

    /// The group's live list (not a copy); Null for a group that never had
    /// an entity.
    [[nodiscard]] ObjectBag* getEntities(const std::string& group) const;
    /// The entity's group; "" for Null, an id beyond the table or no group.
    [[nodiscard]] std::string getGroupOf(const Entity* entity) const;
    [[nodiscard]] bool isGrouped(const Entity* entity) const;
    /// Moves the entity to the end of the group's list (out of any other
    /// group first); the group "" changes nothing.
    void set(const std::string& group, Entity* entity);
    /// Takes the entity out of its group, if it has one.
    void remove(Entity* entity);

    World* _world = nullptr;
    std::map<std::string, Ref<ObjectBag>> _entitiesByGroup;
    /// Boxed group names by entity id.
    Ref<ObjectBag> _groupByEntity;
    /// Each entity's index in its group's list: it is in one at most.
    internal::EntityPositions _groupPositions;

private:
    GroupManager() = default;
};

} // namespace vt
