// Text requests: alignment, shadows, wrapping and clipping, and the
// drawing state they leave.

#include "RenderHelpers.h"
#include "support/Headless.h"

#include "gfx/ClippedRenderGroup.h"
#include "gfx/VirtualScreenResolution.h"
#include "gfx/requests/RectangleRenderRequest.h"
#include "gfx/requests/TextRenderRequest.h"
#include "platform/media/gfx/Draw.h"

#include <algorithm>
#include <functional>

using namespace kxtest;

namespace vt {
namespace {

using Rows = std::vector<std::string>;

// Renders text requests into a small headless window and checks the pixels that come out, together
// with the drawing state left behind. Most tests build a request with whiteText(), render it and
// search the window for an exact colour through leftmost() or count(). The font, alpha and
// viewport belong to Draw and the virtual size to a singleton, so they are shared by whatever
// draws next. SetUp() therefore saves the virtual size and TearDown() puts it back, which leaves
// tests free to change it.
class TextRenderRequestTest : public HeadlessTest
{
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        font = smallFont();
        // A fatal failure here keeps the test body from running with a null font.
        ASSERT_TRUE(font);
        VirtualScreenResolution* screen = VirtualScreenResolution::getInstance();
        _savedWidth = screen->_width;
        _savedHeight = screen->_height;
    }
    void TearDown() override
    {
        // The screen object outlives the test, so a size left at 60 x 30 would carry over into
        // later tests.
        VirtualScreenResolution::getInstance()->_width = _savedWidth;
        VirtualScreenResolution::getInstance()->_height = _savedHeight;
        HeadlessTest::TearDown();
    }
    /// The leftmost column holding a pixel of that colour; -1 when none.
    static int leftmost(uint32_t colour, int width, int height)
    {
        // Columns form the outer loop, so the first hit is the leftmost one whatever its row. The
        // colour must match exactly; blended pixels are passed over.
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (pixel(x, y) == colour)
                    return x;
        return -1;
    }
    /// Pixels of that colour in a window rectangle.
    static int count(uint32_t colour, int x, int y, int width, int height)
    {
        int n = 0;
        // picture() marks a pixel of the wanted colour with '#', so counting the marks counts the
        // pixels.
        for (const std::string& row : picture(x, y, width, height, colour))
            n += int(std::count(row.begin(), row.end(), '#'));
        return n;
    }
    /// A white text request in the test font.
    Ref<TextRenderRequest> whiteText(const std::string& text, int x, int y)
    {
        Ref<TextRenderRequest> request = TextRenderRequest::Create(text, x, y);
        request->setFont(font)->setFontColor(255, 255, 255);
        return request;
    }
    /// A request wrapping in a box `width` wide, measured in the test font.
    Ref<TextRenderRequest> wrapping(float width)
    {
        Ref<TextRenderRequest> request = make<TextRenderRequest>();
        // Wrap and width have to be set before the text, because setText() does the wrapping.
        request->setWrap(1)->setDimensions(width, 100);
        // The request is given no font of its own here; the width is measured with the font
        // current in Draw.
        Draw::setFont(font);
        return request;
    }

