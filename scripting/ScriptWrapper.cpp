#include "scripting/ScriptWrapper.h"

#include "framework/GameKernel.h"
#include "lisp/Exceptions.h"
#include "lisp/Krell.h"
#include "scripting/ScriptEngineService.h"

#include <algorithm>

namespace vt {

bool ScriptWrapper::canHandle(const std::string& eventName) const
{
    return std::find(_events.begin(), _events.end(), eventName) != _events.end();
}

ScriptWrapper* ScriptWrapper::addEvent(const std::string& eventName)
{
    _events.push_back(eventName);
    return this;
}

ScriptWrapper* ScriptWrapper::setBody(Ref<Krell_Atom> body)
{
    _body = std::move(body);
    return this;
}

ScriptWrapper* ScriptWrapper::setParent(Entity* entity)
{
    _parent = entity;
    return this;
}

ScriptWrapper* ScriptWrapper::setCaller(Ref<Krell> caller)
{
    _caller = std::move(caller);
    return this;
}

ScriptWrapper* ScriptWrapper::setOrigin(ScriptOrigin origin)
{
    _origin = std::move(origin);
    return this;
}

ScriptWrapper* ScriptWrapper::setKernel(GameKernel* kernel)
{
    _kernel = kernel;
    return this;
}

Ref<Object> ScriptWrapper::execute(Ref<GameEvent> event)
{
    // The interpreter sets an evaluation under way aside and restores it
    // afterwards, so a handler fired by a script function mid-step does not
    // disturb the script that fired it. A body that calls a function would
    // leave that call's environment current: the handler runs in the current
    // environment and puts it back, or every run would nest scripts deeper.
    if (!_caller || !_body)
        return nullptr;
    const std::string name = event ? event->name : (_events.empty() ? "" : _events.front());
    const ScriptOrigin origin{"the script handler of event " + name, _origin.source,
                              _origin.owner.empty() ? _origin.source : _origin.owner};
    auto* engine = GameKernel::serviceNamed<ScriptEngineService>(_kernel, "ScriptEngineService");
    if (engine && engine->skipStopped(origin))
        return nullptr;
    // Evaluating already, the interpreter sets that evaluation aside and
    // puts it back whatever happens; otherwise a failed step leaves its
    // frames behind, and the next evaluation would run on into them.
    const bool nested = _caller->isEvaluating();
    // Fired by a step of some script, not by the game.
    const bool setOff = Krell::stepUnderWay();
    const auto report = [&](const std::exception& e) {
        if (engine)
            engine->reportFailure(origin, "", e);
        else
            reportSkippedScript(origin, "", e.what());
        if (!nested)
            _caller->reset();
    };
    try {
        ScriptOrigin::Scope scope(origin);
        _caller->evaluateIn(_body, nullptr);
    } catch (Krell_LimitException& e) {
        // The budget was the script's that fired the event: the stop is
        // said once, where that script began. The first to see it is the
        // handler where the runaway stood.
        if (setOff) {
            if (e.where().empty()) {
                e.setWhere(origin.describe());
                if (engine)
                    engine->markStopped(origin);
            }
            throw;
        }
        report(e);
    } catch (const std::exception& e) {
        // The event goes on to its other handlers.
        report(e);
    }
    return nullptr;
}

} // namespace vt
