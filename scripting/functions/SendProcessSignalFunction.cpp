/*
 * Maps a signal name to an operation on one script process, found by its id. Signals that change
 * the run state go through the engine service by id, while those that ask about the process or put
 * it to sleep use the process looked up beforehand.
 */
#include "scripting/functions/SendProcessSignalFunction.h"

#include "framework/GameKernel.h"
#include "lisp/Process.h"
#include "platform/Exception.h"
#include "scripting/functions/SignalArgs.h"

namespace vt {

using namespace signal_args;

void SendProcessSignalFunction::afterInit()
{
    _scriptEngine =
        GameKernel::serviceNamed<ScriptEngineService>(getKernel(), "ScriptEngineService");
}

Ref<Krell_Atom> SendProcessSignalFunction::call(Krell& interpreter, const Ref<Krell_Atom>& args)
{
    const Krell_Atom* idArg = argAt(args.get(), 0);
    const Krell_Atom* signalArg = argAt(args.get(), 1);
    // NIL counts as missing here, so a script that passes on the NIL from a failed lookup gets an
    // exception rather than acting on process 0.
    if (absent(idArg))
        throw Exception("process:send-signal requires a process ID");
    if (absent(signalArg))
        throw Exception("process:send-signal requires a valid signal");
    // A non-integer id, such as a string, passes the check above and reads as 0; one beyond 32
    // bits is clamped, so 4294967297 becomes 2147483647 instead of wrapping to 1.
    const int id = numberOf(idArg);
    // Null when the service or the process is missing; the branches that use it answer NIL in that
    // case.
    Krell_Process* process = _scriptEngine ? _scriptEngine->getProcess(id) : nullptr;
    const std::string signal = signalOf(signalArg);

    // Stop, resume and kill answer true whether or not the id names a process; a script that needs
    // to know can send :STATUS first, which gives NIL for an unknown one.
    if (signal == ":STOP" || signal == ":PAUSE" || signal == ":SUSPEND") {
        if (_scriptEngine)
            _scriptEngine->stopProcess(id);
        return truth(interpreter, true);
    }
    if (signal == ":RESUME" || signal == ":START") {
        if (_scriptEngine)
            _scriptEngine->resumeProcess(id);
        return truth(interpreter, true);
    }
    if (signal == ":KILL" || signal == ":TERMINATE") {
        if (_scriptEngine)
            _scriptEngine->killProcess(id);
        return truth(interpreter, true);
    }
    if (signal == ":IDENTIFY" || signal == ":GET-ID")
        return process ? Krell::MakeInt(process->getPID()) : Krell::makeNil();
    if (signal == ":STATUS") {
        if (!process)
            return Krell::makeNil();
        // Suspended is what remains once running and finished are ruled out, so a new process
        // state would show up as :SUSPENDED until it gets a test here.
        return interpreter.makeSymbol(process->isRunning()    ? ":RUNNING"
                                      : process->isFinished() ? ":FINISHED"
                                                              : ":SUSPENDED");
    }
    if (signal == ":SLEEP") // without milliseconds: a sleep of 0
        return process ? Krell::MakeInt(process->sleepFor(numberOf(argAt(args.get(), 2))))
                       : Krell::makeNil();
    // Reached by names that match no branch, including the empty text; case is not a cause, since
    // signalOf has already raised it to upper case.
    throw Exception("process:send-signal requires a valid signal");
}

} // namespace vt
