#pragma once
// ParticleSweeperSystem: takes a deleted generator's particle sprites out of "sprites".

#include "entities/SweeperEntityProcessingSystem.h"
#include "gfx/SpriteRenderingService.h"

namespace vt {
class ComponentType;
}

namespace kestrix {

class ParticleSweeperSystem : public vt::SweeperEntityProcessingSystem
{
    VT_CLASS(ParticleSweeperSystem, vt::SweeperEntityProcessingSystem)
public:
    void initialize() override;
    void processEntity(vt::Entity* entity) override;

    vt::Ref<vt::SpriteRenderingService> _renderer;
    vt::ComponentType* _generatorLookup = nullptr;
};

} // namespace kestrix
