#include "game/systems/PlayerMovementSystem.h"

#include "components/PlayerComponent.h"
#include "components/RenderBodyComponent.h"
#include "entities/Entity.h"
#include "framework/GameKernel.h"
#include "game/systems/PlayerAnimation.h"
#include "scripting/AudioService.h"
#include "scripting/ContentDbService.h"
#include "scripting/GameEntityService.h"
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
    if (player->_direction == PlayerComponent::DIRECTION_RIGHT)
        body->move(player->_x_speed, player->_y_speed);
    else if (player->_direction == PlayerComponent::DIRECTION_LEFT)
        body->move(-player->_x_speed, player->_y_speed);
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
