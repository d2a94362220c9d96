/*
 * Answers signals sent from scripts, named by their first argument. One signal plays a sound, a
 * fixed list of others is accepted without effect and answered with nil, and a name outside both
 * raises an exception. The audio service is looked up once in afterInit, and call may find it
 * null.
 */
#include "scripting/functions/AtmosphereSendSignalFunction.h"

#include "framework/GameKernel.h"
#include "platform/Exception.h"
#include "scripting/functions/SignalArgs.h"

#include <algorithm>

namespace vt {

using namespace signal_args;

// The list is built on the first call and shared by all later ones, so the returned reference
// stays valid. Names are compared exactly, with the leading colon and in capitals, and a new entry
// must be written the same way. An entry keeps scripts that send the signal running, where the
// exception in call would otherwise stop the request.
const std::vector<std::string>& AtmosphereSendSignalFunction::ignoredSignals()
{
    static const std::vector<std::string> signals{":GET-AMBIENT-LIST",
                                                  ":REGISTER-AMBIENT-SOUND",
                                                  ":AMBIENT-SOUND-PLAYING?",
                                                  ":START-AMBIENT-SOUND",
                                                  ":STOP-AMBIENT-SOUND",
                                                  ":STOP-ALL-AMBIENT-SOUNDS",
                                                  ":SET-AMBIENT-SOUND-VOLUME",
                                                  ":FADE-AMBIENT-SOUND",
                                                  ":SET-AMBIENT-SOUND-REPEAT-INTERVAL",
                                                  ":GET-SOUND-LIST",
                                                  ":REGISTER-SOUND",
                                                  ":SOUND-PLAYING?",
                                                  ":START-SOUND",
                                                  ":STOP-SOUND",
                                                  ":STOP-ALL-SOUNDS",
                                                  ":SET-SOUND-VOLUME",
                                                  ":FADE-SOUND",
                                                  ":GET-MUSIC-LIST",
                                                  ":REGISTER-MUSIC",
                                                  ":MUSIC-PLAYING?",
                                                  ":START-MUSIC",
                                                  ":STOP-MUSIC",
                                                  ":STOP-ALL-MUSIC",
                                                  ":SET-MUSIC-VOLUME",
                                                  ":FADE-MUSIC",
                                                  ":SET-WEATHER",
                                                  ":STOP-WEATHER",
                                                  ":SET-WEATHER-INTENSITY",
                                                  ":FADE-WEATHER-INTENSITY",
                                                  ":SET-TIME-OF-DAY",
                                                  ":TRANSITION-TO-TIME",
                                                  ":STOP-TIME",
                                                  ":START-TIME",
                                                  ":SET-TIME-SPEED"};
    return signals;
}

void AtmosphereSendSignalFunction::afterInit()
{
    _audio = GameKernel::serviceNamed<AudioService>(getKernel(), "AudioService");
}

Ref<Krell_Atom> AtmosphereSendSignalFunction::call(Krell& interpreter, const Ref<Krell_Atom>& args)
{
    const std::string signal = signalOf(argAt(args.get(), 0));
    // This signal is tested before the list, and one that gains a real effect needs its own branch
    // here too, ahead of the search. Without an audio service the second argument is not read and
    // the answer is false, so a script can tell that nothing was played.
    if (signal == ":PLAY-SOUND")
        return truth(interpreter,
                     _audio && _audio->playSoundResource(atomText(argAt(args.get(), 1))));
    const auto& ignored = ignoredSignals();
    if (std::find(ignored.begin(), ignored.end(), signal) != ignored.end())
        return Krell::makeNil();
    // A misspelt signal ends here with its name in the message, rather than passing for one that
    // is ignored on purpose.
    throw Exception("Unknown signal: " + signal);
}

} // namespace vt
