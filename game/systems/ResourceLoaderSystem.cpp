/*
 * Builds the sprite for a render body from the resources it names, copies the body's settings onto
 * it and hands it to a render group. Bodies that already have a sprite or name none are skipped,
 * so a second pass adds nothing twice.
 */
#include "game/systems/ResourceLoaderSystem.h"

#include "components/RenderBodyComponent.h"
#include "entities/Entity.h"
#include "framework/GameKernel.h"
#include "gfx/SpriteRenderingService.h"
#include "gfx/resources/AnimationResource.h"
#include "scripting/ResourceService.h"

namespace kestrix {

using namespace vt;

// ResourceSweeperSystem uses the same lookup to find the group to remove from, so a body's
// layer_name should not change while its sprite is in a group.
RenderGroup* spriteGroupOf(const SpriteRenderingService* renderer, const RenderBodyComponent& body)
{
    if (!renderer)
        return nullptr;
    RenderGroup* named = body.layer_name.empty() ? nullptr : renderer->getGroup(body.layer_name);
    return named ? named : renderer->getGroup("sprites");
}

void ResourceLoaderSystem::initialize()
{
    InitializerEntityProcessingSystem::initialize();
    if (GameKernel* kernel = getKernel()) {
        _renderer = kernel->getService<SpriteRenderingService>();
        _resourceDb = kernel->getService<ResourceService>();
    }
}

void ResourceLoaderSystem::processEntity(Entity* entity)
{
    auto* body = entity->getComponent<RenderBodyComponent>();
    if (!body || body->getSprite() || body->sprite_name.empty() || !_resourceDb)
        return; // without a sprite there is nothing to animate either
    body->setImage(cast<ImageResource>(_resourceDb->get(body->sprite_name, false)));
    ImageSprite* sprite = body->getSprite();
    sprite->setPosition(body->x_pos, body->y_pos);
    // An alpha of 0 stands for "not set": the sprite then keeps its own alpha and blend mode.
    if (body->sprite_alpha != 0.0f) {
        sprite->setBlendMode(3);
        sprite->SetAlpha(body->sprite_alpha);
    }
    if (RenderGroup* group = spriteGroupOf(_renderer.get(), *body))
        group->add(Ref<AbstractRenderRequest>(sprite), "");
    if (body->frame != 0)
        sprite->setFrame(body->frame);
    if (!body->animation_name.empty()) {
        sprite->setAnimation(
            cast<AnimationResource>(_resourceDb->get(body->animation_name, false)));
        sprite->play(body->frameset_name.empty() ? "default" : body->frameset_name, 1.0f);
    }
}

} // namespace kestrix
