// Graphics set-up, colours, drawing-state snapshots, tiling and pixmap
// scaling of the gfx module.

#include "support/Headless.h"

#include "gfx/Graphics.h"
#include "gfx/GraphicsManager.h"
#include "gfx/RenderState.h"
#include "gfx/VeltrumGfx.h"
#include "gfx/VirtualScreenResolution.h"
#include "platform/Exception.h"
#include "platform/System.h"
#include "platform/media/Display.h"
#include "platform/media/Input.h"
#include "platform/media/gfx/Draw.h"
#include "platform/media/image/Image.h"
#include "platform/media/image/Pixmap.h"

#include <cstdio>
#include <cstdlib>

using namespace kxtest;

namespace vt {
namespace {

using Rows = std::vector<std::string>;

// The fixture adds nothing to HeadlessTest; it only groups the tests. GraphicsManager and
// VirtualScreenResolution are single shared objects, so a test that changes one of them directly
// has to think of the tests after it.
class GfxSetUp : public HeadlessTest
{
};

TEST_F(GfxSetUp, TheGameCallOpensTheScaledWindowOverTheVirtualScreen)
{
    // A virtual screen of 220 x 144 at scale 2 opens a window of 440 x 288. The size calls of
    // VeltrumGfx and the viewport keep answering in virtual pixels.
    EXPECT_EQ(VeltrumGfx::initGraphics(220, 144, 2.0f, 60, 1, 32, 1, 3), 0);
    ASSERT_TRUE(Display::isOpen());
    const DisplayMode& mode = Display::mode();
    EXPECT_EQ(mode.width, 440);
    EXPECT_EQ(mode.height, 288);
    EXPECT_EQ(mode.depth, 0); // windowed
    EXPECT_EQ(mode.refreshRate, 60);
    EXPECT_TRUE(mode.windowed);
    EXPECT_EQ(mode.renderDriver, "opengl");
    EXPECT_EQ(VeltrumGfx::getGraphicsWidth(), 220);
    EXPECT_EQ(VeltrumGfx::getGraphicsHeight(), 144);
    int x, y, w, h;
    Draw::getViewport(x, y, w, h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{0, 0, 220, 144}));
    float sx, sy;
    getScaleFactors(sx, sy);
    EXPECT_EQ(sx, 2.0f);
    EXPECT_EQ(sy, 2.0f);
    // The ratio is height over width, about 0.65 here, not the more usual width over height.
    EXPECT_FLOAT_EQ(getAspectRatio(), 288.0f / 440.0f);
    // A virtual pixel is two window pixels.
    Draw::rect(10, 10, 1, 1);
    // The virtual pixel (10, 10) covers window pixels 20 and 21 both ways; reading from 19 shows a
    // dark border on all four sides.
    EXPECT_EQ(picture(19, 19, 4, 4), (Rows{"....", ".##.", ".##.", "...."}));
    // Ending graphics must close the window and also let go of the driver object.
    GraphicsManager::getInstance()->EndGraphics();
    EXPECT_FALSE(Display::isOpen());
    EXPECT_FALSE(GraphicsManager::getInstance()->_driver);
}

TEST_F(GfxSetUp, StartingGraphicsEnablesPolledInput)
{
    // With polling off the first press is not counted, nor is it made up for later: after the
    // start only the two new presses show, giving 2 and not 3.
    Input::disablePolling();
    pressKey(VK_SPACE);
    EXPECT_EQ(Input::keyHit(VK_SPACE), 0);
    VeltrumGfx::initGraphics(20, 10, 1.0f, 60, 1, 32, 0, 3);
    pressKey(VK_SPACE);
    pressKey(VK_SPACE);
    EXPECT_EQ(Input::keyHit(VK_SPACE), 2);
    EXPECT_EQ(millis(), 1000u); // the fixture's clock
}

// 101 * 1.5 = 151.5 becomes 151. The virtual height is kept as given, since dividing the window's
// height by the scale would no longer lead back to 101.
TEST_F(GfxSetUp, FractionalScaledSizesTruncate)
{
    VeltrumGfx::initGraphics(100, 101, 1.5f, 60, 1, 32, 0, 3);
    EXPECT_EQ(Display::mode().width, 150);
    EXPECT_EQ(Display::mode().height, 151);
    EXPECT_EQ(VeltrumGfx::getGraphicsHeight(), 101);
}

TEST_F(GfxSetUp, OtherDriverTypesLeaveThePlatformDefault)
{
    // These types name no render driver, yet the display opens. Every pass after the first also
    // starts graphics again with no EndGraphics in between, which has to work.
    for (int type : {0, 4}) {
        VeltrumGfx::initGraphics(20, 10, 1.0f, 60, 1, 32, 0, type);
        EXPECT_EQ(Display::mode().renderDriver, "") << type;
        EXPECT_TRUE(Display::isOpen());
    }
    // The Direct3D types fall back to OpenGL, the only driver here.
    for (int type : {GraphicsManager::DRIVER_TYPE_DX7, GraphicsManager::DRIVER_TYPE_DX9}) {
        VeltrumGfx::initGraphics(20, 10, 1.0f, 60, 1, 32, 0, type);
        EXPECT_EQ(Display::mode().renderDriver, "opengl") << type;
    }
}

TEST_F(GfxSetUp, FullScreenPassesTheDepth)
{
    // The fifth argument, 1 in the windowed tests, is 0 here; only then does the depth of 32 reach
    // the display mode.
    VeltrumGfx::initGraphics(20, 10, 1.0f, 60, 0, 32, 0, 3);
    EXPECT_EQ(Display::mode().depth, 32);
    EXPECT_FALSE(Display::mode().windowed);
}

// A display that cannot open fails with the framework's text, after a line
// naming the driver that failed and the video system's reason.
TEST_F(GfxSetUp, ADisplayThatCannotOpenFails)
{
    std::vector<std::string> said;
    setDebugSink([&](const std::string& line) { said.push_back(line); });
    // The forced name overrides the driver that type 3 would choose, and it stays in force until
    // it is set again.
    Display::forceRenderDriver("no-such-renderer");
    try {
        VeltrumGfx::initGraphics(20, 10, 1.0f, 60, 1, 32, 0, 3);
        ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Could not make the graphics");
    }
    // The sink and the forced driver are put back before the checks: a failing ASSERT_EQ leaves
    // the test at once, and the tests after it would inherit both.
    setDebugSink(nullptr);
    Display::forceRenderDriver("software");
    EXPECT_FALSE(GraphicsManager::getInstance()->_driver);
    ASSERT_EQ(said.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(said[0].rfind("The display did not open: the render driver \"no-such-renderer\" did "
                            "not start on the video driver \"dummy\": ",
                            0),
              0u)
        << said[0];
    EXPECT_GT(said[0].size(), 100u) << "the video system's reason follows";
}

// In a process of its own, where no video driver has started yet.
TEST_F(GfxSetUp, AVideoDriverThatDoesNotStartIsNamed)
{
    // The "threadsafe" style runs the test program afresh for the child instead of just forking,
    // so no video driver already started in this process is carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-video", 1);
            try {
                VeltrumGfx::initGraphics(20, 10, 1.0f, 60, 1, 32, 0, 3);
            } catch (const Exception& e) {
                // EXPECT_EXIT matches its pattern against the child's error output, so the
                // exception's text has to be printed there. The exit code is 0 with or without an
                // exception; it is the pattern that tells whether the start failed.
                std::fprintf(stderr, "%s\n", e.what());
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        // The line ends in the video system's reason, not in a colon.
        "The display did not open: the video driver \"no-such-video\" did not start: "
        "[^\n]*[^:\n]\nCould not make the graphics");
}

TEST_F(GfxSetUp, OnlyOneGraphicsManager)
{
    GraphicsManager* one = GraphicsManager::getInstance();
    EXPECT_EQ(GraphicsManager::getInstance(), one);
    EXPECT_EQ(one->_flags, 6);
    // The setters return the manager so that calls can be chained. The values stay in the shared
    // object, so a test that depends on a size should pass its own to initGraphics.
    EXPECT_EQ(one->setWidth(5)->setHeight(6)->setWaitVBlank(1), one);
    try {
        // The constructor itself refuses, because getInstance has already made the one manager.
        Ref<GraphicsManager> second = make<GraphicsManager>();
        FAIL() << "a second manager was made";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot create more than one instance of GraphicsManager");
    }
    EXPECT_EQ(one->_resolution, VirtualScreenResolution::getInstance());
}

TEST_F(GfxSetUp, DisabledResolutionUsesTheWholeWindowAsViewport)
{
    VirtualScreenResolution* r = VirtualScreenResolution::getInstance();
    VeltrumGfx::initGraphics(50, 40, 2.0f, 60, 1, 32, 0, 3);
    // The flag takes effect when start runs, so start is called again after the change. The
    // viewport is then the full window, 50 * 2 by 40 * 2, instead of the virtual 50 x 40.
    r->_isEnabled = 0;
    r->start();
    // The resolution object outlives this test, so its flag is switched back on.
    r->_isEnabled = 1;
    int x, y, w, h;
    Draw::getViewport(x, y, w, h);
    EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{100, 80}));
}

