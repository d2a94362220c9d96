#pragma once
// TagManager: one entity per tag text, one tag per entity.
//
// Two maps that may disagree on purpose: a tag finds the entity registered
// under it last, while an entity's own tag is the one it was registered
// under last. An entity re-registered under a second tag is still found
// under the first. Tags compare exactly; "" is a valid tag.

#include "entities/BaseManager.h"

#include <map>
#include <string>

namespace vt {

class Entity;
class World;

class TagManager final : public BaseManager
{
    VT_CLASS(TagManager, BaseManager)
public:
    static Ref<TagManager> Create(World* world);

    /// The entity's own tag; "" when it has none.
    [[nodiscard]] std::string getEntityTag(const Entity* entity) const;
    /// The entity registered under the tag; Null when none.
    [[nodiscard]] Entity* getTagEntity(const std::string& tag) const;
    [[nodiscard]] bool isRegistered(const std::string& tag) const;
    /// Same as getTagEntity.
    [[nodiscard]] Entity* getEntity(const std::string& tag) const;
    /// Known to the type registry as "register" (a C++ keyword): sets both
    /// maps, replacing what either held.
    void registerTag(const std::string& tag, Entity* entity);
    /// Drops the tag and the own tag of the entity registered under it.
    void unregister(const std::string& tag);
    /// Drops the entity's own registration; its tag leaves the tag map only
    /// while it still names this entity.
    void remove(Entity* entity);
    /// "TagManager.tags {", one "  tag => entity" line per tag, "}" to the
    /// debug output.
    void dumpTags() const;

    World* _world = nullptr;
    std::map<std::string, Ref<Entity>> _entityByTag;
    std::map<const Entity*, std::string> _tagByEntity;

private:
    TagManager() = default;
};

} // namespace vt
