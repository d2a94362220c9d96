/*
 * Checks the periodic timer and the random numbers. The timer tests put a FakeClock starting at
 * 1000 ms in place of the real one, so waiting moves a number and takes no time, and a hook counts
 * the tick events. Fixture order matters: clock and hook are removed before the fixture that owns
 * the clock goes.
 */
#include "platform/Time.h"
#include "platform/Event.h"
#include "platform/Hooks.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

int g_ticks = 0;
Ref<Object> countTicks(int, const Ref<Object>& data, Object*)
{
    if (auto* e = dynamic_cast<PlatformEvent*>(data.get()); e && e->id == EVENT_TIMER_TICK)
        ++g_ticks;
    // The data goes back unchanged, so counting does not alter the event.
    return data;
}

class FakeTime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setClock(&clock_);
        g_ticks = 0;
        addHook(emitEventHook(), &countTicks, 0, nullptr);
    }
    void TearDown() override
    {
        removeHook(emitEventHook(), &countTicks, nullptr);
        setClock(nullptr);
    }
    FakeClock clock_{1000};
};

} // namespace

TEST_F(FakeTime, TimerWaitsForTheNextTick)
{
    PeriodicTimer timer(60);
    timer.wait();
    // The first tick is due 16.67 ms after the timer was made.
    EXPECT_EQ(clock_.millis(), 1016u);
    EXPECT_EQ(timer.getTicks(), 1u);
    timer.wait();
    // Ticks are timed from the start: 1000 + 33.33 gives 1033, where adding 16 to 1016 would give
    // 1032.
    EXPECT_EQ(clock_.millis(), 1033u);
    EXPECT_EQ(g_ticks, 2);
}

TEST_F(FakeTime, ALateFrameDoesNotWait)
{
    PeriodicTimer timer(60);
    // Due at 16.67 and 33.33 ms, both within the 40.
    clock_.advance(40); // two ticks were due meanwhile
    timer.wait();
    EXPECT_EQ(clock_.millis(), 1040u);
    EXPECT_EQ(timer.getTicks(), 2u);
    timer.wait(); // the third tick is due at 1050
    EXPECT_EQ(clock_.millis(), 1050u);
}

TEST(Timer, RateBelowOneFails)
{
    EXPECT_THROW(PeriodicTimer(0), std::exception);
}

TEST(Random, SeededSequencesRepeatAndStayInRange)
{
    randomSeed(42);
    int a[8];
    for (int& v : a)
        v = randomInt(-3, 3);
    randomSeed(42);
    for (int v : a)
        EXPECT_EQ(randomInt(-3, 3), v);
    for (int i = 0; i < 1000; ++i) {
        int v = randomInt(1, 6);
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 6);
        float f = randomFloat(0.5f, 1.5f);
        EXPECT_GE(f, 0.5f);
        // The float range excludes its upper end; the int range includes it.
        EXPECT_LT(f, 1.5f);
    }
    EXPECT_EQ(randomInt(5, 5), 5);
    // A reversed range gives its first argument.
    EXPECT_EQ(randomInt(5, 2), 5);
}