    Ref<ImageFont> font;
    float _savedWidth = 0, _savedHeight = 0;
};

TEST_F(TextRenderRequestTest, AlignmentPlacesTheLineInTheBoxWidth)
{
    openDisplay(120, 12);
    Draw::setFont(font);
    // A box 60 pixels wider than the line: centred 30 right, right-aligned 60.
    float box = float(Draw::textWidth("HELLO") + 60);
    int x[3];
    for (uint8_t align = 1; align <= 3; ++align) {
        // Without this the previous, further left line would still be found by leftmost().
        Display::clear(0, 0, 0);
        whiteText("HELLO", 5, 1)
            ->setAlignment(align)
            ->setDimensions(box, 10)
            ->render(0, nullptr, 0);
        x[align - 1] = leftmost(0xFFFFFF, 120, 12);
    }
    // Not an exact 5, since a glyph may begin with blank columns. The differences below cancel
    // that offset out.
    EXPECT_GE(x[0], 5);
    // Half of the 60 spare pixels; right alignment takes all 60.
    EXPECT_EQ(x[1] - x[0], 30);
    EXPECT_EQ(x[2] - x[0], 60);
    // An unknown alignment draws at the position, as left does.
    Display::clear(0, 0, 0);
    whiteText("HELLO", 5, 1)->setAlignment(9)->setDimensions(box, 10)->render(0, nullptr, 0);
    EXPECT_EQ(leftmost(0xFFFFFF, 120, 12), x[0]);
}

TEST_F(TextRenderRequestTest, NewRequestIsBlackWithoutShadowUntilAShadowColourIsSet)
{
    openDisplay(20, 12);
    Display::clear(255, 255, 255);
    Ref<TextRenderRequest> text = TextRenderRequest::Create("I", 2, 1);
    text->setFont(font)->setBlendMode(BLEND_ALPHA);
    text->render(0, nullptr, 0);
    // Kept as a mask of the text pixels, to tell later which pixels can belong to the shadow
    // alone.
    Rows plain = picture(0, 0, 20, 12, 0x000000);
    // Black text and nothing else: no shadow.
    EXPECT_GT(count(0x000000, 0, 0, 20, 12), 0);
    // 20 x 12 = 240, so each pixel is pure black or pure white. Any grey found after the second
    // draw must then come from the shadow.
    EXPECT_EQ(count(0x000000, 0, 0, 20, 12) + count(0xFFFFFF, 0, 0, 20, 12), 240);

    Display::clear(255, 255, 255);
    text->setShadowColor(0, 0, 0);
    text->render(0, nullptr, 0);
    // The shadow is the text moved one right and one down, at half alpha.
    int grey = 0;
    // Stops one short of the 20 x 12 picture both ways, because the body looks at x + 1 and y + 1.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 19; ++x)
            if (plain[size_t(y)][size_t(x)] == '#' && plain[size_t(y + 1)][size_t(x + 1)] != '#') {
                // Reached where a text pixel has no text pixel diagonally below it, so the shadow
                // lies there uncovered. Half black over white is near 0x80, and the bounds leave
                // room for rounding.
                uint32_t p = pixel(x + 1, y + 1);
                EXPECT_GT(p & 0xFF, 0x70u);
                EXPECT_LT(p & 0xFF, 0x90u);
                ++grey;
            }
    // Guards against a loop that found no shadow pixel and so checked nothing.
    EXPECT_GT(grey, 0);
    EXPECT_EQ(Draw::getAlpha(), 1.0f); // the shadow's alpha was put back
}

TEST_F(TextRenderRequestTest, EmptyTextDrawsNothingAndRenderRestoresTheFont)
{
    openDisplay(20, 12);
    Ref<ImageFont> other = ImageFont::load("incbin::small-font.ttf", 18);
    // A font different from the request's own, so that the check at the end can tell whether
    // render() put it back.
    Draw::setFont(other);
    Ref<TextRenderRequest> text = whiteText("", 0, 0);
    text->setShadowColor(255, 0, 0);
    text->render(0, nullptr, 0);
    // Neither the white text nor its red shadow may leave a pixel.
    EXPECT_EQ(leftmost(0xFFFFFF, 20, 12), -1);
    EXPECT_EQ(leftmost(0xFF0000, 20, 12), -1);
    // The colour set here is not the one drawn with: the text still comes out white, its font
    // colour.
    text->setText("A")->setColorInt(0x123456);
    text->render(0, nullptr, 0);
    EXPECT_NE(leftmost(0xFFFFFF, 20, 12), -1);
    EXPECT_EQ(Draw::getFont(), other);
    int r, g, b;
    Draw::getColor(r, g, b); // the request's colour is replaced by the font colour
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 255, 255}));
}

TEST_F(TextRenderRequestTest, WrapBreaksBeforeWordsThatPassTheBoxWidth)
{
    Draw::setFont(font);
    // Exactly as wide as "aa bb" with one space, so a single extra space is enough to force a
    // break.
    float box = float(Draw::textWidth("aa bb"));
    struct Case
    {
        float width;
        std::string text, wrapped;
    };
    for (const Case& c : {
             // The candidate holds two spaces, so "bb" moves down.
             Case{box, "aa bb cc", "aa \nbb cc"},
             Case{1000, "aa bb cc", "aa bb cc"},
             // The last word is never measured.
             Case{box, "aa bbbbbbbbbbbb", "aa bbbbbbbbbbbb"},
             // A long first word gives an empty first line.
             Case{3, "LONGWORD b", "\nLONGWORD b"},
             Case{1000, "aa\nbb cc\n", "aa\nbb cc\n"},
             Case{1000, "a\tb\r c", "ab c"},
         }) {
        // setText() wraps as it stores, so getText() gives the broken text back. In the first case
        // "cc" follows "bb" unmeasured because it is the last word. In the last case the tab and
        // the carriage return vanish, while line feeds of the text's own are kept.
        EXPECT_EQ(wrapping(c.width)->setText(c.text)->getText(), c.wrapped) << c.text;
    }
}

