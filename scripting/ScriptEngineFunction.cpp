/*
 * Gives script functions their shared tools: argument checks that throw, readers that turn Lisp
 * lists into C++ values, and reports for calls that are refused. Positional arguments come through
 * argAt and options through getArgs, both leaning on isPairAtom to stop at a list's end. Reports
 * name the script now running and pass through the engine, which remembers what was said.
 */
#include "scripting/ScriptEngineFunction.h"

#include "framework/GameKernel.h"
#include "framework/Problems.h"
#include "lisp/Exceptions.h"
#include "lisp/Krell.h"
#include "platform/text/Text.h"
#include "scripting/ScriptEngineService.h"
#include "scripting/ScriptOrigin.h"

namespace vt {

void ScriptEngineFunction::requireArgType(const std::string& op, const std::string& argName,
                                          const Krell_Atom* atom, int expected)
{
    int actual = atom ? atom->atom_type : Krell_Atom::ATOM_TYPE_NIL;
    if (actual != expected)
        throw Krell_UnexpectedTypeException::Create(op, expected, actual, argName);
}

void ScriptEngineFunction::requireArg(const std::string& op, const std::string& argName,
                                      const Krell_Atom* atom)
{
    if (isNilAtom(atom))
        throw Krell_MissingArgumentException::Create(op, argName);
}

std::string ScriptEngineFunction::atomText(const Krell_Atom* atom)
{
    if (!atom)
        return {};
    if (atom->atom_type == Krell_Atom::ATOM_TYPE_INTEGER)
        return intToText(atom->value_number);
    return atom->value_symbol;
}

Krell_Atom* ScriptEngineFunction::argAt(const Krell_Atom* list, int index)
{
    const Krell_Atom* cell = list;
    // For (a b c), index 2 takes two steps and returns c; index 3 ends on the empty list and gives
    // null. A negative index takes no step and returns the first element.
    for (int i = 0; i < index && cell && cell->isPairAtom(); ++i)
        cell = cell->getCdr();
    return cell && cell->isPairAtom() ? cell->getCar() : nullptr;
}

bool ScriptEngineFunction::sayOnce(const std::string& op, const std::string& kind,
                                   const std::string& problem) const
{
    const ScriptOrigin& origin = ScriptOrigin::current();
    auto* engine = GameKernel::serviceNamed<ScriptEngineService>(_kernel, "ScriptEngineService");
    // The problem's text is not part of the key, so the same kind with other values stays silent.
    // Without an engine there is no memory, and each call writes.
    if (engine && !engine->sayOnce(origin.owner + "\n" + op + "\n" + kind))
        return false;
    const std::string from = origin.describe();
    reportProblem((from.empty() ? "" : "In " + from + ": ") + op + ": " + problem);
    return true;
}

Ref<Krell_Atom> ScriptEngineFunction::refuse(const std::string& op, const std::string& kind,
                                             const std::string& problem) const
{
    sayOnce(op, kind, problem + "; the call does nothing");
    // NIL is returned whether or not the message was written.
    return Krell::makeNil();
}

ScriptEngineFunction::Options ScriptEngineFunction::getArgs(const Krell_Atom* rest)
{
    Options options;
    const Krell_Atom* pair = rest && rest->isPairAtom() ? rest->getCar() : nullptr;
    // Takes two cells a turn: FOO 1 BAR gives FOO "1" and then BAR "".
    while (pair && pair->isPairAtom()) {
        std::string key = atomText(pair->getCar());
        const Krell_Atom* valueCell = pair->getCdr();
        // A key that ends the list has no value: it reads as "" rather than
        // taking the value from the empty list's nothing.
        if (!valueCell || !valueCell->isPairAtom()) {
            options[key] = "";
            break;
        }
        options[key] = atomText(valueCell->getCar());
        pair = valueCell->getCdr();
    }
    return options;
}

Ref<Krell_Atom> ScriptEngineFunction::convertTMapToAssocList(Krell& /*interpreter*/,
                                                             const Options& map)
{
    Ref<Krell_Atom> list = Krell::makeNil();
    // The map's own order gives the ascending keys; an empty map leaves NIL.
    for (const auto& [key, value] : map)
        list = Krell::append(list, Krell::cons(Krell::MakeString(key), Krell::MakeString(value)));
    return list;
}

} // namespace vt
