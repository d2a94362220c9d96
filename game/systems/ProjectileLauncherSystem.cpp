/*
 * Counts each launcher's timer down by the world's delta and, once it falls below zero, spawns the
 * projectile template and places it beside the launcher. The template's velocity and spin serve as
 * they are for a shot to the right and are mirrored for one to the left.
 */
#include "game/systems/ProjectileLauncherSystem.h"

#include "components/ProjectileComponent.h"
#include "components/ProjectileLauncherComponent.h"
#include "components/RenderBodyComponent.h"
#include "entities/Entity.h"
#include "entities/World.h"
#include "framework/GameKernel.h"
#include "game/systems/Spawn.h"

namespace kestrix {

using namespace vt;

void ProjectileLauncherSystem::initialize()
{
    EntityProcessingSystem::initialize();
    if (GameKernel* kernel = getKernel()) {
        _contentDb = kernel->getService<ContentDbService>();
        _resourceDb = kernel->getService<ResourceService>();
        _renderer = kernel->getService<SpriteRenderingService>();
    }
}

void ProjectileLauncherSystem::processEntity(Entity* entity)
{
    auto* launcher = entity->getComponent<ProjectileLauncherComponent>();
    if (!launcher)
        return;
    launcher->_current_interval -= getWorld()->getDelta();
    if (!(launcher->_current_interval < 0.0f))
        return;
    // Adding the interval keeps the overshoot: with an interval of 1000, a timer at -20 restarts
    // at 980. A timer still negative after the addition fires again on the next update.
    launcher->_current_interval += launcher->interval; // one shot per expiry
    Entity* shot = spawnTemplate(_contentDb.get(), launcher->projectile_type);
    if (!shot)
        return;
    auto* from = entity->getComponent<RenderBodyComponent>();
    auto* body = shot->getComponent<RenderBodyComponent>();
    auto* projectile = shot->getComponent<ProjectileComponent>();
    if (!from || !body)
        return;
    if (launcher->direction == "left") {
        body->x_pos = from->x_pos;
        if (projectile)
            projectile->x_velocity *= -1.0f;
        body->rotation_speed = -body->rotation_speed;
        body->frame = 1;
    } else {
        body->x_pos = from->x_pos + 16.0f;
    }
    body->y_pos = from->y_pos + 6.0f;
}

} // namespace kestrix
