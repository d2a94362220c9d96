#pragma once
// "kernel:send-signal" (signal, [service class name], [method name]): stops
// and starts the kernel or one service, reports a service's state and calls
// a registered method of a service without arguments.

#include "scripting/ScriptEngineFunction.h"

namespace vt {

class KernelSendSignalFunction : public ScriptEngineFunction
{
    VT_CLASS(KernelSendSignalFunction, ScriptEngineFunction)
public:
    Ref<Krell_Atom> call(Krell& interpreter, const Ref<Krell_Atom>& args) override;
};

} // namespace vt
