// The whole game from `run` on the real data tree, as `main` runs it, with
// keys fed on the frame tick: the title's intro, the menu, start, the
// loading screen's real thread, the level and its intro, a run to the
// right, "G", the game over, back to a new title, the credits rising, and
// Escape back to the title. Then Escape on the title, and a close request
// on any screen, end the program.

#include "components/RenderBodyComponent.h"
#include "drive/HangGuard.h"
#include "drive/Pilot.h"
#include "drive/SteeredGame.h"
#include "entities/Entity.h"
#include "game/KestrixGame.h"
#include "game/Register.h"
#include "game/screens/CreditsScreen.h"
#include "game/screens/GameOverOverlay.h"
#include "game/screens/TitleScreen.h"
#include "platform/Event.h"
#include "platform/media/Input.h"
#include "platform/reflect/Registry.h"
#include "support/GameServices.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

using namespace vt;
using namespace kestrix;
using namespace kxtest;
using kxdrive::SteeredGame;

namespace {

class WholeGame : public HeadlessTest
{
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        registerGameTypes();
        SteeredGame::registerTypes();
    }
    void TearDown() override
    {
        Input::feedKey(VK_RIGHT, false);
        HeadlessTest::TearDown();
    }
    /// The game's services let go of each other once it has run.
    static void release(SteeredGame& game) { releaseServices(game.getKernel()); }
};

TEST_F(WholeGame, TitleMenuLevelGameOverTitleCreditsAndBack)
{
    Ref<SteeredGame> game(new SteeredGame());
    enum Stage
    {
        Intro,
        Menu,
        Loading,
        Level,
        Running,
        Dying,
        Again,
        Credits,
        Back,
        Done
    };
    Stage stage = Intro;
    std::vector<std::string> seen;           // the top screens in turn
    std::vector<std::vector<uint32_t>> logo; // the logo's rectangle, frame by frame
    int promptFrame = -1, stageFrame = 0;
    float startX = 0, creditsY = 0;
    uint32_t sky = 0;
    bool bandLate = false;
    // Each stage is bounded in frames, the loader's aside (they are the
    // machine's); the wall clock only guards against a hang.
    constexpr int kStageFrames = 3000;
    int played = 0; // in this stage
    std::string why;
    const kxdrive::HangGuard guard;
    auto next = [&](Stage s, int frame) {
        stage = s;
        stageFrame = frame;
        played = 0;
    };
    game->onFrame = [&](int frame) {
        if (guard.ranOut()) {
            why = guard.report();
            return false;
        }
        if (!game->loading() && ++played > kStageFrames) {
            why = "it ran out of its " + std::to_string(kStageFrames) + " frames";
            return false;
        }
        GameScreen* top = game->top();
        std::string name = top ? top->getClass()->getName() : "";
        if (seen.empty() || seen.back() != name)
            seen.push_back(name);
        auto* title = dynamic_cast<TitleScreen*>(top);
        switch (stage) {
        case Intro: // the back buffer holds the last frame drawn
            if (!title)
                return false;
            if (title->_logoAnim)
                logo.push_back(pixels(48, 16, 125, 60));
            if (title->_animFinished && promptFrame < 0) {
                promptFrame = frame;
                bandLate = !title->_pushStartBg->isVisible();
            }
            if (promptFrame >= 0 && frame == promptFrame + 2) {
                logo.push_back(pixels(48, 16, 125, 60));
                pressKey(VK_SPACE); // the prompt: the menu
                next(Menu, frame);
            }
            break;
        case Menu:
            if (frame == stageFrame + 2) {
                if (!title || !title->_buttonStart->isVisible())
                    return false;
                pressKey(VK_SPACE); // start
                next(Loading, frame);
            }
            break;
        case Loading:
            if (game->_entityService->getEntityByTag("player"))
                next(Level, frame);
            else
                SteeredGame::yieldToLoader();
            break;
        case Level:
            if (name == "GameplayScreen") { // the level's intro is over
                startX = game->_entityService->getEntityByTag("player")
                             ->getComponent<RenderBodyComponent>()
                             ->x_pos;
                Input::feedKey(VK_RIGHT, true);
                next(Running, frame);
            }
            break;
        case Running:
            if (frame == stageFrame + 40) {
                Input::feedKey(VK_RIGHT, false);
                sky = pixel(220, 10);
                if (game->_entityService->getEntityByTag("player")
                        ->getComponent<RenderBodyComponent>()
                        ->x_pos < startX + 10)
                    return false;
                pressKey('G');
                next(Dying, frame);
            }
            break;
        case Dying:
            if (auto* over = dynamic_cast<GameOverOverlay*>(top);
                over && over->_pushStart->isVisible()) {
                pressKey(VK_SPACE);
                next(Again, frame);
            }
            break;
        case Again:
            if (title && title->_animFinished && !title->_buttonStart->isVisible()) {
                pressKey(VK_SPACE); // the menu
            } else if (title && title->_buttonStart->isVisible() && title->_currentButton == 1) {
                pressKey(VK_DOWN);
            } else if (title && title->_currentButton == 3 && !title->_fadeOut) {
                pressKey(VK_SPACE); // credits
            } else if (auto* credits = dynamic_cast<CreditsScreen*>(top)) {
                creditsY = credits->_creditsText[0]->getY();
                next(Credits, frame);
            }
            break;
        case Credits:
            if (frame == stageFrame + 120) {
                creditsY -= dynamic_cast<CreditsScreen*>(top)->_creditsText[0]->getY();
                pressKey(VK_ESCAPE);
                next(Back, frame);
            }
            break;
        case Back:
            if (title)
                next(Done, frame);
            break;
        case Done:
            return false;
        }
        return true;
    };
    EXPECT_EQ(game->run(), 0);
    release(*game);
    ASSERT_EQ(stage, Done) << "stopped at stage " << stage << " on " << seen.back() << ": "
                           << (why.empty() ? "a check of that stage failed" : why);

    EXPECT_EQ(seen.front(), "TitleScreen");
    // The loader may be done before a frame shows the loading screen.
    std::vector<std::string> expected{
        "TitleScreen",     "GameplayLoadingScreen", "LevelIntroOverlay", "GameplayScreen",
        "GameOverOverlay", "TitleScreen",           "CreditsScreen",     "TitleScreen"};
    if (seen.size() + 1 == expected.size())
        expected.erase(expected.begin() + 1);
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(bandLate) << "the band shows with the prompt";
    // The logo's pixels come nearer their final look as it fades in.
    ASSERT_GT(logo.size(), 100u);
    const std::vector<uint32_t>& last = logo.back();
    int64_t before = distance(logo.front(), last);
    for (size_t i : {25u, 50u, 75u}) {
        int64_t now = distance(logo[i], last);
        EXPECT_LT(now, before) << "step " << i;
        before = now;
    }
    EXPECT_NE(sky, 0u) << "the level drawn, not a black screen";
    EXPECT_NEAR(creditsY, 12.0f, 0.1f) << "0.1 px an update for 120 updates";
    EXPECT_EQ(game->_sessionDbService->getString("player.current_level"),
              "trevok.levels.overworld");
}

