// Drawing with the process-wide state, checked by reading pixels back from
// the headless software renderer.

#include "support/Headless.h"

#include "platform/media/Display.h"
#include "platform/media/gfx/Draw.h"
#include "platform/media/image/Image.h"
#include "platform/media/image/Pixmap.h"
#include "platform/stream/Stream.h"

#include <limits>

using namespace kxtest;

namespace vt {
namespace {

using Rows = std::vector<std::string>;

class Draw2D : public HeadlessTest
{
protected:
    /// A 4 x 4 image: a magenta ring around a red 2 x 2 core.
    Ref<Image> ringImage(int flags)
    {
        // The mask colour is process-wide drawing state, so each call replaces whatever the test
        // had set. The ring becomes transparent only if `flags` holds IMAGE_MASKED; with 0 it
        // stays magenta.
        Draw::setMaskColor(255, 0, 255);
        MemoryStream png(
            pngBytes(*pixmapFrom({"mmmm", "mrrm", "mrrm", "mmmm"}, "m=FF00FF r=FF0000")));
        return Image::load(png, flags);
    }
    static void fill(int r, int g, int b) { Display::clear(r, g, b); }
};

TEST_F(Draw2D, StateIsReadableAndRestorableBeforeAnyDisplay)
{
    ASSERT_FALSE(Display::isOpen());
    Draw::setColor(10, 20, 30);
    Draw::setAlpha(0.25f);
    Draw::setBlend(BLEND_LIGHT);
    Draw::setRotation(45);
    Draw::setScale(2, -1);
    Draw::setHandle(3, 4);
    Draw::setOrigin(5, 6);
    Draw::setViewport(1, 2, 3, 4);
    Draw::setMaskColor(255, 0, 255);
    Draw::setClsColor(7, 8, 9);
    DrawState saved = Draw::save();
    // Moves the state away from the values set above, so that what is read after `restore` must
    // come from `saved`.
    Draw::resetState();
    int r, g, b;
    Draw::getColor(r, g, b);
    // No channel exceeds 255, so a sum of 765 is reached by white alone.
    EXPECT_EQ(r + g + b, 765);
    EXPECT_EQ(Draw::getBlend(), BLEND_MASK);
    Draw::restore(saved);
    Draw::getColor(r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{10, 20, 30}));
    float x, y;
    Draw::getScale(x, y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, -1);
    int vx, vy, vw, vh;
    Draw::getViewport(vx, vy, vw, vh);
    EXPECT_EQ((std::vector<int>{vx, vy, vw, vh}), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Draw::getAlpha(), 0.25f);
    EXPECT_EQ(Draw::getRotation(), 45);
    // Drawing without a display does nothing and does not fail.
    Draw::rect(0, 0, 10, 10);
    Draw::text("x", 0, 0);
}

TEST_F(Draw2D, MaskedImageLeavesMaskColourOut)
{
    openDisplay(8, 8);
    fill(0, 0, 255);
    Ref<Image> image = ringImage(IMAGE_MASKED);
    ASSERT_TRUE(image);
    Draw::image(*image, 2, 2);
    // Drawn at 2, 2, the image covers columns and rows 2 to 5, which puts its red core at 3 and 4.
    EXPECT_EQ(picture(0, 0, 8, 8, 0xFF0000),
              (Rows{"........", "........", "........", "...##...", "...##...", "........",
                    "........", "........"}));
    EXPECT_EQ(pixel(2, 2), 0x0000FFu); // a masked pixel shows the background
}

TEST_F(Draw2D, UnmaskedImageKeepsMaskColour)
{
    openDisplay(8, 8);
    Ref<Image> image = ringImage(0);
    Draw::image(*image, 0, 0);
    EXPECT_EQ(pixel(0, 0), 0xFF00FFu);
    EXPECT_EQ(pixel(1, 1), 0xFF0000u);
}

TEST_F(Draw2D, ImageScalesByNearestNeighbourAndFlipsOnNegativeScale)
{
    openDisplay(10, 6);
    Ref<Image> image = Image::fromPixmap(*pixmapFrom({"rg"}, "r=FF0000 g=00FF00"), 0);
    Draw::setScale(3, 2);
    Draw::image(*image, 1, 1);
    // The 2 x 1 image grows to 6 x 2 from 1, 1: red fills columns 1 to 3, green columns 4 to 6,
    // with no blended column between them.
    EXPECT_EQ(picture(0, 0, 10, 4, 0xFF0000),
              (Rows{"..........", ".###......", ".###......", ".........."}));
    EXPECT_EQ(picture(0, 0, 10, 4, 0x00FF00),
              (Rows{"..........", "....###...", "....###...", ".........."}));
    // Mirrored about the drawing position: the image now extends to the left.
    Display::clear(0, 0, 0);
    Draw::setScale(-1, 1);
    Draw::image(*image, 5, 0);
    // With x mirrored about 5, the first source pixel covers 4 to 5 and the second 3 to 4, so red
    // lies to the right of green.
    EXPECT_EQ(pixel(4, 0), 0xFF0000u);
    EXPECT_EQ(pixel(3, 0), 0x00FF00u);
}

TEST_F(Draw2D, RotationTurnsClockwiseAboutTheHandle)
{
    openDisplay(12, 12);
    Ref<Image> bar = Image::fromPixmap(*pixmapFrom({"rgb"}, "r=FF0000 g=00FF00 b=0000FF"), 0);
    // Half a pixel in is the centre of the red pixel, and 5.5, 5.5 is the centre of window pixel
    // 5, 5, so red stays put while the others swing around it. Turning about the corner at 5, 5
    // would put red in column 4 instead.
    bar->setHandle(0.5f, 0.5f);
    Draw::setRotation(90);
    Draw::image(*bar, 5.5f, 5.5f);
    EXPECT_EQ(pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(pixel(5, 6), 0x00FF00u);
    EXPECT_EQ(pixel(5, 7), 0x0000FFu);
    // Green would be here if the bar had not been turned.
    EXPECT_EQ(pixel(6, 5), 0u);
}

TEST_F(Draw2D, ViewportClipsAndOriginAndHandleMove)
{
    openDisplay(10, 10);
    Draw::setViewport(2, 2, 3, 3);
    Draw::rect(0, 0, 10, 10);
    EXPECT_EQ(picture(0, 0, 6, 6),
              (Rows{"......", "......", "..###.", "..###.", "..###.", "......"}));
    Display::clear(0, 0, 0);
    // The full viewport has to come back first: the old one starts at row 2 and would hide the
    // rectangle expected in row 1.
    Draw::setViewport(0, 0, 10, 10);
    Draw::setOrigin(4, 1);
    Draw::setHandle(1, 0);
    Draw::rect(0, 0, 2, 1);
    // The origin is added and the handle subtracted: x = 4 + 0 - 1 = 3 and y = 1 + 0 - 0 = 1, so
    // the two pixels are columns 3 and 4 of row 1.
    EXPECT_EQ(picture(0, 0, 6, 2), (Rows{"......", "...##."}));
}

TEST_F(Draw2D, EmptyViewportDrawsNothing)
{
    openDisplay(4, 4);
    // One side of zero is enough to make the viewport empty, even with the other at full height;
    // it must not be taken to mean no clipping.
    Draw::setViewport(0, 0, 0, 4);
    Draw::rect(0, 0, 4, 4);
    EXPECT_EQ(pixel(1, 1), 0u);
}

struct BlendCase
{
    int mode;
    float alpha;
    uint32_t expected;
};

// Joins the drawing helpers of `Draw2D` with a parameter, so each `BlendCase` runs as a test of
// its own.
class Blend : public Draw2D, public ::testing::WithParamInterface<BlendCase>
{
};

// The table is indexed by the mode's value, so its order has to follow the BLEND_ constants.
// GoogleTest needs distinct names within a suite, hence the suffix that sets the opaque alpha case
// apart from the half-transparent one.
std::string blendName(const ::testing::TestParamInfo<BlendCase>& info)
{
    static const char* const names[] = {"", "Mask", "Solid", "Alpha", "Light", "Shade"};
    return std::string(names[info.param.mode]) +
           (info.param.mode == BLEND_ALPHA && info.param.alpha >= 1.0f ? "Full" : "");
}

// Drawn in (200, 50, 0) over (100, 100, 100).
TEST_P(Blend, RectanglesAndImagesMixAsTheModeSays)
{
    const BlendCase& c = GetParam();
    openDisplay(4, 2);
    // A white pixel multiplied by the drawing colour gives that colour, so the image and the
    // rectangle can share one expected value.
    Ref<Image> white = Image::fromPixmap(*pixmapFrom({"w"}, "w=FFFFFF"), 0);
    fill(100, 100, 100);
    Draw::setColor(200, 50, 0);
    Draw::setBlend(c.mode);
    Draw::setAlpha(c.alpha);
    Draw::rect(0, 0, 1, 1);
    Draw::image(*white, 2, 0);
    uint32_t rect = pixel(0, 0), image = pixel(2, 0);
    // Compares channel by channel and allows a difference of 2 for rounding. Subtracting the
    // packed colours would not do, since a step of 1 in red counts as 65536.
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {16, 8, 0})
            if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 2)
                return false;
        return true;
    };
    EXPECT_TRUE(near(rect, c.expected)) << std::hex << rect;
    EXPECT_TRUE(near(image, c.expected)) << std::hex << image;
    EXPECT_EQ(pixel(1, 0), 0x646464u); // nothing drawn beside
}

