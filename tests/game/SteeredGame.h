#pragma once
// The game as `kestrix` runs it, with one more service that hands every
// frame to the test, which feeds keys and ends the loop by returning false.

#include "game/KestrixGame.h"
#include "scripting/screens/GameScreen.h"
#include "scripting/screens/ScreenManagerService.h"

#include <functional>

namespace kxtest {

class SteeredGame : public kestrix::KestrixGame
{
    VT_CLASS(SteeredGame, kestrix::KestrixGame)
public:
    /// Registers the two test classes (once the game's types are).
    static void registerTypes();

    std::function<bool(int)> onFrame; // false ends the loop
    int setupServices() override;
    vt::ScreenManagerService* screens();
    /// The top screen; Null when none.
    vt::GameScreen* top();
};

} // namespace kxtest
