// The built-in pixel font and image fonts through FreeType.

#include "support/Headless.h"

#include "platform/media/Display.h"
#include "platform/media/font/ImageFont.h"
#include "platform/media/gfx/Draw.h"
#include "platform/media/image/Image.h"
#include "platform/media/image/Pixmap.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

using namespace kxtest;

namespace vt {
namespace {

using Rows = std::vector<std::string>;

/// The glyph bitmaps the font was built from, by character.
std::map<char, Rows> sourceGlyphs()
{
    std::ifstream in(KX_FONT_GLYPHS);
    std::map<char, Rows> glyphs;
    std::string line;
    char current = 0;
    while (std::getline(in, line)) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a plain prefix test.
        if (line.rfind("glyph ", 0) == 0) {
            std::string name = line.substr(6);
            // A blank is spelled out as a word in the file; any other name counts by its first
            // character alone.
            current = name == "space" ? ' ' : name[0];
            continue;
        }
        // Only lines made wholly of '#' and '.' are bitmap rows. Rows before the first glyph
        // header are dropped, because current is still 0 there.
        if (current && !line.empty() && line.find_first_not_of("#.") == std::string::npos)
            glyphs[current].push_back(line);
    }
    return glyphs;
}

class SmallFont : public HeadlessTest
{
};

TEST_F(SmallFont, LoadsFromBuiltInDataWithEveryPrintableCharacter)
{
    Ref<ImageFont> font = ImageFont::load("incbin::small-font.ttf", 9);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->height(), 9);
    EXPECT_EQ(font->ascender(), 7);
    std::map<char, Rows> source = sourceGlyphs();
    // 32 to 126 inclusive makes 126 - 32 + 1 = 95 characters, the same range the loop walks.
    ASSERT_EQ(source.size(), 95u);
    for (int c = 32; c < 127; ++c) {
        // Indexing the map adds an empty entry for an absent character, so the row count must stop
        // the test before rows[0] is read.
        const Rows& rows = source[char(c)];
        ASSERT_EQ(rows.size(), 9u) << char(c);
        // The advance is the bitmap's width plus one blank column that keeps neighbours apart.
        EXPECT_EQ(font->glyph(uint8_t(c)).advance, int(rows[0].size()) + 1) << char(c);
        if (c != ' ') {
            EXPECT_TRUE(font->glyph(uint8_t(c)).image) << char(c);
        }
    }
}

// Each glyph rasterised at 9 pixels must be its source bitmap exactly: that
// is what keeps the font crisp and legible on the 220 x 144 screen.
TEST_F(SmallFont, EveryGlyphRasterisesToItsBitmap)
{
    Ref<ImageFont> font = ImageFont::load("incbin::small-font.ttf", 9);
    ASSERT_TRUE(font);
    for (const auto& [c, rows] : sourceGlyphs()) {
        int width = int(rows[0].size());
        // The cell starts as all background, so a glyph without an image still compares as blank
        // rows.
        Rows drawn(9, std::string(size_t(width), '.'));
        const ImageFont::Glyph& g = font->glyph(uint8_t(c));
        // The image may be smaller than the cell, so left and top shift its pixels into place.
        // Only fully opaque pixels become '#': a half-covered edge pixel stays '.' and shows up as
        // a difference where the source has a '#'.
        if (const Pixmap* p = g.image ? g.image->framePixels(0) : nullptr)
            for (int y = 0; y < p->height(); ++y)
                for (int x = 0; x < p->width(); ++x)
                    if ((p->readPixel(x, y) >> 24) == 255 && g.top + y >= 0 && g.top + y < 9 &&
                        g.left + x >= 0 && g.left + x < width)
                        drawn[size_t(g.top + y)][size_t(g.left + x)] = '#';
        EXPECT_EQ(drawn, rows) << "glyph " << c;
    }
}

TEST_F(SmallFont, TextIsDrawnInTheColourAtItsPosition)
{
    openDisplay(40, 12);
    Draw::setFont(ImageFont::load("incbin::small-font.ttf", 9));
    Draw::setColor(255, 255, 0);
    Draw::text("Hi", 2, 1);
    // H takes 5 columns and a gap, i takes 1 and a gap: 6 + 2 = 8, which is also the width of the
    // area compared below.
    EXPECT_EQ(Draw::textWidth("Hi"), 6 + 2);
    EXPECT_EQ(Draw::textHeight("`j"), 9);
    // The area starts at the text's own position, and 0xFFFF00 is the colour set above, so a wrong
    // place or a wrong colour both fail the comparison.
    Rows shown = picture(2, 1, 8, 9, 0xFFFF00);
    Rows expected;
    std::map<char, Rows> source = sourceGlyphs();
    for (int y = 0; y < 9; ++y)
        expected.push_back(source['H'][size_t(y)] + "." + source['i'][size_t(y)] + ".");
    EXPECT_EQ(shown, expected);
    // The pixel just left of the text must stay black.
    EXPECT_EQ(pixel(1, 1), 0u);
}

