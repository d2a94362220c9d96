// Parallax backgrounds scrolling against the camera, and pixel particles.

#include "support/Headless.h"
#include "RenderHelpers.h"

#include "gfx/requests/ParallaxBackgroundRequest.h"
#include "gfx/requests/PixelParticlesRequest.h"
#include "platform/Random.h"
#include "platform/media/gfx/Draw.h"

using namespace kxtest;

namespace vt {
namespace {

using Rows = std::vector<std::string>;

// Each test draws into a headless display and checks both the pixels and the request's own fields,
// as a scroll offset shows on screen one frame after it is stored.
class ParallaxBackgroundRequestTest : public HeadlessTest
{
protected:
    /// The x offset of a layer after the camera went from (0, 0) to (16, 0)
    /// in two renders.
    static float offsetAfterMove(float xSpeed)
    {
        Ref<ParallaxBackgroundRequest> bg = ParallaxBackgroundRequest::Create(0, 0);
        bg->addLayer(solidStrip(1, 1, {0xFFFFFF}), 8, 8, 0, 0);
        bg->setLayerSpeed(0, xSpeed, 0);
        Ref<RenderCamera> camera = stillCamera(0, 0);
        // This render takes in the camera at (0, 0), which leaves the offset at 0, so the next one
        // sees a move of exactly 16.
        bg->render(0, camera.get(), 0);
        camera->getPosition()->setPosition(16, 0);
        bg->render(0, camera.get(), 0);
        return bg->_layers[0]->image->_xOff;
    }
};

TEST_F(ParallaxBackgroundRequestTest, LayersScrollByTheCameraMoveOverTheirSpeed)
{
    // The offset is minus the camera's move divided by the speed: 16 / 2 gives -8 and 16 / -4
    // gives +4. A speed of 0 leaves the layer still instead of dividing by it.
    EXPECT_EQ(offsetAfterMove(2), -8.0f);
    EXPECT_EQ(offsetAfterMove(0), 0.0f);
    EXPECT_EQ(offsetAfterMove(-4), 4.0f);
}

TEST_F(ParallaxBackgroundRequestTest, FirstRenderScrollsFromTheOriginAndShowsNextFrame)
{
    openDisplay(8, 2);
    Ref<ParallaxBackgroundRequest> bg = ParallaxBackgroundRequest::Create(0, 0);
    bg->addLayer(imageFrom({"#..."}, "#=FFFFFF .=000000"), 8, 1, 0, 0);
    bg->setLayerSpeed(0, 4, 4);
    Ref<RenderCamera> camera = stillCamera(100, 0);
    bg->render(0, camera.get(), 0);
    // The layer is drawn before its offset is brought up to date, so this frame still shows the
    // tile at column 0 although _xOff is already -100 / 4 = -25.
    EXPECT_EQ(picture(0, 0, 8, 1), (Rows{"#...#..."}));
    EXPECT_EQ(bg->_layers[0]->image->_xOff, -25.0f);
    Display::clear(0, 0, 0);
    bg->render(0, camera.get(), 0); // the camera has not moved: no change
    // The 4-pixel tile repeats, so an offset of -25 looks the same as 3 (-25 + 28), and the white
    // pixel lands in columns 3 and 7.
    EXPECT_EQ(picture(0, 0, 8, 1), (Rows{"...#...#"}));
    EXPECT_EQ(bg->_layers[0]->image->_xOff, -25.0f);
    // The layers ignore the camera and stay clipped to their own area.
    EXPECT_EQ(picture(0, 1, 8, 1), (Rows{"........"}));
}

TEST_F(ParallaxBackgroundRequestTest, LayersAreDrawnInTheOrderAddedFirstAtTheBack)
{
    openDisplay(6, 1);
    Ref<ParallaxBackgroundRequest> bg = ParallaxBackgroundRequest::Create(1, 0);
    // addLayer returns the layer's index, which is what setLayerSpeed takes. Layer positions are
    // relative to the background at x = 1: red starts at column 0, green at 1 and blue at 2.
    EXPECT_EQ(bg->addLayer(solidStrip(1, 1, {0xFF0000}), 6, 1, -1, 0), 0);
    EXPECT_EQ(bg->addLayer(solidStrip(1, 1, {0x00FF00}), 3, 1, 0, 0), 1);
    EXPECT_EQ(bg->addLayer(solidStrip(1, 1, {0x0000FF}), 1, 1, 1, 0), 2);
    bg->setLayerSpeed(7, 1, 1); // no such layer: nothing
    EXPECT_EQ(bg->getX(), 1.0f);
    bg->render(0, nullptr, 0);
    std::vector<uint32_t> row;
    for (int x = 0; x < 6; ++x)
        row.push_back(pixel(x, 0));
    EXPECT_EQ(row,
              (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0x00FF00, 0xFF0000, 0xFF0000}));
}

TEST_F(ParallaxBackgroundRequestTest, ParticlesFlyFromTheEmissionPointInTheCurrentState)
{
    openDisplay(40, 40);
    // A fixed seed gives the same particles on each run, so a failure can be repeated.
    randomSeed(7);
    Ref<PixelParticlesRequest> particles = make<PixelParticlesRequest>();
    particles->_xPos = 20;
    particles->_yPos = 20;
    particles->makeParticles(3);
    ASSERT_EQ(particles->_particles.size(), 3u);
    for (const Ref<Particle>& p : particles->_particles) {
        EXPECT_TRUE(p->_xPos == 20 && p->_yPos == 20);
        EXPECT_TRUE(p->_xSpeed >= -1 && p->_xSpeed < 1);
    }
    // A particle moves by its speed once per update, however large the time passed in: ten updates
    // of 1000 carry it 10 times its speed, not 10000 times.
    for (int i = 0; i < 10; ++i)
        particles->update(1000);
    Draw::setColor(255, 0, 0); // whatever the platform holds is used
    particles->render(0, stillCamera(5, 5).get(), 0);
    for (const Ref<Particle>& p : particles->_particles) {
        EXPECT_NEAR(p->_xPos, 20 + 10 * p->_xSpeed, 1e-4);
        EXPECT_NEAR(p->_yPos, 20 + 10 * p->_ySpeed, 1e-4);
        // Particles are looked up at their own coordinates although the camera stands at (5, 5),
        // so they must be drawn without the camera's shift.
        EXPECT_EQ(pixel(int(p->_xPos), int(p->_yPos)), 0xFF0000u);
    }
}

} // namespace
} // namespace vt
