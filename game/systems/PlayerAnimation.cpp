/*
 * Remembers what is playing in the body's animation_name and frameset_name, so callers may ask for
 * the same animation on every pass. playDirectionalAnimation builds both names from the facing and
 * leaves the rest to playAnimation. knockBack uses that path too, after it has moved and turned
 * the player.
 */
#include "game/systems/PlayerAnimation.h"

#include "components/PlayerComponent.h"
#include "components/RecentlyDamagedComponent.h"
#include "components/RenderBodyComponent.h"
#include "entities/Entity.h"
#include "game/systems/Probes.h"
#include "gfx/resources/AnimationResource.h"
#include "scripting/ResourceService.h"

namespace kestrix::player_animation {

using namespace vt;

std::string getDirectionString(int direction)
{
    switch (direction) {
    case PlayerComponent::DIRECTION_RIGHT:
        return "right";
    case PlayerComponent::DIRECTION_LEFT:
        return "left";
    default:
        return "";
    }
}

void playAnimation(ResourceService* resources, RenderBodyComponent* body,
                   const std::string& animationName, const std::string& framesetName)
{
    // Without this check a repeated request would call play again each time instead of letting the
    // frames run on.
    if (animationName == body->animation_name && framesetName == body->frameset_name)
        return;
    body->animation_name = animationName;
    body->frameset_name = framesetName;
    ImageSprite* sprite = body->getSprite();
    if (!sprite)
        return;
    Ref<AnimationResource> animation =
        resources ? cast<AnimationResource>(resources->get(animationName, false)) : nullptr;
    sprite->setAnimation(animation);
    sprite->play(framesetName, 1.0f);
}

void playDirectionalAnimation(ResourceService* resources, RenderBodyComponent* body,
                              const PlayerComponent* player, const std::string& name,
                              const std::string& frameset)
{
    int direction = player->_direction;
    // Checked before the names are built, since another direction has no text and would leave a
    // frame set name ending in "_".
    if (direction != PlayerComponent::DIRECTION_RIGHT &&
        direction != PlayerComponent::DIRECTION_LEFT)
        return;
    // For example, name "jump" with frame set "fall", facing left, plays "fall_left" from
    // "trevok.entities.animations.player.jump".
    std::string stem = frameset.empty() ? name : frameset;
    playAnimation(resources, body, "trevok.entities.animations.player." + name,
                  stem + "_" + getDirectionString(direction));
}

void setAnimationSpeed(RenderBodyComponent* body, int milliseconds)
{
    if (ImageSprite* sprite = body->getSprite())
        sprite->setFrameTime(milliseconds);
}

// The order matters: the push is worked out from the old facing, then the player turns, and the
// animation is chosen from the new facing.
void knockBack(vt::ResourceService* resources, const vt::TileMap* map, const vt::TileSet* tiles,
               vt::Entity* playerEntity, RenderBodyComponent* body, PlayerComponent* player,
               int32_t damage, float recordMs)
{
    // Negative y is upwards. The horizontal speed is the same positive number for both facings;
    // only dx below carries a sign.
    player->_y_speed = -4.0f;
    player->_x_speed = 2.5f;
    // A hit after the movement step (a bolt's) would otherwise leave the
    // body inside a wall behind him until the next step moved it out.
    const float dx = player->_direction == PlayerComponent::DIRECTION_LEFT ? 2.5f : -2.5f;
    // The walls are tested at the height the body will have after the move, 4 units up. Facing
    // right from x 100, a free step ends at 97.5.
    const float x = probes::stepBesideWalls(map, tiles, body->x_pos, dx, body->y_pos - 4.0f);
    // move takes an offset, so the target x is turned into a difference first.
    body->move(x - body->x_pos, -4.0f);
    body->x_pos = x; // exactly at the face, whatever the rounding
    player->turnAround();
    playDirectionalAnimation(resources, body, player, "hurt", "");
    player->_is_falling = 1;
    // A pending record is kept as it is: a further hit still throws the player but adds neither
    // damage nor time.
    if (!playerEntity->getComponent<RecentlyDamagedComponent>()) {
        playerEntity->addComponent(RecentlyDamagedComponent::Create(recordMs, damage));
        playerEntity->refresh();
    }
}

} // namespace kestrix::player_animation
