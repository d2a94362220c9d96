#include "game/systems/ScriptInitializerSystem.h"

#include "components/ScriptableComponent.h"
#include "content/ContentDb.h"
#include "entities/Entity.h"
#include "framework/GameKernel.h"
#include "framework/Problems.h"
#include "lisp/Environment.h"

namespace kestrix {

using namespace vt;

void ScriptInitializerSystem::initialize()
{
    InitializerEntityProcessingSystem::initialize();
    _scriptEngine =
        GameKernel::serviceNamed<ScriptEngineService>(getKernel(), "ScriptEngineService");
    warnOfSeveralForms();
}

void ScriptInitializerSystem::warnOfSeveralForms()
{
    const ContentDb* db = contentDbOf(getKernel());
    if (!db || !_scriptEngine || !_scriptEngine->getLisp())
        return;
    for (const Ref<EntityTemplate>& t : db->getTemplatesWithComponent("scriptable")) {
        Ref<ComponentTemplate> component = t->getComponentTemplate("scriptable");
        const std::string script = component ? component->getFieldValue("script") : "";
        if (script.empty())
            continue;
        // A script that cannot be read is said when its entity appears.
        try {
            _scriptEngine->parseScript(script);
        } catch (const std::exception&) {
            continue;
        }
        if (_scriptEngine->parsedScriptHasMore())
            warnOnce(scriptSource(db, script), script);
    }
}

void ScriptInitializerSystem::warnOnce(const std::string& source, const std::string& script)
{
    // Said once for the text, wherever and however often it is found.
    if (!_scriptEngine->sayOnce("several forms\n" + (source.empty() ? script : source)))
        return;
    reportProblem("In " + (source.empty() ? std::string("a scriptable script") : source) +
                  ": the script holds more than one form, and only the first runs (a progn "
                  "around them runs them all)");
}

void ScriptInitializerSystem::processEntity(Entity* entity)
{
    auto* scriptable = dynamic_cast<ScriptableComponent*>(entity->getComponent(_scriptableLookup));
    if (!scriptable || scriptable->script.empty() || !_scriptEngine)
        return;
    const ScriptOrigin origin =
        entityScriptOrigin(*entity, scriptable->script, contentDbOf(getKernel()));
    // A script a limit stopped would take its second again each time the
    // entity appears (a zone entered again).
    if (_scriptEngine->skipStopped(origin))
        return;
    ScriptOrigin::Scope scope(origin);
    Ref<Krell_Environment> outer(_scriptEngine->getEnvironment());
    Ref<Krell_Environment> env = Krell_Environment::Create(outer);
    try {
        Ref<Krell_Atom> expression = _scriptEngine->parseScript(scriptable->script);
        if (_scriptEngine->parsedScriptHasMore())
            warnOnce(origin.source, scriptable->script);
        _scriptEngine->setEnvironmentString("%self%", entity->getTag(), env.get());
        if (expression) // a script of comments alone does nothing
            _scriptEngine->evaluateExpression(expression, env);
    } catch (const std::exception& e) {
        // Whatever stopped it, the entity lives on without what its script
        // did not finish; the environment the failed step left current goes.
        _scriptEngine->reportFailure(origin, "", e);
        _scriptEngine->resetKrell();
        _scriptEngine->getLisp()->setEnvironment(outer);
        env->detachParent();
        return;
    }
    _scriptEngine->resetKrell();
    _scriptEngine->stepOutOfEnvironment();
    env->detachParent();
}

} // namespace kestrix
