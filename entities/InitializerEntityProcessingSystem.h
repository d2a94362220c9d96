#pragma once
// InitializerEntityProcessingSystem: processes an entity once, during the
// refresh in which it starts to match (again after it stopped and starts
// again), whether or not the system is enabled. It has no per-frame pass.

#include "entities/EntitySystem.h"

namespace vt {

class InitializerEntityProcessingSystem : public EntitySystem
{
    VT_CLASS(InitializerEntityProcessingSystem, EntitySystem)
public:
    virtual void processEntity(Entity* entity) = 0;
    bool checkProcessing() override { return false; }
    void process() override {}
    /// processEntity of the entity that joined.
    void added(Entity* entity) override { processEntity(entity); }
    void processEntities(ObjectBag* /*entities*/) override {}
};

} // namespace vt
