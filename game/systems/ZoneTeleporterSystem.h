#pragma once
// ZoneTeleporterSystem: when the player's top-left point enters a
// teleporter's area (with Up held where it asks for it), starts the move to
// another zone or level. At most one teleporter fires per frame, once: its
// component leaves its entity. It runs last, after the frame's movement.

#include "entities/EntityProcessingSystem.h"
#include "gfx/SpriteRenderingService.h"
#include "scripting/GameEntityService.h"
#include "scripting/GameSessionService.h"
#include "scripting/actions/BackgroundActionsService.h"
#include "scripting/screens/ScreenManagerService.h"

namespace vt {
class ComponentType;
}

namespace kestrix {

class ZoneTeleporterSystem : public vt::EntityProcessingSystem
{
    VT_CLASS(ZoneTeleporterSystem, vt::EntityProcessingSystem)
public:
    void initialize() override;
    bool checkProcessing() override { return true; }
    void processEntity(vt::Entity* entity) override;

    vt::Ref<vt::GameEntityService> _entityDb;
    vt::Ref<vt::SpriteRenderingService> _renderer;
    vt::Ref<vt::BackgroundActionsService> _backgroundActions;
    vt::Ref<vt::ScreenManagerService> _screenManager;
    vt::Ref<vt::GameSessionService> _sessionDb;
    vt::ComponentType* _zoneLookup = nullptr;
    vt::ComponentType* _zoneTeleporterLookup = nullptr;
    vt::ComponentType* _playerLookup = nullptr;
    vt::ComponentType* _bodyLookup = nullptr;
};

} // namespace kestrix
