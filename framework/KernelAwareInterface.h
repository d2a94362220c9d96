#pragma once
// Base of objects that hold the kernel (entity systems, background actions).
// The kernel outlives them, so the pointer does not own.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

namespace vt {

void registerFrameworkTypes();

class GameKernel;

class KernelAwareInterface : public Object
{
    VT_CLASS(KernelAwareInterface, Object)
public:
    virtual void setKernel(GameKernel* kernel) { _kernel = kernel; }
    [[nodiscard]] virtual GameKernel* getKernel() const { return _kernel; }

private:
    friend void registerFrameworkTypes();
    GameKernel* _kernel = nullptr; // registered as "__kernel"
};

} // namespace vt
