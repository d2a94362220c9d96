#pragma once
// Pixmap: a block of 32-bit pixels in memory, rows top to bottom, each
// pixel four bytes in the order red, green, blue, alpha (rows are therefore
// 4-byte aligned). Pixmaps are plain memory: any thread may make, decode and
// change them; images (Image.h) turn them into something drawable.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vt {

class Stream;

class Pixmap : public Object
{
    VT_CLASS(Pixmap, Object)
public:
    /// A pixmap of transparent black pixels; sizes below 0 count as 0.
    Pixmap(int width, int height);

    /// Decodes a PNG file by URL; Null when it cannot be opened or decoded.
    static Ref<Pixmap> load(const std::string& url);
    /// Decodes a PNG from the stream's position; Null when the bytes are not
    /// a PNG or are damaged.
    static Ref<Pixmap> load(Stream& stream);

    [[nodiscard]] int width() const noexcept { return _width; }
    [[nodiscard]] int height() const noexcept { return _height; }
    /// Bytes per row.
    [[nodiscard]] int pitch() const noexcept { return _width * 4; }
    [[nodiscard]] uint8_t* data() noexcept { return _pixels.data(); }
    [[nodiscard]] const uint8_t* data() const noexcept { return _pixels.data(); }

    /// The pixel as 0xAARRGGBB; 0 outside the pixmap.
    [[nodiscard]] uint32_t readPixel(int x, int y) const noexcept;
    /// Writes 0xAARRGGBB; a position outside the pixmap is ignored.
    void writePixel(int x, int y, uint32_t argb) noexcept;

    /// A copy of the rectangle (x, y, width, height); parts outside this
    /// pixmap come out transparent.
    [[nodiscard]] Ref<Pixmap> copyRect(int x, int y, int width, int height) const;

private:
    int _width;
    int _height;
    std::vector<uint8_t> _pixels;
};

} // namespace vt
