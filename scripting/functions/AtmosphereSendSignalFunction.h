#pragma once
// "atmosphere:send-signal" (signal, [sound name]): plays a sound; the
// ambient, music, weather and time-of-day signals are accepted and ignored.

#include "scripting/AudioService.h"
#include "scripting/ScriptEngineFunction.h"

#include <string>
#include <vector>

namespace vt {

class AtmosphereSendSignalFunction : public ScriptEngineFunction
{
    VT_CLASS(AtmosphereSendSignalFunction, ScriptEngineFunction)
public:
    /// The signals that are accepted and do nothing.
    static const std::vector<std::string>& ignoredSignals();

    Ref<Krell_Atom> call(Krell& interpreter, const Ref<Krell_Atom>& args) override;
    void afterInit() override;

    Ref<AudioService> _audio;
};

} // namespace vt
