/*
 * Fills an area with repeats of one image frame by narrowing the viewport to the area, letting the
 * tiling helper draw, and restoring the viewport.
 */
#include "gfx/requests/TileImageRequest.h"

#include "gfx/ClampToInt.h"
#include "gfx/Graphics.h"
#include "platform/media/gfx/Draw.h"
#include "platform/media/image/Image.h"

namespace vt {

Ref<TileImageRequest> TileImageRequest::Create(const Ref<Image>& image, int x, int y, int width,
                                               int height)
{
    Ref<TileImageRequest> request = make<TileImageRequest>();
    request->setImage(image, 0);
    request->setPosition(float(x), float(y));
    request->setDimensions(width, height);
    return request;
}

void TileImageRequest::setImage(const Ref<Image>& image, int frame)
{
    _image = image;
    _frame = frame;
}

void TileImageRequest::setDimensions(int width, int height)
{
    _width = width;
    _height = height;
}

void TileImageRequest::setOffset(float x, float y)
{
    _xOff = x;
    _yOff = y;
}

void TileImageRequest::render(double tween, AbstractRenderCamera* /*camera*/, int /*noCamera*/)
{
    _interpolate(tween);
    setRenderState();
    if (!_image || !isVisible())
        return;
    float x = _tweenedPosition->_xPos, y = _tweenedPosition->_yPos;
    // Both sides must be non-zero: 100 x 0 is drawn unclipped, like 0 x 0.
    bool clip = _width != 0 && _height != 0;
    int vx = 0, vy = 0, vw = 0, vh = 0;
    if (clip) {
        Draw::getViewport(vx, vy, vw, vh);
        Draw::setViewport(clampToInt(x), clampToInt(y), _width, _height);
    }
    // The offset shifts the tiles but not the clip: x 10 with _xOff 4 tiles from 14 inside an area
    // that still starts at 10.
    drawTiledImageScaled(*_image, x + _xOff, y + _yOff, _frame);
    if (clip)
        Draw::setViewport(vx, vy, vw, vh);
}

} // namespace vt
