/*
 * Hooks three entity events up to the handler dispatch inherited from ScriptableEventSystem, whose
 * initialize calls addListeners.
 */
#include "game/systems/ScriptableDestroySystem.h"

namespace kestrix {

void ScriptableDestroySystem::addListeners()
{
    for (const char* name :
         {"EVENT_ENTITY_DESTROYED", "EVENT_ENTITY_DAMAGED", "EVENT_ENTITY_STOMPED"})
        handle(name);
}

} // namespace kestrix
