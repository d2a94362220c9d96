#pragma once
// ParticleGeneratorSystem: scatters a generator's particle sprites once: a burst upwards and
// sideways that falls back under gravity, moved by sprite behaviours.

#include "entities/EntityProcessingSystem.h"
#include "gfx/SpriteRenderingService.h"
#include "gfx/behaviours/SpriteBehaviourService.h"
#include "scripting/ResourceService.h"

namespace vt {
class ComponentType;
}

namespace kestrix {

class ParticleGeneratorSystem : public vt::EntityProcessingSystem
{
    VT_CLASS(ParticleGeneratorSystem, vt::EntityProcessingSystem)
public:
    void initialize() override;
    bool checkProcessing() override { return true; }
    void processEntity(vt::Entity* entity) override;

    vt::Ref<vt::ResourceService> _resourceDb;
    vt::Ref<vt::SpriteRenderingService> _renderer;
    vt::Ref<vt::SpriteBehaviourService> _behaviour;
    vt::ComponentType* _generatorLookup = nullptr;
};

} // namespace kestrix
