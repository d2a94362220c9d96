#include "drive/Pilot.h"

#include "components/CollidableBodyComponent.h"
#include "components/HealthComponent.h"
#include "components/PlayerComponent.h"
#include "components/RenderBodyComponent.h"
#include "components/ZoneTeleporterComponent.h"
#include "entities/Entity.h"
#include "entities/EntityManager.h"
#include "entities/World.h"
#include "gfx/Rectangle2D.h"
#include "gfx/cameras/RenderCamera.h"
#include "platform/media/Input.h"
#include "scripting/actions/ShowMessageBoxAction.h"

#include <cmath>

namespace kxdrive {

using namespace vt;
using namespace kestrix;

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

bool Pilot::onGround() const
{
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
    for (int k : {VK_LEFT, VK_RIGHT, VK_UP})
        if (k != vk)
            Input::feedKey(k, false);
    if (vk)
        Input::feedKey(vk, true);
}

void Pilot::travel(int direction)
{
    hold(direction > 0 ? VK_RIGHT : VK_LEFT);
    const float now = x();
    stuck = std::fabs(now - lastX) < 0.01f && onGround() ? stuck + 1 : 0;
    lastX = now;
    if (stuck < 4 || cooldown > 0) {
        --cooldown;
        return;
    }
    // Against the zone's own wall the player waits for its teleporter.
    const Rectangle2D* zone = _game._renderingService->getCamera()->getBounds();
    if (direction < 0 ? now < zone->_position->_xPos + 8
                      : now + 16 > zone->_position->_xPos + zone->_width - 8)
        return;
    Entity* e = ahead(direction);
    tapKey(e && e->getComponent<HealthComponent>() ? 'D' : 'S');
    cooldown = 32;
    stuck = 0;
}

} // namespace kxdrive
