#pragma once
// DebugConsoleService: the developer console in the kernel, updated first
// and drawn last. Its first start finds every command class (the direct
// subclasses of ConsoleCommand) and adds one of each, injected with the
// kernel's services. The game itself never creates it.

#include "framework/DebugConsole.h"
#include "framework/GameService.h"
#include "framework/KernelInformationService.h"

namespace vt {

class DebugConsoleService : public GameService
{
    VT_CLASS(DebugConsoleService, GameService)
public:
    DebugConsoleService();
    /// Priority 5, update 1, render 255; without an image no console, and
    /// then the service does nothing.
    static Ref<DebugConsoleService> Create(const Ref<Image>& image, const std::string& fontName,
                                           int fontSize);

    /// The service's start, then the command classes, on the first start only.
    void start() override;
    void update(float frameTimeMs) override;
    void render(float frameTimeMs) override;
    virtual DebugConsoleService* _autoloadConsole();
    /// Fails with "Console has not been added to kernel" before the service
    /// is in one.
    virtual void addCommand(Ref<ConsoleCommand> command);

    Ref<DebugConsole> _console;
    Ref<KernelInformationService> _kernelInfo;

private:
    bool _autoloaded = false;
};

} // namespace vt
