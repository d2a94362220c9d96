#pragma once
// The service every kernel registers first (id 1): injected objects reach
// the kernel and its services through it.

#include "framework/GameService.h"

namespace vt {

class GameKernel;
class GameServiceCollection;

class KernelInformationService : public GameService
{
    VT_CLASS(KernelInformationService, GameService)
public:
    /// The service for a kernel, with priority 0.
    static Ref<KernelInformationService> Create(GameKernel* kernel);

    [[nodiscard]] GameKernel* getKernel() const { return _kernel; }
    [[nodiscard]] GameServiceCollection* getServices() const;
    [[nodiscard]] GameService* getService(const Class* cls) const;

    /// The kernel owns this service, so the back-pointer does not.
    GameKernel* _kernel = nullptr;
};

} // namespace vt
