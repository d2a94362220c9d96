// PNG decoding through libpng, reading from a platform stream. Every PNG
// kind (palette, grey, 16-bit, with or without alpha) comes out as 8-bit
// RGBA.

#include "platform/WorkTimes.h"
#include "platform/media/image/Pixmap.h"
#include "platform/stream/Stream.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace vt {

namespace {

void readFromStream(png_structp png, png_bytep out, png_size_t n)
{
    auto* stream = static_cast<Stream*>(png_get_io_ptr(png));
    // A short read ends decoding through libpng's own error path; no C++
    // exception may cross the C library.
    if (stream->read(out, n) != n)
        png_error(png, "PNG data ends early");
}

void warnNothing(png_structp, png_const_charp) {}

void failDecode(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// The game's pictures are strips at most a few thousand pixels long. A
// larger side costs its whole pixmap (4 bytes a pixel) before any pixel
// data arrives, so a broken header is refused before that.
constexpr png_uint_32 kMaxSide = 4096;

// A broken or hostile picture must fail fast: the text, palette-suggestion
// and other ancillary chunks the game never reads are skipped unread, and
// no chunk may make the decoder allocate more than a picture could need.
void limitDecoder(png_structp png)
{
    static const png_byte ignored[] = {
        's', 'P', 'L', 'T', '\0', 't', 'E', 'X', 't', '\0', 'z', 'T', 'X', 't', '\0',
        'i', 'T', 'X', 't', '\0', 'i', 'C', 'C', 'P', '\0', 'e', 'X', 'I', 'f', '\0',
        'h', 'I', 'S', 'T', '\0', 't', 'I', 'M', 'E', '\0', 'p', 'H', 'Y', 's', '\0',
    };
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, ignored,
                                int(sizeof ignored / 5));
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_cache_max(png, 128);
    png_set_chunk_malloc_max(png, 8 * 1024 * 1024);
}

Ref<Pixmap> decodePng(Stream& stream)
{
    png_byte signature[8];
    if (stream.read(signature, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0)
        return nullptr;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failDecode, warnNothing);
    if (!png)
        return nullptr;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    // Declared before setjmp so a failed decode can still free them.
    Pixmap* volatile result = nullptr;
    std::vector<png_bytep>* volatile rows = new std::vector<png_bytep>();
    if (setjmp(png_jmpbuf(png))) {
        delete result;
        delete rows;
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, &stream, readFromStream);
    png_set_sig_bytes(png, 8);
    limitDecoder(png);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (width > kMaxSide || height > kMaxSide || png_get_rowbytes(png, info) != width * 4)
        png_error(png, "unsupported PNG size");
    result = new Pixmap(int(width), int(height));
    rows->resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        (*rows)[y] = result->data() + size_t(y) * width * 4;
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    delete rows;
    return Ref<Pixmap>(result);
}

} // namespace

Ref<Pixmap> Pixmap::load(Stream& stream)
{
    WorkScope timed(Work::DecodingImages);
    return decodePng(stream);
}

} // namespace vt
