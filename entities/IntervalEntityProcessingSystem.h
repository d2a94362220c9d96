#pragma once
// IntervalEntityProcessingSystem: processes each active entity in the
// frames in which its interval has passed.

#include "entities/IntervalEntitySystem.h"

namespace vt {

class IntervalEntityProcessingSystem : public IntervalEntitySystem
{
    VT_CLASS(IntervalEntityProcessingSystem, IntervalEntitySystem)
public:
    virtual void processEntity(Entity* entity) = 0;
    /// processEntity of every entity, in list order.
    void processEntities(ObjectBag* entities) override;
};

} // namespace vt
