#pragma once
// Image: one or more equal frames of pixels that can be drawn, with a
// handle (the point of the frame that lands on the drawing position).
//
// An image keeps its frames as pixmaps; the renderer's textures are made
// from them lazily, on the main thread, at the first draw, because the
// renderer is not thread-safe. So images may be loaded on any thread.

#include "platform/Object.h"
#include "platform/reflect/Class.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vt {

class Pixmap;
class Stream;
struct ImageTextures;

enum ImageFlags : int
{
    /// Pixels of the mask colour (Draw::setMaskColor) become transparent.
    IMAGE_MASKED = 1,
    /// Stands for autoImageFlags() where a flags argument is expected.
    IMAGE_AUTO_FLAGS = -1,
};

/// The flags images are loaded with when none are given (0 at start-up).
int autoImageFlags();
void setAutoImageFlags(int flags);

class Image : public Object
{
    VT_CLASS(Image, Object)
public:
    Image();
    ~Image() override;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    /// A one-frame image from a PNG by URL or stream; Null when it cannot be
    /// read or decoded.
    static Ref<Image> load(const std::string& url, int flags = IMAGE_AUTO_FLAGS);
    static Ref<Image> load(Stream& stream, int flags = IMAGE_AUTO_FLAGS);
    /// An image of `count` frames of frameWidth x frameHeight cut from a PNG
    /// row by row, starting at cell `first`. Null when the file cannot be
    /// read, a size or the count is not positive, `first` is negative, or
    /// the picture holds fewer cells than first + count.
    static Ref<Image> loadStrip(const std::string& url, int frameWidth, int frameHeight, int first,
                                int count, int flags = IMAGE_AUTO_FLAGS);
    static Ref<Image> loadStrip(Stream& stream, int frameWidth, int frameHeight, int first,
                                int count, int flags = IMAGE_AUTO_FLAGS);
    /// A one-frame image holding a copy of the pixmap; Null for an empty one.
    static Ref<Image> fromPixmap(const Pixmap& pixmap, int flags = IMAGE_AUTO_FLAGS);
    /// As loadStrip, from pixels in memory.
    static Ref<Image> fromStrip(const Pixmap& pixmap, int frameWidth, int frameHeight, int first,
                                int count, int flags = IMAGE_AUTO_FLAGS);

    [[nodiscard]] int width() const noexcept { return _width; }
    [[nodiscard]] int height() const noexcept { return _height; }
    [[nodiscard]] int frameCount() const noexcept { return int(_frames.size()); }
    [[nodiscard]] int flags() const noexcept { return _flags; }

    [[nodiscard]] float handleX() const noexcept { return _handleX; }
    [[nodiscard]] float handleY() const noexcept { return _handleY; }
    void setHandle(float x, float y) noexcept
    {
        _handleX = x;
        _handleY = y;
    }

    /// The frame's own pixels for reading and writing (Null for a frame
    /// that does not exist). Call unlock after changing them.
    Ref<Pixmap> lock(int frame);
    /// Marks the frame's pixels changed, so its texture is made again.
    void unlock(int frame);
    /// The frame's pixels; Null for a frame that does not exist.
    [[nodiscard]] const Pixmap* framePixels(int frame) const;

    /// What the image is, for a line that says it draws nothing: its name
    /// and file, as whoever loaded it describes them ("" when not set).
    [[nodiscard]] const std::string& source() const noexcept { return _source; }
    void setSource(std::string source) { _source = std::move(source); }

    /// The drawing layer's texture cache; not for other callers.
    ImageTextures& textures() const;

private:
    int _width = 0;
    int _height = 0;
    int _flags = 0;
    float _handleX = 0;
    float _handleY = 0;
    std::vector<Ref<Pixmap>> _frames;
    std::string _source;
    mutable std::unique_ptr<ImageTextures> _textures;
};

} // namespace vt