// Mask and solid ignore the alpha of 0.5. Alpha averages: (200 + 100) / 2 = 150, or 0x96. Light
// adds and clips: 100 + 200 becomes 255, while 100 + 50 is 150. Shade multiplies: 100 * 200 / 255
// is about 78, or 0x4E.
INSTANTIATE_TEST_SUITE_P(Draw2D, Blend,
                         ::testing::Values(BlendCase{BLEND_MASK, 0.5f, 0xC83200},
                                           BlendCase{BLEND_SOLID, 0.5f, 0xC83200},
                                           BlendCase{BLEND_ALPHA, 0.5f, 0x964B32},
                                           BlendCase{BLEND_ALPHA, 1.0f, 0xC83200},
                                           BlendCase{BLEND_LIGHT, 1.0f, 0xFF9664},
                                           BlendCase{BLEND_SHADE, 1.0f, 0x4E1300}),
                         blendName);

TEST_F(Draw2D, SolidBlendDrawsTransparentPixelsToo)
{
    openDisplay(4, 4);
    fill(0, 0, 255);
    Ref<Image> image = ringImage(IMAGE_MASKED);
    Draw::setBlend(BLEND_SOLID);
    Draw::image(*image, 0, 0);
    // Black is neither the blue behind nor the ring's magenta: the masked pixel was written, and
    // its colour was no longer the mask colour.
    EXPECT_EQ(pixel(0, 0), 0u);
    EXPECT_EQ(pixel(1, 1), 0xFF0000u);
}

