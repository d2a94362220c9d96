/*
 * Gates a system's pass on accumulated world time, spending at most one interval per call.
 */
#include "entities/IntervalEntitySystem.h"

#include "entities/World.h"

namespace vt {

bool IntervalEntitySystem::checkProcessing()
{
    _timeSinceLastExecution += _world->getDelta();
    if (_timeSinceLastExecution >= _interval) {
        // A single frame of 100 with an interval of 33 leaves 67, so the next frame runs the pass
        // too.
        _timeSinceLastExecution -= _interval;
        return true;
    }
    return false;
}

} // namespace vt
