// Until the title screen exists, the overlays' return to the title finds
// this stand-in under the class name "TitleScreen", registered once before
// any test of the suite.

#include "game/Register.h"
#include "platform/reflect/Registry.h"
#include "scripting/screens/GameScreen.h"

#include <gtest/gtest.h>

namespace {

class TitleStandIn : public vt::GameScreen
{
    VT_CLASS(TitleStandIn, vt::GameScreen)
};

class TitleStandInEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        kestrix::registerGameTypes(); // its super classes first
        vt::registerClass<TitleStandIn>("TitleScreen");
    }
};

[[maybe_unused]] ::testing::Environment* const kTitleStandIn =
    ::testing::AddGlobalTestEnvironment(new TitleStandInEnvironment());

} // namespace
