// Images and strips from PNG, masking, pixmaps.

#include "support/Headless.h"

#include "platform/media/gfx/Draw.h"
#include "platform/media/image/Image.h"
#include "platform/media/image/Pixmap.h"
#include "platform/stream/Stream.h"

#include <sys/resource.h>
#include <zlib.h>

#include <cstdlib>

using namespace kxtest;

namespace vt {
namespace {

class ImageLoading : public HeadlessTest
{
protected:
    /// A 6 x 4 picture of six 2 x 2 cells in two rows, cell i filled with
    /// grey level 10 * (i + 1), except that cell 5 is magenta.
    static std::string cellsPng()
    {
        Pixmap p(6, 4);
        for (int i = 0; i < 6; ++i) {
            uint32_t v = uint32_t(10 * (i + 1));
            uint32_t colour = i == 5 ? 0xFFFF00FF : (0xFF000000 | v << 16 | v << 8 | v);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    p.writePixel((i % 3) * 2 + x, (i / 3) * 2 + y, colour);
        }
        return pngBytes(p);
    }
};

TEST_F(ImageLoading, PngDecodesToRgbaWithoutDisplay)
{
    TempDir dir;
    std::string path =
        dir.write("a.png", pngBytes(*pixmapFrom({"rg", "b."}, "r=FF0000 g=00FF00 "
                                                              "b=0000FF .=00000000")));
    Ref<Pixmap> pixels = Pixmap::load(path);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width(), 2);
    EXPECT_EQ(pixels->height(), 2);
    EXPECT_EQ(pixels->readPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixels->readPixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ(pixels->readPixel(0, 1), 0xFF0000FFu);
    EXPECT_EQ(pixels->readPixel(1, 1), 0u);
    EXPECT_EQ(pixels->readPixel(5, 5), 0u); // outside
    Ref<Image> image = Image::load(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->frameCount(), 1);
    EXPECT_EQ(image->width(), 2);
}

TEST_F(ImageLoading, NotAPngOrCutShortGivesNull)
{
    TempDir dir;
    std::string png = pngBytes(*pixmapFrom({"rr", "rr"}, "r=FF0000"));
    EXPECT_FALSE(Image::load(dir.write("text.png", "hello")));
    EXPECT_FALSE(Image::load(dir.write("cut.png", png.substr(0, png.size() / 2))));
    EXPECT_FALSE(Image::load(dir.file("missing.png")));
    EXPECT_FALSE(Image::loadStrip(dir.file("missing.png"), 1, 1, 0, 1));
}

namespace {

void appendBig(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((v >> shift) & 0xFF);
}

/// A chunk as a PNG file holds it: length, type, data, CRC of type and data.
std::string chunk(const std::string& type, const std::string& data, uint32_t declaredLength)
{
    std::string out;
    appendBig(out, declaredLength);
    std::string body = type + data;
    out += body;
    if (declaredLength == data.size())
        appendBig(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                      uInt(body.size()))));
    return out;
}

/// The signature and a valid header of that size (8-bit RGBA), nothing more.
std::string pngHeader(uint32_t width, uint32_t height)
{
    std::string ihdr;
    appendBig(ihdr, width);
    appendBig(ihdr, height);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr, 13);
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// A broken picture fails as the reader's failure, fast and small: chunks
// that declare gigabytes are never read, sides past the game's largest
// strip are refused before their pixmap is made.
TEST_F(ImageLoading, HostileHeadersAndChunksFailWithoutAllocating)
{
    for (const char* type : {"sPLT", "tEXt", "zTXt", "iTXt"}) {
        std::string bytes = pngHeader(1, 1) + chunk(type, "", 0x7FFFFFFF);
        ASSERT_EQ(bytes.size(), 41u);
        EXPECT_EXIT(
            {
                long before = peakKilobytes();
                MemoryStream in(bytes);
                bool refused = !Pixmap::load(in);
                std::_Exit(refused && peakKilobytes() - before < 64 * 1024 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << type;
    }
    for (uint32_t side : {16384u, 4097u}) {
        MemoryStream wide(pngHeader(side, 1));
        EXPECT_FALSE(Pixmap::load(wide)) << side;
        MemoryStream tall(pngHeader(1, side));
        EXPECT_FALSE(Pixmap::load(tall)) << side;
    }
    // A text chunk the game does not read is skipped, not refused.
    std::string picture = pngBytes(*pixmapFrom({"r"}, "r=FF0000"));
    picture.insert(33, chunk("tEXt", std::string("Comment\0hello", 13), 13));
    MemoryStream in(picture);
    Ref<Pixmap> withText = Pixmap::load(in);
    ASSERT_TRUE(withText);
    EXPECT_EQ(withText->readPixel(0, 0), 0xFFFF0000u);
}

TEST_F(ImageLoading, MaskColourBecomesTransparentWithTheMaskedFlag)
{
    Draw::setMaskColor(255, 0, 255);
    MemoryStream png(cellsPng());
    Ref<Image> masked = Image::loadStrip(png, 2, 2, 4, 2, IMAGE_MASKED);
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->framePixels(1)->readPixel(0, 0), 0u);
    EXPECT_EQ(masked->framePixels(0)->readPixel(0, 0), 0xFF323232u);
    // The automatic flags stand in when none are given.
    setAutoImageFlags(IMAGE_MASKED);
    png.seek(0);
    EXPECT_EQ(Image::load(png)->framePixels(0)->readPixel(4, 2), 0u);
    setAutoImageFlags(0);
    png.seek(0);
    EXPECT_EQ(Image::load(png)->framePixels(0)->readPixel(4, 2), 0xFFFF00FFu);
}

TEST_F(ImageLoading, StripsAreCutRowByRow)
{
    MemoryStream png(cellsPng());
    Ref<Image> strip = Image::loadStrip(png, 2, 2, 1, 4, 0);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->frameCount(), 4);
    EXPECT_EQ(strip->width(), 2);
    EXPECT_EQ(strip->height(), 2);
    // Frames 0..3 are cells 1..4: the strip wraps from the first row to the
    // second.
    for (int f = 0; f < 4; ++f) {
        uint32_t v = uint32_t(10 * (f + 2));
        EXPECT_EQ(strip->framePixels(f)->readPixel(1, 1), 0xFF000000 | v << 16 | v << 8 | v) << f;
    }
    EXPECT_EQ(strip->framePixels(4), nullptr);
}

TEST_F(ImageLoading, StripsThatDoNotFitAreRefused)
{
    Ref<Pixmap> cells = Pixmap::load(*Ref<Stream>(new MemoryStream(cellsPng())));
    ASSERT_TRUE(cells);
    struct Case
    {
        int w, h, first, count;
    };
    for (Case c : {Case{0, 0, 0, 0}, Case{2, 2, 0, 0}, Case{0, 2, 0, 1}, Case{2, 2, 0, 7},
                   Case{2, 2, 5, 2}, Case{2, 2, -1, 1}, Case{7, 2, 0, 1}})
        EXPECT_FALSE(Image::fromStrip(*cells, c.w, c.h, c.first, c.count, 0))
            << c.w << "x" << c.h << " from " << c.first << " count " << c.count;
    EXPECT_TRUE(Image::fromStrip(*cells, 2, 2, 0, 6, 0));
    EXPECT_EQ(Image::fromStrip(*cells, 3, 4, 0, 2, 0)->frameCount(), 2);
}

TEST_F(ImageLoading, PixmapCopyRectLeavesOutsideTransparent)
{
    Ref<Pixmap> p = pixmapFrom({"ab", "cd"}, "a=000001 b=000002 c=000003 d=000004");
    Ref<Pixmap> part = p->copyRect(1, 1, 2, 2);
    EXPECT_EQ(part->readPixel(0, 0), 0xFF000004u);
    EXPECT_EQ(part->readPixel(1, 0), 0u);
    EXPECT_EQ(part->readPixel(0, 1), 0u);
    p->writePixel(-1, 0, 0xFFFFFFFF); // ignored
    p->writePixel(2, 0, 0xFFFFFFFF);
    EXPECT_EQ(p->readPixel(0, 0), 0xFF000001u);
}

} // namespace
} // namespace vt
