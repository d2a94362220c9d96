#pragma once
// EntityComponent: the base of every component class.
//
// A component is data held by one entity. Each concrete component class
// derives directly from EntityComponent and carries the class metadata
// `name` ({name="render_body"}), under which templates, entity files and
// scripts name it.
//
// Hooks: beforeCreate and afterCreate run when the entity factory builds the
// component (before and after its fields are filled); onDelete runs when the
// component is removed together with its entity.

#include "platform/BlockPool.h"
#include "platform/Object.h"
#include "platform/reflect/Class.h"

namespace vt {

class Entity;

namespace registration {
void registerEntityClasses();
}

class EntityComponent : public Object
{
    VT_CLASS(EntityComponent, Object)
public:
    EntityComponent() = default;

    // Components made in a row lie side by side (platform/BlockPool.h).
    KX_POOLED_ALLOCATION

    virtual void beforeCreate() {}
    virtual void afterCreate() {}
    virtual void onDelete() {}

    /// The entity that holds the component; Null until it is added.
    [[nodiscard]] Entity* getParent() const noexcept { return _parent; }

private:
    friend class EntityManager;
    friend void registration::registerEntityClasses();
    // The entity's manager outlives its components' use, so this does not own.
    Entity* _parent = nullptr;
};

} // namespace vt
