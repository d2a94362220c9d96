#pragma once
// InitializerEntitySystem: a system without a per-frame pass.

#include "entities/EntitySystem.h"

namespace vt {

class InitializerEntitySystem : public EntitySystem
{
    VT_CLASS(InitializerEntitySystem, EntitySystem)
public:
    bool checkProcessing() override { return false; }
};

} // namespace vt
