#pragma once
// VictoryCheckerSystem: fires "PLAYER_WON" when a final boss leaves the world, then disables itself
// so that victory is signalled once.

#include "entities/SweeperEntityProcessingSystem.h"

namespace vt {
class ComponentType;
}

namespace kestrix {

class VictoryCheckerSystem : public vt::SweeperEntityProcessingSystem
{
    VT_CLASS(VictoryCheckerSystem, vt::SweeperEntityProcessingSystem)
public:
    void processEntity(vt::Entity* entity) override;

    vt::ComponentType* _bossLookup = nullptr;
};

} // namespace kestrix