// Escape on the title ends the program at once with status 0.
TEST_F(WholeGame, EscapeOnTheTitleEndsTheProgramWithZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Ref<SteeredGame> game(new SteeredGame());
            game->onFrame = [&](int frame) {
                if (frame == 3 && dynamic_cast<TitleScreen*>(game->top()))
                    pressKey(VK_ESCAPE);
                return frame < 30; // the loop ending on its own fails the test
            };
            game->run();
            std::exit(7);
        },
        ::testing::ExitedWithCode(0), "");
}

// A close request (the window's close button, SIGTERM, SIGINT) ends the
// program at once with status 0 on whatever screen shows, as Escape does.
struct CloseCase
{
    const char* first;  // the screen the game opens on
    const char* target; // the top screen when the request comes
    const char* how;
};

void PrintTo(const CloseCase& c, std::ostream* os)
{
    *os << c.how << " on " << c.target;
}

/// The game opening on another screen than the title.
class OpenedOn : public SteeredGame
{
public:
    explicit OpenedOn(std::string first) : _first(std::move(first)) {}

protected:
    Ref<GameScreen> firstScreen() override
    {
        return cast<GameScreen>(Class::forName(_first)->create());
    }
    std::string _first;
};

void requestClose(const std::string& how)
{
    if (how == "close event")
        emitEvent(Ref<PlatformEvent>(new PlatformEvent(EVENT_APP_CLOSE)));
    else
        std::raise(how == "SIGTERM" ? SIGTERM : SIGINT);
}

// Space on the prompt, then on start. The title switches to the loading
// screen within an update, so the frame's hook sees it on top before it
// first updates (its loader may be done by then).
void startFromTheTitle(SteeredGame& game)
{
    auto* title = dynamic_cast<TitleScreen*>(game.top());
    if (title && !title->_fadeOut &&
        (title->_pushStart->isVisible() || title->_buttonStart->isVisible()))
        kxdrive::tapKey(VK_SPACE);
}

class CloseRequest : public WholeGame, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(CloseRequest, EndsTheProgramWithZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const CloseCase& c = GetParam();
    EXPECT_EXIT(
        {
            Ref<OpenedOn> game(new OpenedOn(c.first));
            const kxdrive::HangGuard guard;
            int askedAt = -1;
            int played = 0; // frames, the loader's aside
            std::string why = "the request went unanswered";
            game->onFrame = [&](int frame) {
                if (askedAt >= 0)
                    return frame < askedAt + 10; // unanswered: the loop ends, the test fails
                if (game->topName() == c.target) {
                    requestClose(c.how);
                    askedAt = frame;
                    return true;
                }
                startFromTheTitle(*game);
                if (game->loading()) {
                    SteeredGame::yieldToLoader();
                } else if (++played > 3000) {
                    why = std::string("no ") + c.target + " within 3000 frames";
                    return false;
                }
                if (guard.ranOut()) {
                    why = guard.report();
                    return false;
                }
                return true;
            };
            game->run();
            std::fprintf(stderr, "%s\n", why.c_str());
            std::exit(7);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    OnEveryScreen, CloseRequest,
    ::testing::Values(CloseCase{"TitleScreen", "TitleScreen", "close event"},
                      CloseCase{"CreditsScreen", "CreditsScreen", "SIGINT"},
                      CloseCase{"TitleScreen", "GameplayLoadingScreen", "SIGTERM"},
                      CloseCase{"TitleScreen", "LevelIntroOverlay", "close event"},
                      CloseCase{"TitleScreen", "GameplayScreen", "SIGINT"}),
    [](const auto& info) {
        std::string name = std::string(info.param.target) + "_" + info.param.how;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace
