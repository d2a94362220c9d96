#include "scripting/ScriptWrapper.h"

#include "lisp/Krell.h"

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

Ref<Object> ScriptWrapper::execute(Ref<GameEvent> /*event*/)
{
    // The interpreter sets an evaluation under way aside and restores it
    // afterwards, so a handler fired by a script function mid-step does not
    // disturb the script that fired it.
    if (_caller && _body)
        _caller->evaluateExpression(_body, nullptr);
    return nullptr;
}

} // namespace vt