TEST_F(Draw2D, VirtualResolutionScalesOntoTheWindow)
{
    openDisplay(40, 30, 20, 15);
    EXPECT_EQ(Draw::virtualWidth(), 20);
    int vx, vy, vw, vh;
    Draw::getViewport(vx, vy, vw, vh);
    EXPECT_EQ((std::vector<int>{vx, vy, vw, vh}), (std::vector<int>{0, 0, 20, 15}));
    Draw::rect(1, 1, 1, 1);
    // Each virtual pixel is 2 x 2 window pixels, and the picture is read in window pixels, so
    // virtual 1, 1 lands on columns and rows 2 and 3.
    EXPECT_EQ(picture(0, 0, 5, 5), (Rows{".....", ".....", "..##.", "..##.", "....."}));
    // The viewport clips in virtual pixels too.
    Display::clear(0, 0, 0);
    Draw::setViewport(2, 0, 1, 15);
    Draw::rect(0, 0, 20, 1);
    EXPECT_EQ(picture(0, 0, 8, 1), (Rows{"....##.."}));
}

// A scaled copy that crosses the window's edge takes another way through
// the software renderer than one inside it: both land the same pixels,
// whatever the blend, the alpha and an odd window offset.
TEST_F(Draw2D, AScaledImageAcrossTheEdgeLandsThePixelsItLandsInside)
{
    openDisplay(40, 20, 20, 10);
    Ref<Image> image = Image::fromPixmap(
        *pixmapFrom({"rgbwk", "g.hbr", "kwrgb"},
                    "r=FF0000 g=00FF00 b=0000FF w=FFFFFF k=101010 .=00000000 h=80FF8040"),
        0);
    auto window = [] { return Display::readPixels(0, 0, 40, 20); };
    for (int mode : {BLEND_MASK, BLEND_ALPHA, BLEND_LIGHT}) {
        // The image is 5 x 3 virtual pixels, so these places cross the left edge, then the right
        // and bottom edges, then the left and top ones.
        for (auto [x, y] :
             {std::pair{-1.5f, 1.0f}, std::pair{17.5f, 8.5f}, std::pair{-2.0f, -1.5f}}) {
            Draw::setBlend(mode);
            Draw::setAlpha(0.75f);
            Draw::setColor(255, 200, 100);
            fill(90, 90, 90);
            Draw::image(*image, x, y);
            const std::vector<uint32_t> across = window();
            // The same draw ten and four virtual pixels on, inside the window
            // where it crosses nothing it crossed before.
            const float dx = x < 5 ? 10.0f : -10.0f, dy = y < 5 ? 4.0f : -4.0f;
            fill(90, 90, 90);
            Draw::image(*image, x + dx, y + dy);
            const std::vector<uint32_t> inside = window();
            for (int wy = 0; wy < 20; ++wy)
                for (int wx = 0; wx < 40; ++wx) {
                    // Offsets double from virtual to window pixels: for the first place the shift
                    // is 20 and 8, so window pixel 0, 2 is compared with 20, 10.
                    const int ix = wx + int(dx * 2), iy = wy + int(dy * 2);
                    // A pixel whose partner falls outside the window has nothing to be compared
                    // with. The visible part of the image always has a partner at these three
                    // places.
                    if (ix < 0 || ix >= 40 || iy < 0 || iy >= 20)
                        continue;
                    ASSERT_EQ(across[size_t(wy * 40 + wx)], inside[size_t(iy * 40 + ix)])
                        << "blend " << mode << " at " << x << ", " << y << ": window pixel " << wx
                        << ", " << wy;
                }
        }
    }
    // New pixels show across the edge too.
    Draw::resetState();
    // The reset above matters here, because the tint and alpha left by the loop would change the
    // colour expected. Source column 4 drawn from x = -1 covers virtual 3 to 4, which is window
    // columns 6 and 7.
    Ref<Pixmap> pixels = image->lock(0);
    pixels->writePixel(4, 0, 0xFF00FFFF);
    image->unlock(0);
    fill(0, 0, 0);
    Draw::image(*image, -1.0f, 0.0f);
    EXPECT_EQ(pixel(6, 0), 0x00FFFFu);
}

