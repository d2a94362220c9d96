#include "scripting/functions/PushScreenEffectFunction.h"

#include "framework/GameKernel.h"
#include "lisp/Krell.h"
#include "platform/System.h"
#include "platform/text/Text.h"
#include "scripting/actions/FadeScreenAction.h"
#include "scripting/actions/ShakeCameraAction.h"
#include "scripting/functions/SignalArgs.h"

namespace vt {

void PushScreenEffectFunction::afterInit()
{
    _backgroundActions =
        GameKernel::serviceNamed<BackgroundActionsService>(getKernel(), "BackgroundActionsService");
}

Ref<Krell_Atom> PushScreenEffectFunction::call(Krell& interpreter, const Ref<Krell_Atom>& args)
{
    Krell::printExpression(args.get());
    const Krell_Atom* rest = args && args->isPairAtom() ? args->getCdr() : nullptr;
    const Options options = getArgs(rest);
    printLine("Dumping args:");
    for (const auto& [key, value] : options)
        printLine(key + " => " + value);
    auto number = [&](const char* key) {
        auto it = options.find(key);
        return it == options.end() ? 0.0 : textToFloat(it->second);
    };
    const std::string effect = signal_args::signalOf(argAt(args.get(), 0));
    Ref<BackgroundAction> action;
    if (effect == ":SHAKE") {
        printLine("SHAKE IT");
        Ref<ShakeCameraAction> shake(new ShakeCameraAction());
        shake->setDuration(float(number(":DURATION")))->setIntensity(float(number(":INTENSITY")));
        action = shake;
    } else if (effect == ":FADE") {
        Ref<FadeScreenAction> fade(new FadeScreenAction());
        auto invert = options.find(":INVERT?");
        fade->setDuration(float(number(":DURATION")))
            ->setKeepDuration(float(number(":KEEP-DURATION")))
            ->setFinalColor(int(number(":COLOR")))
            ->invertAnimation(invert != options.end() && invert->second == "T" ? 1 : 0);
        action = fade;
    } else {
        return Krell::makeNil();
    }
    if (_backgroundActions)
        _backgroundActions->pushAction(action);
    return interpreter.makeBool(1);
}

} // namespace vt
