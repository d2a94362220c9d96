/*
 * Undoes the work of ResourceLoaderSystem by taking a body's sprite out of its render group and
 * dropping the body's hold on it.
 */
#include "game/systems/ResourceSweeperSystem.h"

#include "components/RenderBodyComponent.h"
#include "entities/Entity.h"
#include "framework/GameKernel.h"
#include "game/systems/ResourceLoaderSystem.h"
#include "gfx/SpriteRenderingService.h"
#include "scripting/ResourceService.h"

namespace kestrix {

using namespace vt;

void ResourceSweeperSystem::initialize()
{
    SweeperEntityProcessingSystem::initialize();
    if (GameKernel* kernel = getKernel()) {
        _resourceDb = kernel->getService<ResourceService>();
        _renderer = kernel->getService<SpriteRenderingService>();
    }
}

void ResourceSweeperSystem::processEntity(Entity* entity)
{
    auto* body = entity->getComponent<RenderBodyComponent>();
    if (!body || !body->getSprite())
        return;
    // Removal has to come before the reference is cleared, because the group is told which sprite
    // to remove through the body.
    if (RenderGroup* group = spriteGroupOf(_renderer.get(), *body))
        group->remove(body->getSprite());
    body->_sprite = nullptr;
}

} // namespace kestrix
