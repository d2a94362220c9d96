#pragma once
// ScriptInitializerSystem: evaluates a scripted entity's script once, when
// it appears, with %self% bound to its tag; the script usually registers
// the entity's event handlers.

#include "entities/InitializerEntityProcessingSystem.h"
#include "scripting/ScriptEngineService.h"

namespace vt {
class ComponentType;
}

namespace kestrix {

class ScriptInitializerSystem : public vt::InitializerEntityProcessingSystem
{
    VT_CLASS(ScriptInitializerSystem, vt::InitializerEntityProcessingSystem)
public:
    void processEntity(vt::Entity* entity) override;
    void initialize() override;

    vt::ComponentType* _scriptableLookup = nullptr;
    vt::Ref<vt::ScriptEngineService> _scriptEngine;
};

} // namespace kestrix
