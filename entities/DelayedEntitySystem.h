#pragma once
// DelayedEntitySystem: after startDelayedRun(delay), its pass runs once, in
// the first frame in which the accumulated frame time (kept as a whole
// number, each sum truncated) reaches the delay; then it stops and waits
// for the next startDelayedRun.

#include "entities/EntitySystem.h"

namespace vt {

class DelayedEntitySystem : public EntitySystem
{
    VT_CLASS(DelayedEntitySystem, EntitySystem)
public:
    virtual void processEntity(Entity* entity) = 0;
    /// The pass, given the time accumulated until it ran.
    virtual void _processEntities(ObjectBag* entities, float accumulatedDelta) = 0;
    virtual void startDelayedRun(int32_t delay);
    [[nodiscard]] virtual int32_t getInitialTimeDelay() const { return _delay; }
    /// delay - accumulated while running, else 0.
    [[nodiscard]] virtual int32_t getRemainingTimeUntilProcessing() const;
    [[nodiscard]] virtual bool isRunning() const { return _running != 0; }
    virtual void stop();

    /// _processEntities with the accumulated time, then stop.
    void processEntities(ObjectBag* entities) override;
    /// False unless running; else accumulates the frame time and answers
    /// whether it reached the delay.
    bool checkProcessing() override;

    int32_t _delay = 0;
    int16_t _running = 0;
    int32_t _acc = 0;
};

} // namespace vt
