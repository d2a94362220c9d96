#pragma once
// ScriptInitializerSystem: evaluates a scripted entity's script once, when
// it appears, with %self% bound to its tag; the script usually registers
// the entity's event handlers. A script that fails (it cannot be read, or
// its evaluation stops at any error) is reported with the entity and its
// template's file and line, and the entity lives on without it; one a limit
// stopped is not evaluated again when the entity appears again. A script
// of several forms runs only the first; said once for each template, when
// the level's systems start and when such an entity appears.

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
    /// Warns of every template script of more than one form.
    void warnOfSeveralForms();
    /// The warning that only the first form of the script runs, once for
    /// each template (`source`) or text.
    void warnOnce(const std::string& source, const std::string& script);

    vt::ComponentType* _scriptableLookup = nullptr;
    vt::Ref<vt::ScriptEngineService> _scriptEngine;
};

} // namespace kestrix
