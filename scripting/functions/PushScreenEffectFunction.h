#pragma once
// "push-screen-effect" (effect, options): a camera shake or a screen fade
// as a background action. Absent options read 0.

#include "scripting/ScriptEngineFunction.h"
#include "scripting/actions/BackgroundActionsService.h"

namespace vt {

class PushScreenEffectFunction : public ScriptEngineFunction
{
    VT_CLASS(PushScreenEffectFunction, ScriptEngineFunction)
public:
    Ref<Krell_Atom> call(Krell& interpreter, const Ref<Krell_Atom>& args) override;
    void afterInit() override;

    Ref<BackgroundActionsService> _backgroundActions;
};

} // namespace vt
