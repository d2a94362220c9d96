#pragma once
// PlayerHealthSystem: applies each damage record that arrives on the player: health, the hearts,
// the session, and "PLAYER_DAMAGED" or, at 0 or below, the explosion and
// "PLAYER_DIED".

#include "entities/InitializerEntityProcessingSystem.h"
#include "gfx/SpriteRenderingService.h"
#include "scripting/ContentDbService.h"
#include "scripting/GameSessionService.h"

namespace vt {
class ComponentType;
}

namespace kestrix {

class PlayerHealthSystem : public vt::InitializerEntityProcessingSystem
{
    VT_CLASS(PlayerHealthSystem, vt::InitializerEntityProcessingSystem)
public:
    void initialize() override;
    bool checkProcessing() override { return true; }
    void processEntity(vt::Entity* entity) override;

    vt::Ref<vt::SpriteRenderingService> _renderer;
    vt::Ref<vt::ContentDbService> _contentDb;
    vt::Ref<vt::GameSessionService> _sessionDb;
    vt::ComponentType* _bodyLookup = nullptr;
    vt::ComponentType* _healthLookup = nullptr;
    vt::ComponentType* _damagedLookup = nullptr;
    vt::ComponentType* _genLookup = nullptr;
};

} // namespace kestrix
