/*
 * Builds images by cutting a pixmap into equal frames, each with its own copy of the pixels. Every
 * load path ends in fromStrip(): a URL becomes a stream, the stream a decoded pixmap, and a single
 * image is a strip of one cell. Textures stay out of loading; the cache is created when textures()
 * is first called, and unlock() tells it which frame has changed.
 */
#include "platform/media/image/Image.h"

#include "platform/media/gfx/Draw.h"
#include "platform/media/gfx/Textures.h"
#include "platform/media/image/Pixmap.h"
#include "platform/stream/Stream.h"

#include <atomic>

namespace vt {

namespace {

// Atomic because images may be loaded on several threads while the default is being set.
std::atomic<int> g_autoFlags{0};

int resolveFlags(int flags)
{
    return flags == IMAGE_AUTO_FLAGS ? g_autoFlags.load() : flags;
}

/// Pixels of the mask colour become transparent black, so no colour of
/// theirs bleeds into scaled or blended drawing.
void applyMask(Pixmap& pixels)
{
    // The mask colour is read at load time, so changing it later leaves existing images as they
    // are. The comparison ignores the pixel's alpha.
    int r, g, b;
    Draw::getMaskColor(r, g, b);
    uint8_t* p = pixels.data();
    size_t n = size_t(pixels.pitch()) * pixels.height();
    for (size_t i = 0; i < n; i += 4)
        if (p[i] == r && p[i + 1] == g && p[i + 2] == b)
            p[i] = p[i + 1] = p[i + 2] = p[i + 3] = 0;
}

} // namespace

int autoImageFlags()
{
    return g_autoFlags.load();
}

void setAutoImageFlags(int flags)
{
    g_autoFlags.store(flags);
}

Image::Image() = default;
// Defined here, where ImageTextures is a complete type, as the unique_ptr needs that to delete it.
Image::~Image() = default;

Ref<Image> Image::load(const std::string& url, int flags)
{
    Ref<Stream> stream = readStream(url);
    if (!stream)
        return nullptr;
    Ref<Image> image = load(*stream, flags);
    stream->close();
    return image;
}

Ref<Image> Image::load(Stream& stream, int flags)
{
    Ref<Pixmap> pixels = Pixmap::load(stream);
    return pixels ? fromPixmap(*pixels, flags) : nullptr;
}

Ref<Image> Image::loadStrip(const std::string& url, int frameWidth, int frameHeight, int first,
                            int count, int flags)
{
    Ref<Stream> stream = readStream(url);
    if (!stream)
        return nullptr;
    Ref<Image> image = loadStrip(*stream, frameWidth, frameHeight, first, count, flags);
    stream->close();
    return image;
}

Ref<Image> Image::loadStrip(Stream& stream, int frameWidth, int frameHeight, int first, int count,
                            int flags)
{
    Ref<Pixmap> pixels = Pixmap::load(stream);
    return pixels ? fromStrip(*pixels, frameWidth, frameHeight, first, count, flags) : nullptr;
}

Ref<Image> Image::fromPixmap(const Pixmap& pixmap, int flags)
{
    // An empty pixmap gives a frame size of 0, which fromStrip() refuses.
    return fromStrip(pixmap, pixmap.width(), pixmap.height(), 0, 1, flags);
}

Ref<Image> Image::fromStrip(const Pixmap& pixmap, int frameWidth, int frameHeight, int first,
                            int count, int flags)
{
    if (frameWidth <= 0 || frameHeight <= 0 || count <= 0 || first < 0)
        return nullptr;
    // Leftover pixels at the right and bottom belong to no cell: a 100x64 picture with 32x32
    // frames has 3 across and 2 down, and its last 4 columns are ignored.
    int across = pixmap.width() / frameWidth;
    int down = pixmap.height() / frameHeight;
    // The sum is taken in 64 bits so a huge first or count cannot wrap past the check. It also
    // rejects across = 0, which the loop would divide by.
    if (int64_t(first) + count > int64_t(across) * down)
        return nullptr;
    Ref<Image> image(new Image());
    image->_width = frameWidth;
    image->_height = frameHeight;
    image->_flags = resolveFlags(flags);
    for (int i = first; i < first + count; ++i) {
        // Cells count left to right, then down: with 3 across and 32x32 frames, cell 4 is column
        // 1, row 1, copied from (32, 32).
        Ref<Pixmap> frame = pixmap.copyRect((i % across) * frameWidth, (i / across) * frameHeight,
                                            frameWidth, frameHeight);
        // Masking changes the copied frame, so the caller's pixmap keeps its colours.
        if (image->_flags & IMAGE_MASKED)
            applyMask(*frame);
        image->_frames.push_back(frame);
    }
    return image;
}

Ref<Pixmap> Image::lock(int frame)
{
    if (frame < 0 || frame >= frameCount())
        return nullptr;
    // Hands out the frame itself, not a copy, so writes through it change the image.
    return _frames[size_t(frame)];
}

void Image::unlock(int frame)
{
    // Without a cache nothing has been built from the old pixels, so there is nothing to mark.
    if (_textures)
        _textures->invalidate(frame);
}

const Pixmap* Image::framePixels(int frame) const
{
    if (frame < 0 || frame >= frameCount())
        return nullptr;
    return _frames[size_t(frame)].get();
}

ImageTextures& Image::textures() const
{
    if (!_textures)
        _textures = std::make_unique<ImageTextures>();
    return *_textures;
}

} // namespace vt
