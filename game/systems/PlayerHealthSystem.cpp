/*
 * Turns a damage record on the player into its effects. processEntity lowers the health, copies
 * both health values to the session and has the hearts redrawn, in that order, and only then
 * chooses between the damaged and the died outcome. A record of zero damage takes the same path,
 * which is how PlayerInputSystem gets a health pickup shown and stored.
 */
#include "game/systems/PlayerHealthSystem.h"

#include "components/HealthComponent.h"
#include "components/ParticleGeneratorComponent.h"
#include "components/RecentlyDamagedComponent.h"
#include "components/RenderBodyComponent.h"
#include "entities/Entity.h"
#include "entities/World.h"
#include "framework/GameEvent.h"
#include "framework/GameKernel.h"
#include "game/systems/Hearts.h"
#include "game/systems/Spawn.h"

namespace kestrix {

using namespace vt;

void PlayerHealthSystem::initialize()
{
    InitializerEntityProcessingSystem::initialize();
    if (GameKernel* kernel = getKernel()) {
        _renderer = kernel->getService<SpriteRenderingService>();
        _contentDb = kernel->getService<ContentDbService>();
        _sessionDb = kernel->getService<GameSessionService>();
    }
}

void PlayerHealthSystem::processEntity(Entity* entity)
{
    auto* record = entity->getComponent<RecentlyDamagedComponent>();
    auto* health = entity->getComponent<HealthComponent>();
    if (!record || !health)
        return;
    health->current_health -= record->damage_done; // no lower bound
    // Stored before the death test, so the session also receives a value of 0 or less: health 1
    // with damage 2 is stored as -1.
    if (_sessionDb) {
        _sessionDb->setInt("player.start_max_health", health->max_health);
        _sessionDb->setInt("player.start_health", health->current_health);
    }
    hearts::redraw(_renderer ? _renderer->getGroup("ui") : nullptr, *health);
    if (health->current_health > 0) {
        GameEvent::fireEvent("PLAYER_DAMAGED", Ref<Object>(entity), Ref<Object>(record));
        return;
    }
    auto* body = entity->getComponent<RenderBodyComponent>();
    if (Entity* effect = spawnTemplate(_contentDb.get(), "enemy_exploded_base")) {
        auto* generator = effect->getComponent<ParticleGeneratorComponent>();
        // Without a render body the effect is still spawned, but keeps the template's own position
        // and particle counts.
        if (generator && body) {
            generator->x_pos = body->x_pos + 7.0f;
            generator->y_pos = body->y_pos;
            generator->min_particles = 20;
            generator->max_particles = 30;
        }
    }
    getWorld()->deleteEntity(entity);
    getWorld()->refreshEntity(entity);
    GameEvent::fireEvent("PLAYER_DIED", Ref<Object>(entity), nullptr);
}

} // namespace kestrix
