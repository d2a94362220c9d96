#pragma once
// SweeperEntitySystem: a system whose work is on deleted entities. Its
// per-frame pass never runs; the world's sweep asks the sweepers to look
// at the deletion queue while the entities are still intact.

#include "entities/EntitySystem.h"

namespace vt {

class SweeperEntitySystem : public EntitySystem
{
    VT_CLASS(SweeperEntitySystem, EntitySystem)
public:
    [[nodiscard]] bool isSweeper() const override { return true; }
    bool checkProcessing() override { return false; }
    void initialize() override { EntitySystem::initialize(); }
};

} // namespace vt