TEST_F(TextRenderRequestTest, WrapOnlyOnSetTextButWrappedDrawingClipsLineByLine)
{
    openDisplay(60, 30);
    // The same size as the window, so one virtual unit is one pixel and the rows counted below can
    // be worked out from the line height.
    VirtualScreenResolution::getInstance()->_width = 60;
    VirtualScreenResolution::getInstance()->_height = 30;
    Ref<TextRenderRequest> text = whiteText("A B", 2, 2);
    text->setDimensions(4, 30);
    // Turned on after the text was set, so the stored text stays as it is.
    text->setWrap(1);
    EXPECT_EQ(text->getText(), "A B"); // not wrapped afterwards
    Display::clear(0, 0, 0);
    text->setText("A\nB");
    int lineHeight = font->height();
    // The box starts at y = 2 and is one line high, so it ends just where the second line begins.
    text->setDimensions(30, float(lineHeight)); // the second line is clipped away
    text->render(0, nullptr, 0);
    EXPECT_GT(count(0xFFFFFF, 0, 2, 60, lineHeight), 0); // the first line
    EXPECT_EQ(count(0xFFFFFF, 0, 2 + lineHeight, 60, 30 - 2 - lineHeight), 0);
    text->setDimensions(30, 30);
    // Drawn over the first result without a clear: the rows of the second line were just shown to
    // be empty, so white there comes from this draw.
    text->render(0, nullptr, 0);
    EXPECT_GT(count(0xFFFFFF, 0, 2 + lineHeight, 60, lineHeight), 0); // the second
    int vx, vy, vw, vh;
    // Clipping narrows the viewport while the lines are drawn; afterwards it covers the full 60 x
    // 30 again.
    Draw::getViewport(vx, vy, vw, vh);
    EXPECT_EQ((std::vector<int>{vx, vy, vw, vh}), (std::vector<int>{0, 0, 60, 30}));
}

TEST_F(TextRenderRequestTest, AfterWrappedTextTheViewportIsTheWholeScreenEvenInAClippedGroup)
{
    openDisplay(20, 10);
    VirtualScreenResolution::getInstance()->_width = 20;
    VirtualScreenResolution::getInstance()->_height = 10;
    Ref<ClippedRenderGroup> clipped = ClippedRenderGroup::Create(0, 0, 5, 5);
    Ref<TextRenderRequest> text = whiteText("x", 0, 0);
    text->setWrap(1)->setDimensions(5, 5);
    Ref<RectangleRenderRequest> cover = RectangleRenderRequest::Create(0, 0, 20, 10);
    cover->setBackgroundColor(0, 0, 255);
    // The order matters: the text is drawn first and resets the viewport, and the rectangle after
    // it is what shows the effect.
    clipped->add(text, "");
    clipped->add(cover, "");
    clipped->render(0, nullptr, 0);
    // The far corner of the window, well beyond the 5 x 5 clip box.
    EXPECT_EQ(pixel(19, 9), 0x0000FFu); // drawn outside the clip box
}

TEST_F(TextRenderRequestTest, StyleCopiesItsLookAndKeepsTheFontWhenItHasNone)
{
    Ref<TextRenderStyle> style = make<TextRenderStyle>();
    style->setAlignment(3)->setFontColor(1, 2, 3)->setShadowColor(4, 5, 6)->setShadowAlpha(0.25f);
    style->setShadowDistance(2, 3);
    Ref<TextRenderRequest> text = whiteText("x", 0, 0);
    text->setStyle(style.get());
    EXPECT_EQ(text->_alignment, 3);
    // Colours are packed as 0xRRGGBB, so (1, 2, 3) becomes 0x010203.
    EXPECT_EQ(text->_fontColor, 0x010203);
    EXPECT_EQ(text->_shadowColor, 0x040506);
    EXPECT_EQ(text->_shadowAlpha, 0.25f);
    EXPECT_EQ(text->_shadowYDistance, 3);
    // The style carries no font, so the one set by whiteText() stays.
    EXPECT_EQ(text->_font, font);
    Ref<ImageFont> other = ImageFont::load("incbin::small-font.ttf", 18);
    text->setStyle(make<TextRenderStyle>()->setFont(other));
    EXPECT_EQ(text->_font, other);
    EXPECT_EQ(text->_shadowColor, -1); // a style without shadow turns it off
}

