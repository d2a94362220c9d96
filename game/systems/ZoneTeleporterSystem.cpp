/*
 * Compares one entity's position with the teleporter components in the world and turns the first
 * match into a background action. A match with a target level records the move in the session and
 * makes a ChangeLevelAction; one without makes a ChangeZoneAction. The action receives the
 * teleporter's data before the component leaves its owner.
 */
#include "game/systems/ZoneTeleporterSystem.h"

#include "components/RenderBodyComponent.h"
#include "components/ZoneTeleporterComponent.h"
#include "entities/ComponentTypeManager.h"
#include "entities/Entity.h"
#include "entities/SystemManager.h"
#include "entities/World.h"
#include "framework/GameKernel.h"
#include "platform/media/Input.h"
#include "platform/reflect/Class.h"
#include "scripting/actions/ZoneChangeActions.h"

namespace kestrix {

using namespace vt;

// Without a kernel the services stay null, so processEntity tests each one it uses.
void ZoneTeleporterSystem::initialize()
{
    EntityProcessingSystem::initialize();
    if (GameKernel* kernel = getKernel()) {
        _entityDb = kernel->getService<GameEntityService>();
        _backgroundActions = kernel->getService<BackgroundActionsService>();
        _renderer = kernel->getService<SpriteRenderingService>();
        _screenManager = kernel->getService<ScreenManagerService>();
        _sessionDb = kernel->getService<GameSessionService>();
    }
}

void ZoneTeleporterSystem::processEntity(Entity* entity)
{
    auto* body = entity->getComponent<RenderBodyComponent>();
    ObjectBag* all =
        _entityDb ? _entityDb->getEntitiesWithComponent(
                        ComponentTypeManager::getTypeFor(ZoneTeleporterComponent::staticClass()))
                  : nullptr;
    if (!body || !all)
        return;
    const float x = body->x_pos, y = body->y_pos;
    for (int i = 0; i < all->getSize(); ++i) {
        auto* owner = dynamic_cast<Entity*>(all->get(i));
        Ref<ZoneTeleporterComponent> t(owner ? owner->getComponent<ZoneTeleporterComponent>()
                                             : nullptr);
        if (!t)
            continue;
        // The far edges are excluded: with x_pos 100 and width 32, x matches from 100 up to but
        // not including 132, so two areas side by side never both claim a point.
        bool inside = float(t->x_pos) <= x && x < float(t->x_pos + t->width) &&
                      float(t->y_pos) <= y && y < float(t->y_pos + t->height);
        if (!inside || (t->requires_input && !Input::keyDown(VK_UP)))
            continue;
        Ref<BackgroundAction> action;
        if (!t->target_level.empty()) {
            if (_sessionDb) {
                // The copy must come before the set, or the previous level would be recorded as
                // the new one.
                _sessionDb->copy("player.current_level", "player.previous_level");
                _sessionDb->set("player.current_level", box(t->target_level));
                // A player_x or player_y of 0 counts as not given. With a target zone, player_x 64
                // and player_y 0, the zone and start_x are written and start_y keeps its old
                // value; with player_x 0 none of the three changes.
                if (!t->target_zone.empty() && t->player_x != 0) {
                    _sessionDb->set("player.current_zone", box(t->target_zone));
                    _sessionDb->setInt("player.start_x", t->player_x);
                    if (t->player_y != 0)
                        _sessionDb->setInt("player.start_y", t->player_y);
                }
            }
            // Only a level change switches player input off; a zone change leaves it running.
            if (const Class* input = Class::forName("PlayerInputSystem"))
                if (EntitySystem* system = getWorld()->getSystemManager()->getSystem(input))
                    system->disableSystem();
            Ref<ChangeLevelAction> change(new ChangeLevelAction());
            change->setTeleporterData(t.get());
            action = change;
        } else {
            Ref<ChangeZoneAction> change(new ChangeZoneAction());
            change->setTeleporterData(t.get());
            action = change;
        }
        if (_backgroundActions)
            _backgroundActions->pushAction(action);
        // Taking the component off is what stops a second firing next frame. The loop returns
        // straight after, so the bag is not read again once its owner has changed.
        owner->removeComponent<ZoneTeleporterComponent>();
        owner->refresh();
        return;
    }
}

} // namespace kestrix
