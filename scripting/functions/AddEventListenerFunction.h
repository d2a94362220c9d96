#pragma once
// "add-event-listener" (entity tag, event, body): a handler for the
// entity's scripts when an entity has the tag, else a handler on the event
// service that evaluates the body at once on every such event.

#include "entities/ComponentType.h"
#include "framework/EventService.h"
#include "scripting/GameEntityService.h"
#include "scripting/ScriptEngineFunction.h"

namespace vt {

class AddEventListenerFunction : public ScriptEngineFunction
{
    VT_CLASS(AddEventListenerFunction, ScriptEngineFunction)
public:
    Ref<Krell_Atom> call(Krell& interpreter, const Ref<Krell_Atom>& args) override;
    void afterInit() override;
    [[nodiscard]] virtual std::string _getEventName(const Krell_Atom* atom) const;

    Ref<GameEntityService> _entityService;
    Ref<EventService> _eventService;
    ComponentType* _scriptableLookup = nullptr;
};

} // namespace vt
