// A background thread stops at its next stop point when asked, and lets go
// of what its body held before it counts as finished; an owner's stop takes
// its own threads alone; each way out of the process (its owner going,
// exit, immediateExit) stops it first, so it never runs on into objects the
// process tears down.
#include "platform/BackgroundThread.h"

#include "platform/Exception.h"
#include "platform/System.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace vt;

namespace {

using namespace std::chrono_literals;

/// Destroyed at exit, after every exit handler registered once it was made.
std::vector<std::string> g_destroyedAtExit(64, "x");

/// Prints on the way out of the body, however it leaves.
struct SaysStopped
{
    ~SaysStopped() { std::fprintf(stderr, "the body stopped\n"); }
};

/// Loops through stop points until asked to stop, counting its rounds.
std::function<void()> busyBody(std::shared_ptr<int> held, std::atomic<int>& rounds)
{
    return [held, &rounds] {
        for (;;) {
            BackgroundThread::stopPoint();
            rounds.fetch_add(1);
            std::this_thread::sleep_for(1ms);
        }
    };
}

void waitForRounds(const std::atomic<int>& rounds)
{
    while (rounds.load() < 3)
        std::this_thread::sleep_for(1ms);
}

struct Ending
{
    const char* name;
    void (*end)(std::unique_ptr<BackgroundThread>& thread);
};

const Ending kEndings[] = {
    {"its owner going", [](std::unique_ptr<BackgroundThread>& t) { t.reset(); }},
    {"asked, then joined",
     [](std::unique_ptr<BackgroundThread>& t) {
         t->requestStop();
         t->join();
     }},
    {"every one stopped",
     [](std::unique_ptr<BackgroundThread>&) { EXPECT_TRUE(BackgroundThread::stopAll()); }}};

} // namespace

TEST(BackgroundThread, StopsWhenAskedAndLetsGoOfWhatItsBodyHeld)
{
    for (const Ending& ending : kEndings) {
        SCOPED_TRACE(ending.name);
        auto held = std::make_shared<int>(1);
        std::atomic<int> rounds{0};
        auto thread = std::make_unique<BackgroundThread>(busyBody(held, rounds));
        waitForRounds(rounds);
        EXPECT_FALSE(thread->finished());
        ending.end(thread);
        EXPECT_TRUE(!thread || thread->finished());
        EXPECT_EQ(held.use_count(), 1) << "the body's copy is gone once it has ended";
    }
    EXPECT_NO_THROW(BackgroundThread::stopPoint()) << "only a background thread is stopped";
}

TEST(BackgroundThread, AnOwnersStopTakesItsOwnThreadsAlone)
{
    const int mine = 0;
    const int theirs = 0;
    auto held = std::make_shared<int>(1);
    std::atomic<int> ownRounds{0};
    std::atomic<int> otherRounds{0};
    BackgroundThread own(busyBody(held, ownRounds), &mine);
    BackgroundThread other(busyBody(held, otherRounds), &theirs);
    BackgroundThread none(busyBody(held, otherRounds));
    waitForRounds(ownRounds);
    EXPECT_TRUE(BackgroundThread::stopAll(&mine, std::chrono::milliseconds::max()));
    EXPECT_TRUE(own.finished());
    EXPECT_FALSE(other.stopRequested());
    EXPECT_FALSE(none.stopRequested());
}

TEST(BackgroundThread, AWaitWithABoundGivesUpOnABodyThatDoesNotStop)
{
    std::atomic<bool> release{false};
    BackgroundThread thread([&release] {
        while (!release.load())
            std::this_thread::sleep_for(1ms);
    });
    EXPECT_FALSE(BackgroundThread::stopAll(20ms)) << "it passes no stop point";
    EXPECT_TRUE(thread.stopRequested());
    release = true;
    EXPECT_TRUE(BackgroundThread::stopAll());
    EXPECT_TRUE(thread.finished());
}

// In a child of its own each, the thread running when the process ends.
TEST(BackgroundThread, EveryWayOutOfTheProcessStopsItFirst)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // exit destroys the static objects; the thread still writing one of
    // them would write freed memory, which the sanitizers report.
    EXPECT_EXIT(
        {
            static std::atomic<int> rounds{0};
            static BackgroundThread* kept = new BackgroundThread([] {
                for (;;) {
                    BackgroundThread::stopPoint();
                    g_destroyedAtExit.assign(64, std::string(32, 'y'));
                    rounds.fetch_add(1);
                }
            });
            waitForRounds(rounds);
            (void)kept; // held, never let go: only the end of the process stops it
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            static std::atomic<int> rounds{0};
            static BackgroundThread* kept = new BackgroundThread([] {
                SaysStopped says;
                for (;;) {
                    BackgroundThread::stopPoint();
                    rounds.fetch_add(1);
                    std::this_thread::sleep_for(1ms);
                }
            });
            waitForRounds(rounds);
            (void)kept;
            immediateExit(0);
        },
        ::testing::ExitedWithCode(0), "the body stopped");
    // A failure is no stop: it ends the process as on the main thread.
    EXPECT_EXIT(
        {
            BackgroundThread thread([] { throw Exception("the body failed"); });
            thread.join();
        },
        ::testing::ExitedWithCode(255), "the body failed");
}
