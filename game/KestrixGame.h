#pragma once
// KestrixGame: the game object. It opens the window and runs the main loop;
// until the game's screens exist it only clears the screen and ends on
// Escape.

#include "framework/GameBase.h"
#include "framework/GameService.h"

namespace kestrix {

/// Ends the program at once on Escape, and clears the screen each frame.
class EscapeService : public vt::GameService
{
    VT_CLASS(EscapeService, vt::GameService)
public:
    void update(float) override;
    void render(float) override;
};

class KestrixGame : public vt::GameBase
{
    VT_CLASS(KestrixGame, vt::GameBase)
public:
    void handleEvent(vt::PlatformEvent*) override {}
    /// Opens the window, runs the main loop, shuts down; 0.
    int run();
};

} // namespace kestrix
