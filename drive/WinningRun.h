#pragma once
// The game won by keys alone, from `run` on the committed data tree: the
// title, the start, the overworld's two zones, the four artifacts, the
// sign, the door, the tower and its boss, the victory and the title again,
// then a new game. Each step holds keys until a condition on the game
// holds, bounded in frames; the keys are chosen from what a player sees.
// What the run saw on the way is kept for its callers to check.

#include "drive/HangGuard.h"
#include "drive/Pilot.h"
#include "drive/SteeredGame.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kxdrive {

struct Step
{
    std::string name;
    int bound;                  // frames
    std::function<void()> keys; // called every frame of the step
    std::function<bool()> done; // the step ends once it holds
};

class WinningRun
{
public:
    /// Registers the run's own class (once the game's types are).
    static void registerTypes();

    explicit WinningRun(SteeredGame& game) : pilot(game), _game(game) {}

    /// Plays every step inside the game's loop; the name of the step that
    /// ran out of its frames (frames on the loading screen not counted), a
    /// text beginning "time ran out" when the run outlasted hangLimit, ""
    /// when every step held.
    std::string play();

    /// Runs the given steps instead, as play() runs its own.
    std::string play(const std::vector<Step>& steps);
    /// What play's result says, for a line of its own: the step that ran
    /// out of its frames, or the time running out in the guard's words.
    static std::string whyStopped(const std::string& failed);

    Pilot pilot;
    /// The wall-clock time after which the run is taken for hung.
    std::chrono::milliseconds hangLimit = HangGuard::kLimit;
    std::function<void()> everyFrame; // called first in every frame
    /// Asked every frame after everyFrame; once it holds, the run stops
    /// following its steps and hands that frame and every later one to
    /// handOver, whose false ends the loop: a caller plays on from a point
    /// of the run.
    std::function<bool()> handOverWhen;
    std::function<bool()> handOver;

    // What the run saw.
    std::vector<std::string> reached;  // the steps that held, in order
    std::vector<int> healthAt;         // the player's health as each of them held
    std::vector<std::string> overlays; // the level intros, victories and titles as they came up
    std::vector<std::string> events;   // artifacts, wins, deaths, destroyed entities
    bool doorOpen = false;             // on coming back with the four artifacts
    float doorX = -1.0f;               // where the player stood at the door
    std::vector<std::string> victoryLines;
    int64_t itemsAtVictory = -1;
    int64_t zonesAtVictory = -1;
    int runStatus = -1;                 // what run returned
    std::vector<std::string> signsRead; // the signs and the hermit, as the route reads them

    /// The route: the title, every zone of the three levels, the victory and
    /// a new game.
    std::vector<Step> winningSteps();

private:
    SteeredGame& _game;
    std::shared_ptr<void> _route; // what the steps refer to
};

} // namespace kxdrive
