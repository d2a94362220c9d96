/*
 * Four systems share one bar through the _bar reference in HealthBarComponent. The initializer
 * creates it and puts it in the render group, the sync and visibility systems update it, and the
 * sweeper removes it and drops the reference. A null _bar is a normal state that the later three
 * skip. RecentlyDamagedComponent gates both the value and the visibility, so a health change
 * without that component does not reach the bar.
 */
#include "game/systems/HealthBarSystems.h"

#include "components/HealthBarComponent.h"
#include "components/HealthComponent.h"
#include "components/RecentlyDamagedComponent.h"
#include "components/RenderBodyComponent.h"
#include "entities/ComponentTypeManager.h"
#include "entities/Entity.h"
#include "framework/GameKernel.h"
#include "gfx/ClampToInt.h"
#include "gfx/requests/ImageSprite.h"
#include "platform/media/image/Image.h"

namespace kestrix {

using namespace vt;

void HealthBarInitializerSystem::initialize()
{
    InitializerEntityProcessingSystem::initialize();
    if (GameKernel* kernel = getKernel()) {
        _renderer = kernel->getService<SpriteRenderingService>();
        _resourceDb = kernel->getService<ResourceService>();
    }
}

void HealthBarInitializerSystem::processEntity(Entity* entity)
{
    auto* health = entity->getComponent<HealthComponent>();
    auto* body = entity->getComponent<RenderBodyComponent>();
    // Bars are opt-in: an entity whose has_health_bar is unset does not even get the component.
    if (!health || !health->has_health_bar || !body)
        return;
    Ref<HealthBarComponent> component(new HealthBarComponent());
    // Added before the sprite is checked, so an entity without an image ends up with a component
    // whose _bar is null.
    entity->addComponent(component);
    ImageSprite* sprite = body->getSprite();
    if (sprite && sprite->_image) {
        // A 16 wide image puts the 20 wide bar 2 units left of the sprite's x; a 32 wide one gives
        // -6 and puts it 6 units to the right.
        const int w = int(sprite->_image->width());
        // Centred over the sprite; the halving is an integer one.
        const int x = clampToInt(sprite->getX() - float((kWidth - w) / 2));
        // The bar is 4 high, so starting 8 above the sprite's y leaves a gap of 4 between them.
        const int y = clampToInt(sprite->getY() - 8.0f);
        Ref<ProgressBarRenderRequest> bar = ProgressBarRenderRequest::Create(x, y, kWidth, kHeight);
        bar->setBarColor(70, 169, 70);
        bar->setBorderColor(0, 0, 0);
        bar->showBorder();
        bar->setBorderThickness(1);
        bar->setBackgroundColor(172, 50, 66);
        bar->setMaxValue(float(health->max_health));
        // The starting value only; later changes arrive through HealthBarSyncSystem.
        bar->setCurrentValue(float(health->current_health));
        component->_bar = bar;
        // Without the renderer or the group the component still holds the bar, but it is not added
        // for drawing.
        if (RenderGroup* sprites = _renderer ? _renderer->getGroup("sprites") : nullptr)
            sprites->add(bar, "");
    }
    entity->refresh();
}

HealthBarSyncSystem::HealthBarSyncSystem()
    : _healthLookup(ComponentTypeManager::getTypeForName("HealthComponent")),
      _barLookup(ComponentTypeManager::getTypeForName("HealthBarComponent"))
{
}

void HealthBarSyncSystem::processEntity(Entity* entity)
{
    if (!entity->getComponent<RecentlyDamagedComponent>())
        return;
    auto* health = entity->getComponent<HealthComponent>();
    auto* bar = entity->getComponent<HealthBarComponent>();
    if (health && bar && bar->_bar)
        bar->_bar->setCurrentValue(float(health->current_health));
}

HealthBarVisibilitySystem::HealthBarVisibilitySystem()
    : _healthLookup(ComponentTypeManager::getTypeForName("HealthComponent")),
      _barLookup(ComponentTypeManager::getTypeForName("HealthBarComponent")),
      _bodyLookup(ComponentTypeManager::getTypeForName("RenderBodyComponent")),
      _damagedLookup(ComponentTypeManager::getTypeForName("RecentlyDamagedComponent"))
{
}

void HealthBarVisibilitySystem::processEntity(Entity* entity)
{
    auto* health = entity->getComponent<HealthComponent>();
    auto* bar = entity->getComponent<HealthBarComponent>();
    if (!health || !bar || !bar->_bar)
        return;
    // Decided afresh on each pass, so the bar disappears once the damage component is gone.
    bar->_bar->setVisible(entity->getComponent<RecentlyDamagedComponent>() ? 1 : 0);
    // Must follow setVisible: an entity with no health left may still carry the damage component,
    // which would show the bar again.
    if (health->current_health <= 0)
        bar->_bar->hide();
}

void HealthBarSweeperSystem::initialize()
{
    SweeperEntityProcessingSystem::initialize();
    if (GameKernel* kernel = getKernel())
        _renderer = kernel->getService<SpriteRenderingService>();
}

void HealthBarSweeperSystem::processEntity(Entity* entity)
{
    auto* bar = entity->getComponent<HealthBarComponent>();
    if (!bar || !bar->_bar)
        return;
    // The group needs the bar's pointer, so this comes before the reference is dropped.
    if (RenderGroup* sprites = _renderer ? _renderer->getGroup("sprites") : nullptr)
        sprites->remove(bar->_bar.get());
    // Dropped even when the group is missing, so the sync and visibility systems then skip this
    // entity.
    bar->_bar = nullptr;
}

} // namespace kestrix
