#pragma once
// ResourceSweeperSystem: takes a deleted entity's sprite out of the render
// group it was put into ("sprites", or the group its body's layer_name
// names), at the start of the frame after the deletion.

#include "entities/SweeperEntityProcessingSystem.h"
#include "gfx/RenderGroup.h"
#include "gfx/SpriteRenderingService.h"
#include "scripting/ResourceService.h"

namespace vt {
class ComponentType;
} // namespace vt

namespace kestrix {

class ResourceSweeperSystem : public vt::SweeperEntityProcessingSystem
{
    VT_CLASS(ResourceSweeperSystem, vt::SweeperEntityProcessingSystem)
public:
    void initialize() override;
    void processEntity(vt::Entity* entity) override;

    vt::ComponentType* _bodyLookup = nullptr;
    vt::Ref<vt::ResourceService> _resourceDb;
    vt::Ref<vt::SpriteRenderingService> _renderer;
    vt::Ref<vt::RenderGroup> _spriteLayer; // never set
};

} // namespace kestrix
