#include "platform/media/gfx/Textures.h"

#include "platform/media/image/Image.h"
#include "platform/media/image/Pixmap.h"

#include <mutex>
#include <thread>

namespace vt {

namespace {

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
    if (!texture || generation != sdl::rendererGeneration())
        return;
    if (std::this_thread::get_id() == g_mainThread) {
        SDL_DestroyTexture(texture);
        return;
    }
    std::lock_guard<std::mutex> lock(g_pendingLock);
    g_pending.push_back({texture, generation});
}

SDL_Texture* makeTexture(const Pixmap& pixels, bool cutAlpha)
{
    SDL_Texture* texture =
        SDL_CreateTexture(sdl::renderer(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                          pixels.width(), pixels.height());
    if (!texture)
        return nullptr;
    if (cutAlpha) {
        std::vector<uint8_t> copy(pixels.data(),
                                  pixels.data() + size_t(pixels.pitch()) * pixels.height());
        for (size_t i = 3; i < copy.size(); i += 4)
            copy[i] = copy[i] >= 128 ? 255 : 0;
        SDL_UpdateTexture(texture, nullptr, copy.data(), pixels.pitch());
    } else {
        SDL_UpdateTexture(texture, nullptr, pixels.data(), pixels.pitch());
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return texture;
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

void ImageTextures::releaseAll()
{
    for (Frame& f : frames) {
        if (f.cut != f.plain)
            destroyTexture(f.cut, generation);
        destroyTexture(f.plain, generation);
        f = Frame{};
    }
}

void ImageTextures::invalidate(int frame)
{
    if (frame >= 0 && frame < int(frames.size()))
        frames[size_t(frame)].dirty = true;
}

SDL_Texture* ImageTextures::get(const Image& image, int frame, bool alphaTest, bool* opaque)
{
    const Pixmap* pixels = image.framePixels(frame);
    if (!pixels || !sdl::renderer())
        return nullptr;
    if (generation != sdl::rendererGeneration()) {
        // The old renderer freed these textures already.
        for (Frame& f : frames)
            f = Frame{};
        generation = sdl::rendererGeneration();
    }
    if (frames.size() < size_t(image.frameCount()))
        frames.resize(size_t(image.frameCount()));
    Frame& f = frames[size_t(frame)];
    if (f.dirty) {
        if (f.cut != f.plain)
            destroyTexture(f.cut, generation);
        destroyTexture(f.plain, generation);
        f.plain = makeTexture(*pixels, false);
        f.cut = hasPartialAlpha(*pixels) ? makeTexture(*pixels, true) : f.plain;
        f.opaque = isOpaque(*pixels);
        f.dirty = false;
    }
    if (opaque)
        *opaque = f.opaque;
    return alphaTest ? f.cut : f.plain;
}

void destroyPendingTextures()
{
    std::vector<Pending> pending;
    {
        std::lock_guard<std::mutex> lock(g_pendingLock);
        pending.swap(g_pending);
    }
    for (const Pending& p : pending)
        if (p.generation == sdl::rendererGeneration())
            SDL_DestroyTexture(p.texture);
}

} // namespace vt
