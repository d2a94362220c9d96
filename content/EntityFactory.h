#pragma once
// EntityFactory: turns entity templates into entities of the World given
// with setWorld - tagged and grouped by the spawn name, with one component
// per component template, filled from the template's texts.
//
// Process-wide: class functions only, main thread only. Component classes
// are found by their "name" metadata among the direct subclasses of
// EntityComponent; the map is built once, on first need. Fields whose
// names begin with "_" or "m_" are the component's own state and are
// never filled from data.
//
// What is spawned while a level plays (shots, effects, a script's spawns)
// is bounded: past kMaxLiveEntities live entities in the world a spawn is
// refused, so that a template or script that spawns without end costs a
// bounded amount of memory and frame time instead of freezing the game.
// The entities a level's own files list, and those its story places (the
// door the game opens), are spawned whatever the count: they are what the
// level is made of, and a storm that filled the world must not leave it
// unwinnable.

#include "content/EntityTemplate.h"
#include "entities/EntityComponent.h"

#include <vector>

namespace vt {

class Entity;
class World;

class EntityFactory : public Object
{
    VT_CLASS(EntityFactory, Object)
public:
    /// The world spawned entities go into; kept alive until replaced.
    static void setWorld(World* world);
    [[nodiscard]] static World* getWorld();

    /// The most live entities the world holds for a spawn to go ahead: the
    /// busiest zone holds some 40 while it plays, and a world this full
    /// still runs its frames in a few milliseconds.
    static constexpr int32_t kMaxLiveEntities = 4096;
    /// A storm of spawns is over once the world holds this many or fewer:
    /// what it refused is said again in the next one.
    static constexpr int32_t kStormOverAt = kMaxLiveEntities / 2;

    /// A new entity in the group and under the tag `name` ("" leaves it
    /// without a group), with the template's components in order. It is
    /// not refreshed. Null for a Null template, and when the world holds
    /// kMaxLiveEntities already (see hasRoomFor); throws when setWorld was
    /// never called.
    static Entity* spawnObject(const EntityTemplate* t, const std::string& name);
    /// As spawnObject, whatever the count: for what the level itself is
    /// made of (its files' entities, the door its story opens), never for
    /// what play spawns.
    static Entity* spawnLevelObject(const EntityTemplate* t, const std::string& name);
    /// One slot per element: every EntityTemplate, in order, fills the next
    /// slot (named by its name in lower case, refreshed when asked); other
    /// elements are skipped and leave the last slots Null. A level's own
    /// lists: not bounded by kMaxLiveEntities.
    static std::vector<Entity*> spawnEntities(const std::vector<Ref<Object>>& list, bool refresh);
    static std::vector<Entity*> spawnEntities(const std::vector<Ref<EntityTemplate>>& list,
                                              bool refresh);
    /// Whether the world has room for one more spawned entity: false once
    /// it holds kMaxLiveEntities, said (through reportProblem) the first
    /// time for each `what` in a storm, that is, since the world was set or
    /// last held kStormOverAt or fewer. `what` names what was to be spawned
    /// ("the template \"bolt\""), `t` its file and line. True without a
    /// world (spawnObject says why then).
    static bool hasRoomFor(const std::string& what, const EntityTemplate* t = nullptr);

    /// A new component of the class the template's schema names, created
    /// through its "intializeFromTemplate" method when it has one, else
    /// filled field by field. Null (with a debug line) when no class carries
    /// the name; fails with "Cannot create component from invalid template"
    /// for Null.
    static Ref<EntityComponent> _createComponent(const ComponentTemplate* t);
    /// Fills the component's fields from the template, in the schema's order,
    /// then its internal fields with the template's groups.
    static Ref<EntityComponent> _createComponentFromTypeId(const Ref<EntityComponent>& component,
                                                           const Class* cls,
                                                           const ComponentTemplate* t);
    /// The class whose "name" metadata equals the schema name exactly; Null when none.
    static const Class* _getTemplateTypeId(const ComponentTemplate* t);
    static void _setup();
};

} // namespace vt
