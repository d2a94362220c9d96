// The title and the credits on the real data: the intro's timing, the
// prompt and the menu by keys, start's fade into the loading screen, the
// credits rising on a cleared screen, and repeated visits leaving no
// render groups behind.

#include "drive/HangGuard.h"
#include "game/Register.h"
#include "game/screens/CreditsScreen.h"
#include "game/screens/GameplayLoadingScreen.h"
#include "game/screens/TitleScreen.h"
#include "gfx/VeltrumGfx.h"
#include "platform/media/Input.h"
#include "platform/reflect/Registry.h"
#include "support/GameServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace vt;
using namespace kestrix;
using namespace kxtest;

namespace {

/// Records the sounds asked for.
class SoundLog : public AudioService
{
    VT_CLASS(SoundLog, AudioService)
public:
    bool playSoundResource(const std::string& name) override
    {
        sounds.push_back(name);
        return true;
    }
    std::vector<std::string> sounds;
};

class Title : public GameServicesTest
{
protected:
    void SetUp() override
    {
        GameServicesTest::SetUp();
        registerGameTypes();
        registerClass<SoundLog>("SoundLog");
        VeltrumGfx::initGraphics(220, 144, 2.0f, 60, 1, 32, 1, 3);
        openAudio();
        session->set("player.current_level", box("trevok.levels.overworld"));
        // Added before any service runs, as the game adds it.
        title = Ref<TitleScreen>(new TitleScreen());
        screens->addScreen(title, 1);
        title->_audioService = sounds;
        kernel->start();
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
    /// Frames until the prompt shows (at most 400); their count.
    int untilThePrompt()
    {
        int n = 0;
        while (!title->_animFinished && n++ < 400)
            frame();
        return n;
    }
    std::string top() const
    {
        auto all = screens->getScreens();
        return all.empty() ? "" : all.back()->getClass()->getName();
    }
    /// Space on the prompt: the menu.
    void openTheMenu()
    {
        untilThePrompt();
        pressKey(VK_SPACE);
        frame();
        sounds->sounds.clear();
    }

    Ref<TitleScreen> title;
    Ref<SoundLog> sounds{new SoundLog()};
};

TEST_F(Title, TheIntroLiftsTheCoverFadesInTheLogoThenPrompts)
{
    ASSERT_NE(title->_logo, nullptr) << "entered before the services ran";
    for (int i = 0; i < 60; ++i) {
        pressKey(VK_SPACE); // during the intro: nothing
        frame();
    }
    EXPECT_FALSE(title->_pushStart->isVisible());
    EXPECT_FALSE(title->_buttonStart->isVisible());
    EXPECT_TRUE(sounds->sounds.empty());
    while (!title->_logoAnim)
        frame();
    int steps = 0;
    while (!title->_animFinished && steps < 200) {
        frame();
        ++steps;
    }
    EXPECT_EQ(steps, 101) << "100 steps of 0.01 stay below 1.0 in float";
    EXPECT_TRUE(title->_pushStart->isVisible());
    EXPECT_TRUE(title->_pushStartBg->isVisible());
    EXPECT_LT(title->_backgroundHider->_backgroundAlpha, 0.0f) << "the cover falls unclamped";
    const float y = title->_pushStart->getY();
    frames(5);
    EXPECT_EQ(title->_pushStart->getY(), y);

    pressKey(VK_SPACE);
    frame();
    EXPECT_FALSE(title->_pushStart->isVisible());
    EXPECT_TRUE(title->_buttonExit->isVisible());
    EXPECT_EQ(title->_fadeOut, nullptr) << "the prompt's Space chooses nothing";
    EXPECT_EQ(sounds->sounds, std::vector<std::string>{"trevok.title.menu_select"});
}

// Up and Down through the menu: continue is skipped, the ends are silent.
TEST_F(Title, TheMenuSkipsContinueAndItsEndsAreSilent)
{
    openTheMenu();
    struct Step
    {
        int key;
        int button;
        bool sound;
    };
    for (const Step& s : {Step{VK_UP, 1, false}, Step{VK_DOWN, 3, true}, Step{VK_DOWN, 4, true},
                          Step{VK_DOWN, 4, false}, Step{VK_UP, 3, true}, Step{VK_UP, 1, true}}) {
        sounds->sounds.clear();
        pressKey(s.key);
        frame();
        EXPECT_EQ(title->_currentButton, s.button);
        EXPECT_EQ(sounds->sounds.size(), s.sound ? 1u : 0u) << s.key << " to " << s.button;
        const int frames[] = {title->_buttonStart->_frame, title->_buttonContinue->_frame,
                              title->_buttonCredits->_frame, title->_buttonExit->_frame};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(frames[i], 2 * i + (i + 1 == s.button ? 1 : 0));
    }
    title->_buttonContinue->SetAlpha(1.0f); // enabled, it is not skipped
    pressKey(VK_DOWN);
    frame();
    EXPECT_EQ(title->_currentButton, 2);
}

// Start: a 250 ms fade to black, a 100 ms hold with the title hidden, then
// a fresh session holding only the level and the loading screen.
TEST_F(Title, StartFadesHoldsHiddenThenLoadsAFreshGame)
{
    openTheMenu();
    session->setInt("stats.enemies_defeated", 3);
    pressKey(VK_SPACE);
    frame();
    ASSERT_NE(title->_fadeOut, nullptr);
    int n = 1;
    bool hiddenWhileHeld = false;
    while (top() == "TitleScreen" && n < 60) {
        if (title->_fadeOut->isKeeping())
            hiddenWhileHeld = !title->_logo->isVisible() && !title->_buttonStart->isVisible();
        frame();
        ++n;
    }
    EXPECT_TRUE(hiddenWhileHeld);
    EXPECT_GE(n * 16, 350);
    EXPECT_LE(n * 16, 350 + 4 * 16) << "a frame each to start, see the end and act";
    ASSERT_EQ(top(), "GameplayLoadingScreen");
    EXPECT_EQ(screens->getScreens().size(), 1u);
    // A fresh session: read once the loader, which writes the start time
    // into it, is done.
    auto* loading = dynamic_cast<GameplayLoadingScreen*>(screens->getScreens().back().get());
    ASSERT_NE(loading, nullptr);
    const kxdrive::HangGuard guard; // the loader works in real time
    while (!loading->isFinished() && !guard.ranOut())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(loading->isFinished()) << guard.report();
    const auto& data = session->getSession()->getData();
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(session->getString("player.current_level"), "trevok.levels.overworld");
    EXPECT_EQ(data.count("stats.start_time"), 1u);
}

// Credits: the first line just below the screen, rising 6 px a second at
// 60 updates, on a cleared back buffer; Escape gives a new title.
TEST_F(Title, CreditsRiseOnAClearedScreenUntilEscape)
{
    openTheMenu();
    frames(2);
    EXPECT_NE(pixel(10, 10), 0u) << "the title's landscape";
    pressKey(VK_DOWN);
    frame();
    pressKey(VK_SPACE);
    for (int i = 0; i < 60 && top() == "TitleScreen"; ++i)
        frame();
    ASSERT_EQ(top(), "CreditsScreen");
    auto credits = cast<CreditsScreen>(Ref<Object>(screens->getScreens().back()));
    ASSERT_EQ(credits->_creditsText.size(), 18u);
    EXPECT_EQ(credits->_creditsText[6]->getText(), "Pictures: palette-letter drawings");
    EXPECT_EQ(credits->_creditsText[17]->getText(), "See data/CREDITS.md for how.");
    EXPECT_NEAR(credits->_creditsText[0]->getY(), 144.0f - 0.1f, 0.2f) << "one update so far";
    EXPECT_FLOAT_EQ(credits->_creditsText[1]->getY() - credits->_creditsText[0]->getY(), 12.0f);
    const float y = credits->_creditsText[0]->getY();
    frames(60);
    EXPECT_NEAR(y - credits->_creditsText[0]->getY(), 6.0f, 0.01f);
    EXPECT_EQ(pixel(10, 10), 0u) << "cleared: the title's last frame is gone";
    pressKey(VK_ESCAPE);
    frame();
    EXPECT_EQ(top(), "TitleScreen");
    EXPECT_NE(screens->getScreens().back(), Ref<GameScreen>(title)) << "a new title";
}

// Every title visit adds an "effects" group; leaving takes it out again.
TEST_F(Title, VisitsLeaveNoGroupsBehind)
{
    const int queued = rendering->getRenderQueue()->_renderObjects->getSize();
    for (int visit = 0; visit < 2; ++visit) {
        screens->switchScreen(Ref<GameScreen>(new CreditsScreen()));
        frame();
        screens->switchScreen(Ref<GameScreen>(new TitleScreen()));
        frame();
    }
    EXPECT_EQ(rendering->getRenderQueue()->_renderObjects->getSize(), queued);
    EXPECT_NE(rendering->getGroup("effects"), nullptr);
}

} // namespace
