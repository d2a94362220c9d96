/*
 * Registers a script body as the handler of an event and answers the script with true, or with nil
 * when the handler is dropped. The services and the component type are looked up once in
 * afterInit, and call then uses the tag to choose where the wrapped body goes: the event service
 * or the entity's own triggers.
 */
#include "scripting/functions/AddEventListenerFunction.h"

#include "components/ScriptableComponent.h"
#include "entities/ComponentTypeManager.h"
#include "entities/Entity.h"
#include "framework/GameKernel.h"
#include "lisp/Krell.h"
#include "platform/System.h"
#include "scripting/ScriptWrapper.h"
#include "scripting/functions/EventName.h"

namespace vt {

void AddEventListenerFunction::afterInit()
{
    GameKernel* kernel = getKernel();
    _entityService = GameKernel::serviceNamed<GameEntityService>(kernel, "GameEntityService");
    _eventService = GameKernel::serviceNamed<EventService>(kernel, "EventService");
    _scriptableLookup = ComponentTypeManager::getTypeForMetaName("scriptable");
}

std::string AddEventListenerFunction::_getEventName(const Krell_Atom* atom) const
{
    return eventNameOf(atom);
}

Ref<Krell_Atom> AddEventListenerFunction::call(Krell& interpreter, const Ref<Krell_Atom>& args)
{
    const Krell_Atom* eventArg = argAt(args.get(), 1);
    Krell_Atom* body = argAt(args.get(), 2);
    // Both checks stand before the event name is read and the body is wrapped.
    requireArgType("add-event-listener", "event", eventArg, Krell_Atom::ATOM_TYPE_SYMBOL);
    requireArg("add-event-listener", "body", body);
    const std::string name = _getEventName(eventArg);
    Entity* entity =
        _entityService ? _entityService->getEntityByTag(atomText(argAt(args.get(), 0))) : nullptr;

    // The script origin is taken now, at registration, not when the event fires. Both kinds of
    // handler share this part of the setup.
    Ref<ScriptWrapper> wrapper(new ScriptWrapper());
    wrapper->setOrigin(ScriptOrigin::current())->setKernel(getKernel());
    // A handler without an entity is given the calling interpreter; one that belongs to an entity
    // gets that entity as its parent instead.
    if (!entity) {
        wrapper->addEvent(name)
            ->setBody(Ref<Krell_Atom>(body))
            ->setCaller(Ref<Krell>(&interpreter));
        debugOutput("Added event handler: " + name);
        if (_eventService)
            _eventService->addCallback(name, wrapper, "execute");
        return interpreter.makeBool(1);
    }
    // A missing component type, a missing component and one of another class all end as null here
    // and take the same path below.
    auto* scriptable =
        _scriptableLookup
            ? dynamic_cast<kestrix::ScriptableComponent*>(entity->getComponent(_scriptableLookup))
            : nullptr;
    if (!scriptable) { // an entity without scripts keeps no handlers
        sayOnce("add-event-listener", "unscripted",
                "entity \"" + entity->getTag() +
                    "\" has no scriptable component to hold a handler, so the handler of " + name +
                    " is dropped");
        return Krell::makeNil();
    }
    wrapper->setParent(entity)->addEvent(name)->setBody(Ref<Krell_Atom>(body));
    scriptable->_triggers->add(wrapper);
    return interpreter.makeBool(1);
}

} // namespace vt
