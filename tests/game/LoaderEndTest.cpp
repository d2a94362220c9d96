// The level's loader ends before what it uses. Its screen taken off the
// stack asks it to stop and waits, and a load stopped among the templates
// leaves the database for the next load to read whole; the game's end stops
// its own loader and no other thread, and gives up on one stuck in a read;
// and the process ending through exit while the loader reads, at each step
// of the load, finds nothing the loader reads already destroyed, so the
// sanitizers have nothing to say.
//
// The loader is held at a known step (a template file, a resource file it
// starts) until it is asked to stop, so each case meets the load where it
// means to; in the content's checks, which hold nothing, the end comes as
// soon as the first is said, while 1,000 more templates are checked.

#include "CopiedTree.h"

#include "content/ContentDbSerializer.h"
#include "drive/HangGuard.h"
#include "drive/SteeredGame.h"
#include "game/Register.h"
#include "game/screens/GameplayLoadingScreen.h"
#include "platform/BackgroundThread.h"
#include "platform/System.h"
#include "platform/fs/FileSystem.h"
#include "platform/reflect/Registry.h"
#include "platform/text/Text.h"
#include "support/GameServices.h"
#include "support/Headless.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace vt;
using namespace kestrix;
using namespace kxtest;
using kxdrive::HangGuard;
using kxdrive::SteeredGame;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

/// The template file that HeldTemplateFile reads, between base.vask and
/// the other template files.
const char* const kAmongTheTemplates = "c_marker.kxhold";
/// Said in the checks of the first template, before the others are checked.
const char* const kInTheChecks = "\"kx_held_here\" names no image resource";

/// Where the loader is to be: a template file's name, a text of the path
/// of the resource file it starts, or kInTheChecks. "" is nowhere.
std::string g_holdAt;
/// The loader came there.
std::atomic<bool> g_held{false};
/// The hold takes no ask to stop: the loader is stuck there for a while.
std::atomic<bool> g_stuck{false};

/// On the loader: holds it until it is asked to stop, then lets it go on to
/// its next stop point. Without the ask it goes on after a while, and the
/// case fails on what it then finds.
void holdIfAt(const std::string& text)
{
    if (g_holdAt.empty() || text.find(g_holdAt) == std::string::npos || g_held.exchange(true))
        return;
    const HangGuard patience(20s);
    while (!patience.ranOut()) {
        try {
            if (!g_stuck)
                BackgroundThread::stopPoint();
        } catch (const BackgroundThread::Stopped&) {
            return;
        }
        std::this_thread::sleep_for(1ms);
    }
}

/// Reads the ".kxhold" files among the templates: holds the loader there.
class HeldTemplateFile : public ContentDbSerializer
{
    VT_CLASS(HeldTemplateFile, ContentDbSerializer)
public:
    bool CanLoad(const std::string& fileName) override { return endsWith(fileName, ".kxhold"); }
    int Load(ContentDb*, const Ref<Object>&) override
    {
        holdIfAt(kAmongTheTemplates);
        return 0;
    }
    std::vector<Ref<EntityTemplate>> loadEntities(ContentDb*, const Ref<Object>&) override
    {
        return {};
    }
    void Save(ContentDb*, const std::string&) override {}
};

/// The game opening on the loading screen, its loader held where asked.
class OnTheLoadingScreen : public SteeredGame
{
protected:
    Ref<GameScreen> firstScreen() override
    {
        // Before the loader starts, which reads the callback.
        _resourceService->getManager()->setStartCallback(
            nullptr, [](const Ref<Object>&, const std::string& file) {
                holdIfAt(file);
                return Ref<Object>();
            });
        return Ref<GameScreen>(new GameplayLoadingScreen());
    }
};

/// The loader never came to where it was to be held.
constexpr int kNeverHeld = 5;

class LoaderEnd : public InACopiedTree
{
protected:
    void SetUp() override
    {
        InACopiedTree::SetUp();
        registerClass<HeldTemplateFile>("HeldTemplateFile");
        tree.write(std::string("data/content_db/") + kAmongTheTemplates, "");
        // Read first, so checked first: the others are checked after its
        // warning, 1,000 of them in a file read last.
        tree.write("data/content_db/a_marker.vask",
                   "[t:template, n:kx_marker] { [render_body] { sprite_name = kx_held_here; } }\n");
        std::string many;
        for (int i = 0; i < 1000; ++i)
            many += "[t:template, n:kx_many_" + std::to_string(i) +
                    "] { [render_body] { x_pos = 1; } }\n";
        tree.write("data/content_db/zz_many.vask", many);
        _directory = currentDirectory();
        changeDirectory(tree.path());
        setApplicationDirectory(tree.path());
        g_held = false;
        g_stuck = false;
        // Only noted, not held: the main thread may be waiting to write a
        // line of its own.
        setDebugSink([](const std::string& line) {
            if (!g_holdAt.empty() && g_holdAt == kInTheChecks &&
                line.find(kInTheChecks) != std::string::npos)
                g_held = true;
        });
    }
    void TearDown() override
    {
        setDebugSink(nullptr);
        g_holdAt.clear();
        setApplicationDirectory("");
        changeDirectory(_directory);
        InACopiedTree::TearDown();
    }

