/*
 * Carries each projectile through one update: it moves first, and the wall, lifespan, player and
 * entity tests then use the new position. Each test can end the projectile, which deletes the
 * entity and leaves the update at once. Damage to entities is handed on as a
 * RecentlyDamagedComponent, which also shields the target from further shots while it is present.
 * The map used for walls is the one cached at initialisation.
 */
#include "game/systems/ProjectileSystem.h"

#include "components/CollidableBodyComponent.h"
#include "components/HealthComponent.h"
#include "components/PlayerComponent.h"
#include "components/ProjectileComponent.h"
#include "components/RecentlyDamagedComponent.h"
#include "components/RenderBodyComponent.h"
#include "entities/Entity.h"
#include "entities/TagManager.h"
#include "entities/World.h"
#include "framework/GameKernel.h"
#include "game/systems/PlayerAnimation.h"
#include "game/systems/Probes.h"
#include "gfx/ClampToInt.h"
#include "platform/media/image/Image.h"

#include <cmath>

namespace kestrix {

using namespace vt;

void ProjectileSystem::initialize()
{
    EntityProcessingSystem::initialize();
    if (GameKernel* kernel = getKernel()) {
        _mapHelper = kernel->getService<MapHelperService>();
        _entityDb = kernel->getService<GameEntityService>();
        _resourceDb = kernel->getService<ResourceService>();
    }
    // Without a map at this point _map stays null, floorTile then returns null, and no wall stops
    // a shot.
    if (probes::hasMap(_mapHelper.get()))
        cacheMapInternals();
}

void ProjectileSystem::cacheMapInternals()
{
    probes::cacheMap(_mapHelper.get(), _map, _tileset);
}

// Callers return straight after this, since the projectile is deleted and its components must not
// be used again.
void ProjectileSystem::end(Entity* projectile)
{
    getWorld()->deleteEntity(projectile);
    getWorld()->refreshEntity(projectile);
}

void ProjectileSystem::processEntity(Entity* entity)
{
    auto* body = entity->getComponent<RenderBodyComponent>();
    auto* projectile = entity->getComponent<ProjectileComponent>();
    ImageSprite* sprite = body ? body->getSprite() : nullptr;
    if (!sprite || !projectile)
        return;
    body->move(projectile->x_velocity, projectile->y_velocity);
    if (body->rotation_speed != 0.0f)
        sprite->SetRotation(sprite->GetRotation() + body->rotation_speed);
    if (!projectile->can_ignore_tiles) {
        Ref<Tile> front = getTileInFrontOfProjectile(body, projectile);
        // A shot meets the side of the tile that faces it: moving right it tests collideLeft,
        // otherwise collideRight. A shot with no horizontal speed is treated as moving left.
        bool wall =
            front && (projectile->x_velocity > 0.0f ? front->collideLeft : front->collideRight);
        if (wall)
            return end(entity);
    }
    // A lifespan of -1 means no time limit, and such a shot does not fade either, whatever
    // fade_out says.
    if (projectile->lifespan != -1.0f) {
        if (projectile->fade_out) {
            // -1 marks a rate not yet worked out. It is computed once, so that the starting alpha
            // is used up over the lifespan: alpha 1 over 500 gives 0.002 per unit of delta.
            if (projectile->_fade_delta == -1.0f)
                projectile->_fade_delta = body->sprite_alpha / projectile->lifespan;
            sprite->SetAlpha(sprite->getAlpha() - getWorld()->getDelta() * projectile->_fade_delta);
        }
        projectile->_current_lifespan += getWorld()->getDelta();
        if (projectile->_current_lifespan > projectile->lifespan)
            return end(entity);
    }
    if (projectile->can_harm_player) {
        Entity* player = getWorld()->getTagManager()->getEntity("player");
        auto* target = player ? player->getComponent<RenderBodyComponent>() : nullptr;
        const Image* image = sprite->_image.get();
        if (target && image) {
            float w = float(image->width()), h = float(image->height());
            // The player is tested as the single point at its body's position, against the
            // rectangle of the shot's image with edges included.
            if (body->x_pos <= target->x_pos && target->x_pos <= body->x_pos + w &&
                body->y_pos <= target->y_pos && target->y_pos <= body->y_pos + h) {
                damagePlayer(player, projectile->attack_strength);
                return end(entity);
            }
        }
    }
    // The bag is a separate list made before any damage is dealt, so adding components in the loop
    // does not alter what is being walked.
    Ref<ObjectBag> hit = getCollidableEntitiesInFrontOfProjectile(body, projectile);
    for (int i = 0; i < hit->getSize(); ++i) {
        auto* e = dynamic_cast<Entity*>(hit->get(i));
        if (!e || e->getComponent<RecentlyDamagedComponent>())
            continue; // a pending record ignores the hit and stops nothing
        auto* health = e->getComponent<HealthComponent>();
        // With strength 3 and _current_health 5, a target of health 2 dies and leaves 3, so the
        // shot goes on to the next; a target of health 4 survives and stops it. A target without
        // health stops it too.
        if (health && health->current_health - projectile->attack_strength <= 0)
            projectile->_current_health -= health->current_health; // a kill costs its health
        else
            projectile->_current_health = 0;
        damageEntity(e, projectile->attack_strength);
        if (!(projectile->_current_health > 0))
            return end(entity);
    }
}

Ref<Tile> ProjectileSystem::getTileInFrontOfProjectile(RenderBodyComponent* body,
                                                       ProjectileComponent* projectile)
{
    // The probe lies 11 units right of x_pos or 1 unit left of it, depending on the heading: x_pos
    // 101 moving right gives column 7, x_pos 97 moving left gives column 6.
    int column = projectile->x_velocity > 0.0f ? clampToInt((body->x_pos + 11.0f) / 16.0f)
                                               : clampToInt((body->x_pos - 1.0f) / 16.0f);
    return probes::floorTile(_map.get(), _tileset.get(), column,
                             clampToInt((body->y_pos + 5.0f) / 16.0f));
}

Ref<ObjectBag>
ProjectileSystem::getCollidableEntitiesInFrontOfProjectile(RenderBodyComponent* body,
                                                           ProjectileComponent* projectile)
{
    // Two points along the shot's top edge are tested, rounded down to whole units: at x_pos 100.6
    // they are 101 and 110 moving right, 100 and 109 moving left.
    const bool right = projectile->x_velocity > 0.0f;
    const float p1 = std::floor(right ? body->x_pos + 1.0f : body->x_pos);
    const float p2 = std::floor(right ? body->x_pos + 10.0f : body->x_pos + 9.0f);
    const float y = std::floor(body->y_pos);
    return probes::collidablesWhere(_entityDb.get(), [&](const CollidableBodyComponent* b) {
        return probes::spansEither(b, p1, p2) && b->y_pos <= y && y <= b->y_pos + b->height;
    });
}

void ProjectileSystem::damageEntity(Entity* entity, int32_t damage)
{
    // Health is not reduced here; only the record is added, and the refresh follows once the
    // component is in place.
    entity->addComponent(RecentlyDamagedComponent::Create(500.0f, damage));
    entity->refresh();
}

void ProjectileSystem::damagePlayer(Entity* playerEntity, int32_t damage)
{
    auto* player = playerEntity->getComponent<PlayerComponent>();
    auto* body = playerEntity->getComponent<RenderBodyComponent>();
    if (player && body)
        player_animation::knockBack(_resourceDb.get(), _map.get(), _tileset.get(), playerEntity,
                                    body, player, damage, 250.0f);
}

// This and the two methods below only forward to code that PlayerMovementSystem shares, so a
// change there affects both systems.
void ProjectileSystem::playAnimation(RenderBodyComponent* body, const std::string& animationName,
                                     const std::string& framesetName)
{
    player_animation::playAnimation(_resourceDb.get(), body, animationName, framesetName);
}

void ProjectileSystem::playDirectionalAnimation(RenderBodyComponent* body, PlayerComponent* player,
                                                const std::string& name,
                                                const std::string& frameset)
{
    player_animation::playDirectionalAnimation(_resourceDb.get(), body, player, name, frameset);
}

std::string ProjectileSystem::getDirectionString(int direction) const
{
    return player_animation::getDirectionString(direction);
}

} // namespace kestrix
