/*
 * Uses the generator's own _particles list, filled by ParticleGeneratorSystem, as the record of
 * which sprites to remove from the group.
 */
#include "game/systems/ParticleSweeperSystem.h"

#include "components/ParticleGeneratorComponent.h"
#include "entities/Entity.h"
#include "framework/GameKernel.h"

namespace kestrix {

using namespace vt;

void ParticleSweeperSystem::initialize()
{
    SweeperEntityProcessingSystem::initialize();
    if (GameKernel* kernel = getKernel())
        _renderer = kernel->getService<SpriteRenderingService>();
}

void ParticleSweeperSystem::processEntity(Entity* entity)
{
    auto* gen = entity->getComponent<ParticleGeneratorComponent>();
    if (!gen)
        return;
    if (RenderGroup* sprites = _renderer ? _renderer->getGroup("sprites") : nullptr)
        for (const Ref<ImageSprite>& p : gen->_particles)
            sprites->remove(p.get());
    // Cleared after the loop that reads it, and also when the group is missing, which releases the
    // generator's references.
    gen->_particles.clear();
}

} // namespace kestrix
