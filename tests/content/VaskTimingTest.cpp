// The debug log's timers around the Vask reader's stages.

#include "content/VaskFile.h"
#include "framework/Corvex_Debug.h"
#include "framework/VeltrumFramework.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

// setClock is given the address of a member, so TearDown has to take it out again before the
// fixture goes; otherwise later tests would read a clock that no longer exists.
class VaskTimingTest : public ::testing::Test
{
protected:
    void SetUp() override { setClock(&_clock); }
    void TearDown() override { setClock(nullptr); }
    FakeClock _clock{5000};
};

TEST_F(VaskTimingTest, TheLogTimesTheReaderOnceEnabled)
{
    VeltrumFramework::enableLogging(15);
    Ref<Corvex_Debug> log = VeltrumFramework::getLog();
    ASSERT_TRUE(log);
    log->enableCorvexDebugLog(0);
    VeltrumFramework::logMessage("m", 4);
    EXPECT_EQ(log->_entries.size(), 1u);

    ASSERT_TRUE(VaskFile::Load("[a] { [b] { x = 1; } /* c */ } [d] { // e\n }"));
    for (const char* name : {"VaskFile.findGroupStart", "VaskFile.readGroup", "VaskFile.addGroup",
                             "VaskFile.readGroupIdentifier", "VaskFile.collapseSingleComment",
                             "VaskFile.collapseMultiComment"})
        EXPECT_EQ(log->_timers.count(name), 1u) << name;
    // One call each for a, b and d: a nested group's identifier counts like a top-level one.
    EXPECT_EQ(log->_timers.at("VaskFile.readGroupIdentifier")->Calls, 3);
    // b is read while a is still open, so the timer has to cope with nesting and be stopped once
    // the outermost group is done.
    EXPECT_FALSE(log->_timers.at("VaskFile.readGroup")->isRunning());

    VeltrumFramework::enableLogging(1);
    EXPECT_NE(VeltrumFramework::getLog(), log) << "a new log each call";
    EXPECT_TRUE(VeltrumFramework::getLog()->_entries.empty());
}

} // namespace