    /// Started on the loading screen, its loader held at `holdAt`: the
    /// game, once the loader is there.
    Ref<OnTheLoadingScreen> startHeldAt(const std::string& holdAt)
    {
        g_holdAt = holdAt;
        Ref<OnTheLoadingScreen> game(new OnTheLoadingScreen());
        game->begin();
        loading = Ref<GameplayLoadingScreen>(dynamic_cast<GameplayLoadingScreen*>(game->top()));
        const HangGuard guard;
        while (!g_held && !loading->isFinished() && !guard.ranOut())
            std::this_thread::sleep_for(100us);
        return game;
    }

    Ref<GameplayLoadingScreen> loading;
    std::string _directory;
};

TEST_F(LoaderEnd, LeftWhileItLoadsItStopsAndTheNextLoadReadsEveryTemplate)
{
    Ref<OnTheLoadingScreen> game = startHeldAt(kAmongTheTemplates);
    ASSERT_TRUE(g_held) << "the loader never came to the held file";
    game->screens()->popScreenAndLeave();
    EXPECT_TRUE(loading->_loadThread->finished()) << "leave waits for it";
    EXPECT_FALSE(loading->isFinished()) << "asked to stop: it ends at its next file";
    EXPECT_EQ(game->_contentService->getContentDb()->countObjectTemplates(), 0)
        << "the templates read before the stop would pass for all of them";

    Ref<GameplayLoadingScreen> again(new GameplayLoadingScreen());
    game->addScreen(again);
    const HangGuard guard;
    while (!again->isFinished() && !guard.ranOut())
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(again->isFinished()) << guard.report();
    EXPECT_TRUE(game->_contentService->getTemplate("kx_marker"));
    EXPECT_TRUE(game->_contentService->getTemplate("shuriken_item"))
        << "items.vask, read after where the first load stopped";
    releaseServices(game->getKernel());
}

TEST_F(LoaderEnd, TheGameEndStopsItsOwnLoaderAndNoOtherThread)
{
    BackgroundThread other([] {
        for (;;) {
            BackgroundThread::stopPoint();
            std::this_thread::sleep_for(1ms);
        }
    });
    Ref<OnTheLoadingScreen> game = startHeldAt(kAmongTheTemplates);
    ASSERT_TRUE(g_held) << "the loader never came to the held file";
    Ref<GameKernel> kernel(game->getKernel()); // its services, released below
    game = nullptr;
    EXPECT_TRUE(loading->_loadThread->finished()) << "the game's end waits for its loader";
    EXPECT_FALSE(loading->isFinished()) << "asked to stop: it ends at its next file";
    EXPECT_FALSE(other.stopRequested()) << "not the game's: none of its business";
    releaseServices(kernel.get());
}

// In a child of its own: a loader stuck in a read is given up on at the
// game's end, which then ends the process rather than free what it reads.
TEST_F(LoaderEnd, TheGameEndGivesUpOnALoaderThatDoesNotStop)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            g_stuck = true;
            Ref<OnTheLoadingScreen> game = startHeldAt(kAmongTheTemplates);
            if (!g_held)
                immediateExit(kNeverHeld);
            game = nullptr;
            immediateExit(0);
        },
        ::testing::ExitedWithCode(255), "the loader did not stop within 10 s");
}

// In a child of its own each: the loader held at one step of the load, then
// the process ends through exit with the game still held. Exit destroys the
// static objects made after its handler that stops the loader, which then
// goes on from where it was held; one it reads among them would be read
// freed.
class ExitDuringALoad : public LoaderEnd, public ::testing::WithParamInterface<const char*>
{
};

/// Held when exit begins: reachable, so no leak is reported.
Ref<OnTheLoadingScreen>* g_heldAtExit = nullptr;

TEST_P(ExitDuringALoad, FindsNothingTheLoaderReadsDestroyed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Ref<OnTheLoadingScreen> game = startHeldAt(GetParam());
            if (!g_held)
                immediateExit(kNeverHeld);
            g_heldAtExit = new Ref<OnTheLoadingScreen>(game);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        ::testing::AllOf(::testing::Not(::testing::HasSubstr("Sanitizer")),
                         ::testing::Not(::testing::HasSubstr("runtime error"))));
}

// The template walk, each category's resource file, and the checks.
INSTANTIATE_TEST_SUITE_P(AtEachStep, ExitDuringALoad,
                         ::testing::Values(kAmongTheTemplates, "resource_db/backgrounds/",
                                           "resource_db/decorators/", "resource_db/enemies/",
                                           "resource_db/entities/", "resource_db/items/",
                                           "resource_db/levels/", "resource_db/music/",
                                           "resource_db/particles/", "resource_db/sounds/",
                                           "resource_db/tilesets/", "resource_db/ui/",
                                           kInTheChecks),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return std::to_string(info.index) + "_" + name.substr(0, 24);
                         });

} // namespace
