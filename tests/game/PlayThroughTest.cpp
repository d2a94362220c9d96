// The game won by keys alone, from `run` on the committed data tree (the
// run's steps are the driver's): the events in order, the overlays, the
// door, the victory's figures, every script function and handler of data/
// run on the way, and a new game showing the pedestals empty.

#include "components/HealthComponent.h"
#include "drive/ScriptCoverage.h"
#include "drive/SteeredGame.h"
#include "drive/WinningRun.h"
#include "framework/GameEvent.h"
#include "game/Register.h"
#include "game/screens/VictoryOverlay.h"
#include "gfx/tilemap/TileMap.h"
#include "support/GameServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>

using namespace vt;
using namespace kestrix;
using namespace kxtest;
using kxdrive::ScriptCoverage;
using kxdrive::SteeredGame;
using kxdrive::WinningRun;

namespace {

template <typename T>
std::string lastOf(const std::vector<T>& all, size_t n)
{
    std::string out;
    for (size_t i = all.size() > n ? all.size() - n : 0; i < all.size(); ++i)
        out += (out.empty() ? "" : ", ") + ::testing::PrintToString(all[i]);
    return out;
}

class PlayThrough : public HeadlessTest
{
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        registerGameTypes();
        SteeredGame::registerTypes();
        WinningRun::registerTypes();
    }
    void TearDown() override
    {
        run.pilot.release();
        releaseServices(game->getKernel());
        HeadlessTest::TearDown();
    }
    int64_t session(const std::string& key) const { return run.pilot.session(key); }

    Ref<SteeredGame> game{new SteeredGame()};
    WinningRun run{*game};
    ScriptCoverage scripts{"data/script_db"};
};

TEST_F(PlayThrough, TheGameIsWonByKeysAlone)
{
    run.everyFrame = [&] { scripts.watch(*game); };
    const std::string failed = run.play();
    EXPECT_EQ(run.runStatus, 0);
    ASSERT_EQ(failed, "")
        << "the last steps reached: " << lastOf(run.reached, 6) << " (health "
        << lastOf(run.healthAt, 6) << "); the last events " << lastOf(run.events, 6)
        << "; the player at " << run.pilot.x() << ", " << run.pilot.y() << ", health "
        << (run.pilot.player() ? run.pilot.player()->getComponent<HealthComponent>()->current_health
                               : -1);

    // The events in order: four artifacts, then the boss's fall winning.
    std::vector<std::string> story;
    for (const std::string& n : run.events)
        if (n == "ARTIFACT_COLLECTED" || n == "PLAYER_WON" || n == "PLAYER_DIED")
            story.push_back(n);
    EXPECT_EQ(story,
              (std::vector<std::string>{"ARTIFACT_COLLECTED", "ARTIFACT_COLLECTED",
                                        "ARTIFACT_COLLECTED", "ARTIFACT_COLLECTED", "PLAYER_WON"}));
    ASSERT_GE(run.overlays.size(), 5u);
    EXPECT_EQ(run.overlays[0], "TitleScreen") << "the game opens on it";
    EXPECT_EQ(std::vector<std::string>(run.overlays.begin() + 1, run.overlays.begin() + 5),
              (std::vector<std::string>{"LevelIntroOverlay", "LevelIntroOverlay", "VictoryOverlay",
                                        "TitleScreen"}));
    EXPECT_TRUE(run.doorOpen) << "the door's teleporter once the four were in";
    EXPECT_GE(run.doorX, 80.0f);
    EXPECT_LT(run.doorX, 112.0f);

    // The victory's lines agree with what the play took and visited.
    ASSERT_EQ(run.victoryLines.size(), 4u);
    VictoryOverlay shares;
    EXPECT_EQ(run.victoryLines[2], "Items Collected: " + std::to_string(run.itemsAtVictory) + " (" +
                                       shares._percentage(int(run.itemsAtVictory), 9) + ")");
    EXPECT_EQ(run.victoryLines[3], "Zones Explored: " + std::to_string(run.zonesAtVictory) + " (" +
                                       shares._percentage(int(run.zonesAtVictory), 22) + ")");
    EXPECT_EQ(run.victoryLines[2], "Items Collected: 9 (100%)")
        << "the shuriken, the double jump, three hearts, the four artifacts";
    EXPECT_EQ(run.victoryLines[3], "Zones Explored: 22 (100%)")
        << "the overworld's nine zones, the temple's six, the tower's seven";

    // Every sound effect was asked for where it belongs (a sound resource
    // loads on its first play, nothing else loads it).
    std::vector<std::string> unheard;
    for (const auto& [name, resource] : game->_resourceService->getManager()->_resources)
        if ((name.rfind("trevok.sounds.", 0) == 0 || name.rfind("trevok.title.menu_", 0) == 0) &&
            !resource->_isLoaded.load())
            unheard.push_back(name);
    EXPECT_TRUE(unheard.empty()) << ::testing::PrintToString(unheard);

    // Every function of data/script_db and every handler there and in the
    // templates' scripts did its work at least once: the boss's shakes, the
    // hermit stepping aside, the bridge's switch, the splash.
    EXPECT_GE(scripts.functionCount(), 10u);
    EXPECT_GE(scripts.handlerCount(), 8u);
    EXPECT_EQ(scripts.neverRan(), std::vector<std::string>{});

    // The new game: the pedestals empty, the session fresh.
    TileMap* map = game->_mapHelperService->getCurrentTilemap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(game->_sessionDbService->getString("player.current_level"),
              "trevok.levels.overworld");
    EXPECT_EQ(session("trevok.powerups.earth_artifact"), 0);
    for (int column = 4; column < 8; ++column)
        EXPECT_EQ(map->getTile(1, column, 30), map->getTile(1, 4, 30)) << "column " << column;
    const int pedestal = map->getTile(1, 4, 30);
    EXPECT_TRUE(pedestal < 64 || pedestal > 67) << "a pedestal, no artifact: " << pedestal;
}