TEST(GfxColours, HexTextAndPacking)
{
    EXPECT_EQ(hexToInt(""), 0);
    EXPECT_EQ(hexToInt("#ff"), 255);
    EXPECT_EQ(hexToInt("zz"), 0);
    // A character that is no hex digit counts as a zero digit and does not end the number: "1G" is
    // 1 * 16 + 0 = 16, where stopping at the G would give 1.
    EXPECT_EQ(hexToInt("1G"), 16);
    EXPECT_EQ(hexToInt("123456789"), 0x23456789); // wraps
    int r, g, b;
    // Five digits are not a full colour, and the result is white, not an error.
    hexColorToRgb("#12345", r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 255, 255}));
    hexColorToRgb("00FF80", r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0, 255, 128}));
    // Red is the high byte: 255 * 65536 + 0 * 256 + 255 = 16711935.
    EXPECT_EQ(rgbToInt(255, 0, 255), 16711935);
    EXPECT_EQ(VeltrumGfx::rgbToInt(1, 2, 3), 0x010203);
    // 1056816 is 0x102030, which splits into 16, 32 and 48.
    VeltrumGfx::setColorInt(1056816);
    Draw::getColor(r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{16, 32, 48}));
    setDrawColorHex("#0a0B0c");
    Draw::getColor(r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{10, 11, 12}));
}

