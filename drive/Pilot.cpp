/*
 * Reads the running game's entities, camera and tiles afresh on each question and answers with
 * keys held or tapped. The queries tell what is ahead, within reach or in the way; steer, fight
 * and travel turn that into the input of one frame, so they are meant to be called once a frame
 * with the game stepped in between. From one frame to the next only lastX, stuck and cooldown are
 * kept, and the moves share them: a punch in fight also delays the next jump in travel.
 */
#include "drive/Pilot.h"

#include "components/CollidableBodyComponent.h"
#include "components/DamagesPlayerComponent.h"
#include "components/HealthComponent.h"
#include "components/PlayerComponent.h"
#include "components/RenderBodyComponent.h"
#include "components/ZoneTeleporterComponent.h"
#include "entities/Entity.h"
#include "entities/EntityManager.h"
#include "entities/World.h"
#include "game/systems/Probes.h"
#include "gfx/Rectangle2D.h"
#include "gfx/cameras/RenderCamera.h"
#include "gfx/tilemap/TileMap.h"
#include "gfx/tilemap/TileSet.h"
#include "platform/media/Input.h"
#include "scripting/GameKeys.h"
#include "scripting/actions/ShowMessageBoxAction.h"

#include <algorithm>
#include <cmath>

namespace kxdrive {

using namespace vt;
using namespace kestrix;

// Press and release are both fed before the next frame is stepped, and a key that was being held
// ends up released.
void tapKey(int vk)
{
    Input::feedKey(vk, true);
    Input::feedKey(vk, false);
}

Entity* Pilot::player() const
{
    return _game._entityService->getEntityByTag("player");
}

RenderBodyComponent* Pilot::body() const
{
    Entity* p = player();
    return p ? p->getComponent<RenderBodyComponent>() : nullptr;
}

PlayerComponent* Pilot::state() const
{
    Entity* p = player();
    return p ? p->getComponent<PlayerComponent>() : nullptr;
}

float Pilot::x() const
{
    return body() ? body()->x_pos : -1.0f;
}

float Pilot::y() const
{
    return body() ? body()->y_pos : -1.0f;
}

float Pilot::left() const
{
    return _game._renderingService->getCamera()->getBounds()->_position->_xPos;
}

float Pilot::top() const
{
    return _game._renderingService->getCamera()->getBounds()->_position->_yPos;
}

bool Pilot::onGround() const
{
    // Also false without a player, so callers need no null check of their own.
    return state() && !state()->_is_jumping && !state()->_is_falling;
}

int64_t Pilot::session(const std::string& key) const
{
    return _game._sessionDbService->getInt(key);
}

bool Pilot::playing() const
{
    return _game.topName() == "GameplayScreen" && player();
}

ShowMessageBoxAction* Pilot::textBox() const
{
    for (const Ref<BackgroundAction>& a : _game._backgroundActionsService->getActions())
        if (auto* box = dynamic_cast<ShowMessageBoxAction*>(a.get()))
            return box;
    return nullptr;
}

Entity* Pilot::ahead(int direction) const
{
    ObjectBag* all = _game._entityService->getWorld()->getEntityManager()->getActiveEntities();
    for (int i = 0; i < all->getSize(); ++i) {
        auto* e = dynamic_cast<Entity*>(all->get(i));
        auto* b = e ? e->getComponent<CollidableBodyComponent>() : nullptr;
        if (!b || e == player())
            continue;
        // With the player at x 100, going right takes a box whose left edge is from 100 to 124,
        // going left one whose right edge is from 92 to 102. The right side reaches further
        // because x is the left edge of a player 16 px wide.
        const float px = x(), py = body()->y_pos;
        const bool inRow = b->y_pos < py + 16 && py < b->y_pos + b->height;
        const bool near = direction > 0
                              ? b->x_pos >= px && b->x_pos <= px + 24
                              : b->x_pos + b->width <= px + 2 && b->x_pos + b->width >= px - 8;
        if (inRow && near)
            return e;
    }
    return nullptr;
}

Entity* Pilot::enemyAhead(int direction, float range) const
{
    ObjectBag* all = _game._entityService->getWorld()->getEntityManager()->getActiveEntities();
    const float px = x(), py = y();
    for (int i = 0; i < all->getSize(); ++i) {
        auto* e = dynamic_cast<Entity*>(all->get(i));
        auto* b = e ? e->getComponent<CollidableBodyComponent>() : nullptr;
        auto* h = e ? e->getComponent<HealthComponent>() : nullptr;
        if (!b || !h || h->current_health <= 0 || e == player() ||
            !e->getComponent<DamagesPlayerComponent>())
            continue;
        if (!(b->y_pos <= py + 8 && py + 8 <= b->y_pos + b->height))
            continue; // a shot flies at the player's middle
        // The gap lies between the facing edges: with the player at 100 and an enemy's left edge
        // at 130 it is 130 - 116 = 14. Down to -8 is let through, so an enemy slightly overlapping
        // the player still counts.
        const float gap = direction > 0 ? b->x_pos - (px + 16) : px - (b->x_pos + b->width);
        if (gap > -8 && gap <= range &&
            clearShot(direction, direction > 0 ? b->x_pos : b->x_pos + b->width))
            return e;
    }
    return nullptr;
}

bool Pilot::clearShot(int direction, float to) const
{
    TileMap* map = _game._mapHelperService->getCurrentTilemap();
    TileSet* tiles = _game._mapHelperService->getCurrentTileset();
    // Without a map or tiles there is no wall to find, so the way counts as clear.
    if (!map || !tiles)
        return true;
    const int row = int((y() + 8.0f + 5.0f) / 16.0f); // where a shot looks for walls
    // Steps of 8 px, half a tile, from the player's middle cannot skip a tile. Only the side that
    // a shot meets matters: the left side of a tile when it flies right.
    for (float at = x() + 8.0f; direction > 0 ? at < to : at > to; at += direction * 8.0f) {
        Ref<Tile> t = probes::floorTile(map, tiles, int(at / 16.0f), row);
        if (t && (direction > 0 ? t->collideLeft : t->collideRight))
            return false;
    }
    return true;
}

bool Pilot::boxBefore(Entity* enemy) const
{
    // The enemy must have a collidable body, as those returned by enemyAhead do.
    auto* target = enemy->getComponent<CollidableBodyComponent>();
    ObjectBag* all = _game._entityService->getWorld()->getEntityManager()->getActiveEntities();
    const float px = x(), py = y();
    for (int i = 0; i < all->getSize(); ++i) {
        auto* e = dynamic_cast<Entity*>(all->get(i));
        auto* b = e ? e->getComponent<CollidableBodyComponent>() : nullptr;
        if (!b || e == enemy || e == player() ||
            !(b->y_pos <= py + 8 && py + 8 <= b->y_pos + b->height))
            continue;
        // The span runs between the two left edges, whichever side the enemy is on. With the
        // player at 100 and the enemy at 180, a box from 120 to 136 is in the way and one starting
        // at 180 is not.
        const float lo = std::min(px, target->x_pos), hi = std::max(px, target->x_pos);
        if (b->x_pos + b->width > lo && b->x_pos < hi)
            return true;
    }
    return false;
}

bool Pilot::doorTeleporter() const
{
    ObjectBag* all = _game._entityService->getWorld()->getEntityManager()->getActiveEntities();
    for (int i = 0; i < all->getSize(); ++i)
        if (auto* e = dynamic_cast<Entity*>(all->get(i)))
            if (auto* t = e->getComponent<ZoneTeleporterComponent>();
                t && t->target_level == "trevok.levels.tower_of_doom")
                return true;
    return false;
}

void Pilot::hold(int vk)
{
    // The other keys go up before the wanted one goes down, so Left and Right are not down
    // together. With 0 all three are released.
    for (int k : {VK_LEFT, VK_RIGHT, VK_UP})
        if (k != vk)
            Input::feedKey(k, false);
    if (vk)
        Input::feedKey(vk, true);
}

bool Pilot::steer(float target)
{
    PlayerComponent* s = state();
    if (!s)
        return false;
    // Velocity with a sign, positive to the right, made from the speed and the side faced.
    const float v = s->_direction == PlayerComponent::DIRECTION_RIGHT ? s->_x_speed : -s->_x_speed;
    const float dx = target - x();
    // Being near is not enough: a player running through the target would pass this test without
    // the speed limit. In the air it still answers false, and the caller goes on asking.
    if (std::fabs(dx) <= 2.0f && std::fabs(v) < 0.05f) {
        release();
        return onGround();
    }
    // Released, a walk slows by 0.0547 a frame: this far it still goes.
    const float coast = v * v / (2.0f * 0.0547f) + std::fabs(v);
    // At a speed of 1 the coast is 1 / 0.1094 + 1, about 10.1 px: with 12 px to go the key stays
    // held, with 10 it is released. A player moving away from the target keeps pushing back
    // towards it.
    const bool pushing = dx > 0 ? !(v > 0 && coast >= dx) : !(v < 0 && coast >= -dx);
    pushing ? hold(dx > 0 ? VK_RIGHT : VK_LEFT) : release();
    // Held against something that does not give way (a sign, a step): over it.
    stuck = pushing && std::fabs(x() - lastX) < 0.01f && onGround() ? stuck + 1 : 0;
    lastX = x();
    if (stuck >= 4) {
        tapKey(KEY_JUMP);
        stuck = 0;
    }
    return false;
}

bool Pilot::fight()
{
    PlayerComponent* s = state();
    if (!s || !onGround())
        return false;
    const float reach = s->has_shuriken ? 140.0f : 24.0f;
    for (int direction : {+1, -1}) {
        // The long reach counts only on the side faced, where a _direction of 0 is taken as right.
        // Behind the player it is 24 px even with the shuriken.
        Entity* enemy =
            enemyAhead(direction, (direction > 0) == (s->_direction == 0) ? reach : 24.0f);
        if (!enemy || boxBefore(enemy))
            continue; // a shot stops at the first box: walk on (an item is taken so)
        const uint8_t facing =
            direction > 0 ? PlayerComponent::DIRECTION_RIGHT : PlayerComponent::DIRECTION_LEFT;
        // Turning uses up this call, and the punch waits for a later one that finds the player
        // facing the enemy. Returning true keeps advance from walking on meanwhile.
        if (s->_direction != facing) {
            hold(direction > 0 ? VK_RIGHT : VK_LEFT); // turn first
            return true;
        }
        release();
        // The count falls on each call that gets here, even during a punch. From 36 it drops below
        // 0 on the 37th call, and until then the player stands and waits.
        if (--cooldown < 0 && !s->_is_punching) {
            tapKey(KEY_ATTACK);
            cooldown = 36; // a hit's record lasts 500 ms
        }
        return true;
    }
    return false;
}

void Pilot::advance(int direction)
{
    // travel would hold the direction again and undo the release or the turn that fight has just
    // made, so it runs only when there is nothing to fight.
    if (!fight())
        travel(direction);
}

void Pilot::travel(int direction)
{
    hold(direction > 0 ? VK_RIGHT : VK_LEFT);
    const float now = x();
    stuck = std::fabs(now - lastX) < 0.01f && onGround() ? stuck + 1 : 0;
    lastX = now;
    // A block has to last four calls and the cooldown has to be used up; otherwise the key would
    // be tapped on each frame spent against the obstacle.
    if (stuck < 4 || cooldown > 0) {
        --cooldown;
        return;
    }
    // Against the zone's own wall the player waits for its teleporter.
    const Rectangle2D* zone = _game._renderingService->getCamera()->getBounds();
    // In a zone from 0 to 320 this holds for x below 8 going left and above 296 going right. The
    // direction key stays held.
    if (direction < 0 ? now < zone->_position->_xPos + 8
                      : now + 16 > zone->_position->_xPos + zone->_width - 8)
        return;
    Entity* e = ahead(direction);
    // Without an entity ahead the obstacle is taken for part of the map and jumped.
    tapKey(e && e->getComponent<HealthComponent>() ? KEY_ATTACK : KEY_JUMP);
    cooldown = 32;
    stuck = 0;
}

} // namespace kxdrive
