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

    /// A new entity in the group and under the tag `name` ("" leaves it
    /// without a group), with the template's components in order. It is
    /// not refreshed. Null for a Null template; throws when setWorld was
    /// never called.
    static Entity* spawnObject(const EntityTemplate* t, const std::string& name);
    /// One slot per element: every EntityTemplate, in order, fills the next
    /// slot (named by its name in lower case, refreshed when asked); other
    /// elements are skipped and leave the last slots Null.
    static std::vector<Entity*> spawnEntities(const std::vector<Ref<Object>>& list, bool refresh);
    static std::vector<Entity*> spawnEntities(const std::vector<Ref<EntityTemplate>>& list,
                                              bool refresh);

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
