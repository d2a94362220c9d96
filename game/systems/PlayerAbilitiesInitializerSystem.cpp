/*
 * Copies session values into the player's components first and then builds the hearts from the
 * result, so the row shows the restored health. Each stage needs more than the one before:
 * abilities need the player and the session, health needs its component, and the hearts need the
 * "ui" group and the resource service. A missing piece ends the work there and keeps what was
 * already restored.
 */
#include "game/systems/PlayerAbilitiesInitializerSystem.h"

#include "components/HealthComponent.h"
#include "components/PlayerComponent.h"
#include "entities/Entity.h"
#include "framework/GameKernel.h"
#include "game/systems/Hearts.h"
#include "gfx/requests/ImageSprite.h"
#include "platform/text/Text.h"

namespace kestrix {

using namespace vt;

void PlayerAbilitiesInitializerSystem::initialize()
{
    InitializerEntityProcessingSystem::initialize();
    if (GameKernel* kernel = getKernel()) {
        _sessionDb = kernel->getService<GameSessionService>();
        _renderer = kernel->getService<SpriteRenderingService>();
        _resourceDb = kernel->getService<ResourceService>();
    }
}

void PlayerAbilitiesInitializerSystem::processEntity(Entity* entity)
{
    auto* player = entity->getComponent<PlayerComponent>();
    if (!player || !_sessionDb)
        return;
    // The session can only grant an ability: a 0 leaves the component's own value, here and for
    // the shuriken.
    if (_sessionDb->getInt("trevok.powerups.double_jump") != 0)
        player->has_double_jump = 1;
    if (_sessionDb->getInt("trevok.powerups.shuriken") != 0)
        player->has_shuriken = 1;
    auto* health = entity->getComponent<HealthComponent>();
    if (!health)
        return;
    // Neither can be restored as 0: the template's values stand instead.
    if (int64_t h = _sessionDb->getInt("player.start_health"))
        health->current_health = int32_t(h);
    if (int64_t m = _sessionDb->getInt("player.start_max_health"))
        health->max_health = int32_t(m);
    RenderGroup* ui = _renderer ? _renderer->getGroup("ui") : nullptr;
    if (!ui || !_resourceDb)
        return;
    Ref<Image> image = _resourceDb->getImage("trevok.ui.health_indicator");
    // A maximum of 6 with health 5 gives three hearts at x 2, 14 and 26, showing frames 0, 0 and
    // 1.
    for (int k = 1; k <= health->max_health / 2; ++k) {
        Ref<ImageSprite> heart = ImageSprite::Create(image, (k - 1) * 12 + 2, 2);
        heart->ignoreCamera(1);
        // hearts::redraw finds the hearts by this name, so both must build it in the same way.
        ui->add(heart, "heart_" + intToText(k));
        heart->setFrame(hearts::frameFor(k, health->current_health));
    }
}

} // namespace kestrix
