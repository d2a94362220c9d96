#pragma once
// ImageFont: a TrueType face rasterised at one pixel size into one small
// image per character, drawn by Draw::text.
//
// Characters are bytes; byte c shows the face's glyph for code point c.
// All 256 glyphs are made when the font loads, so drawing never calls the
// font rasteriser and fonts may be loaded on any thread.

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

private:
    int _size = 0;
    int _style = 0;
    int _height = 0;
    int _ascender = 0;
    std::array<Glyph, 256> _glyphs;
};

} // namespace vt
