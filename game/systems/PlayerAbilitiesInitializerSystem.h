#pragma once
// PlayerAbilitiesInitializerSystem: restores the player's abilities and health from the session
// when the player appears, and builds the row of hearts in the render group "ui".

#include "entities/InitializerEntityProcessingSystem.h"
#include "gfx/SpriteRenderingService.h"
#include "scripting/GameSessionService.h"
#include "scripting/ResourceService.h"

namespace vt {
class ComponentType;
}

namespace kestrix {

class PlayerAbilitiesInitializerSystem : public vt::InitializerEntityProcessingSystem
{
    VT_CLASS(PlayerAbilitiesInitializerSystem, vt::InitializerEntityProcessingSystem)
public:
    void initialize() override;
    void processEntity(vt::Entity* entity) override;

    vt::Ref<vt::GameSessionService> _sessionDb;
    vt::Ref<vt::SpriteRenderingService> _renderer;
    vt::Ref<vt::ResourceService> _resourceDb;
    vt::ComponentType* _playerLookup = nullptr;
    vt::ComponentType* _healthLookup = nullptr;
};

} // namespace kestrix
