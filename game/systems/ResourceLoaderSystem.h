#pragma once
// ResourceLoaderSystem: makes each entity's sprite from its render body
// when the entity first appears (image, position, alpha, frame, animation)
// and puts it into the render group "sprites", or into the group its body's
// layer_name names (scenery such as doors and signs goes behind the player
// into "map_middle"). It is the first system, so every later one finds the
// sprite made.

#include "entities/InitializerEntityProcessingSystem.h"
#include "gfx/RenderGroup.h"
#include "gfx/SpriteRenderingService.h"
#include "scripting/ResourceService.h"

namespace vt {
class ComponentType;
} // namespace vt

namespace kestrix {

class RenderBodyComponent;

/// The group a body's sprite is drawn in: the one its layer_name names when
/// the renderer has it, else "sprites"; Null without either.
vt::RenderGroup* spriteGroupOf(const vt::SpriteRenderingService* renderer,
                               const RenderBodyComponent& body);

class ResourceLoaderSystem : public vt::InitializerEntityProcessingSystem
{
    VT_CLASS(ResourceLoaderSystem, vt::InitializerEntityProcessingSystem)
public:
    void initialize() override;
    /// A body that has a sprite already is left as it is.
    void processEntity(vt::Entity* entity) override;

    vt::ComponentType* _bodyLookup = nullptr;
    vt::Ref<vt::ResourceService> _resourceDb;
    vt::Ref<vt::SpriteRenderingService> _renderer;
    vt::Ref<vt::RenderGroup> _spriteLayer; // never set
};

} // namespace kestrix
