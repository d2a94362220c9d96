#pragma once
// ScriptWrapper: a script body bound to event names.
//
// A wrapper registered on the event service evaluates its body at once in
// its interpreter for every event of its names; one held by an entity's
// scriptable component is run as a process by the entity script systems.
// Event names compare exactly, with case. With its kernel set, a wrapper
// reports its failures through the kernel's script engine (once for each
// way it fails), and one a limit stopped is not run again.

#include "framework/GameEvent.h"
#include "lisp/Atom.h"
#include "scripting/ScriptOrigin.h"

#include <string>
#include <vector>

namespace vt {

class Entity;
class GameKernel;
class Krell;

class ScriptWrapper : public Object
{
    VT_CLASS(ScriptWrapper, Object)
public:
    [[nodiscard]] bool canHandle(const std::string& eventName) const;
    ScriptWrapper* addEvent(const std::string& eventName);
    ScriptWrapper* setBody(Ref<Krell_Atom> body);
    ScriptWrapper* setParent(Entity* entity);
    ScriptWrapper* setCaller(Ref<Krell> caller);
    /// Where the script that added the handler stands, for the lines about
    /// the handler.
    ScriptWrapper* setOrigin(ScriptOrigin origin);
    /// The kernel whose script engine hears of the handler's failures.
    ScriptWrapper* setKernel(GameKernel* kernel);
    /// Evaluates the body in the caller's current environment; the event is
    /// not passed and the result is dropped. When the caller is in the middle
    /// of an evaluation, the body runs in an evaluation of its own and the
    /// outer one continues as it was. A body that fails is reported, naming
    /// the event and where the handler was added, and skipped; but a limit
    /// that stops a handler some script's step fired stops that script too,
    /// and passes on to be reported where it began. A handler a limit
    /// stopped does nothing after. Returns Null.
    Ref<Object> execute(Ref<GameEvent> event);

    [[nodiscard]] const std::vector<std::string>& getEvents() const { return _events; }
    [[nodiscard]] Krell* getCaller() const { return _caller.get(); }
    [[nodiscard]] Entity* getParent() const { return _parent; }
    [[nodiscard]] Krell_Atom* getBody() const { return _body.get(); }
    [[nodiscard]] const ScriptOrigin& getOrigin() const { return _origin; }

    std::vector<std::string> _events;
    Ref<Krell> _caller;
    /// The entity owns the component that holds this wrapper, so it outlives it.
    Entity* _parent = nullptr;
    Ref<Krell_Atom> _body;
    ScriptOrigin _origin;
    /// The kernel owns the event service and the world that hold wrappers.
    GameKernel* _kernel = nullptr;
};

} // namespace vt
