/*
 * Turns entity templates into live entities in the current world, which must be set before
 * anything is spawned. Each component template is matched by schema name to a registered class,
 * created, filled and added to the new entity. Filling is left to the class's own initializer
 * method when it has one, and otherwise copies template values into its fields by reflection.
 * Single spawns are held to a bound on live entities; spawning from a list is not.
 */
#include "content/EntityFactory.h"

#include "entities/Entity.h"
#include "entities/World.h"
#include "framework/Problems.h"
#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/text/Text.h"

#include <map>
#include <memory>
#include <set>

namespace vt {

namespace {

// Never released at exit: the world is the game's to tear down.
World* g_world = nullptr;
// Component classes by their "name" metadata; Null until the first lookup fills it.
std::unique_ptr<std::map<std::string, const Class*>> g_componentClasses;
// What was refused for want of room in the present storm: each said once.
std::set<std::string> g_refused;

// By this rule a template may fill "speed" but not "_speed" or "m_speed".
bool isOwnState(const Field* field)
{
    return startsWith(field->getName(), "_") || startsWith(field->getName(), "m_");
}

// The class field a template value may fill; Null when there is none or
// it is the component's own state.
const Field* fillableField(const Class* cls, const std::string& name)
{
    const Field* field = cls->findField(name);
    return field && !isOwnState(field) ? field : nullptr;
}

} // namespace

void EntityFactory::setWorld(World* world)
{
    // Retain comes before release: when the same world is set again, releasing first could drop
    // its last reference.
    if (world)
        world->retain();
    if (g_world)
        g_world->release();
    g_world = world;
    g_refused.clear();
}

World* EntityFactory::getWorld()
{
    return g_world;
}

Entity* EntityFactory::spawnObject(const EntityTemplate* t, const std::string& name)
{
    if (!t)
        return nullptr;
    if (!hasRoomFor("the template \"" + t->getName() + "\"", t))
        return nullptr;
    return spawnLevelObject(t, name);
}

// A storm keeps the world at the bound, dipping below it as its shots
// end: said again at every dip, it would fill standard error. It is over
// once the world has fallen well back, and a later storm is said anew.
bool EntityFactory::hasRoomFor(const std::string& what, const EntityTemplate* t)
{
    // Without a world the count is 0, so the spawn is let through and spawnLevelObject then throws
    // for the missing world.
    const int32_t live = g_world ? g_world->countEntities() : 0;
    if (live <= kStormOverAt)
        g_refused.clear();
    if (live < kMaxLiveEntities)
        return true;
    // insert reports true only for a text not yet in the set, so fifty refusals of one template in
    // a storm give one line.
    if (g_refused.insert(what).second) {
        const std::string where = t ? t->describeSource() : std::string();
        reportProblem("Refused to spawn " + what + (where.empty() ? "" : " (" + where + ")") +
                      ": the world already holds " + std::to_string(kMaxLiveEntities) +
                      " live entities (the level's zones, the zone's entities and what play "
                      "spawned), the most it may hold; it is refused so again, without a line, "
                      "until the world holds " +
                      std::to_string(kStormOverAt) + " or fewer");
    }
    return false;
}

// Never asks hasRoomFor, so a list is spawned whole even past the bound. Null gives Null, but a
// missing world throws. A component whose class is not found is left out and the entity is still
// returned with the others.
Entity* EntityFactory::spawnLevelObject(const EntityTemplate* t, const std::string& name)
{
    if (!t)
        return nullptr;
    if (!g_world)
        throw Exception(
            "EntityFactory::spawnObject - No world set (use EntityFactory::setWorld first)");
    Entity* entity = g_world->createEntity();
    entity->setGroup(name);
    entity->setTag(name);
    for (const Ref<ComponentTemplate>& component : t->getComponentTemplates()) {
        if (Ref<EntityComponent> c = _createComponent(component.get()))
            entity->addComponent(c);
    }
    return entity;
}

std::vector<Entity*> EntityFactory::spawnEntities(const std::vector<Ref<Object>>& list,
                                                  bool refresh)
{
    // Sized to the list but filled from the front: a template, some other object and a second
    // template give two entities followed by a Null. A position in the result therefore need not
    // match the same position in the list.
    std::vector<Entity*> spawned(list.size(), nullptr);
    size_t next = 0;
    for (const Ref<Object>& element : list) {
        auto* t = dynamic_cast<const EntityTemplate*>(element.get());
        if (!t)
            continue;
        Entity* entity = spawnLevelObject(t, t->getIdentifier());
        spawned[next++] = entity;
        if (refresh && entity)
            entity->refresh();
    }
    return spawned;
}

std::vector<Entity*> EntityFactory::spawnEntities(const std::vector<Ref<EntityTemplate>>& list,
                                                  bool refresh)
{
    return spawnEntities(std::vector<Ref<Object>>(list.begin(), list.end()), refresh);
}

Ref<EntityComponent> EntityFactory::_createComponent(const ComponentTemplate* t)
{
    if (!t)
        throw Exception("Cannot create component from invalid template");
    const Class* cls = _getTemplateTypeId(t);
    Ref<EntityComponent> component = cls ? cast<EntityComponent>(cls->create()) : nullptr;
    if (!component) {
        debugOutput("Component '" + t->getSchemaName() + "' not found");
        return nullptr;
    }
    const Method* init = cls->findMethod("intializeFromTemplate");
    // beforeCreate runs before any template value is set and afterCreate once all are, whichever
    // way the component is filled.
    component->beforeCreate();
    if (init) {
        init->invoke(component.get(), {Ref<Object>(const_cast<ComponentTemplate*>(t))});
    } else {
        debugOutput("No \"intializeFromTemplate\" method found for '" + t->getSchemaName() +
                    "', falling back to reflection");
        _createComponentFromTypeId(component, cls, t);
    }
    component->afterCreate();
    return component;
}

Ref<EntityComponent>
EntityFactory::_createComponentFromTypeId(const Ref<EntityComponent>& component, const Class* cls,
                                          const ComponentTemplate* t)
{
    // Without a schema there are no field names to go by, so the component stays as its class
    // created it.
    const ComponentSchema* schema = t->getSchema().get();
    if (!schema || !component)
        return component;
    for (const Ref<ComponentField>& schemaField : schema->getFields()) {
        const Field* field = fillableField(cls, schemaField->getName());
        // A text cannot go into an object field; internal groups are set below.
        if (!field || !field->getType()->isPrimitive())
            continue;
        std::string value = t->getFieldValue(schemaField->getName());
        // Only the exact text "true" becomes "1"; any other text, "false" included, becomes "0".
        if (schemaField->getType() == "bool")
            value = value == "true" ? "1" : "0";
        field->setText(component.get(), value);
    }
    for (const std::string& name : schema->getInternals()) {
        const Field* field = fillableField(cls, name);
        if (!field)
            continue;
        // Internals are set as objects, not through text. A primitive field takes whatever is
        // there, while an object field takes it only if its class extends the field's type.
        Ref<Object> raw = t->getRawField(name);
        // A text written where a group belongs leaves the field Null.
        bool fits = !raw || field->getType()->isPrimitive() ||
                    (raw->getClass() && raw->getClass()->extends(field->getType()));
        field->set(component.get(), fits ? raw : nullptr);
    }
    return component;
}

const Class* EntityFactory::_getTemplateTypeId(const ComponentTemplate* t)
{
    // The map is built once, on first use, so a class registered after that is not found here.
    // Names are matched exactly, case included.
    if (!g_componentClasses)
        _setup();
    auto it = g_componentClasses->find(t->getSchemaName());
    return it == g_componentClasses->end() ? nullptr : it->second;
}

void EntityFactory::_setup()
{
    // Assigned before the base class is looked up: if that is missing, the map stays empty and
    // later lookups do not try again.
    g_componentClasses = std::make_unique<std::map<std::string, const Class*>>();
    const Class* base = Class::forName("EntityComponent");
    if (!base)
        return;
    for (const Class* cls : base->getSubclasses()) {
        std::string name = cls->getMetadata("name");
        // When two classes carry the same name, the later one replaces the earlier. A class
        // without a name cannot be reached from a template.
        if (!name.empty())
            (*g_componentClasses)[name] = cls;
    }
}

} // namespace vt
