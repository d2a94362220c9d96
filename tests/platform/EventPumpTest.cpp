// Caught termination signals become the platform's close event at the next
// pump, once each; a second signal before the pump ends the process.
#include "platform/EventPump.h"

#include "platform/Event.h"
#include "platform/Hooks.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace vt;

namespace {

int g_closes = 0;

Ref<Object> countCloses(int, const Ref<Object>& data, Object*)
{
    // Data of another type, or none, makes the cast null, so it passes through uncounted.
    if (auto* event = dynamic_cast<PlatformEvent*>(data.get());
        event && event->id == EVENT_APP_CLOSE)
        ++g_closes;
    return data;
}

} // namespace

TEST(CloseSignals, EachIsOneCloseEventAtTheNextPump)
{
    addHook(emitEventHook(), &countCloses, 1000, nullptr);
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        g_closes = 0;
        catchCloseSignals();
        std::raise(signal);
        EXPECT_EQ(g_closes, 0) << "nothing is emitted from the handler";
        pumpEvents();
        EXPECT_EQ(g_closes, 1);
        pumpEvents();
        EXPECT_EQ(g_closes, 1) << "answered once";
    }
    // Removal names the same function and context as the add; a hook left behind would go on
    // counting in later tests.
    removeHook(emitEventHook(), &countCloses, nullptr);
}

TEST(CloseSignals, ASecondBeforeThePumpEndsTheProcess)
{
    // The statement runs in a child process, so the kill does not end the test run. Were both
    // signals merely caught, _Exit(0) would end the child normally and the check would fail.
    EXPECT_EXIT(
        {
            catchCloseSignals();
            std::raise(SIGTERM);
            std::raise(SIGTERM);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}
