/*
 * Drops what a scripted entity would need to answer another event: its trigger list, which
 * ScriptableEventSystem reads at dispatch, and its stored expression.
 */
#include "game/systems/ScriptableEventSweeperSystem.h"

#include "components/ScriptableComponent.h"
#include "entities/Entity.h"
#include "framework/GameKernel.h"

namespace kestrix {

using namespace vt;

void ScriptableEventSweeperSystem::initialize()
{
    SweeperEntityProcessingSystem::initialize();
    if (GameKernel* kernel = getKernel()) {
        _scriptEngine =
            GameKernel::serviceNamed<ScriptEngineService>(kernel, "ScriptEngineService");
        _eventService = GameKernel::serviceNamed<EventService>(kernel, "EventService");
    }
}

void ScriptableEventSweeperSystem::processEntity(Entity* entity)
{
    auto* scriptable = dynamic_cast<ScriptableComponent*>(entity->getComponent(_scriptLookup));
    if (!scriptable || scriptable->script.empty())
        return;
    // Emptied in place, so any other holder of this list also finds no handlers in it.
    scriptable->_triggers->clear();
    scriptable->_expression = nullptr;
}

} // namespace kestrix
