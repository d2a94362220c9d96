#pragma once
// DelayedEntityProcessingSystem: processes each active entity once per
// delayed run, with the accumulated time kept in `_accumulatedDelta`.

#include "entities/DelayedEntitySystem.h"

namespace vt {

class DelayedEntityProcessingSystem : public DelayedEntitySystem
{
    VT_CLASS(DelayedEntityProcessingSystem, DelayedEntitySystem)
public:
    /// Stores the accumulated time, then processEntity of every entity.
    void _processEntities(ObjectBag* entities, float accumulatedDelta) override;

    float _accumulatedDelta = 0;
};

} // namespace vt
