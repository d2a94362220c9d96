#pragma once
// IntervalEntitySystem: its pass runs once every `_interval` units of the
// world's frame time (milliseconds in the game). Time carries over: with
// an interval of 33 and frames of 16 the pass runs in frames 3, 5 and 7.
// A disabled system is not asked, so it does not count time.

#include "entities/EntitySystem.h"

namespace vt {

class IntervalEntitySystem : public EntitySystem
{
    VT_CLASS(IntervalEntitySystem, EntitySystem)
public:
    /// Adds the frame time; once the sum reaches the interval, takes one
    /// interval off and answers true. An interval of 0 answers true always.
    bool checkProcessing() override;

    float _timeSinceLastExecution = 0;
    float _interval = 0;
};

} // namespace vt