// Past every int a window could hold, or not a number at all, a place
// draws nothing (and converts to no int on the way); a rectangle reaching
// that far still fills what the window shows of it.
TEST_F(Draw2D, AnImageOrRectangleFarOffOrAtNaNDrawsNothing)
{
    openDisplay(40, 20, 20, 10);
    Ref<Image> image = ringImage(IMAGE_MASKED);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    fill(0, 0, 0);
    const std::vector<uint32_t> black = Display::readPixels(0, 0, 40, 20);
    // The places differ in how far they overflow: -3e9 is past a 32-bit int, -9.2e18 still fits 64
    // bits, and 1e30 fits neither.
    for (auto [x, y] : {std::pair{1e30f, 2.0f}, std::pair{-9.2e18f, 2.0f}, std::pair{2.0f, nan},
                        std::pair{inf, -inf}, std::pair{-3e9f, 1e10f}}) {
        Draw::image(*image, x, y);
        Draw::rect(x, y, 4, 4);
        // Rectangles are tried both turned and upright. The rotation goes back to 0 so that the
        // next round starts upright again.
        Draw::setRotation(30);
        Draw::rect(x, y, 4, 4);
        Draw::setRotation(0);
        Draw::rect(2, 2, nan, 1);
        EXPECT_EQ(Display::readPixels(0, 0, 40, 20), black) << x << ", " << y;
    }
    Draw::rect(17, 0, 9.2e18f, 1);
    // The rectangle starts at virtual 17, window column 34, so a picture taken from column 30
    // shows four empty columns and then six filled up to the edge.
    EXPECT_EQ(picture(30, 0, 10, 2), (Rows{"....######", "....######"}));
    Draw::image(*image, 2, 2);
    // An ordinary draw still works after the extreme ones: the core starts at virtual 3, 3, which
    // is window pixel 6, 6.
    EXPECT_EQ(pixel(6, 6), 0xFF0000u);
}

