/*
 * Turns the arrow, jump and attack keys into the player's speeds, state and animation, then
 * corrects them against the tiles and entities around the body. processEntity fixes the order:
 * horizontal keys, attack, punch timer, jump, ceiling, support under the feet, contacts in front,
 * water. jump and support can end the update early, and the later steps are then skipped. The
 * steps pass results on through PlayerComponent, above all its speeds, its jumping, falling and
 * punching flags and its drop budget. The probes at the end answer what lies under, above and in
 * front of the body and change nothing.
 */
#include "game/systems/PlayerInputSystem.h"

#include "components/AttackableComponent.h"
#include "components/CollectableItemComponent.h"
#include "components/CollidableBodyComponent.h"
#include "components/DamagesPlayerComponent.h"
#include "components/HealthComponent.h"
#include "components/ParticleGeneratorComponent.h"
#include "components/PlayerComponent.h"
#include "components/ProjectileComponent.h"
#include "components/RecentlyDamagedComponent.h"
#include "components/RenderBodyComponent.h"
#include "entities/Entity.h"
#include "entities/World.h"
#include "framework/GameEvent.h"
#include "framework/GameKernel.h"
#include "game/systems/PlayerAnimation.h"
#include "game/systems/Probes.h"
#include "game/systems/Spawn.h"
#include "gfx/ClampToInt.h"
#include "gfx/SpriteRenderingService.h"
#include "platform/media/Input.h"
#include "platform/text/Text.h"
#include "scripting/AudioService.h"
#include "scripting/ContentDbService.h"
#include "scripting/GameEntityService.h"
#include "scripting/GameKeys.h"
#include "scripting/GameSessionService.h"
#include "scripting/MapHelperService.h"
#include "scripting/ResourceService.h"

#include <algorithm>
#include <cmath>

