#include "game/systems/ScriptInitializerSystem.h"

#include "components/ScriptableComponent.h"
#include "entities/Entity.h"
#include "framework/GameKernel.h"
#include "lisp/Environment.h"

namespace kestrix {

using namespace vt;

void ScriptInitializerSystem::initialize()
{
    InitializerEntityProcessingSystem::initialize();
    _scriptEngine =
        GameKernel::serviceNamed<ScriptEngineService>(getKernel(), "ScriptEngineService");
}

void ScriptInitializerSystem::processEntity(Entity* entity)
{
    auto* scriptable = dynamic_cast<ScriptableComponent*>(entity->getComponent(_scriptableLookup));
    if (!scriptable || scriptable->script.empty() || !_scriptEngine)
        return;
    Ref<Krell_Atom> expression = _scriptEngine->parseScript(scriptable->script);
    Ref<Krell_Environment> env =
        Krell_Environment::Create(Ref<Krell_Environment>(_scriptEngine->getEnvironment()));
    _scriptEngine->setEnvironmentString("%self%", entity->getTag(), env.get());
    _scriptEngine->evaluateExpression(expression, env);
    _scriptEngine->resetKrell();
    _scriptEngine->stepOutOfEnvironment();
    env->detachParent();
}

} // namespace kestrix
