#pragma once
// "process:send-signal" (process id, signal, [milliseconds]): stops,
// resumes, kills, identifies, reports on and puts to sleep script processes.

#include "scripting/ScriptEngineFunction.h"
#include "scripting/ScriptEngineService.h"

namespace vt {

class SendProcessSignalFunction : public ScriptEngineFunction
{
    VT_CLASS(SendProcessSignalFunction, ScriptEngineFunction)
public:
    Ref<Krell_Atom> call(Krell& interpreter, const Ref<Krell_Atom>& args) override;
    void afterInit() override;

    Ref<ScriptEngineService> _scriptEngine;
};

} // namespace vt
