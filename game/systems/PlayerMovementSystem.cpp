#include "game/systems/PlayerMovementSystem.h"

#include "components/PlayerComponent.h"
#include "components/RenderBodyComponent.h"
#include "entities/Entity.h"
#include "framework/GameKernel.h"
#include "game/systems/PlayerAnimation.h"
#include "game/systems/Probes.h"
#include "scripting/AudioService.h"
#include "scripting/ContentDbService.h"
#include "scripting/GameEntityService.h"
#include "scripting/MapHelperService.h"
#include "scripting/ResourceService.h"

namespace kestrix {

using namespace vt;

void PlayerMovementSystem::initialize()
{
    EntityProcessingSystem::initialize();
    if (GameKernel* kernel = getKernel()) {
        _contentDb = kernel->getService<ContentDbService>();
        _resourceDb = kernel->getService<ResourceService>();
        _entityDb = kernel->getService<GameEntityService>();
        _audio = kernel->getService<AudioService>();
        // The map, for the walls the movement meets, taken as the input
        // system takes it.
        auto* maps = kernel->getService<MapHelperService>();
        if (probes::hasMap(maps))
            probes::cacheMap(maps, _map, _tileset);
    }
}

void PlayerMovementSystem::processEntity(Entity* entity)
{
    auto* body = entity->getComponent<RenderBodyComponent>();
    auto* player = entity->getComponent<PlayerComponent>();
    if (!body || !player)
        return;
    if (!player->_inputIsActive) {
        if (player->_state == PlayerComponent::STATE_WALKING) {
            player->_x_speed -= DECELLERATION;
            if (!(player->_x_speed > 0.0f)) {
                player->stand();
                player->_x_speed = 0.0f;
                playDirectionalAnimation(body, player, "idle", "");
            }
        } else if (player->_state == PlayerComponent::STATE_RUNNING) {
            player->_x_speed -= DECELLERATION;
            if (player->_x_speed < MAX_WALK_SPEED) {
                player->_state = PlayerComponent::STATE_WALKING;
                setAnimationSpeed(body, 200);
            }
        }
    }
    float dx = 0.0f;
    if (player->_direction == PlayerComponent::DIRECTION_RIGHT)
        dx = player->_x_speed;
    else if (player->_direction == PlayerComponent::DIRECTION_LEFT)
        dx = -player->_x_speed;
    else
        return;
    // The wall probe of the input system reads the tile ahead only from the
    // next update on, so a step that meets a wall would end inside it, and
    // a body half over a ledge's edge would fall down into the wall below
    // it; inside, the probes read the wall as the tile above and under the
    // player. The step ends at the wall's face instead (the probe's stop
    // still sets the speed and the state); the vertical step is whole.
    const float y = body->y_pos + player->_y_speed;
    const float x = probes::stepBesideWalls(_map.get(), _tileset.get(), body->x_pos, dx, y);
    body->move(x - body->x_pos, player->_y_speed);
    body->x_pos = x; // exactly at the face, whatever the rounding
}

void PlayerMovementSystem::playAnimation(RenderBodyComponent* body,
                                         const std::string& animationName,
                                         const std::string& framesetName)
{
    player_animation::playAnimation(_resourceDb.get(), body, animationName, framesetName);
}

void PlayerMovementSystem::playDirectionalAnimation(RenderBodyComponent* body,
                                                    PlayerComponent* player,
                                                    const std::string& name,
                                                    const std::string& frameset)
{
    player_animation::playDirectionalAnimation(_resourceDb.get(), body, player, name, frameset);
}

std::string PlayerMovementSystem::getDirectionString(int direction) const
{
    return player_animation::getDirectionString(direction);
}

void PlayerMovementSystem::setAnimationSpeed(RenderBodyComponent* body, int milliseconds)
{
    player_animation::setAnimationSpeed(body, milliseconds);
}

} // namespace kestrix
