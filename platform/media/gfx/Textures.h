#pragma once
// Platform-internal: the renderer textures behind an image's frames.
//
// Textures are made at the first draw of a frame, on the main thread, and
// made again when the frame's pixels change or the renderer was replaced.
// A texture whose image goes away on another thread is handed to the main
// thread, which destroys it at its next draw.

#include "platform/media/sdl/SdlContext.h"

#include <cstdint>
#include <vector>

namespace vt {

class Image;

struct ImageTextures
{
    struct Frame
    {
        SDL_Texture* plain = nullptr;
        /// The frame with alpha cut to 0 or 255, for the mask blend; the
        /// plain texture serves when the frame has no partial alpha.
        SDL_Texture* cut = nullptr;
        bool opaque = false; // every pixel's alpha 255
        bool dirty = true;
        /// The frame blown up by whole factors (see getScaled), and its cut
        /// form; made on demand, dropped with the frame's other textures.
        SDL_Texture* scaled = nullptr;
        SDL_Texture* scaledCut = nullptr;
        int scaledX = 0, scaledY = 0;
    };

    ImageTextures() = default;
    ImageTextures(const ImageTextures&) = delete;
    ImageTextures& operator=(const ImageTextures&) = delete;
    ~ImageTextures();

    /// The texture of a frame for drawing; Null when it cannot be made.
    /// `opaque`, when given, tells whether every pixel of it is opaque.
    SDL_Texture* get(const Image& image, int frame, bool alphaTest, bool* opaque = nullptr);
    /// The frame's texture with each pixel repeated kx times across and ky
    /// times down, as a nearest-neighbour scale by those whole factors
    /// draws it; Null when it cannot be made.
    SDL_Texture* getScaled(const Image& image, int frame, bool alphaTest, int kx, int ky);
    void invalidate(int frame);

    std::vector<Frame> frames;
    uint64_t generation = 0;

private:
    void releaseAll();
    void releaseScaled(Frame& f);
};

/// Makes the calling thread the one that owns the renderer.
void markMainThread();
/// Destroys textures handed over from other threads; main thread only.
void destroyPendingTextures();

} // namespace vt
