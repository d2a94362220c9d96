#pragma once
// EntityComponentMapper: fetches the components of one class from one
// world's entities.

#include "entities/ComponentType.h"

namespace vt {

class Entity;
class EntityComponent;
class EntityManager;
class World;

class EntityComponentMapper : public Object
{
    VT_CLASS(EntityComponentMapper, Object)
public:
    /// The entity's component of the bound class; Null when it has none.
    [[nodiscard]] virtual EntityComponent* get(const Entity* entity) const;
    /// Binds the mapper to the class's component type in the world.
    virtual void initialize(const Class* cls, World* world);

    ComponentType* _componentType = nullptr;
    EntityManager* _em = nullptr;
    const Class* _classType = nullptr;
};

} // namespace vt
