/*
 * Turns a font file into 256 positioned glyph images, then measures and composes lines from those
 * images alone. Loading by URL hands the opened stream to the stream overload, which does its
 * FreeType work under one lock and releases the face before returning. What stays is an image, an
 * offset and an advance per byte. textWidth and textImage both walk a string by summing advances,
 * without kerning, and need neither FreeType nor the lock.
 */
#include "platform/media/font/ImageFont.h"

#include "platform/media/image/Image.h"
#include "platform/media/image/Pixmap.h"
#include "platform/stream/Stream.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <mutex>

namespace vt {

namespace {

// One FreeType library for the process; faces are made under the lock, as
// FreeType's library object is not safe to use from two threads at once.
std::mutex g_freetypeLock;
FT_Library g_freetype = nullptr;

// Call with g_freetypeLock held, as the check and the creation are separate steps. A failed start
// leaves null, so the next load tries again.
FT_Library freetype()
{
    if (!g_freetype && FT_Init_FreeType(&g_freetype) != 0)
        g_freetype = nullptr;
    return g_freetype;
}

/// The rendered glyph bitmap as white pixels with coverage in alpha.
Ref<Image> glyphImage(const FT_Bitmap& bitmap)
{
    if (bitmap.width == 0 || bitmap.rows == 0)
        return nullptr;
    Pixmap pixels(int(bitmap.width), int(bitmap.rows));
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        const unsigned char* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
        for (unsigned x = 0; x < bitmap.width; ++x) {
            // Mono rows pack eight pixels a byte, highest bit first: x = 10 reads byte 1 shifted
            // by 5. Grey values are stretched to 0..255; with 256 greys they pass unchanged.
            unsigned a = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                             ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255u
                             : row[x] * 255u / (bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 1);
            if (a)
                pixels.writePixel(int(x), int(y), (a << 24) | 0xFFFFFF);
        }
    }
    return Image::fromPixmap(pixels, 0);
}

} // namespace

ImageFont::ImageFont() = default;
ImageFont::~ImageFont() = default;

Ref<ImageFont> ImageFont::load(const std::string& url, int size, int style)
{
    Ref<Stream> stream = readStream(url);
    if (!stream)
        return nullptr;
    Ref<ImageFont> font = load(*stream, size, style);
    stream->close();
    return font;
}

Ref<ImageFont> ImageFont::load(Stream& stream, int size, int style)
{
    if (size <= 0)
        return nullptr;
    // FreeType reads from this buffer without copying it, so it must outlive the face.
    std::string bytes = stream.readAll();
    std::lock_guard<std::mutex> lock(g_freetypeLock);
    FT_Library library = freetype();
    FT_Face face = nullptr;
    if (!library || FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                       FT_Long(bytes.size()), 0, &face) != 0)
        return nullptr;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    if (style & FONT_ITALIC) {
        // A slant of about 12 degrees, leaning right as y goes up.
        FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};
        // 0x3800 / 0x10000 is about 0.22, so a point 16 pixels up moves 3.5 right. FT_Load_Glyph
        // applies the transform, hence setting it before the loop.
        FT_Set_Transform(face, &shear, nullptr);
    }
    Ref<ImageFont> font(new ImageFont());
    font->_size = size;
    font->_style = style;
    // Metrics are in 1/64 pixel and the descender is negative below the baseline: 768 and -192
    // give ascender 12 and height 15.
    font->_ascender = int(face->size->metrics.ascender >> 6);
    font->_height = int((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    bool smooth = (style & FONT_SMOOTH) != 0;
    FT_Int32 loadFlags = smooth ? FT_LOAD_DEFAULT : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
    for (int c = 0; c < 256; ++c) {
        FT_UInt index = FT_Get_Char_Index(face, FT_ULong(c));
        // Index 0 means the face lacks the character; its entry keeps no image and a zero advance,
        // so it takes no room.
        if (index == 0 || FT_Load_Glyph(face, index, loadFlags) != 0)
            continue;
        if ((style & FONT_BOLD) && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            // One pixel wider, kept on the pixel grid, so 1-bit glyphs of a
            // pixel font thicken by a whole column.
            FT_Outline_EmboldenXY(&face->glyph->outline, 64, 0);
            FT_Outline_Translate(&face->glyph->outline, 32, 0);
            face->glyph->advance.x += 64;
        }
        if (FT_Render_Glyph(face->glyph, smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
            continue;
        Glyph& g = font->_glyphs[size_t(c)];
        g.image = glyphImage(face->glyph->bitmap);
        g.left = face->glyph->bitmap_left;
        // bitmap_top counts up from the baseline, top counts down from the line's top: ascender 12
        // and bitmap_top 9 give 3.
        g.top = font->_ascender - face->glyph->bitmap_top;
        g.advance = int(std::lround(double(face->glyph->advance.x) / 64.0));
    }
    FT_Done_Face(face);
    return font;
}

int ImageFont::textWidth(const std::string& text) const noexcept
{
    int width = 0;
    // Bytes from 128 up would index below zero as signed char.
    for (unsigned char c : text)
        width += _glyphs[c].advance;
    return width;
}

Ref<Image> ImageFont::textImage(const std::string& text) const
{
    // The box around every glyph's pixels, relative to the pen's start.
    int left = 0, top = 0, right = 0, bottom = 0, pen = 0;
    // The first glyph with pixels seeds the box; starting from the zeros would stretch it to the
    // pen's start.
    bool any = false;
    for (unsigned char c : text) {
        const Glyph& g = _glyphs[c];
        if (g.image) {
            const int x = pen + g.left;
            left = any ? std::min(left, x) : x;
            top = any ? std::min(top, g.top) : g.top;
            right = any ? std::max(right, x + g.image->width()) : x + g.image->width();
            bottom = any ? std::max(bottom, g.top + g.image->height()) : g.top + g.image->height();
            any = true;
        }
        pen += g.advance;
    }
    if (!any || right - left > kMaxTextImageSide || bottom - top > kMaxTextImageSide)
        return nullptr;
    Pixmap line(right - left, bottom - top);
    bool drawn = false;
    pen = 0;
    for (unsigned char c : text) {
        const Glyph& g = _glyphs[c];
        if (const Pixmap* pixels = g.image ? g.image->framePixels(0) : nullptr) {
            for (int y = 0; y < pixels->height(); ++y)
                for (int x = 0; x < pixels->width(); ++x) {
                    const uint32_t p = pixels->readPixel(x, y);
                    // Both passes advance the pen alike, so the target stays inside the measured
                    // box.
                    const int tx = pen + g.left + x - left, ty = g.top + y - top;
                    if (p >> 24 == 0)
                        continue;
                    if (line.readPixel(tx, ty) >> 24 != 0)
                        return nullptr;
                    line.writePixel(tx, ty, p);
                    drawn = true;
                }
        }
        pen += g.advance;
    }
    if (!drawn)
        return nullptr;
    Ref<Image> image = Image::fromPixmap(line, 0);
    // Drawing subtracts the handle, so a box starting at (1, 3) gets (-1, -3) and lands right and
    // down of the pen.
    if (image)
        image->setHandle(float(-left), float(-top));
    return image;
}

} // namespace vt
