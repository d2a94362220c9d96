/*
 * Collects an entity's triggers that accept the current event, then runs their bodies through the
 * script engine. Gathering comes first, so a script that adds or removes triggers cannot disturb
 * the walk over the list. Subclasses choose the events in addListeners, which initialize calls.
 */
#include "game/systems/ScriptableEventSystem.h"

#include "components/ScriptableComponent.h"
#include "entities/ComponentTypeManager.h"
#include "entities/Entity.h"
#include "framework/GameKernel.h"
#include "lisp/Environment.h"
#include "lisp/Krell.h"

namespace kestrix {

using namespace vt;

void ScriptableEventSystem::initialize()
{
    EventEntitySystem::initialize();
    _scriptEngine =
        GameKernel::serviceNamed<ScriptEngineService>(getKernel(), "ScriptEngineService");
    _scriptableLookup = ComponentTypeManager::getTypeForName("ScriptableComponent");
    // Comes last so that an override finds the engine and the component lookup already fetched.
    addListeners();
}

void ScriptableEventSystem::cleanup()
{
    EventEntitySystem::cleanup();
    // The level's end: what failed again since it was said.
    if (_scriptEngine)
        _scriptEngine->sayRepeats();
}

Ref<Krell_Atom> ScriptableEventSystem::makeLispSymbol(const std::string& name)
{
    // Without an engine or its Lisp, the symbol comes from the static lookup instead.
    return _scriptEngine && _scriptEngine->getLisp() ? _scriptEngine->getLisp()->makeSymbol(name)
                                                     : Krell::getGlobalSymbol(name);
}

Ref<Krell_Atom> ScriptableEventSystem::makeLispNil()
{
    return Krell::makeNil();
}

Ref<Krell_Atom> ScriptableEventSystem::makeLispString(const std::string& text)
{
    return Krell::MakeString(text);
}

void ScriptableEventSystem::processEntity(Entity* entity)
{
    auto* scriptable = dynamic_cast<ScriptableComponent*>(entity->getComponent(_scriptableLookup));
    if (!scriptable || !_event || !_scriptEngine)
        return;
    for (int i = 0; i < scriptable->_triggers->getSize(); ++i)
        if (auto* wrapper = dynamic_cast<ScriptWrapper*>(scriptable->_triggers->get(i)))
            if (wrapper->canHandle(_event->name))
                _eventQueue.emplace_back(wrapper);
    if (_eventQueue.empty())
        return;
    // A child of the engine's current environment: the two names are bound here and leave the
    // outer bindings as they were. It is made after the empty check, so an entity with no matching
    // handler costs none.
    Ref<Krell_Environment> env =
        Krell_Environment::Create(Ref<Krell_Environment>(_scriptEngine->getEnvironment()));
    env->set(makeLispSymbol("%self%").get(), makeLispString(entity->getTag()));
    env->set(makeLispSymbol("%target%").get(),
             _eventTarget ? makeLispString(*_eventTarget) : makeLispNil());
    // The local vector holds the references while the scripts run, and the member is empty before
    // the first one starts, so a nested pass would begin with an empty queue.
    const std::vector<Ref<ScriptWrapper>> queue = std::move(_eventQueue);
    _eventQueue.clear();
    const std::string who = "entity \"" + entity->getTag() + "\"";
    for (const Ref<ScriptWrapper>& wrapper : queue) {
        // Where the script that added the handler stands; a handler added
        // by no script is taken for the entity's own script's.
        std::string source = wrapper->getOrigin().source;
        if (source.empty())
            source = scriptSource(contentDbOf(getKernel()), scriptable->script);
        _scriptEngine->runScript(
            Ref<Krell_Atom>(wrapper->getBody()), env,
            {"the script handler of event " + _event->name + " of " + who, source, who});
    }
}

} // namespace kestrix
