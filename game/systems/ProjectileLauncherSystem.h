#pragma once
// ProjectileLauncherSystem: makes each launcher fire its projectile template
// once per interval (the overshoot of a long frame carried into the next
// countdown), leftwards when its direction is exactly "left".

#include "entities/EntityProcessingSystem.h"
#include "gfx/SpriteRenderingService.h"
#include "scripting/ContentDbService.h"
#include "scripting/ResourceService.h"

namespace vt {
class ComponentType;
}

namespace kestrix {

class ProjectileLauncherSystem : public vt::EntityProcessingSystem
{
    VT_CLASS(ProjectileLauncherSystem, vt::EntityProcessingSystem)
public:
    void initialize() override;
    bool checkProcessing() override { return true; }
    void processEntity(vt::Entity* entity) override;

    vt::Ref<vt::ResourceService> _resourceDb;
    vt::Ref<vt::SpriteRenderingService> _renderer;
    vt::Ref<vt::ContentDbService> _contentDb;
    vt::ComponentType* _launcherLookup = nullptr;
    vt::ComponentType* _bodyLookup = nullptr;
    vt::ComponentType* _projectileLookup = nullptr;
};

} // namespace kestrix
