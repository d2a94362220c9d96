#pragma once
// SweeperEntityProcessingSystem: processes each entity of the world's
// deletion queue. The sweep calls it with the queue full, at the start of
// a frame; the per-frame pass calls it too, and then it processes whatever
// the queue holds at that moment (usually nothing). Its active list is kept
// like any system's but never processed.

#include "entities/SweeperEntitySystem.h"

namespace vt {

class SweeperEntityProcessingSystem : public SweeperEntitySystem
{
    VT_CLASS(SweeperEntityProcessingSystem, SweeperEntitySystem)
public:
    virtual void processEntity(Entity* entity) = 0;
    /// When enabled: before, the pass over the deletion queue, after;
    /// checkProcessing is not asked.
    void process() override;
    /// processEntity of every entity, in list order; entities queued for
    /// deletion meanwhile are reached too.
    void processEntities(ObjectBag* entities) override;
    void initialize() override { SweeperEntitySystem::initialize(); }
};

} // namespace vt
