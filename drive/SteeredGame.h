#pragma once
// The game as `kestrix` runs it, with one more service that hands every
// frame to its driver, which feeds keys and ends the loop by returning
// false. A driver that times the frames itself starts the game without its
// loop (begin) and steps it (frame).

#include "game/KestrixGame.h"
#include "platform/Time.h"
#include "scripting/screens/GameScreen.h"
#include "scripting/screens/ScreenManagerService.h"

#include <functional>
#include <string>

namespace kxdrive {

/// The dummy video driver with the software renderer and the dummy audio
/// driver, for a process that drives the game without a window.
void useHeadlessDrivers();

class SteeredGame : public kestrix::KestrixGame
{
    VT_CLASS(SteeredGame, kestrix::KestrixGame)
public:
    /// Registers the two classes of the driver (once the game's types are).
    static void registerTypes();

    std::function<bool(int)> onFrame; // false ends the loop
    int setupServices() override;

    /// The game's start-up (startUp), then the kernel started: run without
    /// its loop.
    void begin();
    /// One frame of the loop on a fake clock: update and render of `ms`,
    /// then the present. Gives the update's and the render's thread CPU
    /// milliseconds when asked.
    void frame(vt::FakeClock& clock, int ms = 16, double* updateMs = nullptr,
               double* renderMs = nullptr);

    vt::ScreenManagerService* screens();
    /// The top screen; Null when none.
    vt::GameScreen* top();
    /// The top screen's class name; "" when none.
    std::string topName();
    /// The loading screen is on top. Its loader's thread works in real
    /// time while frames step the fake clock, so however many frames it
    /// takes depends on the machine: a driver bounds these frames by its
    /// HangGuard alone, and gives the thread its turn (yieldToLoader).
    bool loading();
    /// A short sleep, so that the loader's thread is not starved by a
    /// driver stepping frames as fast as it can.
    static void yieldToLoader();
};

} // namespace kxdrive
