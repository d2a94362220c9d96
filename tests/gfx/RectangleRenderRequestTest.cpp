// Rectangles, bordered rectangles and progress bars, and their values
// written by a second thread while the main thread draws.

#include "support/Headless.h"
#include "RenderHelpers.h"

#include "gfx/requests/ProgressBarRenderRequest.h"
#include "gfx/RenderGroup.h"
#include "gfx/requests/TextRenderRequest.h"
#include "platform/media/gfx/Draw.h"

#include <atomic>
#include <cmath>
#include <thread>

using namespace kxtest;

namespace vt {
namespace {

using Rows = std::vector<std::string>;

// Colours are written as 0xRRGGBB, the form in which pixel() returns them.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// The tests draw shapes into a small headless display and read it back as rows of colour letters,
// so an expected picture can be compared with the screen by eye. Colours and border thickness are
// set up front, but a border shows only after showBorder() or show().
class RectangleRenderRequestTest : public HeadlessTest
{
protected:
    /// A red rectangle with a green border of thickness t.
    static Ref<RectangleRenderRequest> redBox(int x, int y, int w, int h, int t)
    {
        // Create leaves the border switched off, so the green and the thickness set here have no
        // effect until a test turns it on.
        Ref<RectangleRenderRequest> r = RectangleRenderRequest::Create(x, y, w, h);
        r->setBackgroundColor(255, 0, 0)->setBorderColor(0, 255, 0)->setBorderThickness(uint8_t(t));
        return r;
    }
    /// A pixel row as colour letters: r, g, b, w (white), '.' (black), '?'.
    static std::string row(int y, int width)
    {
        std::string out;
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixel(x, y);
            // A colour outside the five known ones becomes '?', so a blended or wrong shade fails
            // the comparison instead of passing for a near one.
            out += p == kRed       ? 'r'
                   : p == kGreen   ? 'g'
                   : p == kBlue    ? 'b'
                   : p == 0        ? '.'
                   : p == 0xFFFFFF ? 'w'
                                   : '?';
        }
        return out;
    }
    // The height comes first here, while row() takes the row number and then the width: rows(8,
    // 10) is eight strings of ten letters.
    static Rows rows(int height, int width)
    {
        Rows out;
        for (int y = 0; y < height; ++y)
            out.push_back(row(y, width));
        return out;
    }
};

TEST_F(RectangleRenderRequestTest, CreatedWithoutBorderThenBorderedInside)
{
    openDisplay(10, 8);
    Ref<RectangleRenderRequest> r = redBox(1, 1, 8, 6, 1);
    r->render(0, nullptr, 0);
    // The 8 x 6 box at (1, 1) fills columns 1-8 and rows 1-6, and no green shows although a border
    // thickness is set.
    EXPECT_EQ(rows(8, 10), (Rows{"..........", ".rrrrrrrr.", ".rrrrrrrr.", ".rrrrrrrr.",
                                 ".rrrrrrrr.", ".rrrrrrrr.", ".rrrrrrrr.", ".........."}));
    int cr, cg, cb;
    Draw::getColor(cr, cg, cb); // after a background alone: its colour
    EXPECT_EQ((std::vector<int>{cr, cg, cb}), (std::vector<int>{255, 0, 0}));
    Display::clear(0, 0, 0);
    r->showBorder();
    r->render(0, nullptr, 0);
    // The border takes the outermost ring of the same box, so the red shrinks to columns 2-7 and
    // rows 2-5 and the outline does not grow.
    EXPECT_EQ(rows(8, 10), (Rows{"..........", ".gggggggg.", ".grrrrrrg.", ".grrrrrrg.",
                                 ".grrrrrrg.", ".grrrrrrg.", ".gggggggg.", ".........."}));
    Draw::getColor(cr, cg, cb); // after a border: white, mask blend, alpha 1
    EXPECT_EQ((std::vector<int>{cr, cg, cb}), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(Draw::getBlend(), BLEND_MASK);
    EXPECT_EQ(Draw::getAlpha(), 1.0f);
}

TEST_F(RectangleRenderRequestTest, BorderSidesAndRounding)
{
    openDisplay(10, 8);
    Ref<RectangleRenderRequest> r = redBox(1, 1, 8, 6, 1);
    r->showBorder()->hideBackground()->setBorderVisibility(RectangleRenderRequest::BORDER_TOP |
                                                           RectangleRenderRequest::BORDER_BOTTOM);
    r->render(0, nullptr, 0);
    EXPECT_EQ(rows(8, 10), (Rows{"..........", ".gggggggg.", "..........", "..........",
                                 "..........", "..........", ".gggggggg.", ".........."}));
    Display::clear(0, 0, 0);
    r->setBorderVisibility(10); // left and right run between the bands
    r->render(0, nullptr, 0);
    // With a thickness of 1 the top and bottom bands own rows 1 and 6. The sides therefore cover
    // rows 2-5, and the corners stay black when those bands are off.
    EXPECT_EQ(rows(8, 10), (Rows{"..........", "..........", ".g......g.", ".g......g.",
                                 ".g......g.", ".g......g.", "..........", ".........."}));

    openDisplay(24, 8);
    Ref<RectangleRenderRequest> round = redBox(2, 1, 20, 6, 3);
    round->showBorder()->hideBackground()->setBorderRounding(1)->setBorderVisibility(
        RectangleRenderRequest::BORDER_TOP);
    round->render(0, nullptr, 0);
    // Rounding shortens the outermost row of the top band by 3 columns at each end: the box spans
    // columns 2-21, and green runs from 5 to 18, 14 of its 20 columns.
    EXPECT_EQ(row(1, 24), ".....gggggggggggggg.....");
}

TEST_F(RectangleRenderRequestTest, RectangleFollowsTheCameraLikeASprite)
{
    openDisplay(10, 8);
    Ref<RectangleRenderRequest> r = redBox(4, 4, 2, 2, 0);
    // The camera's position is subtracted: 4 - 3 puts the box at (1, 1) on the screen, and its 2 x
    // 2 pixels do not reach (4, 4).
    r->render(0, stillCamera(3, 3).get(), 0);
    EXPECT_EQ(pixel(1, 1), kRed);
    EXPECT_EQ(pixel(4, 4), 0u);
}

TEST_F(RectangleRenderRequestTest, HideTurnsEverythingOffSetVisibleOnlyTheContainerSkips)
{
    openDisplay(10, 8);
    Ref<RectangleRenderRequest> hidden = redBox(0, 0, 4, 4, 1);
    // hide() switches off the parts themselves, so even a direct render draws nothing.
    // setVisible(0) below sets a flag that the group checks before drawing, and render() on the
    // request itself takes no notice of it.
    hidden->hide();
    hidden->render(0, nullptr, 0);
    EXPECT_EQ(pixel(1, 1), 0u);
    Ref<RectangleRenderRequest> invisible = redBox(0, 0, 4, 4, 1);
    invisible->setVisible(0);
    Ref<RenderGroup> group = make<RenderGroup>();
    group->add(invisible, "");
    group->render(0, nullptr, 0);
    EXPECT_EQ(pixel(1, 1), 0u);
    invisible->render(0, nullptr, 0);
    EXPECT_EQ(pixel(1, 1), kRed);
    // show turns the border on, even for a rectangle made without one.
    hidden->show();
    // The display was not cleared, so (0, 0) already holds the red of the other box. Green there
    // proves that the border was drawn over it.
    hidden->render(0, nullptr, 0);
    EXPECT_EQ(pixel(0, 0), kGreen);
}

TEST_F(RectangleRenderRequestTest, ProgressFractionFromValuesIsNotClamped)
{
    Ref<ProgressBarRenderRequest> bar = ProgressBarRenderRequest::Create(0, 0, 10, 2);
    bar->setMaxValue(200)->setCurrentValue(50);
    // The fraction is the current value over the maximum: 50 / 200 = 0.25, and 300 / 200 = 1.5
    // further down.
    EXPECT_EQ(bar->getPercentage(), 0.25f);
    bar->setCurrentValue(300);
    EXPECT_EQ(bar->getPercentage(), 1.5f);
    openDisplay(24, 4);
    bar->setBarColor(0, 0, 255)->setBackgroundColor(255, 0, 0);
    bar->render(0, nullptr, 0);
    // The bar's length is the fraction of its width, 1.5 x 10 = 15 pixels, so it runs 5 pixels
    // past the right edge of its own box.
    EXPECT_EQ(row(0, 24), "bbbbbbbbbbbbbbb.........");
    bar->setMaxValue(0);
    // Values are floats, so 300 / 0 gives infinity and raises no error.
    EXPECT_TRUE(std::isinf(bar->getPercentage()));
}

TEST_F(RectangleRenderRequestTest, ProgressBarSitsInsideBorderAndPaddingOnBothAxes)
{
    openDisplay(110, 12);
    Ref<ProgressBarRenderRequest> bar = ProgressBarRenderRequest::Create(2, 1, 104, 10);
    bar->setBorderThickness(2)->setBorderColor(0, 255, 0)->setBackgroundColor(255, 0, 0);
    bar->showBorder();
    bar->setPadding(1)->setBarColor(0, 0, 255)->setPercentage(0.5f);
    bar->render(0, nullptr, 0);
    std::string middle = row(6, 110);
    EXPECT_EQ(middle.find('b'), 5u); // 3 pixels in from the left edge at 2
    // Border and padding take 2 + 1 pixels on each side, which leaves 104 - 6 = 98 for the bar.
    // Half of that is 49, columns 5 to 53.
    EXPECT_EQ(middle.rfind('b') - middle.find('b') + 1, 49u);
    // Rows: border 1-2, padding 3, bar 4-7, padding 8, border 9-10.
    std::string column;
    for (int y = 0; y < 12; ++y)
        column += row(y, 110)[10];
    EXPECT_EQ(column, ".ggrbbbbrgg.");
    EXPECT_EQ(Draw::getBlend(), BLEND_MASK);
    EXPECT_EQ(Draw::getAlpha(), 1.0f);
    // A hidden bar draws nothing, bar included.
    Display::clear(0, 0, 0);
    bar->hide();
    bar->render(0, nullptr, 0);
    EXPECT_EQ(row(6, 110), std::string(110, '.'));
}

TEST_F(RectangleRenderRequestTest, LoaderThreadWritesTextAndProgressWhileTheMainThreadDraws)
{
    openDisplay(40, 12);
    Ref<ProgressBarRenderRequest> bar = ProgressBarRenderRequest::Create(0, 10, 40, 2);
    bar->setBarColor(0, 0, 255);
    Ref<TextRenderRequest> label = TextRenderRequest::Create("loading", 0, 0);
    label->setFont(smallFont())->setFontColor(255, 255, 255);
    // The release store pairs with the acquire load in the loop: once the main thread reads true,
    // it also sees the writes the loader made before it.
    std::atomic<bool> done{false};
    std::thread loader([&] {
        for (int i = 1; i <= 20000; ++i) {
            label->setText("resource_db://" + std::to_string(i));
            bar->setMaxValue(20000)->setCurrentValue(float(i));
        }
        label->setText("Loading complete");
        bar->setPercentage(1.0f);
        done.store(true, std::memory_order_release);
    });
    int frames = 0;
    // The loader may finish before the first frame, so at least five frames are drawn in any case.
    while (!done.load(std::memory_order_acquire) || frames < 5) {
        Display::clear(0, 0, 0);
        bar->render(0, nullptr, 0);
        label->render(0, nullptr, 0);
        std::string text = label->getText();
        // How far the loader has come depends on timing, so the number is left open and the prefix
        // alone is checked. rfind with position 0 tests whether the text starts with it.
        EXPECT_TRUE(text == "loading" || text == "Loading complete" ||
                    text.rfind("resource_db://", 0) == 0)
            << text;
        ++frames;
    }
    // The loader's lambda holds references to the locals of this test, so the thread must have
    // ended before they go out of scope.
    loader.join();
    EXPECT_EQ(label->getText(), "Loading complete");
    Display::clear(0, 0, 0);
    bar->render(0, nullptr, 0);
    // Row 11 is the lower of the bar's two rows, and a fraction of 1 fills its whole width of 40.
    EXPECT_EQ(row(11, 40), std::string(40, 'b'));
}

} // namespace
} // namespace vt
