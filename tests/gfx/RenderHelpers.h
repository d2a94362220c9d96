#pragma once
// Helpers shared by the render tests: images from character rows, the
// built-in font, a request that records what it is asked to do, and a
// camera standing still at a chosen place.

#include "support/Headless.h"

#include "gfx/requests/AbstractRenderRequest.h"
#include "gfx/cameras/RenderCamera.h"
#include "platform/media/Display.h"
#include "platform/media/font/ImageFont.h"
#include "platform/media/image/Image.h"

#include <string>
#include <vector>

using namespace kxtest;

namespace vt {

/// An image of one frame from character rows (see pixmapFrom).
inline Ref<Image> imageFrom(const std::vector<std::string>& rows, const std::string& legend)
{
    return Image::fromPixmap(*pixmapFrom(rows, legend));
}

/// An image of `count` solid frames of w x h, frame i filled with colours[i].
inline Ref<Image> solidStrip(int w, int h, const std::vector<uint32_t>& colours)
{
    Ref<Pixmap> strip(new Pixmap(w * int(colours.size()), h));
    for (size_t i = 0; i < colours.size(); ++i)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                strip->writePixel(int(i) * w + x, y, 0xFF000000u | colours[i]);
    return Image::fromStrip(*strip, w, h, 0, int(colours.size()));
}

/// The built-in pixel font at the game's size.
inline Ref<ImageFont> smallFont()
{
    return ImageFont::load("incbin::small-font.ttf", 9);
}

/// Writes "<name>:update" and "<name>:render" into a shared log.
class RecordingRequest : public AbstractRenderRequest
{
public:
    RecordingRequest(std::vector<std::string>* log, std::string name)
        : _log(log), _name(std::move(name))
    {
    }
    [[nodiscard]] float getX() const override { return 0; }
    [[nodiscard]] float getY() const override { return 0; }
    void update(float) override { _log->push_back(_name + ":update"); }
    void render(double, AbstractRenderCamera* camera, int noCamera) override
    {
        _log->push_back(_name + ":render");
        lastCamera = camera;
        lastNoCamera = noCamera;
    }
    void onRemoved() override { _log->push_back(_name + ":removed"); }

    AbstractRenderCamera* lastCamera = nullptr;
    int lastNoCamera = -1;

private:
    std::vector<std::string>* _log;
    std::string _name;
};

/// A camera at (x, y) whose update leaves it there.
inline Ref<RenderCamera> stillCamera(float x, float y, int width = 440, int height = 144)
{
    Ref<RenderCamera> camera = make<RenderCamera>();
    camera->width = width;
    camera->height = height;
    camera->getPosition()->setPosition(x, y);
    return camera;
}

} // namespace vt
