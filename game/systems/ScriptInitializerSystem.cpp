#include "game/systems/ScriptInitializerSystem.h"

#include "components/ScriptableComponent.h"
#include "entities/Entity.h"
#include "framework/GameKernel.h"
#include "framework/Problems.h"
#include "lisp/Environment.h"
#include "lisp/Exceptions.h"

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
    try {
        _scriptEngine->evaluateExpression(expression, env);
    } catch (const Krell_LimitException& e) {
        // The interpreter has dropped the evaluation and put its environment
        // back; the entity lives on without what its script did not finish.
        reportProblem("Skipped the script of entity \"" + entity->getTag() + "\":");
        reportProblem(e.what());
        _scriptEngine->resetKrell();
        env->detachParent();
        return;
    }
    _scriptEngine->resetKrell();
    _scriptEngine->stepOutOfEnvironment();
    env->detachParent();
}

} // namespace kestrix
