/*
 * Stores and reads named flags in the session database, which both functions reach through the
 * same service, so what one sets the other can read. Flags are kept as text, and the type of the
 * atom that was set is not kept with them.
 */
#include "scripting/functions/GlobalFlagFunctions.h"

#include "framework/GameKernel.h"
#include "lisp/Krell.h"
#include "platform/System.h"

namespace vt {

void SetGlobalFlagFunction::afterInit()
{
    _sessionDb = GameKernel::serviceNamed<SessionDbService>(getKernel(), "SessionDbService");
}

Ref<Krell_Atom> SetGlobalFlagFunction::call(Krell& /*interpreter*/, const Ref<Krell_Atom>& args)
{
    const Krell_Atom* name = argAt(args.get(), 0);
    Krell_Atom* value = argAt(args.get(), 1);
    requireArgType("set-global-flag", "flag-name", name, Krell_Atom::ATOM_TYPE_STRING);
    requireArg("set-global-flag", "flag-value", value);
    const std::string text = atomText(value);
    debugOutput("(set-global-flag " + name->value_symbol + " \"" + text + "\")");
    if (_sessionDb)
        _sessionDb->set(name->value_symbol, box(text));
    // Hands back the very atom that was passed, not its text, and does so even when there is no
    // session service to store it.
    return Ref<Krell_Atom>(value);
}

void GetGlobalFlagFunction::afterInit()
{
    _sessionDb = GameKernel::serviceNamed<SessionDbService>(getKernel(), "SessionDbService");
}

Ref<Krell_Atom> GetGlobalFlagFunction::call(Krell& /*interpreter*/, const Ref<Krell_Atom>& args)
{
    const Krell_Atom* name = argAt(args.get(), 0);
    requireArgType("get-global-flag", "flag-name", name, Krell_Atom::ATOM_TYPE_STRING);
    requireArg("get-global-flag", "flag-name", name);
    const std::string text = _sessionDb ? _sessionDb->getString(name->value_symbol) : "";
    // An empty text reads as NIL, so a script cannot tell a flag set to "" from having no session
    // service. Other flags come back as a STRING.
    return text.empty() ? Krell::makeNil() : Krell::MakeString(text);
}

} // namespace vt
