#pragma once
// GameBase: the base of the game object. It owns the kernel, runs the
// fixed-rate main loop and hands platform events to the game object.
//
// The loop: start the kernel, then per frame update, render, wait for the
// next timer tick (processing window messages), show the back buffer without
// waiting for vertical sync, and measure the frame; until finished, then
// stop the kernel. The first frame time is 1000 / frame rate in whole
// milliseconds. The loop itself neither clears the screen nor draws.
//
// A request to close (the window's close button, SIGTERM or SIGINT, which
// the platform turns into its close event) is answered as the screens
// answer Escape, on whatever screen shows: the platform's immediate exit
// with status 0. The signals are caught from the game object's
// construction on, so one that comes during start-up is answered by the
// first frame's wait.

#include "framework/GameKernel.h"
#include "platform/Event.h"

namespace vt {

class GameBase : public Object
{
    VT_CLASS(GameBase, Object)
public:
    static constexpr int EVENT_LOOP_TICK = -1001;

    GameBase();
    ~GameBase() override;
    GameBase(const GameBase&) = delete;
    GameBase& operator=(const GameBase&) = delete;

    /// Fails with "Frame rate must be at least 1" below 1.
    virtual void setFrameRate(int framesPerSecond);
    [[nodiscard]] virtual int getFrameRate() const { return _frameRate; }
    [[nodiscard]] virtual bool isFinished() const { return _finished != 0; }
    /// The emit-event hook: hands the event to the game object's
    /// handleEvent and passes the data on unchanged; the close event then
    /// ends the process with status 0.
    static Ref<Object> handleEvents(int hookId, const Ref<Object>& data, Object* context);
    virtual void handleEvent(PlatformEvent* event) = 0;
    virtual void runLoop();
    /// Ends the graphics mode.
    virtual void shutdown();
    virtual void addServiceToKernel(Ref<GameService> service, const Class* cls);
    /// Registers through addServiceToKernel, which a game object may override.
    void _addKernelService(Ref<GameService> service, const Class* cls);
    [[nodiscard]] GameService* _getKernelService(const Class* cls) const;
    /// Null (no failure) when no class has the name.
    [[nodiscard]] GameService* _getKernelServiceByName(const std::string& name) const;

    [[nodiscard]] GameKernel* getKernel() const { return _kernel.get(); }

    int _finished = 0;
    int _frameRate = 60;
    Ref<GameKernel> _kernel;
};

} // namespace vt
