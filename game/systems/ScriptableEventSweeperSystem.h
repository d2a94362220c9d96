/*
 * Declares a sweeper whose processEntity works on the entity's scriptable component alone, while
 * initialize fetches the services.
 */
#pragma once
// ScriptableEventSweeperSystem: a deleted scripted entity's handlers go
// with it.

#include "entities/SweeperEntityProcessingSystem.h"
#include "framework/EventService.h"
#include "scripting/ScriptEngineService.h"

namespace vt {
class ComponentType;
}

namespace kestrix {

class ScriptableEventSweeperSystem : public vt::SweeperEntityProcessingSystem
{
    VT_CLASS(ScriptableEventSweeperSystem, vt::SweeperEntityProcessingSystem)
public:
    void processEntity(vt::Entity* entity) override;
    void initialize() override;

    vt::ComponentType* _scriptLookup = nullptr;
    // This and the event service stay null when initialize finds no kernel.
    vt::Ref<vt::ScriptEngineService> _scriptEngine;
    vt::Ref<vt::EventService> _eventService;
};

} // namespace kestrix
