#pragma once
// "emit-event" (event name, [source], [extra]): fires a named game event;
// its handlers run before the call returns.

#include "framework/EventService.h"
#include "scripting/ScriptEngineFunction.h"

namespace vt {

class EmitEventFunction : public ScriptEngineFunction
{
    VT_CLASS(EmitEventFunction, ScriptEngineFunction)
public:
    Ref<Krell_Atom> call(Krell& interpreter, const Ref<Krell_Atom>& args) override;
    void afterInit() override;
    [[nodiscard]] virtual std::string _getEventName(const Krell_Atom* atom) const;

    Ref<EventService> _eventService;
};

} // namespace vt