// The check above is only as good as its observer: on the title nothing
// of the level's has run, and a game-wide handler fired by hand runs
// itself and the functions it calls, nothing else.
TEST_F(PlayThrough, AScriptFunctionOrHandlerThatNeverRanIsNamed)
{
    game->begin();
    game->frame(_clock);
    scripts.watch(*game);
    GameEvent::fireEvent("BRIDGE_BUILT");
    game->frame(_clock);
    const std::vector<std::string> missed = scripts.neverRan();
    auto named = [&](const std::string& fragment) {
        for (const std::string& m : missed)
            if (m.find(fragment) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(named("the function KX-TALK in ")) << ::testing::PrintToString(missed);
    EXPECT_TRUE(named("the handler of PLAYER_DAMAGED (KX-SOUND"));
    EXPECT_FALSE(named("the function KX-SOUND in "));
    EXPECT_FALSE(named("the function KX-QUAKE in "));
    EXPECT_FALSE(named("the handler of BRIDGE_BUILT "));
    EXPECT_EQ(missed.size(), scripts.functionCount() + scripts.handlerCount() - 3)
        << ::testing::PrintToString(missed);
}

// A step that never holds ends the run: one with a bound in frames when
// they run out, naming the step; one that hangs (no bound a frame could
// reach, each frame slow) when the guard's time runs out, saying so.
TEST_F(PlayThrough, AStepOutOfFramesIsNamedAndAHangIsSaidAsTheTimeRunningOut)
{
    auto never = [] { return false; };
    const std::string outOfFrames = run.play({{"out of frames", 5, nullptr, never}});
    EXPECT_EQ(outOfFrames, "out of frames");
    EXPECT_EQ(WinningRun::whyStopped(outOfFrames),
              "the step \"out of frames\" ran out of its frames");

    Ref<SteeredGame> other(new SteeredGame());
    WinningRun hanging(*other);
    hanging.hangLimit = std::chrono::milliseconds(400);
    auto slowFrame = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
    const std::string hung =
        hanging.play({{"hanging", std::numeric_limits<int>::max(), slowFrame, never}});
    releaseServices(other->getKernel());
    EXPECT_EQ(hung.rfind("time ran out: still running after 400 ms of the wall clock", 0), 0u)
        << hung;
    EXPECT_EQ(WinningRun::whyStopped(hung), hung) << "said as the guard says it";
}

} // namespace
