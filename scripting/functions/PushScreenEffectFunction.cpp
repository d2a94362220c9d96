/*
 * Turns a script's effect name and keyword options into a background action and queues it. The
 * effect picks which options are read and in what unit. OptionNumbers gathers the first bad number
 * along the way, so an action is built and pushed when all the numbers read were in range, and
 * otherwise the call ends in a refusal.
 */
#include "scripting/functions/PushScreenEffectFunction.h"

#include "framework/GameKernel.h"
#include "lisp/Krell.h"
#include "platform/System.h"
#include "scripting/actions/FadeScreenAction.h"
#include "scripting/actions/ShakeCameraAction.h"
#include "scripting/functions/ScriptValues.h"
#include "scripting/functions/SignalArgs.h"

namespace vt {

using namespace script_values;

void PushScreenEffectFunction::afterInit()
{
    _backgroundActions =
        GameKernel::serviceNamed<BackgroundActionsService>(getKernel(), "BackgroundActionsService");
}

Ref<Krell_Atom> PushScreenEffectFunction::call(Krell& interpreter, const Ref<Krell_Atom>& args)
{
    Krell::printExpression(args.get());
    // The first argument is the effect itself, so the options start at the second; with no
    // argument list there is nothing to skip and getArgs receives null.
    const Krell_Atom* rest = args && args->isPairAtom() ? args->getCdr() : nullptr;
    const Options options = getArgs(rest);
    printLine("Dumping args:");
    for (const auto& [key, value] : options)
        printLine(key + " => " + value);
    // Holds a reference to options, which must therefore outlive it.
    OptionNumbers number(options);
    const std::string effect = signal_args::signalOf(argAt(args.get(), 0));
    Ref<BackgroundAction> action;
    if (effect == ":SHAKE") {
        printLine("SHAKE IT");
        // A shake is timed in seconds and a fade in milliseconds, so the shared limit is divided
        // by 1000 here: one hour allows 3600, and a script passing 5000 as if in milliseconds is
        // refused.
        const double seconds = number(":DURATION", {0.0, kMaxMilliseconds / 1000.0});
        const double pixels = number(":INTENSITY", {0.0, kMaxPixels});
        if (number.problem().empty())
            action =
                (new ShakeCameraAction())->setDuration(float(seconds))->setIntensity(float(pixels));
    } else if (effect == ":FADE") {
        const double ms = number(":DURATION", {0.0, kMaxMilliseconds});
        const double keep = number(":KEEP-DURATION", {0.0, kMaxMilliseconds});
        // Read as a whole number, so a fraction is dropped before the range check and the later
        // cast to int loses nothing.
        const double colour = number(":COLOR", {0.0, kMaxColour, true});
        // Not a number, so it bypasses the range checks: the exact text "T" inverts the fade, and
        // a missing key or other text leaves it as is.
        auto invert = options.find(":INVERT?");
        if (number.problem().empty())
            action = (new FadeScreenAction())
                         ->setDuration(float(ms))
                         ->setKeepDuration(float(keep))
                         ->setFinalColor(int(colour))
                         ->invertAnimation(invert != options.end() && invert->second == "T");
    } else {
        // An unknown effect answers NIL before any option is read, so bad numbers beside it go
        // unreported.
        return Krell::makeNil();
    }
    // Must come before the push: action is still null whenever a problem was recorded.
    if (!number.problem().empty())
        return refuse("push-screen-effect " + toLower(effect), number.key(), number.problem());
    // Without the service the action is dropped, yet the script still gets true.
    if (_backgroundActions)
        _backgroundActions->pushAction(action);
    return interpreter.makeBool(1);
}

} // namespace vt
