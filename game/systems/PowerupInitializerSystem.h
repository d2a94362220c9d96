#pragma once
// PowerupInitializerSystem: removes a single-use item that the session records as collected, so a
// collected item never appears again when its zone or level is built.

#include "entities/InitializerEntityProcessingSystem.h"
#include "scripting/GameSessionService.h"

namespace vt {
class ComponentType;
}

namespace kestrix {

class PowerupInitializerSystem : public vt::InitializerEntityProcessingSystem
{
    VT_CLASS(PowerupInitializerSystem, vt::InitializerEntityProcessingSystem)
public:
    void initialize() override;
    void processEntity(vt::Entity* entity) override;

    vt::Ref<vt::GameSessionService> _sessionDb;
    vt::ComponentType* _powerupLookup = nullptr;
};

} // namespace kestrix
