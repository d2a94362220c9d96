#pragma once
// "set-global-flag" and "get-global-flag": session flags by name. The
// script engine does not bind them, so scripts cannot call them.

#include "scripting/GameSessionService.h"
#include "scripting/ScriptEngineFunction.h"

namespace vt {

class SetGlobalFlagFunction : public ScriptEngineFunction
{
    VT_CLASS(SetGlobalFlagFunction, ScriptEngineFunction)
public:
    Ref<Krell_Atom> call(Krell& interpreter, const Ref<Krell_Atom>& args) override;
    void afterInit() override;

    Ref<SessionDbService> _sessionDb;
};

class GetGlobalFlagFunction : public ScriptEngineFunction
{
    VT_CLASS(GetGlobalFlagFunction, ScriptEngineFunction)
public:
    Ref<Krell_Atom> call(Krell& interpreter, const Ref<Krell_Atom>& args) override;
    void afterInit() override;

    Ref<SessionDbService> _sessionDb;
};

} // namespace vt
