#include "entities/DelayedEntitySystem.h"

#include "entities/World.h"

namespace vt {

void DelayedEntitySystem::startDelayedRun(int32_t delay)
{
    _delay = delay;
    _acc = 0;
    _running = 1;
}

int32_t DelayedEntitySystem::getRemainingTimeUntilProcessing() const
{
    return _running ? _delay - _acc : 0;
}

void DelayedEntitySystem::stop()
{
    _running = 0;
    _acc = 0;
}

void DelayedEntitySystem::processEntities(ObjectBag* entities)
{
    _processEntities(entities, float(_acc));
    stop();
}

bool DelayedEntitySystem::checkProcessing()
{
    if (!_running)
        return false;
    // Truncated toward zero on every frame, so fractions of a frame are lost.
    _acc = int32_t(double(_acc) + double(_world->getDelta()));
    return _acc >= _delay;
}

} // namespace vt