TEST_F(GfxSetUp, RenderStateRestoresWhatItCaptured)
{
    openDisplay(20, 20);
    // Nearly every value set from here on is different, so a field restored from the wrong place
    // would show.
    Ref<ImageFont> font = ImageFont::load("incbin::small-font.ttf", 9);
    Draw::setFont(font);
    Draw::setColor(1, 2, 3);
    Draw::setClsColor(4, 5, 6);
    Draw::setMaskColor(7, 8, 9);
    Draw::setAlpha(0.5f);
    Draw::setBlend(BLEND_ALPHA);
    Draw::setRotation(30);
    Draw::setScale(2, 3);
    Draw::setHandle(4, 5);
    Draw::setOrigin(6, 7);
    Draw::setViewport(1, 2, 3, 4);
    // The state is captured on construction, so the object has to be made after the settings above
    // and before the reset below.
    Ref<RenderState> state = make<RenderState>();
    Draw::resetState();
    // The font is cleared by a call of its own, so that restore has to bring it back as well.
    Draw::setFont(nullptr);
    state->restore();
    DrawState now = Draw::save();
    EXPECT_EQ(now.font, font);
    EXPECT_EQ((std::vector<int>{now.colorR, now.colorG, now.colorB, now.clsR, now.clsG, now.clsB,
                                now.maskR, now.maskG, now.maskB, now.blend}),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, BLEND_ALPHA}));
    EXPECT_EQ((std::vector<float>{now.alpha, now.rotation, now.scaleX, now.scaleY, now.handleX,
                                  now.handleY, now.originX, now.originY}),
              (std::vector<float>{0.5f, 30, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(
        (std::vector<int>{now.viewportX, now.viewportY, now.viewportWidth, now.viewportHeight}),
        (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(GfxSetUp, TiledImageCoversTheViewportAlignedToThePosition)
{
    openDisplay(12, 6);
    // A 3 x 2 tile whose top-left pixel alone is lit.
    Ref<Image> tile = Image::fromPixmap(*pixmapFrom({"w..", "..."}, "w=FFFFFF .=000000"), 0);
    Draw::setViewport(1, 1, 10, 4);
    // The viewport spans x 1 to 10 and y 1 to 4, so the corners at x = 11 and y = 0 are cut off
    // and only rows 2 and 4 show lit pixels.
    drawTiledImageScaled(*tile, 2, 0, 0);
    // Corners fall on x = 2 + 3k, y = 2k, clipped to the viewport.
    EXPECT_EQ(picture(0, 0, 12, 6), (Rows{"............", "............", "..#..#..#...",
                                          "............", "..#..#..#...", "............"}));
    // The origin shifts the grid by its remainder of one tile; it is put back.
    Display::clear(0, 0, 0);
    // 4 leaves a remainder of 1 for a tile 3 wide, so the corners move from 2, 5, 8 to 3, 6, 9.
    // The one at 3 lies left of the shifted position 2 + 4 = 6: the position aligns the grid but
    // does not mark where it begins.
    Draw::setOrigin(4, 0);
    drawTiledImageScaled(*tile, 2, 0, 0);
    float ox, oy;
    Draw::getOrigin(ox, oy);
    EXPECT_EQ(ox, 4);
    EXPECT_EQ(picture(0, 2, 12, 1), (Rows{"...#..#..#.."}));
}

TEST_F(GfxSetUp, TiledImageHonoursTheScale)
{
    openDisplay(8, 2);
    Ref<Image> tile = Image::fromPixmap(*pixmapFrom({"w."}, "w=FFFFFF .=000000"), 0);
    // The 2 x 1 tile becomes 4 x 2, so the grid step has to grow with the scale: the lit 2 x 2
    // blocks start at x = 0 and 4.
    Draw::setScale(2, 2);
    drawTiledImageScaled(*tile, 0, 0, 0);
    EXPECT_EQ(picture(0, 0, 8, 2), (Rows{"##..##..", "##..##.."}));
}

TEST(GfxPixmaps, ScaledPixmapsCopyBlocksAndStayInside)
{
    Ref<Pixmap> source = pixmapFrom({"ab", "cd"}, "a=000001 b=000002 c=000003 d=000004");
    Ref<Pixmap> twice = scalePixmap(*source, 2, 2);
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->width(), 4);
    // Each source pixel fills a 2 x 2 block: (1, 1) still belongs to a, (2, 1) to b and (3, 3) to
    // d. The top byte of a read pixel is its alpha, full here.
    EXPECT_EQ(twice->readPixel(1, 1), 0xFF000001u);
    EXPECT_EQ(twice->readPixel(2, 1), 0xFF000002u);
    EXPECT_EQ(twice->readPixel(3, 3), 0xFF000004u);
    // 1.5: blocks of 1 pixel at corners 0 and 1.5, so (1, y) is never
    // written and the last block lands on the target's last column.
    Ref<Pixmap> odd = scalePixmap(*source, 1.5f, 1.0f);
    EXPECT_EQ(odd->width(), 3);
    EXPECT_EQ(odd->readPixel(0, 0), 0xFF000001u);
    EXPECT_EQ(odd->readPixel(1, 0), 0xFF000002u);
    // Below 1 the corners run past the target's last column (the third
    // pixel's corner is 1.0 in a target 1 wide): such blocks are left out.
    Ref<Pixmap> row = pixmapFrom({"abc"}, "a=000001 b=000002 c=000003");
    // 3 * 0.5 truncates to 1 and 1 * 0.5 to 0. A size of zero still gives a pixmap, unlike a scale
    // of zero, so callers have to check the height as well as the reference.
    Ref<Pixmap> half = scalePixmap(*row, 0.5f, 0.5f);
    EXPECT_EQ(half->width(), 1);
    EXPECT_EQ(half->height(), 0);
    Ref<Pixmap> narrow = scalePixmap(*row, 0.5f, 1.0f);
    EXPECT_EQ(narrow->width(), 1);
    // The corners of a and b, 0 and 0.5, both fall on column 0, and the later b overwrites a.
    EXPECT_EQ(narrow->readPixel(0, 0), 0xFF000002u);
    // A scale of zero or below on either axis gives an empty reference.
    for (float bad : {0.0f, -1.0f}) {
        EXPECT_FALSE(scalePixmap(*source, bad, 1));
        EXPECT_FALSE(scalePixmap(*source, 1, bad));
    }
}

TEST(GfxPixmaps, ImagesScaleThroughTheirPixmaps)
{
    Ref<Image> image = Image::fromPixmap(*pixmapFrom({"ab"}, "a=000001 b=000002"), 0);
    Ref<Pixmap> copy = imageToPixmap(*image);
    EXPECT_EQ(copy->readPixel(1, 0), 0xFF000002u);
    Ref<Image> big = scaleImage(*image, 3, 2);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->width(), 6);
    EXPECT_EQ(big->height(), 2);
    // At three times the width b fills columns 3 to 5, so (3, 1) is its first column, on the row
    // added by the vertical scale of 2.
    EXPECT_EQ(big->framePixels(0)->readPixel(3, 1), 0xFF000002u);
    // The refusal of a bad scale reaches the caller as an empty image reference.
    EXPECT_FALSE(scaleImage(*image, 0, 2));
}

} // namespace
} // namespace vt
