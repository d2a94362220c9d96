// The built-in pixel font and image fonts through FreeType.

#include "support/Headless.h"

#include "platform/media/Display.h"
#include "platform/media/font/ImageFont.h"
#include "platform/media/gfx/Draw.h"
#include "platform/media/image/Image.h"
#include "platform/media/image/Pixmap.h"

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
        if (line.rfind("glyph ", 0) == 0) {
            std::string name = line.substr(6);
            current = name == "space" ? ' ' : name[0];
            continue;
        }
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
    ASSERT_EQ(source.size(), 95u);
    for (int c = 32; c < 127; ++c) {
        const Rows& rows = source[char(c)];
        ASSERT_EQ(rows.size(), 9u) << char(c);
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
        Rows drawn(9, std::string(size_t(width), '.'));
        const ImageFont::Glyph& g = font->glyph(uint8_t(c));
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
    EXPECT_EQ(Draw::textWidth("Hi"), 6 + 2);
    EXPECT_EQ(Draw::textHeight("`j"), 9);
    Rows shown = picture(2, 1, 8, 9, 0xFFFF00);
    Rows expected;
    std::map<char, Rows> source = sourceGlyphs();
    for (int y = 0; y < 9; ++y)
        expected.push_back(source['H'][size_t(y)] + "." + source['i'][size_t(y)] + ".");
    EXPECT_EQ(shown, expected);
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

} // namespace
} // namespace vt
