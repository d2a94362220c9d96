/*
 * Creates a random number of sprites at the generator's position and shares each one between the
 * render group, the behaviour service that moves it and the generator's _particles list.
 * ParticleSweeperSystem later uses that list to find what it has to remove. _to_generate is both
 * the number of particles and the sign that the burst has happened.
 */
#include "game/systems/ParticleGeneratorSystem.h"

#include "components/ParticleGeneratorComponent.h"
#include "entities/Entity.h"
#include "framework/GameKernel.h"
#include "gfx/ClampToInt.h"
#include "gfx/behaviours/PhysicsMoveSpriteBehaviour.h"
#include "gfx/resources/AnimationResource.h"
#include "platform/Random.h"

namespace kestrix {

using namespace vt;

void ParticleGeneratorSystem::initialize()
{
    EntityProcessingSystem::initialize();
    if (GameKernel* kernel = getKernel()) {
        _resourceDb = kernel->getService<ResourceService>();
        _renderer = kernel->getService<SpriteRenderingService>();
        _behaviour = kernel->getService<SpriteBehaviourService>();
    }
}

void ParticleGeneratorSystem::processEntity(Entity* entity)
{
    auto* gen = entity->getComponent<ParticleGeneratorComponent>();
    // -1 means not fired yet. A missing resource service leaves it at -1, so the burst is tried
    // again on the next pass; a missing renderer or behaviour service does not hold it back.
    if (!gen || gen->_to_generate != -1 || !_resourceDb)
        return; // once per generator
    gen->_particles.clear();
    // Replacing -1 is what stops later passes. A draw of 0 also uses up the generator, without any
    // particles.
    gen->_to_generate = randomInt(gen->min_particles, gen->max_particles);
    Ref<Image> image = _resourceDb->getImage(gen->particle_sprite);
    Ref<AnimationResource> anim =
        cast<AnimationResource>(_resourceDb->get(gen->animation_name, false));
    RenderGroup* sprites = _renderer ? _renderer->getGroup("sprites") : nullptr;
    for (int i = 0; i < gen->_to_generate; ++i) {
        Ref<ImageSprite> p =
            ImageSprite::Create(image, clampToInt(gen->x_pos), clampToInt(gen->y_pos));
        if (anim && !gen->frameset_name.empty()) {
            p->setAnimation(anim);
            p->play(gen->frameset_name, 1.0f);
        }
        // Each particle draws its own frame; a min_frame of -1 leaves the frame as it is.
        if (gen->min_frame != -1)
            p->setFrame(randomInt(gen->min_frame, gen->max_frame));
        if (sprites)
            sprites->add(p, "");
        // The first range spans both signs and spreads the particles sideways. The second is
        // wholly negative, which is upwards because y grows downwards.
        if (_behaviour)
            _behaviour->add(
                PhysicsMoveSpriteBehaviour::Create(Ref<Object>(p), randomFloat(-1.0f, 1.0f),
                                                   randomFloat(-2.0f, -1.0f), 10000.0f, 0.1f));
        gen->_particles.push_back(p);
    }
}

} // namespace kestrix
