/*
 * Holds the pixel storage behind images, with bounds-checked access and clipped copying. Bytes lie
 * in memory as red, green, blue, alpha, while readPixel() and writePixel() trade in packed ARGB
 * values and convert between the two.
 */
#include "platform/media/image/Pixmap.h"

#include "platform/stream/Stream.h"

#include <algorithm>
#include <cstring>

namespace vt {

// The buffer is sized from the clamped members, which works because they are declared, and so
// initialised, before it.
Pixmap::Pixmap(int width, int height)
    : _width(std::max(width, 0)), _height(std::max(height, 0)),
      _pixels(size_t(_width) * size_t(_height) * 4, 0)
{
}

Ref<Pixmap> Pixmap::load(const std::string& url)
{
    Ref<Stream> stream = readStream(url);
    if (!stream)
        return nullptr;
    Ref<Pixmap> pixmap = load(*stream);
    stream->close();
    return pixmap;
}

uint32_t Pixmap::readPixel(int x, int y) const noexcept
{
    if (x < 0 || y < 0 || x >= _width || y >= _height)
        return 0;
    const uint8_t* p = &_pixels[(size_t(y) * size_t(_width) + size_t(x)) * 4];
    // Bytes 10 20 30 FF (hex) give 0xFF102030.
    return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

void Pixmap::writePixel(int x, int y, uint32_t argb) noexcept
{
    if (x < 0 || y < 0 || x >= _width || y >= _height)
        return;
    uint8_t* p = &_pixels[(size_t(y) * size_t(_width) + size_t(x)) * 4];
    p[0] = uint8_t(argb >> 16);
    p[1] = uint8_t(argb >> 8);
    p[2] = uint8_t(argb);
    p[3] = uint8_t(argb >> 24);
}

Ref<Pixmap> Pixmap::copyRect(int x, int y, int width, int height) const
{
    Ref<Pixmap> out(new Pixmap(width, height));
    // Clips the columns to this pixmap: x = -2 with width 5 on a 10-wide source gives x0 = 0 and
    // x1 = 3, so three pixels land from target column 2 on.
    int x0 = std::max(x, 0), x1 = std::min(x + out->_width, _width);
    if (x1 <= x0)
        return out;
    for (int row = 0; row < out->_height; ++row) {
        int sy = y + row;
        // A skipped row keeps the zeroes the constructor put there.
        if (sy < 0 || sy >= _height)
            continue;
        std::memcpy(&out->_pixels[(size_t(row) * out->_width + size_t(x0 - x)) * 4],
                    &_pixels[(size_t(sy) * _width + size_t(x0)) * 4], size_t(x1 - x0) * 4);
    }
    return out;
}

} // namespace vt