TEST_F(SmallFont, StylesAndSmoothingChangeTheGlyphs)
{
    Ref<ImageFont> plain = ImageFont::load("incbin::small-font.ttf", 9);
    Ref<ImageFont> bold = ImageFont::load("incbin::small-font.ttf", 9, FONT_BOLD);
    Ref<ImageFont> big = ImageFont::load("incbin::small-font.ttf", 18, FONT_SMOOTH);
    ASSERT_TRUE(plain && bold && big);
    EXPECT_GT(bold->glyph('l').image->width(), plain->glyph('l').image->width());
    EXPECT_EQ(big->height(), 18);
    EXPECT_EQ(big->glyph('A').advance, 12);
}

// Three different failures end in the same null: a size of zero, a name with no built-in data, and
// a file whose bytes are not a font.
TEST_F(SmallFont, NoFontNoSizeOrNoFontDataGiveNull)
{
    EXPECT_FALSE(ImageFont::load("incbin::small-font.ttf", 0));
    EXPECT_FALSE(ImageFont::load("incbin::no-such-font.ttf", 9));
    TempDir dir;
    EXPECT_FALSE(ImageFont::load(dir.write("x.ttf", "not a font"), 9));
    // Without a font, text has no size and draws nothing.
    Draw::setFont(nullptr);
    EXPECT_EQ(Draw::textWidth("abc"), 0);
    EXPECT_EQ(Draw::textHeight("abc"), 0);
}

// The one image of a text must land the pixels its glyphs land one by one,
// or the text drawn from it changes on screen.
TEST_F(SmallFont, TextImageDrawsTheSamePixelsAsTheText)
{
    // A virtualScale of 2 asks for a virtual size of 2 * 110 by 2 * 24, that is 220 by 48; a value
    // of 0 passes 0 by 0. The fractional positions check that both ways of drawing round alike.
    struct Case
    {
        int size, style;
        std::string text;
        float x, y, virtualScale;
        int blend;
        float alpha;
    };
    for (const Case& c : {
             Case{9, 0, "Hello, World! *Kestrix* `j", 2, 1, 0, BLEND_MASK, 1},
             Case{9, 0, "Music by *Kestrix tools*", 3.5f, 2.3f, 2, BLEND_ALPHA, 1},
             Case{9, 0, "Press SPACE to start", 4.75f, 0.9f, 2, BLEND_ALPHA, 0.5f},
             Case{9, FONT_BOLD, "Bold: 0123456789", 1, 1, 0, BLEND_LIGHT, 0.7f},
             Case{18, FONT_SMOOTH, "Smooth edges", 1.25f, 0.5f, 0, BLEND_ALPHA, 0.6f},
             Case{18, FONT_SMOOTH, "cut smooth", 0, 0, 0, BLEND_MASK, 1},
         }) {
        SCOPED_TRACE(c.text);
        openDisplay(220, 48, c.virtualScale * 110, c.virtualScale * 24);
        Ref<ImageFont> font = ImageFont::load("incbin::small-font.ttf", c.size, c.style);
        ASSERT_TRUE(font);
        Ref<Image> image = font->textImage(c.text);
        ASSERT_TRUE(image);
        Draw::setFont(font);
        Draw::setColor(200, 150, 100);
        Draw::setBlend(c.blend);
        Draw::setAlpha(c.alpha);
        // A handle other than zero shows whether the image is shifted by it just as the glyphs
        // are.
        Draw::setHandle(1, -2);
        Display::clear(30, 60, 90);
        Draw::text(c.text, c.x, c.y);
        // The first result is kept in its own vector before the window is cleared and drawn again.
        const std::vector<uint32_t> glyphs = windowPixels(220, 48);
        // Both drawings need the same background, since blending mixes it in, and without this
        // clear the image would land on top of the glyphs.
        Display::clear(30, 60, 90);
        Draw::image(*image, c.x, c.y);
        EXPECT_EQ(windowPixels(220, 48), glyphs);
        // Two empty windows would also be equal. This fails if every pixel has the colour of the
        // first, so something must really have been drawn.
        EXPECT_NE(std::count(glyphs.begin(), glyphs.end(), glyphs[0]), ptrdiff_t(glyphs.size()));
    }
}

TEST_F(SmallFont, TextImageIsNullWhereItCannotDrawTheSame)
{
    Ref<ImageFont> font = ImageFont::load("incbin::small-font.ttf", 9);
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->textImage(""));
    EXPECT_FALSE(font->textImage("   ")); // blanks have no pixels
    // Far wider than a renderer may make a texture.
    const int fits = ImageFont::kMaxTextImageSide / font->glyph('W').advance;
    EXPECT_TRUE(font->textImage(std::string(size_t(fits), 'W')));
    EXPECT_FALSE(font->textImage(std::string(size_t(fits) * 2, 'W')));
}

} // namespace
} // namespace vt
