/*
 * Fires a game event from a script, with the first argument cleaned into an event name, the second
 * passed as boxed text and the third as the atom itself.
 */
#include "scripting/functions/EmitEventFunction.h"

#include "framework/GameEvent.h"
#include "framework/GameKernel.h"
#include "lisp/Krell.h"
#include "platform/System.h"
#include "scripting/functions/EventName.h"

namespace vt {

void EmitEventFunction::afterInit()
{
    _eventService = GameKernel::serviceNamed<EventService>(getKernel(), "EventService");
}

std::string EmitEventFunction::_getEventName(const Krell_Atom* atom) const
{
    // The naming rule sits behind this virtual method, so a subclass can change it without
    // touching call(); ":PLAYER-DIED" becomes "PLAYER_DIED".
    return eventNameOf(atom);
}

Ref<Krell_Atom> EmitEventFunction::call(Krell& /*interpreter*/, const Ref<Krell_Atom>& args)
{
    const Krell_Atom* nameArg = argAt(args.get(), 0);
    requireArg("emit-event", "event-name", nameArg);
    const std::string name = _getEventName(nameArg);
    debugOutput("Emitting an event: " + name);
    // Without a source argument the event's source is the empty text.
    GameEvent::fireEvent(name, box(atomText(argAt(args.get(), 1))),
                         Ref<Object>(argAt(args.get(), 2)));
    // The answer is NIL whatever the handlers did.
    return Krell::makeNil();
}

} // namespace vt
