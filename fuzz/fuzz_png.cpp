// Bytes as a PNG through libpng into a pixmap, then an image with the mask
// colour applied.
#include "FuzzInput.h"
#include "platform/media/image/Image.h"
#include "platform/media/image/Pixmap.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vt::MemoryStream stream = kxfuzz::streamOf(data, size);
    try {
        vt::Ref<vt::Pixmap> pixels = vt::Pixmap::load(stream);
        if (pixels && size_t(pixels->width()) * size_t(pixels->height()) < (1u << 22)) {
            (void)pixels->readPixel(pixels->width() - 1, pixels->height() - 1);
            (void)vt::Image::fromPixmap(*pixels);
        }
    } catch (const std::exception&) {
    }
    return 0;
}
