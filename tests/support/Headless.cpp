/*
 * Puts the process-wide display, input, drawing and clock state into a known condition around each
 * test, and turns pictures into values that assertions can compare. A test opens the display or
 * audio itself between SetUp and TearDown. The helpers that read pixels go through Display and
 * need that open window, while pngBytes and pixmapFrom work on pixmaps alone.
 */
#include "support/Headless.h"

#include "gfx/Register.h"
#include "platform/media/Display.h"
#include "platform/media/Input.h"
#include "platform/media/audio/Audio.h"
#include "platform/media/gfx/Draw.h"
#include "platform/media/image/Image.h"
#include "platform/media/image/Pixmap.h"
#include "platform/text/Text.h"

#include <png.h>

#include <cstdlib>
#include <map>

namespace kxtest {

using namespace vt;

void HeadlessTest::SetUp()
{
    registerGfxTypes();
    registerSmallFont();
    // Drivers are chosen here, ahead of openDisplay, so that the window is opened with them.
    Display::setVideoDriver("dummy");
    Display::forceRenderDriver("software");
    setClock(&_clock);
    Input::enablePolling();
    Input::flushKeys();
    Draw::setVirtualResolution(0, 0);
    Draw::resetState();
    setAutoImageFlags(0);
}

void HeadlessTest::TearDown()
{
    // Channels are stopped while the device is still open, then the device is closed.
    Audio::stopAll();
    Audio::close();
    Display::close();
    Draw::setVirtualResolution(0, 0);
    Draw::resetState();
    setAutoImageFlags(0);
    // _clock is a member of the fixture, so the platform must let go of it before the fixture is
    // destroyed.
    setClock(nullptr);
}

void HeadlessTest::openDisplay(int width, int height, float virtualWidth, float virtualHeight)
{
    DisplayMode mode;
    mode.width = width;
    mode.height = height;
    mode.renderDriver = "software";
    // A failed ASSERT leaves only this helper: the failure is recorded and the drawing setup
    // skipped, but the calling test carries on.
    ASSERT_TRUE(Display::open(mode)) << Display::lastError();
    Draw::setVirtualResolution(virtualWidth, virtualHeight);
    Draw::resetState();
    Display::clear(0, 0, 0);
}

void HeadlessTest::openAudio()
{
    ASSERT_TRUE(Audio::setDriver("dummy"));
}

void HeadlessTest::pressKey(int vk)
{
    Input::feedKey(vk, true);
    Input::feedKey(vk, false);
}

uint32_t HeadlessTest::pixel(int x, int y)
{
    return Display::readPixel(x, y);
}

std::vector<std::string> HeadlessTest::picture(int x, int y, int width, int height, uint32_t on)
{
    std::vector<uint32_t> pixels = Display::readPixels(x, y, width, height);
    std::vector<std::string> rows;
    // A read that returns nothing gives no rows at all, so it cannot pass for a blank picture.
    for (int r = 0; r < height && !pixels.empty(); ++r) {
        std::string row;
        // Pixels lie row by row: with width 4, row 2 and column 1 is index 9. The top byte is
        // masked off, so `on` must be plain 0xRRGGBB to match.
        for (int c = 0; c < width; ++c)
            row += (pixels[size_t(r * width + c)] & 0xFFFFFF) == on ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

std::vector<uint32_t> windowPixels(int width, int height)
{
    std::vector<uint32_t> all;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            all.push_back(Display::readPixel(x, y));
    return all;
}

namespace {
// libpng calls this with successive pieces of the file; the io pointer is the string that pngBytes
// registered.
void appendBytes(png_structp png, png_bytep data, png_size_t n)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), n);
}
void flushNothing(png_structp) {}
} // namespace

std::vector<uint32_t> HeadlessTest::pixels(int x, int y, int width, int height, int scale)
{
    std::vector<uint32_t> out;
    // Both edges are scaled: x = 3 and width = 2 at scale 2 read columns 6 to 9, so the result has
    // width * scale columns.
    for (int v = scale * y; v < scale * (y + height); ++v)
        for (int u = scale * x; u < scale * (x + width); ++u)
            out.push_back(pixel(u, v));
    return out;
}

int64_t HeadlessTest::distance(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int64_t sum = 0;
    // Compares the three low bytes up to the shorter length: 0x102030 against 0x0F2233 adds 3 + 2
    // + 1 = 6. Pixels beyond that length add nothing.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int shift : {0, 8, 16})
            sum += std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF));
    return sum;
}

std::string pngBytes(const Pixmap& pixmap)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, which frees both structures and gives an empty
    // string.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(pixmap.width()), png_uint_32(pixmap.height()), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows start pitch bytes apart, which need not equal width * 4, so each offset is worked out
    // from the pitch.
    for (int y = 0; y < pixmap.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(pixmap.data() + size_t(y) * pixmap.pitch()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Ref<Pixmap> pixmapFrom(const std::vector<std::string>& rows, const std::string& legend)
{
    std::map<char, uint32_t> colours;
    for (const std::string& entry : split(legend, " ")) {
        // Entries without a character, an equals sign and at least one digit are skipped. Spaces
        // separate entries, so a space cannot be given a colour.
        if (entry.size() < 3 || entry[1] != '=')
            continue;
        std::string digits = entry.substr(2);
        uint32_t v = uint32_t(textToInt("$" + digits));
        // FF0000 becomes 0xFFFF0000, while eight digits such as 80FF0000 keep their own alpha.
        colours[entry[0]] = digits.size() == 8 ? v : (0xFF000000u | v);
    }
    // The first row sets the width, so later rows need at least as many characters; extra ones are
    // ignored.
    int width = rows.empty() ? 0 : int(rows[0].size());
    Ref<Pixmap> pixmap(new Pixmap(width, int(rows.size())));
    // A character the legend lacks is added to the map as 0, which draws a fully transparent
    // pixel.
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < width; ++x)
            pixmap->writePixel(x, y, colours[rows[size_t(y)][size_t(x)]]);
    return pixmap;
}

} // namespace kxtest
