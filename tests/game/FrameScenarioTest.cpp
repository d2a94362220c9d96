// The frame benchmark's scenario for 100 frames, so that the benchmark
// cannot rot: the busiest zone is found and entered, the player runs, and
// what is drawn follows the player.

#include "components/RenderBodyComponent.h"
#include "drive/Busiest.h"
#include "drive/Pilot.h"
#include "drive/SteeredGame.h"
#include "game/Register.h"
#include "gfx/Rectangle2D.h"
#include "gfx/cameras/RenderCamera.h"
#include "platform/media/Input.h"
#include "support/GameServices.h"

#include <gtest/gtest.h>

using namespace vt;
using namespace kestrix;
using namespace kxtest;
using namespace kxdrive;

namespace {

class FrameScenario : public HeadlessTest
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
        pilot.release();
        releaseServices(game->getKernel());
        HeadlessTest::TearDown();
    }
    Ref<SteeredGame> game{new SteeredGame()};
    Pilot pilot{*game};
};

TEST_F(FrameScenario, EntersTheBusiestZoneAndDrawsThePlayerRunning)
{
    game->begin();
    ASSERT_TRUE(startPlaying(*game, _clock));

    const Zone zone = busiestZone(*game);
    ASSERT_NE(zone.name, "");
    EXPECT_GT(zone.entities, 1);
    enterZone(*game, zone.name);
    for (int i = 0; i < 30; ++i) // the zone's fade
        game->frame(_clock);
    const Rectangle2D* bounds = game->_renderingService->getCamera()->getBounds();
    Entity* zoneEntity = game->_entityService->getEntityByTag(zone.name);
    ASSERT_NE(zoneEntity, nullptr);
    EXPECT_GE(pilot.x(), bounds->_position->_xPos);
    EXPECT_LE(pilot.x(), bounds->_position->_xPos + bounds->_width);

    const float start = pilot.x();
    Input::feedKey(VK_RIGHT, true);
    for (int i = 0; i < 70; ++i)
        game->frame(_clock);
    pilot.release();
    EXPECT_GT(pilot.x(), start + 16) << "the player ran right";

    // The player's own pixels: drawn where the body is, gone from there
    // once the body stands elsewhere.
    for (int i = 0; i < 30; ++i)
        game->frame(_clock);
    RenderBodyComponent* body = pilot.body();
    auto* camera = game->_renderingService->getCamera();
    const int sx = int(body->x_pos - camera->getX()), sy = int(body->y_pos - camera->getY());
    const std::vector<uint32_t> with = pixels(sx, sy, 16, 16);
    body->x_pos -= 48;
    game->frame(_clock);
    const std::vector<uint32_t> without = pixels(sx, sy, 16, 16);
    EXPECT_GT(distance(with, without), 16 * 16 * 20) << "the player's sprite was drawn there";
}

} // namespace
