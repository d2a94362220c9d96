#pragma once
// ScreenManagerService: the kernel service that owns the screen stack.
//
// Adding a screen fills its injectable fields with the kernel's services
// (its class and super classes; a service not registered gives Null),
// hands its render group to the sprite-rendering service, then loads,
// stacks and enters it, then calls afterAdd. Removing a screen, by any
// path, withdraws its group, so a screen off the stack is never drawn.

#include "framework/GameService.h"
#include "framework/KernelInformationService.h"
#include "scripting/screens/GameScreen.h"
#include "scripting/screens/ScreenManager.h"

#include <vector>

namespace vt {

class ScreenManagerService : public GameService
{
    VT_CLASS(ScreenManagerService, GameService)
public:
    static Ref<ScreenManagerService> Create();
    ScreenManagerService();

    /// The int is not used.
    virtual void addScreen(const Ref<GameScreen>& screen, int unused);
    /// popScreen, the back buffer cleared, addScreen.
    virtual void switchScreen(const Ref<GameScreen>& screen);
    /// The group withdrawn, then freeResources and off the stack; no leave.
    virtual void removeScreen(GameScreen* screen);
    /// removeScreen of the top screen; nothing on an empty stack.
    virtual void popScreen();
    /// leave, then removeScreen, of the top screen.
    virtual void popScreenAndLeave();
    /// leave and removeScreen of every screen bottom up, then clearScreens.
    virtual void leaveAllScreens();
    /// Every screen's group withdrawn, then the manager's clearScreens.
    virtual void clearScreens();
    /// Bottom to top.
    [[nodiscard]] virtual std::vector<Ref<GameScreen>> getScreens() const;
    virtual void traceScreens() const;
    /// The registered sprite-rendering service; Null when none.
    [[nodiscard]] virtual SpriteRenderingService* getRenderer() const;

    /// The manager's update and render with the frame time in whole milliseconds.
    void update(float frameTimeMs) override;
    void render(float frameTimeMs) override;

    [[nodiscard]] ScreenManager* getScreenManager() const { return _screenManager.get(); }

    Ref<ScreenManager> _screenManager;
    Ref<KernelInformationService> _kernelInfo;

private:
    void withdrawGroup(GameScreen* screen, SpriteRenderingService* renderer);
    [[nodiscard]] GameScreen* topScreen() const;
};

} // namespace vt
