#pragma once
// DamageTimerSystem: counts every damage record down by 33 ms each time 33 ms of world time
// have passed, and removes it once its time is no longer above 0.

#include "entities/IntervalEntityProcessingSystem.h"

namespace vt {
class ComponentType;
}

namespace kestrix {

class DamageTimerSystem : public vt::IntervalEntityProcessingSystem
{
    VT_CLASS(DamageTimerSystem, vt::IntervalEntityProcessingSystem)
public:
    DamageTimerSystem() { _interval = 33.0f; }
    void processEntity(vt::Entity* entity) override;

    vt::ComponentType* _damagedLookup = nullptr;
};

} // namespace kestrix