namespace kestrix {

using namespace vt;

// --- Set-up ------------------------------------------------------------------------

void PlayerInputSystem::initialize()
{
    EntityProcessingSystem::initialize();
    if (GameKernel* kernel = getKernel()) {
        _contentDb = kernel->getService<ContentDbService>();
        _resourceDb = kernel->getService<ResourceService>();
        _entityDb = kernel->getService<GameEntityService>();
        _audio = kernel->getService<AudioService>();
        _renderer = kernel->getService<SpriteRenderingService>();
        _mapHelper = kernel->getService<MapHelperService>();
        _sessionDb = kernel->getService<GameSessionService>();
    }
    // The probes read the cached _map and _tileset, not the helper, so after a change of map
    // cacheMapInternals has to run again.
    if (probes::hasMap(_mapHelper.get()))
        cacheMapInternals();
}

void PlayerInputSystem::cacheMapInternals()
{
    probes::cacheMap(_mapHelper.get(), _map, _tileset);
}

// --- One update ---------------------------------------------------------------------

void PlayerInputSystem::processEntity(Entity* entity)
{
    auto* body = entity->getComponent<RenderBodyComponent>();
    auto* player = entity->getComponent<PlayerComponent>();
    if (!body || !player)
        return;
    // Cleared here and set again by handleLeftRightMovement, so the water step at the end runs
    // only in updates with a direction key held.
    player->_inputIsActive = 0;
    // Left wins when both keys are down.
    if (Input::keyDown(VK_LEFT))
        handleLeftRightMovement(body, player, PlayerComponent::DIRECTION_LEFT);
    else if (Input::keyDown(VK_RIGHT))
        handleLeftRightMovement(body, player, PlayerComponent::DIRECTION_RIGHT);
    // Queried every frame, so a press during a punch is used up.
    if (Input::keyHit(KEY_ATTACK) && !player->_is_punching)
        attack(body, player);
    // Runs ahead of the steps that can end the update, so the punch keeps counting down during
    // drops and hits. With a delta of 16, the timer stands at 300 after the first update and 12
    // after eighteen more; the next brings it to -4 and ends the punch.
    if (player->_is_punching) {
        player->_punch_timer -= getWorld()->getDelta();
        if (player->_punch_timer < 1.0f) {
            player->_is_punching = 0;
            updatePlayerWalkingAnim(body, player);
        }
    }
    if (!jump(body, player))
        return;
    // Has to come before support: after a bumped head, support must already see the falling flag
    // and the small downward speed.
    hitCeiling(body, player);
    if (!support(entity, body, player))
        return;
    if (player->_direction == PlayerComponent::DIRECTION_RIGHT ||
        player->_direction == PlayerComponent::DIRECTION_LEFT) {
        Ref<Tile> front = getTileInFrontOfPlayer(body, player);
        // The side tested is the one the player meets: walking right he runs into the tile's left
        // side, walking left into its right side.
        bool solid =
            front && (player->_direction == PlayerComponent::DIRECTION_RIGHT ? front->collideLeft
                                                                             : front->collideRight);
        if (solid) {
            player->stand();
            player->_x_speed = 0.0f; // not pushed back
        }
        checkForCollisions(body, player, entity);
    }
    if (player->_inputIsActive)
        wade(body, player);
}

// With down held, the key starts a drop through the tile underfoot; otherwise it starts a jump or
// the one double jump. The result is false only when a drop starts, so that support does not act
// on the same tile in that update.
bool PlayerInputSystem::jump(RenderBodyComponent* body, PlayerComponent* player)
{
    if (!Input::keyHit(KEY_JUMP))
        return true;
    if (Input::keyDown(VK_DOWN) && !player->_is_falling) {
        Ref<Tile> under = getTileUnderPlayer(body);
        if (under && !under->collideDown) {
            player->_is_falling = 1;
            // The budget is in pixels: 15.45 plus the first step of 0.55 makes 16, one tile. While
            // the tile stays underfoot, support takes each new speed off it: 0.825, 1.1, 1.375 and
            // so on, which uses it up in nine updates. Without it, landOnTile would put the player
            // straight back on the platform he is leaving.
            player->_collide_timer = 15.45f;
            player->_y_speed = 0.55f;
            body->move(0.0f, 0.55f);
            playDirectionalAnimation(body, player, "jump", "");
            return false;
        }
        // With down held there is no fallback to a normal jump, whether the tile is solid from
        // below or there is no tile, as on an entity.
        return true;
    }
    if (!canJump(body))
        return true;
    // Tested first, and without asking about _is_falling, because fall sets that flag during a
    // jump as well. A player who has walked off a ledge is falling but not jumping, so neither
    // branch lets him jump in the air.
    if (player->has_double_jump && player->_is_jumping && !player->_is_double_jumping) {
        if (_audio)
            _audio->playSoundResource("trevok.sounds.double_jump");
        player->_is_double_jumping = 1;
        player->_y_speed = -JUMP_ACCELERATION;
        body->move(0.0f, -JUMP_ACCELERATION);
    } else if (!player->_is_jumping && !player->_is_falling) {
        if (_audio)
            _audio->playSoundResource("trevok.sounds.jump");
        // Up is negative. The body is moved at once, so the ceiling and support probes of this
        // same update already see it off the ground. With nothing underfoot, support then makes
        // the speed -4.725.
        player->_y_speed = -JUMP_ACCELERATION;
        body->move(0.0f, -JUMP_ACCELERATION);
        player->_is_jumping = 1;
        playDirectionalAnimation(body, player, "jump", "");
    }
    return true;
}

void PlayerInputSystem::hitCeiling(RenderBodyComponent* body, PlayerComponent* player)
{
    // canJump doubles as the ceiling test: during a jump, a tile solid from below at the head
    // means a bump.
    if (!player->_is_jumping || canJump(body))
        return;
    body->move(0.0f, -player->_y_speed); // the last vertical step taken back
    player->_y_speed = GRAVITY;
    player->_is_jumping = 0;
    // With both jump flags cleared, a double jump is no longer possible until a new jump has
    // begun.
    player->_is_double_jumping = 0;
    player->_is_falling = 1;
}

// Decides what carries the player. A tile solid from above comes first; entities are asked only
// when there is none, and gravity acts only when both are missing. False means that a hit or a
// pickup has ended the update.
bool PlayerInputSystem::support(Entity* entity, RenderBodyComponent* body, PlayerComponent* player)
{
    Ref<Tile> under = getTileUnderPlayer(body);
    if (!under || !under->collideUp) {
        Ref<ObjectBag> bodies = getEntitiesUnderPlayer(body);
        if (!bodies->isEmpty())
            return supportByEntity(bodies->get(0), entity, body, player); // no gravity now
        fall(player);
        return true;
    }
    // A player at rest on a tile leaves here, so the damage, drop and landing cases below are met
    // only while jumping or falling.
    if (!player->_is_jumping && !player->_is_falling)
        return true;
    // Asked before the speed is looked at, so a damaging tile hurts a rising player too. The
    // amount is the number in the tile's own property.
    if (Ref<Object> damage = under->getMeta("damages_player")) {
        damagePlayer(entity, body, player, int32_t(textToInt(textOf(damage))));
        return false;
    }
    if (player->_collide_timer > 0.0f) {
        // Dropping through: no cap, no landing until the budget is used up.
        player->_y_speed += GRAVITY;
        player->_collide_timer -= player->_y_speed;
    } else if (player->_y_speed > 0.0f) {
        landOnTile(body, player);
    }
    // Rising, the player passes up through the tile (one-way platforms).
    return true;
}

// Only the first entity under the feet counts.
bool PlayerInputSystem::supportByEntity(Object* first, Entity* entity, RenderBodyComponent* body,
                                        PlayerComponent* player)
{
    auto* other = dynamic_cast<Entity*>(first);
    if (!other)
        return true;
    // The order of the cases matters: an item is picked up whatever other components it has, and
    // damage from the top goes before a stomp. What passes all of them acts as a platform.
    if (other->getComponent<CollectableItemComponent>()) {
        handleCollectableItem(other, entity);
        return false;
    }
    auto* hurts = other->getComponent<DamagesPlayerComponent>();
    // An entity that hurts the player but not from its top goes on to the stomp test.
    if (hurts && hurts->collide_top_damage) {
        damagePlayer(entity, body, player, 1);
        return false;
    }
    auto* attackable = other->getComponent<AttackableComponent>();
    if (attackable && attackable->can_stomp) {
        // A stomp comes down on the enemy. Rising, the feet are in its box
        // only when the player went into it from the side: an enemy that walks
        // into him from behind knocks him back over itself. He flies on.
        if (player->_y_speed > 0.0f)
            stomp(other, body, player);
        else
            fall(player);
        return true;
    }
    // At speed 0 or rising, nothing is changed and no gravity is added; this is what lets a player
    // rest on a box.
    if (player->_y_speed > 0.0f) {
        const auto* box = other->getComponent<CollidableBodyComponent>();
        player->_y_speed = 0.0f;
        player->_is_falling = 0;
        player->_is_jumping = 0;
        player->_is_double_jumping = 0;
        updatePlayerWalkingAnim(body, player);
        float feet = body->y_pos + 16.0f;
        // Comparing whole pixels keeps a resting player from being moved again and again. With the
        // box top at 100 and feet at 103.2, he is set to 100, which is not strictly inside the
        // box, so gravity pulls once more. At 100.275 he is inside again, the speed goes to 0,
        // both floors are 100 and he stays there.
        if (std::floor(feet) != std::floor(box->y_pos))
            body->move(0.0f, box->y_pos - feet); // feet on the box's top
    }
    return true;
}

void PlayerInputSystem::fall(PlayerComponent* player)
{
    player->_y_speed += GRAVITY;
    // Set whichever way the player moves, so a rising player normally carries both the jumping and
    // the falling flag. Code that wants to know the direction has to look at _y_speed.
    player->_is_falling = 1;
    // From rest, the speed grows by 0.275 an update: 3.85 after fourteen, and the fifteenth would
    // give 4.125, which is cut to 4.
    if (!(player->_y_speed < MAX_FALL_SPEED))
        player->_y_speed = MAX_FALL_SPEED;
}

void PlayerInputSystem::landOnTile(RenderBodyComponent* body, PlayerComponent* player)
{
    player->_collide_timer = 0.0f;
    player->_is_falling = 0;
    player->_is_jumping = 0;
    player->_is_double_jumping = 0;
    player->_y_speed = 0.0f;
    // The distance sunk into the tile below the body's own row: at y_pos 35.2 it is 3.2, and the
    // move at the end puts the body at 32, its feet on the tile top at 48.
    float offset = std::fmod(body->y_pos, 16.0f);
    updatePlayerWalkingAnim(body, player);
    body->move(0.0f, -offset); // onto the tile grid
}

void PlayerInputSystem::wade(RenderBodyComponent* body, PlayerComponent* player)
{
    if (!_map)
        return;
    // Layer 2 is read at the cell of the body's top-left corner. Values 0 and 1 give index -1 and
    // 0 and end the step; 2 is the first that can be water.
    int index =
        int(_map->getTile(2, clampToInt(body->x_pos / 16.0f), clampToInt(body->y_pos / 16.0f))) - 1;
    if (index <= 0)
        return; // unlike layer 0, the first tile counts as no water
    Ref<Tile> water = _tileset ? _tileset->getTileInfo(index) : nullptr;
    Ref<Object> meta = water ? water->getMeta("water_height") : nullptr;
    int height = meta ? int(textToInt(textOf(meta))) : 0;
    if (height == 0)
        return;
    // A new splash is spawned in each update that gets this far, whatever the player's speed.
    if (Entity* e = spawnTemplate(_contentDb.get(), "water_splash")) {
        if (auto* generator = e->getComponent<ParticleGeneratorComponent>()) {
            generator->x_pos = body->x_pos + 7.0f;
            // The height is measured upwards from the feet: with y_pos 64 and height 10, the
            // splash appears at 70.
            generator->y_pos = body->y_pos + 16.0f - float(height);
        }
    }
    // The walking state goes with the cap, so the next update adds the walking step and not the
    // running one: 1.1 becomes 1.137 and is cut again here.
    if (player->_x_speed > MAX_WATER_WALK_SPEED) {
        player->_state = PlayerComponent::STATE_WALKING;
        setAnimationSpeed(body, 200);
        player->_x_speed = MAX_WATER_WALK_SPEED;
    }
}

// --- Horizontal movement -----------------------------------------------------------------

void PlayerInputSystem::handleLeftRightMovement(RenderBodyComponent* body, PlayerComponent* player,
                                                uint8_t direction)
{
    player->_inputIsActive = 1;
    if (direction == player->_direction) {
        handleWalking(body, player);
        return;
    }
    // handleBraking ignores the standing state, so the walk itself begins in the next update, when
    // key and direction agree.
    if (player->_state == PlayerComponent::STATE_STANDING)
        player->turnAround(); // a standing player only turns in this frame
    handleBraking(body, player);
}

void PlayerInputSystem::handleWalking(RenderBodyComponent* body, PlayerComponent* player)
{
    switch (player->_state) {
    case PlayerComponent::STATE_STANDING:
        player->_state = PlayerComponent::STATE_WALKING;
        player->_x_speed += WALK_ACCELERATION;
        playDirectionalAnimation(body, player, "walk", "");
        setAnimationSpeed(body, 200);
        break;
    case PlayerComponent::STATE_WALKING:
        player->_x_speed += WALK_ACCELERATION;
        // Counting these steps alone, a player from rest needs 43 updates of 0.037 to reach the
        // limit (1.591 against 1.5625) and start running.
        if (!(player->_x_speed < MAX_WALK_SPEED)) {
            player->_state = PlayerComponent::STATE_RUNNING;
            setAnimationSpeed(body, 60);
        }
        break;
    case PlayerComponent::STATE_RUNNING:
        player->_x_speed += RUN_ACCELERATION;
        player->clampXSpeed(MAX_RUN_SPEED);
        break;
    default:
        break;
    }
}

// Slows a player whose key points against his motion. The direction stays the old one until he is
// almost still, so he slides on before he turns.
void PlayerInputSystem::handleBraking(RenderBodyComponent* body, PlayerComponent* player)
{
    if (player->_state != PlayerComponent::STATE_WALKING &&
        player->_state != PlayerComponent::STATE_RUNNING)
        return;
    player->_x_speed -= BRAKE_SPEED;
    // BRAKE_SPEED is both the step and the limit for turning. A speed of 2.0 becomes 1.898 and he
    // still runs; 1.0 becomes 0.898 and he walks; 0.2 becomes 0.098, not above the limit, and he
    // turns round.
    if (BRAKE_SPEED < player->_x_speed && player->_x_speed < MAX_WALK_SPEED) {
        setAnimationSpeed(body, 200);
        player->_state = PlayerComponent::STATE_WALKING;
    } else if (player->_x_speed <= BRAKE_SPEED) {
        player->turnAround(); // state and the little speed left stay
        playDirectionalAnimation(body, player, "walk", "");
        setAnimationSpeed(body, 300);
    }
}

// Rebuilds state and animation from the horizontal speed alone, after a punch or a landing has
// replaced them. The walk and run limit is the one in handleWalking, so a player who lands at
// running speed goes on running.
void PlayerInputSystem::updatePlayerWalkingAnim(RenderBodyComponent* body, PlayerComponent* player)
{
    if (player->_x_speed == 0.0f) {
        player->_state = PlayerComponent::STATE_STANDING;
        playDirectionalAnimation(body, player, "idle", "");
    } else if (player->_x_speed < MAX_WALK_SPEED) {
        playDirectionalAnimation(body, player, "walk", "");
        player->_state = PlayerComponent::STATE_WALKING;
        setAnimationSpeed(body, 200);
    } else {
        player->_state = PlayerComponent::STATE_RUNNING;
        playDirectionalAnimation(body, player, "walk", "");
        setAnimationSpeed(body, 60);
    }
}

// --- Attacks, contacts and pickups ------------------------------------------------------

void PlayerInputSystem::attack(RenderBodyComponent* body, PlayerComponent* player)
{
    playDirectionalAnimation(body, player, "attack1", "punch");
    // Set before anything is spawned, so the punch runs its time and hits what is in front even
    // when no projectile appears.
    player->_is_punching = 1;
    player->_punch_timer = 300.0f + getWorld()->getDelta(); // the step below takes it back
    const bool shuriken = player->has_shuriken != 0;
    Entity* shot = spawnTemplate(_contentDb.get(),
                                 shuriken ? "projectile_shuriken" : "projectile_punch_fireball");
    if (!shot)
        return; // a missing template throws nothing
    auto* shotBody = shot->getComponent<RenderBodyComponent>();
    auto* projectile = shot->getComponent<ProjectileComponent>();
    if (!shotBody || !projectile)
        return;
    const bool left = player->_direction == PlayerComponent::DIRECTION_LEFT;
    if (shuriken) {
        // The shot starts at the body's near edge: at x_pos 100 a shuriken leaves from 100 to the
        // left and from 116 to the right; the fireball below uses 100 and 106.
        shotBody->x_pos = left ? body->x_pos : body->x_pos + 16.0f;
        if (left)
            shotBody->rotation_speed = -shotBody->rotation_speed;
    } else {
        shotBody->x_pos = left ? body->x_pos : body->x_pos + 6.0f;
        if (left)
            shotBody->frame = 1;
    }
    projectile->x_velocity = left ? -3.0f : 3.0f;
    shotBody->y_pos = body->y_pos + 8.0f;
}

void PlayerInputSystem::checkForCollisions(RenderBodyComponent* body, PlayerComponent* player,
                                           Entity* playerEntity)
{
    Ref<ObjectBag> front = getCollidableEntitiesInFrontOfPlayer(body, player);
    for (int i = 0; i < front->getSize(); ++i) {
        auto* e = dynamic_cast<Entity*>(front->get(i));
        if (!e)
            continue;
        // For as long as the punch lasts, touching an entity neither hurts the player, picks
        // anything up nor stops him. An entity that still has a damage record is passed over, so
        // the punch does not renew it in each update.
        if (player->_is_punching) {
            // A punch damages whatever it reaches, items and obstacles too.
            if (!e->getComponent<RecentlyDamagedComponent>())
                damageEntity(e, 1, false);
            continue;
        }
        if (e->getComponent<DamagesPlayerComponent>()) {
            damagePlayer(playerEntity, body, player, 1);
            // One hit ends the search; entities later in the bag get no turn in this update.
            return;
        }
        if (e->getComponent<CollectableItemComponent>()) {
            handleCollectableItem(e, playerEntity);
            continue;
        }
        if (!obstacleAhead(e, body, player))
            continue;
        player->stand();
        player->_x_speed = 0.0f;
        playDirectionalAnimation(body, player, "idle", "");
    }
}

// The probe in front reaches back over the player's own width, so a box
// the player has walked into (during a punch, or pushed by a knock-back)
// counts as in front whichever way the player faces; an obstacle only stops
// the player from walking further into it, never out of it.
bool PlayerInputSystem::obstacleAhead(Entity* e, const RenderBodyComponent* body,
                                      const PlayerComponent* player)
{
    auto* box = e->getComponent<CollidableBodyComponent>();
    // An entity without a box has no middle to compare and stops the player in both directions.
    if (!box)
        return true;
    // Example: a player at 100 has his middle at 108. A box at 112, 16 wide, has its middle at
    // 120, so it stops him when he faces right and lets him go when he faces left. Equal middles
    // count as ahead both ways.
    const float middle = box->x_pos + box->width / 2.0f, own = body->x_pos + 8.0f;
    return player->_direction == PlayerComponent::DIRECTION_LEFT ? middle <= own : middle >= own;
}

void PlayerInputSystem::stomp(Entity* enemy, RenderBodyComponent* body, PlayerComponent* player)
{
    // The component is used unchecked: a caller must have made sure it is there, as
    // supportByEntity does.
    float bounce = enemy->getComponent<AttackableComponent>()->stomp_bounce;
    if (bounce != 0.0f) {
        player->_y_speed = -bounce;
        body->move(0.0f, -bounce);
        // The jumping flag makes a double jump possible out of the bounce, unless one was already
        // used since the last landing.
        player->_is_jumping = 1; // falling and double-jump flags stay as they were
        playDirectionalAnimation(body, player, "jump", "");
    }
    // Twice a punch's damage, and unlike a punch it is recorded even while an earlier record is
    // still on the enemy.
    damageEntity(enemy, 2, true);
}

void PlayerInputSystem::damageEntity(Entity* entity, int32_t damage, bool stomped)
{
    Ref<RecentlyDamagedComponent> record = RecentlyDamagedComponent::Create(500.0f, damage);
    record->was_stomped = stomped ? 1 : 0;
    entity->addComponent(record); // replaces one that is there
    entity->refresh();
}

// Damaging tiles come here with their own amount, contacts with entities with 1.
void PlayerInputSystem::damagePlayer(Entity* playerEntity, RenderBodyComponent* body,
                                     PlayerComponent* player, int32_t damage)
{
    player_animation::knockBack(_resourceDb.get(), _map.get(), _tileset.get(), playerEntity, body,
                                player, damage, 400.0f);
}

// Applies the item by its type and then deletes it, also when the type is unknown or a health item
// meets a player without health. Something that is not collectable is left alone.
void PlayerInputSystem::handleCollectableItem(Entity* item, Entity* playerEntity)
{
    auto* collectable = item->getComponent<CollectableItemComponent>();
    auto* player = playerEntity->getComponent<PlayerComponent>();
    auto* health = playerEntity->getComponent<HealthComponent>();
    if (!collectable)
        return;
    if (collectable->single_use && _sessionDb)
        _sessionDb->setInt("trevok.powerups." + collectable->session_identifier, 1);
    const std::string& type = collectable->item_type;
    // Called only by the types that count as collected; health_restore does not.
    auto count = [&] {
        if (_sessionDb)
            _sessionDb->setInt("stats.items_collected",
                               _sessionDb->getInt("stats.items_collected") + 1);
    };
    bool healthChanged = false;
    if (type == "earth_artifact" || type == "wind_artifact" || type == "fire_artifact" ||
        type == "water_artifact") {
        count();
        // Nothing on the player changes for an artifact; the event carries the item and is fired
        // before the item is deleted below.
        GameEvent::fireEvent("ARTIFACT_COLLECTED", Ref<Object>(item), nullptr);
    } else if (type == "shuriken") {
        count();
        if (player)
            player->has_shuriken = 1;
    } else if (type == "double_jump") {
        count();
        if (player)
            player->has_double_jump = 1;
    } else if (type == "health_increase" && health) {
        count();
        // Two health points make one heart. From 6, the maximum goes to 8, so the new heart is
        // number 4, drawn at x = 3 * 12 + 2 = 38.
        health->max_health += 2;
        health->current_health = health->max_health;
        int hearts = health->max_health / 2;
        RenderGroup* ui = _renderer ? _renderer->getGroup("ui") : nullptr;
        if (ui && _resourceDb) {
            Ref<ImageSprite> heart = ImageSprite::Create(
                _resourceDb->getImage("trevok.ui.health_indicator"), (hearts - 1) * 12 + 2, 2);
            heart->ignoreCamera(1);
            // The name continues the numbering, so the loop below finds the new heart with the old
            // ones and sets them all to frame 0, since health is now full.
            ui->add(heart, "heart_" + intToText(hearts));
            for (int k = 1; k <= hearts; ++k)
                if (auto* sprite = dynamic_cast<ImageSprite*>(ui->get("heart_" + intToText(k))))
                    sprite->setFrame(0);
        }
        healthChanged = true;
    } else if (type == "health_restore" && health) {
        // At 5 of 6, one point is gained, not two.
        health->current_health = std::min(health->current_health + 2, health->max_health);
        healthChanged = true;
    }
    // The record also makes the health system store both values in the session and, with health
    // above 0, fire "PLAYER_DAMAGED", so a listener can meet that event with a damage of 0.
    if (healthChanged) {
        // A record of no damage: the health system redraws the hearts.
        playerEntity->addComponent(RecentlyDamagedComponent::Create(5.0f, 0));
        playerEntity->refresh();
    }
    getWorld()->deleteEntity(item);
    getWorld()->refreshEntity(item);
}

// --- Animations ------------------------------------------------------------------------------

void PlayerInputSystem::playAnimation(RenderBodyComponent* body, const std::string& animationName,
                                      const std::string& framesetName)
{
    player_animation::playAnimation(_resourceDb.get(), body, animationName, framesetName);
}

void PlayerInputSystem::playDirectionalAnimation(RenderBodyComponent* body, PlayerComponent* player,
                                                 const std::string& name,
                                                 const std::string& frameset)
{
    player_animation::playDirectionalAnimation(_resourceDb.get(), body, player, name, frameset);
}

std::string PlayerInputSystem::getDirectionString(int direction) const
{
    return player_animation::getDirectionString(direction);
}

void PlayerInputSystem::setAnimationSpeed(RenderBodyComponent* body, int milliseconds)
{
    player_animation::setAnimationSpeed(body, milliseconds);
}

// --- Probes ----------------------------------------------------------------------------------

Ref<Tile> PlayerInputSystem::tileAt(int column, int row) const
{
    return probes::floorTile(_map.get(), _tileset.get(), column, row); // no cached map: no tile
}

Ref<Tile> PlayerInputSystem::getTileUnderPlayer(RenderBodyComponent* body)
{
    // Only the column under the body's middle counts, so a player may overhang an edge by nearly
    // half his width. At x_pos 104 and y_pos 32 the cell is column 7, row 3.
    return tileAt(clampToInt((body->x_pos + 8.0f) / 16.0f), clampToInt(body->y_pos / 16.0f + 1.0f));
}

Ref<Tile> PlayerInputSystem::getTileAbovePlayer(RenderBodyComponent* body)
{
    // One pixel inside the top of the body, not above it: a ceiling is noticed once the head has
    // entered its tile, and hitCeiling then moves the body out again.
    return tileAt(clampToInt((body->x_pos + 8.0f) / 16.0f),
                  clampToInt((body->y_pos + 1.0f) / 16.0f));
}

Ref<Tile> PlayerInputSystem::getTileInFrontOfPlayer(RenderBodyComponent* body,
                                                    PlayerComponent* player)
{
    int row = clampToInt(body->y_pos / 16.0f);
    switch (player->_direction) {
    case PlayerComponent::DIRECTION_RIGHT:
        // This is the column just past the right edge, and the left case takes the pixel just
        // before the left edge. At x_pos 32 they are columns 3 and 1.
        return tileAt(clampToInt(body->x_pos / 16.0f + 1.0f), row);
    case PlayerComponent::DIRECTION_LEFT:
        return tileAt(clampToInt((body->x_pos - 1.0f) / 16.0f), row);
    default:
        return _map && _tileset ? _tileset->getTileInfo(0) : nullptr; // the value 0
    }
}

bool PlayerInputSystem::canJump(RenderBodyComponent* body)
{
    Ref<Tile> above = getTileAbovePlayer(body);
    return !above || !above->collideDown;
}

Ref<ObjectBag> PlayerInputSystem::getEntitiesUnderPlayer(RenderBodyComponent* body)
{
    const float x = body->x_pos;
    const float feet = body->y_pos + 16.0f;
    // The two points lie 4 pixels in from each side, at 104 and 112 for x_pos 100, so a box that
    // only grazes the body's edge does not carry the player. Feet exactly level with a box's top
    // are not yet on it.
    return probes::collidablesWhere(_entityDb.get(), [&](const CollidableBodyComponent* b) {
        return probes::spansEither(b, x + 4.0f, x + 12.0f) && b->y_pos < feet &&
               feet < b->y_pos + b->height;
    });
}

Ref<ObjectBag> PlayerInputSystem::getCollidableEntitiesInFrontOfPlayer(RenderBodyComponent* body,
                                                                       PlayerComponent* player)
{
    float p1 = 0.0f, p2 = 0.0f;
    if (player->_direction == PlayerComponent::DIRECTION_RIGHT) {
        // At x_pos 100.4 the columns are 101 and 116 facing right, 100 and 115 facing left.
        p1 = std::floor(body->x_pos + 1.0f);
        p2 = std::floor(body->x_pos + 16.0f);
    } else if (player->_direction == PlayerComponent::DIRECTION_LEFT) {
        p1 = std::floor(body->x_pos);
        p2 = std::floor(body->x_pos + 15.0f);
    }
    const float top = std::floor(body->y_pos);
    const float bottom = std::floor(body->y_pos + 16.0f);
    return probes::collidablesWhere(_entityDb.get(), [&](const CollidableBodyComponent* b) {
        // The box has to fit wholly into the player's 16 pixels of height, so a taller one never
        // matches. A platform he stands on reaches below his feet and so does not block his walk.
        return probes::spansEither(b, p1, p2) && b->y_pos >= top && b->y_pos + b->height <= bottom;
    });
}

bool PlayerInputSystem::isEntityBodyInArea(const CollidableBodyComponent* box, float x, float y,
                                           float width, float height) const
{
    // Touching is enough: a box from 0 to 16 is in an area that starts at 16.
    return box->x_pos + box->width >= x && box->x_pos <= x + width &&
           box->y_pos + box->height >= y && box->y_pos <= y + height;
}

} // namespace kestrix
