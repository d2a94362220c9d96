// The zone change on its own: a fade to black, one call of the bottom
// screen's "moveToZone" while the screen is black, a fade back in; both
// overlays gone at the end. A bottom screen without the method is moved
// nowhere, and the fades still run their course.

#include "components/ZoneTeleporterComponent.h"
#include "game/Register.h"
#include "platform/reflect/Registry.h"
#include "scripting/actions/ZoneChangeActions.h"
#include "support/GameServices.h"

#include <gtest/gtest.h>

using namespace vt;
using namespace kestrix;
using namespace kxtest;

namespace {

class ZoneProbeScreen : public GameScreen
{
    VT_CLASS(ZoneProbeScreen, GameScreen)
public:
    int moveToZone(ZoneTeleporterComponent* teleporter)
    {
        moves.push_back(teleporter ? teleporter->target_zone : "(none)");
        blackWhenMoved = effects && !effects->_items.empty();
        return 0;
    }
    std::vector<std::string> moves;
    bool blackWhenMoved = false;
    RenderGroup* effects = nullptr;
};

class PlainScreen : public GameScreen
{
    VT_CLASS(PlainScreen, GameScreen)
};

class ZoneChange : public GameServicesTest
{
protected:
    void SetUp() override
    {
        GameServicesTest::SetUp();
        registerGameTypes();
        registerClass<ZoneProbeScreen>("ZoneProbeScreen")
            .method("moveToZone", &ZoneProbeScreen::moveToZone);
        registerClass<PlainScreen>("PlainScreen");
        kernel->start();
    }
    /// Frames of the action service until nothing runs; their count.
    int runOut()
    {
        int n = 0;
        while (actions->getActionCount() > 0 && n < 200) {
            actions->update(16);
            ++n;
        }
        return n;
    }
};

TEST_F(ZoneChange, MovesOnceWhileBlackThenFadesBackIn)
{
    Ref<RenderGroup> effects(new RenderGroup());
    rendering->add(effects, "effects");
    Ref<ZoneProbeScreen> screen(new ZoneProbeScreen());
    screen->effects = effects.get();
    screens->addScreen(screen, 1);
    Ref<ZoneTeleporterComponent> t(new ZoneTeleporterComponent());
    t->target_zone = "zone_b";
    Ref<ChangeZoneAction> change(new ChangeZoneAction());
    change->setTeleporterData(t.get());
    t = nullptr; // the action holds it
    actions->pushAction(change);
    int frames = runOut();
    EXPECT_EQ(screen->moves, std::vector<std::string>{"zone_b"});
    EXPECT_TRUE(screen->blackWhenMoved);
    EXPECT_GT(frames, 30) << "250 ms out, the hold, 250 ms in";
    EXPECT_TRUE(effects->_items.empty()) << "both overlays gone";
    EXPECT_TRUE(change->isFinished());
}

TEST_F(ZoneChange, WithoutMoveToZoneOrEffectsTheFadesStillEnd)
{
    screens->addScreen(Ref<GameScreen>(new PlainScreen()), 1);
    Ref<ChangeZoneAction> change(new ChangeZoneAction());
    change->setTeleporterData(Ref<ZoneTeleporterComponent>(new ZoneTeleporterComponent()).get());
    actions->pushAction(change);
    EXPECT_LT(runOut(), 200);
    EXPECT_TRUE(change->isFinished());
}

} // namespace
