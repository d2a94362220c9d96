/*
 * Lets a script control the kernel and its services by signal. call() tries the signal groups in
 * turn: the whole kernel, one service, a service's status, a method call. The signals that name a
 * service answer NIL when that argument is absent, and so does a signal that fits no group.
 */
#include "scripting/functions/KernelSendSignalFunction.h"

#include "framework/GameKernel.h"
#include "framework/GameService.h"
#include "platform/System.h"
#include "platform/reflect/Class.h"
#include "scripting/functions/SignalArgs.h"

namespace vt {

using namespace signal_args;

Ref<Krell_Atom> KernelSendSignalFunction::call(Krell& interpreter, const Ref<Krell_Atom>& args)
{
    GameKernel* kernel = getKernel();
    const std::string signal = signalOf(argAt(args.get(), 0));
    const Krell_Atom* serviceArg = argAt(args.get(), 1);
    const std::string serviceName = atomText(serviceArg);
    if (!kernel)
        return Krell::makeNil();

    if (signal == ":STOP" || signal == ":PAUSE" || signal == ":SUSPEND") {
        kernel->stop();
        return truth(interpreter, true);
    }
    if (signal == ":RESUME" || signal == ":START") {
        kernel->start();
        return truth(interpreter, true);
    }
    // The synonyms are folded into two flags, so both directions share one argument check and one
    // class lookup below.
    const bool stopOne =
        signal == ":STOP-SERVICE" || signal == ":SUSPEND-SERVICE" || signal == ":PAUSE-SERVICE";
    const bool startOne =
        signal == ":START-SERVICE" || signal == ":RESUME-SERVICE" || signal == ":UNPAUSE-SERVICE";
    if (stopOne || startOne) {
        if (absent(serviceArg))
            return Krell::makeNil();
        const Class* cls = Class::forName(serviceName);
        // startOne must hold whenever stopOne does not, given the test above. The answer is the
        // kernel's own result, not a fixed true.
        return truth(interpreter, stopOne ? kernel->stopService(cls) : kernel->startService(cls));
    }
    if (signal == ":SERVICE-STATUS") {
        if (absent(serviceArg))
            return Krell::makeNil();
        GameService* service = kernel->getServiceByName(serviceName);
        if (!service) // a class that is no registered service
            return Krell::makeNil();
        return interpreter.makeSymbol(service->isRunning() ? ":RUNNING" : ":SUSPENDED");
    }
    if (signal == ":CALL-METHOD") {
        if (absent(serviceArg))
            return Krell::makeNil();
        debugOutput(":CALL-METHOD " + serviceName);
        const std::string methodName = atomText(argAt(args.get(), 2));
        GameService* service = kernel->getServiceByName(serviceName);
        debugOutput(" => " + methodName);
        // An unknown service, a service without a class and an unknown method all end up as a null
        // method, and so as NIL.
        const Method* method =
            service && service->getClass() ? service->getClass()->findMethod(methodName) : nullptr;
        if (!method)
            return Krell::makeNil();
        // The method's result is dropped; true says only that it was found and invoked.
        method->invoke(service, {});
        return truth(interpreter, true);
    }
    return Krell::makeNil();
}

} // namespace vt
