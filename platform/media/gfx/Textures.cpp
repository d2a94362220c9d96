/*
 * Turns an image's pixmap frames into SDL textures and caches them until the pixels or the
 * renderer change. get() refreshes a frame's plain and cut textures when it is dirty, and
 * getScaled() goes through get() first, then keeps one enlarged pair per frame. Two slots of a
 * frame may hold the same texture, so releasing compares them first. Destruction goes through
 * destroyTexture(), which queues textures released off the main thread until
 * destroyPendingTextures() runs.
 */
#include "platform/media/gfx/Textures.h"

#include "platform/media/image/Image.h"
#include "platform/media/image/Pixmap.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace vt {

namespace {

// Starts as the thread that runs static initialisation; markMainThread() replaces it.
std::thread::id g_mainThread = std::this_thread::get_id();
std::mutex g_pendingLock;
struct Pending
{
    SDL_Texture* texture;
    uint64_t generation;
};
std::vector<Pending> g_pending;

void destroyTexture(SDL_Texture* texture, uint64_t generation)
{
    // A texture of an earlier renderer generation went away with that renderer, so its pointer
    // must not reach SDL again.
    if (!texture || generation != sdl::rendererGeneration())
        return;
    if (std::this_thread::get_id() == g_mainThread) {
        SDL_DestroyTexture(texture);
        return;
    }
    std::lock_guard<std::mutex> lock(g_pendingLock);
    g_pending.push_back({texture, generation});
}

// RGBA bytes of `width` x `height`, `pitch` bytes a row, as a texture; the
// alpha cut to 0 or 255 for the mask blend when `cutAlpha`.
SDL_Texture* textureOf(const uint8_t* bytes, int width, int height, int pitch, bool cutAlpha)
{
    SDL_Texture* texture = SDL_CreateTexture(sdl::renderer(), SDL_PIXELFORMAT_RGBA32,
                                             SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture)
        return nullptr;
    if (cutAlpha) {
        // The cut works on a copy because the bytes may be the image's own pixels, whose soft
        // alpha the plain texture still needs.
        std::vector<uint8_t> copy(bytes, bytes + size_t(pitch) * size_t(height));
        // Alpha is every fourth byte, starting at 3: 127 becomes 0, 128 becomes 255.
        for (size_t i = 3; i < copy.size(); i += 4)
            copy[i] = copy[i] >= 128 ? 255 : 0;
        SDL_UpdateTexture(texture, nullptr, copy.data(), pitch);
    } else {
        SDL_UpdateTexture(texture, nullptr, bytes, pitch);
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return texture;
}

SDL_Texture* makeTexture(const Pixmap& pixels, bool cutAlpha)
{
    return textureOf(pixels.data(), pixels.width(), pixels.height(), pixels.pitch(), cutAlpha);
}

// Each pixel repeated kx times across and each row ky times down.
SDL_Texture* makeScaledTexture(const Pixmap& pixels, int kx, int ky, bool cutAlpha)
{
    const int width = pixels.width() * kx, height = pixels.height() * ky;
    std::vector<uint8_t> big(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        // Integer division picks the source row: with ky = 3, target rows 0 to 2 read row 0 and
        // rows 3 to 5 read row 1. Columns work the same way through kx.
        const uint8_t* from = pixels.data() + size_t(pixels.pitch()) * size_t(y / ky);
        uint8_t* to = big.data() + size_t(width) * 4 * size_t(y);
        for (int x = 0; x < width; ++x)
            std::copy_n(from + size_t(x / kx) * 4, 4, to + size_t(x) * 4);
    }
    return textureOf(big.data(), width, height, width * 4, cutAlpha);
}

bool isOpaque(const Pixmap& pixels)
{
    const uint8_t* p = pixels.data();
    size_t n = size_t(pixels.pitch()) * pixels.height();
    for (size_t i = 3; i < n; i += 4)
        if (p[i] != 255)
            return false;
    return true;
}

// True only for alpha strictly between 0 and 255; without such a pixel, cutting would change
// nothing and one texture can serve both forms.
bool hasPartialAlpha(const Pixmap& pixels)
{
    const uint8_t* p = pixels.data();
    size_t n = size_t(pixels.pitch()) * pixels.height();
    for (size_t i = 3; i < n; i += 4)
        if (p[i] != 0 && p[i] != 255)
            return true;
    return false;
}

} // namespace

void markMainThread()
{
    g_mainThread = std::this_thread::get_id();
}

ImageTextures::~ImageTextures()
{
    releaseAll();
}

void ImageTextures::releaseScaled(Frame& f)
{
    if (f.scaledCut != f.scaled)
        destroyTexture(f.scaledCut, generation);
    destroyTexture(f.scaled, generation);
    f.scaled = f.scaledCut = nullptr;
    // Zeroed factors make the next getScaled() with positive factors see a mismatch and build
    // again.
    f.scaledX = f.scaledY = 0;
}

void ImageTextures::releaseAll()
{
    for (Frame& f : frames) {
        if (f.cut != f.plain)
            destroyTexture(f.cut, generation);
        destroyTexture(f.plain, generation);
        releaseScaled(f);
        f = Frame{};
    }
}

// Only sets a flag, so no renderer call happens here; the next get() does the rebuilding. A frame
// without an entry yet needs no mark, since new entries start dirty.
void ImageTextures::invalidate(int frame)
{
    if (frame >= 0 && frame < int(frames.size()))
        frames[size_t(frame)].dirty = true;
}

SDL_Texture* ImageTextures::get(const Image& image, int frame, bool alphaTest, bool* opaque)
{
    // framePixels() also checks the index, so a negative or too large frame stops here, before it
    // is used on the vector.
    const Pixmap* pixels = image.framePixels(frame);
    if (!pixels || !sdl::renderer())
        return nullptr;
    if (generation != sdl::rendererGeneration()) {
        // The old renderer freed these textures already.
        for (Frame& f : frames)
            f = Frame{};
        // Must be up to date before new textures are made, or destroyTexture() would later take
        // them for stale ones and leave them alone.
        generation = sdl::rendererGeneration();
    }
    if (frames.size() < size_t(image.frameCount()))
        frames.resize(size_t(image.frameCount()));
    Frame& f = frames[size_t(frame)];
    if (f.dirty) {
        if (f.cut != f.plain)
            destroyTexture(f.cut, generation);
        destroyTexture(f.plain, generation);
        // The enlarged textures show the old pixels too, so they go along with the base ones.
        releaseScaled(f);
        f.plain = makeTexture(*pixels, false);
        f.cut = hasPartialAlpha(*pixels) ? makeTexture(*pixels, true) : f.plain;
        f.opaque = isOpaque(*pixels);
        f.dirty = false;
    }
    if (opaque)
        *opaque = f.opaque;
    return alphaTest ? f.cut : f.plain;
}

SDL_Texture* ImageTextures::getScaled(const Image& image, int frame, bool alphaTest, int kx, int ky)
{
    // Called for its side effects as well: it sizes the vector, drops textures of a replaced
    // renderer and, for changed pixels, resets the scaled factors so that the test below rebuilds.
    if (!get(image, frame, alphaTest))
        return nullptr;
    Frame& f = frames[size_t(frame)];
    // A single pair of factors is remembered, so drawing one frame at 2x and 3x in turn rebuilds
    // it each time.
    if (f.scaledX != kx || f.scaledY != ky) {
        releaseScaled(f);
        const Pixmap& pixels = *image.framePixels(frame);
        f.scaled = makeScaledTexture(pixels, kx, ky, false);
        f.scaledCut = f.cut != f.plain ? makeScaledTexture(pixels, kx, ky, true) : f.scaled;
        f.scaledX = kx;
        f.scaledY = ky;
    }
    return alphaTest ? f.scaledCut : f.scaled;
}

void destroyPendingTextures()
{
    // The swap keeps the lock short: SDL runs after it is released, and other threads can queue
    // meanwhile.
    std::vector<Pending> pending;
    {
        std::lock_guard<std::mutex> lock(g_pendingLock);
        pending.swap(g_pending);
    }
    // The generation is checked again because the renderer may have been replaced while the
    // texture waited.
    for (const Pending& p : pending)
        if (p.generation == sdl::rendererGeneration())
            SDL_DestroyTexture(p.texture);
}

} // namespace vt
