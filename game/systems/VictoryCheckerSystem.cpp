/*
 * Tests each swept entity for a boss component flagged as final; other entities leave the system
 * enabled, so it goes on watching until one matches.
 */
#include "game/systems/VictoryCheckerSystem.h"

#include "components/BossComponent.h"
#include "entities/Entity.h"
#include "framework/GameEvent.h"

namespace kestrix {

using namespace vt;

void VictoryCheckerSystem::processEntity(Entity* entity)
{
    auto* boss = entity->getComponent<BossComponent>();
    if (!boss || !boss->is_final_boss)
        return;
    GameEvent::fireEvent("PLAYER_WON", Ref<Object>(entity), nullptr);
    disableSystem(); // the sweep skips disabled sweepers: once only
}

} // namespace kestrix
