/*
 * Converts colours between hexadecimal text, packed ints and separate channels, and draws or
 * enlarges images. The text functions build on hexToInt, which setDrawColorHex reaches through
 * hexColorToRgb. Scaling an image runs from a locked frame to a pixmap copy, then to a scaled
 * pixmap and a new image. Tiled drawing reads the current scale, viewport, origin and handle from
 * Draw, so these must be set beforehand.
 */
#include "gfx/Graphics.h"

#include "gfx/VirtualScreenResolution.h"
#include "platform/media/Display.h"
#include "platform/media/gfx/Draw.h"
#include "platform/media/image/Image.h"
#include "platform/media/image/Pixmap.h"
#include "platform/text/Text.h"

#include <cmath>

namespace vt {

int hexToInt(const std::string& text)
{
    static const std::string digits = "0123456789ABCDEF";
    std::string t = text;
    if (!t.empty() && t[0] == '#')
        t.erase(0, 1);
    t = toUpper(t);
    uint32_t result = 0; // unsigned, so long texts wrap without overflow
    for (char c : t) {
        size_t d = digits.find(c);
        // Each digit shifts the earlier ones up by four bits: "1F" gives 1 * 16 + 15 = 31, and
        // "1G" gives 16.
        result = result * 16u + uint32_t(d == std::string::npos ? 0 : d);
    }
    return int32_t(result);
}

void hexColorToRgb(const std::string& text, int& r, int& g, int& b)
{
    std::string t = text;
    if (!t.empty() && t[0] == '#')
        t.erase(0, 1);
    // The fixed length also keeps the substr calls below in range, since substr throws when its
    // start lies past the end. "#FF8000" gives 255, 128, 0.
    if (t.size() != 6)
        t = "FFFFFF";
    r = hexToInt(t.substr(0, 2));
    g = hexToInt(t.substr(2, 2));
    b = hexToInt(t.substr(4, 2));
}

void setDrawColorHex(const std::string& text)
{
    int r, g, b;
    hexColorToRgb(text, r, g, b);
    Draw::setColor(r, g, b);
}

void setColorInt(int color)
{
    // The masks drop whatever lies above the low 24 bits, so a negative int still yields channels
    // from 0 to 255.
    Draw::setColor((color >> 16) & 255, (color >> 8) & 255, color & 255);
}

int rgbToInt(uint8_t r, uint8_t g, uint8_t b)
{
    return int(r) << 16 | int(g) << 8 | int(b);
}

void getScaleFactors(float& x, float& y)
{
    // Dividing as float keeps the fraction: a window 960 wide over a virtual width of 640 gives
    // 1.5.
    x = float(Display::mode().width) / Draw::virtualWidth();
    y = float(Display::mode().height) / Draw::virtualHeight();
}

float getAspectRatio()
{
    return float(Display::mode().height) / float(Display::mode().width);
}

namespace {

/// The first tile position at or before `start` on the grid through p.
float firstTile(float p, float size, float start)
{
    // Both branches stay on p's own grid. With size 16 and start -15, p = 5 gives 20 mod 16 - 15 =
    // -11, and p = -20 gives 16 - 5 - 15 = -4.
    float t = std::floor(p) - start;
    return t >= 0 ? std::fmod(t, size) + start : (size - std::fmod(-t, size)) + start;
}

} // namespace

void drawTiledImageScaled(const Image& image, float x, float y, int frame)
{
    float sx, sy, ox, oy, hx, hy;
    int vx, vy, vw, vh;
    Draw::getScale(sx, sy);
    Draw::getViewport(vx, vy, vw, vh);
    Draw::getOrigin(ox, oy);
    Draw::getHandle(hx, hy);
    // The absolute value keeps the tile step positive when the scale is negative, as in a mirrored
    // drawing.
    float w = float(image.width()) * std::fabs(sx);
    float h = float(image.height()) * std::fabs(sy);
    if (w <= 0 || h <= 0)
        return; // a zero-sized tile would never step across the viewport
    // The furthest left and up a tile can start and still touch the viewport: with w = 16 and vx =
    // 0, ax is -15, and that tile covers columns -15 to 0.
    float ax = float(vx) - w + 1.0f, ay = float(vy) - h + 1.0f;
    float px = x + std::fmod(ox, w) - hx, py = y + std::fmod(oy, h) - hy;
    // firstTile floors its position, so the fraction is set aside here and added back at each
    // draw.
    float fx = px - std::floor(px), fy = py - std::floor(py);
    float tx = firstTile(px, w, ax), ty = firstTile(py, h, ay);
    float right = float(vx + vw), bottom = float(vy + vh);
    // The origin is already folded into px and py, so it is zeroed to keep it from counting twice,
    // then put back after the loops.
    Draw::setOrigin(0, 0);
    for (float iy = ty; iy < bottom + h; iy += h)
        for (float ix = tx; ix < right + w; ix += w)
            Draw::image(image, ix + fx, iy + fy, frame);
    Draw::setOrigin(ox, oy);
}

Ref<Pixmap> imageToPixmap(Image& image)
{
    Ref<Pixmap> source = image.lock(0);
    if (!source)
        return nullptr;
    // The pixels are copied out so that the result stays usable after the frame is unlocked.
    Ref<Pixmap> copy(new Pixmap(image.width(), image.height()));
    for (int y = 0; y < copy->height(); ++y)
        for (int x = 0; x < copy->width(); ++x)
            copy->writePixel(x, y, source->readPixel(x, y));
    image.unlock(0);
    return copy;
}

Ref<Pixmap> scalePixmap(const Pixmap& pixmap, float xScale, float yScale)
{
    // Written as a negated test so that NaN is refused too.
    if (!(xScale > 0) || !(yScale > 0))
        return nullptr;
    Ref<Pixmap> out(
        new Pixmap(int(float(pixmap.width()) * xScale), int(float(pixmap.height()) * yScale)));
    // A scale of 3 gives blocks of 3 and a scale of 0.5 still gives 1. At 0.5, source columns 0
    // and 1 both land on target column 0, and the later one wins.
    int blockW = int(xScale - 1) + 1, blockH = int(yScale - 1) + 1;
    float cy = 0;
    for (int j = 0; j < pixmap.height(); ++j, cy += yScale) {
        float cx = 0;
        for (int i = 0; i < pixmap.width(); ++i, cx += xScale) {
            uint32_t p = pixmap.readPixel(i, j);
            // writePixel leaves out whatever falls outside the target.
            for (int by = 0; by < blockH; ++by)
                for (int bx = 0; bx < blockW; ++bx)
                    out->writePixel(int(cx) + bx, int(cy) + by, p);
        }
    }
    return out;
}

Ref<Image> scaleImage(Image& image, int xScale, int yScale)
{
    Ref<Pixmap> source = imageToPixmap(image);
    if (!source)
        return nullptr;
    Ref<Pixmap> scaled = scalePixmap(*source, float(xScale), float(yScale));
    // The intermediate pixmaps are held by local references and released on return.
    return scaled ? Image::fromPixmap(*scaled) : nullptr;
}

} // namespace vt
