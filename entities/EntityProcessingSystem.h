#pragma once
// EntityProcessingSystem: processes each active entity every frame in which
// its checkProcessing (left to the subclass) answers true.

#include "entities/Entity.h"
#include "entities/EntitySystem.h"

namespace vt {

class EntityProcessingSystem : public EntitySystem
{
    VT_CLASS(EntityProcessingSystem, EntitySystem)
public:
    virtual void processEntity(Entity* entity) = 0;
    /// processEntity of every entity, in list order.
    void processEntities(ObjectBag* entities) override;
};

namespace internal {
/// Calls fn for every entity of the list by index, reading the size afresh.
template <class Fn>
void forEachEntity(ObjectBag* entities, Fn&& fn)
{
    for (int i = 0; i < entities->getSize(); ++i)
        if (auto* entity = static_cast<Entity*>(entities->get(i)))
            fn(entity);
}
} // namespace internal

} // namespace vt