TEST_F(Draw2D, ImageChangedThroughItsPixmapIsDrawnAnew)
{
    openDisplay(2, 1);
    Ref<Image> image = Image::fromPixmap(*pixmapFrom({"r"}, "r=FF0000"), 0);
    // Drawing once before the change matters: it gives the renderer the chance to keep a copy of
    // the old pixels, which the second draw must not use. What is already on the window stays red.
    Draw::image(*image, 0, 0);
    Ref<Pixmap> pixels = image->lock(0);
    pixels->writePixel(0, 0, 0xFF00FF00);
    image->unlock(0);
    Draw::image(*image, 1, 0);
    EXPECT_EQ(pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(pixel(1, 0), 0x00FF00u);
}

TEST_F(Draw2D, ImagesSurviveANewDisplay)
{
    openDisplay(2, 2);
    Ref<Image> image = Image::fromPixmap(*pixmapFrom({"r"}, "r=FF0000"), 0);
    Draw::image(*image, 0, 0);
    openDisplay(2, 2);
    // Drawn at a place the first display never painted, so red here can only come from this draw.
    Draw::image(*image, 1, 1);
    EXPECT_EQ(pixel(1, 1), 0xFF0000u);
}

TEST_F(Draw2D, LinesAndPointsUseTheColour)
{
    openDisplay(6, 3);
    Draw::setColor(0, 255, 0);
    Draw::line(0, 1, 5, 1);
    Draw::plot(2, 0);
    // Both ends of the line are drawn: 0 to 5 fills six pixels, not five.
    EXPECT_EQ(picture(0, 0, 6, 3, 0x00FF00), (Rows{"..#...", "######", "......"}));
}

TEST_F(Draw2D, ClsFillsWithTheClearColourWhateverTheViewport)
{
    openDisplay(4, 4);
    Draw::setViewport(0, 0, 1, 1);
    Draw::setClsColor(1, 2, 3);
    Draw::cls();
    // This pixel lies outside the 1 x 1 viewport, and three different channel values would show up
    // a swapped order.
    EXPECT_EQ(pixel(3, 3), 0x010203u);
}

} // namespace
} // namespace vt