// A line drawn again unchanged comes from one image of it: one draw in
// place of one per character (the credits draw eighteen lines a frame),
// and not one pixel may change.
TEST_F(TextRenderRequestTest, ALineDrawnAgainComesFromOneImageWithTheSamePixels)
{
    // The window has twice the virtual size each way. A fraction such as y = 3.7 lands at 7.4
    // window pixels, so the kept image has to reproduce positions between pixels too.
    openDisplay(220, 48, 110, 24);
    VirtualScreenResolution::getInstance()->_width = 110;
    VirtualScreenResolution::getInstance()->_height = 24;
    using Look = std::function<void(TextRenderRequest&)>;
    const std::vector<std::pair<std::string, Look>> looks = {
        {"left", [](TextRenderRequest&) {}},
        {"centred at a fraction",
         [](TextRenderRequest& t) {
             t.setAlignment(TextRenderRequest::ALIGN_CENTER)->setDimensions(110, 10);
             t.setPosition(0.0f, 3.7f);
         }},
        {"shadowed",
         [](TextRenderRequest& t) {
             t.setShadowColor(255, 0, 0)->setShadowDistance(2, 1);
             t.setBlendMode(BLEND_ALPHA);
         }},
        {"light and faded",
         [](TextRenderRequest& t) { t.setBlendMode(BLEND_LIGHT)->SetAlpha(0.6f); }},
        {"wrapped",
         [](TextRenderRequest& t) {
             // Wrap and width come before setText(), or the longer text would stay on one line.
             t.setWrap(1)->setDimensions(60, 24);
             t.setText("Music by *Kestrix tools* and more");
         }},
        {"half off the screen", [](TextRenderRequest& t) { t.setPosition(-4.75f, -2.3f); }},
    };
    for (const auto& [name, look] : looks) {
        SCOPED_TRACE(name);
        Ref<TextRenderRequest> text = whiteText("Music by *Kestrix tools*", 2, 3);
        // Applied after the defaults of whiteText(), so a look may replace the position, blend
        // mode or text.
        look(*text);
        // A background that is not black, so blending shows up in all three channels.
        Display::clear(20, 40, 60);
        text->render(0, nullptr, 0);
        EXPECT_EQ(text->keptLineImages(), 0u); // the first draw is by glyphs
        // The reference: the redraws below must equal this glyph drawing pixel for pixel.
        const std::vector<uint32_t> glyphs = windowPixels(220, 48);
        // Two redraws, so both the draw that first has an image to use and a later one from the
        // kept image are compared.
        for (int again = 0; again < 2; ++again) {
            Display::clear(20, 40, 60);
            text->render(0, nullptr, 0);
            EXPECT_EQ(windowPixels(220, 48), glyphs);
        }
        // Without this the pixel checks would also pass if each draw still went glyph by glyph.
        EXPECT_GT(text->keptLineImages(), 0u);
    }
}

TEST_F(TextRenderRequestTest, TurnedScaledShadedOrChangingTextsKeepNoImages)
{
    openDisplay(220, 48, 110, 24);
    using Look = std::function<void(TextRenderRequest&)>;
    const std::vector<std::pair<std::string, Look>> looks = {
        {"turned", [](TextRenderRequest& t) { t.SetRotation(20); }},
        {"scaled", [](TextRenderRequest& t) { t.SetScale(2, 2); }},
        {"mirrored", [](TextRenderRequest& t) { t.SetScale(-1, 1); }},
        {"shaded", [](TextRenderRequest& t) { t.setBlendMode(BLEND_SHADE); }},
        {"solid", [](TextRenderRequest& t) { t.setBlendMode(BLEND_SOLID); }},
    };
    for (const auto& [name, look] : looks) {
        Ref<TextRenderRequest> text = whiteText("Items by *Kestrix tools*", 2, 3);
        look(*text);
        // A plain text keeps an image from its second draw on, so zero after three draws means
        // that this look is excluded.
        for (int i = 0; i < 3; ++i)
            text->render(0, nullptr, 0);
        EXPECT_EQ(text->keptLineImages(), 0u) << name;
    }
    // A text set anew before every draw (a clock, a score) makes none.
    Ref<TextRenderRequest> clock = whiteText("", 2, 3);
    for (int i = 0; i < 5; ++i) {
        // The text differs each time, so no line is ever drawn twice unchanged.
        clock->setText("Time " + std::to_string(i));
        clock->render(0, nullptr, 0);
    }
    EXPECT_EQ(clock->keptLineImages(), 0u);
}

TEST_F(TextRenderRequestTest, AnotherFontMakesTheImageAgain)
{
    openDisplay(220, 48, 110, 24);
    Ref<TextRenderRequest> text = whiteText("Tiles", 2, 3);
    text->render(0, nullptr, 0);
    text->render(0, nullptr, 0);
    // One line of text, one image. It must exist here, or the check after the font change would
    // prove nothing.
    ASSERT_EQ(text->keptLineImages(), 1u);
    text->setFont(ImageFont::load("incbin::small-font.ttf", 18));
    Display::clear(0, 0, 0);
    text->render(0, nullptr, 0);
    // The new font discards the old image, and the first draw with it goes by glyphs again.
    EXPECT_EQ(text->keptLineImages(), 0u);
    const std::vector<uint32_t> big = windowPixels(220, 48);
    Display::clear(0, 0, 0);
    text->render(0, nullptr, 0);
    EXPECT_EQ(text->keptLineImages(), 1u);
    // The image built anew must show the larger font, not the pixels kept from the first one.
    EXPECT_EQ(windowPixels(220, 48), big);
}

} // namespace
} // namespace vt
