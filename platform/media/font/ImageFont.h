#pragma once
// ImageFont: a TrueType face rasterised at one pixel size into one small
// image per character, drawn by Draw::text.
//
// Characters are bytes; byte c shows the face's glyph for code point c.
// All 256 glyphs are made when the font loads, so drawing never calls the
// font rasteriser and fonts may be loaded on any thread.
//
// A text drawn often can be put together once into one image (textImage):
// one draw instead of one per character.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <array>
#include <string>

namespace vt {

class Image;
class Stream;

enum FontStyle : int
{
    FONT_BOLD = 1,
    FONT_ITALIC = 2,
    /// Grey edges; without it glyphs are 1-bit (fully on or off).
    FONT_SMOOTH = 4,
};

class ImageFont : public Object
{
    VT_CLASS(ImageFont, Object)
public:
    struct Glyph
    {
        /// Null for a character with nothing to draw (a blank).
        Ref<Image> image;
        /// Where the image's top-left corner sits relative to the pen
        /// position on the font's top line.
        int left = 0;
        int top = 0;
        int advance = 0;
    };

    ImageFont();
    ~ImageFont() override;

    /// Loads a TrueType face by URL ("incbin::small-font.ttf" too) at a size
    /// in pixels with FontStyle bits; Null when it cannot be read, is not a
    /// font, or the size is not positive.
    static Ref<ImageFont> load(const std::string& url, int size, int style = 0);
    static Ref<ImageFont> load(Stream& stream, int size, int style = 0);

    [[nodiscard]] int size() const noexcept { return _size; }
    [[nodiscard]] int style() const noexcept { return _style; }
    /// Line height in pixels: ascender plus descender.
    [[nodiscard]] int height() const noexcept { return _height; }
    [[nodiscard]] int ascender() const noexcept { return _ascender; }
    [[nodiscard]] const Glyph& glyph(unsigned char c) const noexcept { return _glyphs[c]; }

    [[nodiscard]] int textWidth(const std::string& text) const noexcept;

    /// The widest or tallest text image made, in pixels; larger ones are
    /// refused, as renderers cannot make textures of any size.
    static constexpr int kMaxTextImageSide = 1024;

    /// One line of text as a one-frame image of white pixels with coverage
    /// in alpha, each glyph where Draw::text puts it, its handle at the
    /// pen's start: Draw::image of it at (x, y) covers the pixels that
    /// Draw::text (text, x, y) covers, where the draw is not turned or
    /// mirrored and renderers move its corner by whole window pixels. Null
    /// when no glyph has pixels, when the image would pass
    /// kMaxTextImageSide, or when two glyphs cover one pixel (drawn one by
    /// one, that pixel is blended twice).
    [[nodiscard]] Ref<Image> textImage(const std::string& text) const;

private:
    int _size = 0;
    int _style = 0;
    int _height = 0;
    int _ascender = 0;
    std::array<Glyph, 256> _glyphs;
};

} // namespace vt
