/*
 * Draws a rectangle as a background fill and up to four border bands. render interpolates, loads
 * the sprite state and then calls the two part renderers, whose own colour, alpha and blend mode
 * replace the sprite's, while its scale, rotation and handle stay in force. _showBorder and
 * _showBackground decide what is drawn, and hide and show switch both together.
 */
#include "gfx/requests/RectangleRenderRequest.h"

#include "gfx/VeltrumGfx.h"
#include "platform/media/gfx/Draw.h"

namespace vt {

Ref<RectangleRenderRequest> RectangleRenderRequest::Create(int x, int y, int width, int height)
{
    Ref<RectangleRenderRequest> rect = make<RectangleRenderRequest>();
    rect->setPosition(float(x), float(y));
    rect->setDimensions(float(width), float(height));
    rect->hideBorder();
    return rect;
}

void RectangleRenderRequest::hide()
{
    AbstractSpriteRequest::hide();
    // Which parts were on before is not remembered: show turns both on, even a border that was
    // off.
    hideBorder();
    hideBackground();
}

void RectangleRenderRequest::show()
{
    AbstractSpriteRequest::show();
    showBorder();
    showBackground();
}

RectangleRenderRequest* RectangleRenderRequest::hideBorder()
{
    _showBorder = 0;
    return this;
}

RectangleRenderRequest* RectangleRenderRequest::showBorder()
{
    _showBorder = 1;
    return this;
}

RectangleRenderRequest* RectangleRenderRequest::setBorderThickness(uint8_t thickness)
{
    _borderThickness = thickness;
    return this;
}

RectangleRenderRequest* RectangleRenderRequest::setBorderVisibility(uint8_t sides)
{
    // The bits add up: 5 is top (1) plus bottom (4).
    _borderVisibility = sides;
    return this;
}

RectangleRenderRequest* RectangleRenderRequest::hideBackground()
{
    _showBackground = 0;
    return this;
}

RectangleRenderRequest* RectangleRenderRequest::showBackground()
{
    _showBackground = 1;
    return this;
}

RectangleRenderRequest* RectangleRenderRequest::setDimensions(float width, float height)
{
    _width = width;
    _height = height;
    return this;
}

RectangleRenderRequest* RectangleRenderRequest::setBorderColor(uint8_t r, uint8_t g, uint8_t b)
{
    _borderColor = VeltrumGfx::rgbToInt(r, g, b);
    return this;
}

RectangleRenderRequest* RectangleRenderRequest::setBackgroundColor(uint8_t r, uint8_t g, uint8_t b)
{
    _backgroundColor = VeltrumGfx::rgbToInt(r, g, b);
    return this;
}

RectangleRenderRequest* RectangleRenderRequest::setBorderAlpha(float alpha)
{
    _borderAlpha = alpha;
    return this;
}

RectangleRenderRequest* RectangleRenderRequest::setBackgroundAlpha(float alpha)
{
    _backgroundAlpha = alpha;
    return this;
}

RectangleRenderRequest* RectangleRenderRequest::setBorderRounding(uint8_t rounded)
{
    _roundedBorder = rounded;
    return this;
}

void RectangleRenderRequest::renderBackground(AbstractRenderCamera* camera, int noCamera)
{
    float x, y;
    drawnPosition(camera, noCamera, x, y);
    // The size is cut to whole numbers here, while renderBorder keeps fractions.
    int w = int(_width), h = int(_height);
    if (_showBorder) {
        // At 100 x 40 with thickness 2 the fill moves in by 2 and becomes 96 x 36, so a
        // translucent border does not lie over it.
        x += float(_borderThickness);
        y += float(_borderThickness);
        w -= 2 * _borderThickness;
        h -= 2 * _borderThickness;
    }
    Draw::setBlend(3);
    Draw::setAlpha(_backgroundAlpha);
    VeltrumGfx::setColorInt(_backgroundColor);
    Draw::rect(x, y, float(w), float(h));
    // Mode 1 and alpha 1 are fixed values, not the ones setRenderState loaded, so a later drawing
    // step has to set its own.
    Draw::setBlend(1);
    Draw::setAlpha(1);
}

void RectangleRenderRequest::renderBorder(AbstractRenderCamera* camera, int noCamera)
{
    float x, y;
    drawnPosition(camera, noCamera, x, y);
    float t = float(_borderThickness);
    // With rounding and thickness 4, the top band of a 100-wide rectangle starts at x + 4 and is
    // 92 wide, which leaves the corners empty.
    float r = _roundedBorder ? t : 0.0f;
    float w = _width, h = _height;
    Draw::setBlend(3);
    Draw::setAlpha(_borderAlpha);
    VeltrumGfx::setColorInt(_borderColor);
    if (_borderVisibility & BORDER_TOP)
        Draw::rect(x + r, y, w - 2 * r, t);
    if (_borderVisibility & BORDER_BOTTOM)
        Draw::rect(x + r, y + h - t, w - 2 * r, t);
    // The sides run between the top and bottom bands, drawn or not.
    if (_borderVisibility & BORDER_LEFT)
        Draw::rect(x, y + t, t, h - 2 * t);
    // At 100 x 40 and thickness 4 the right band starts at x + 96, y + 4 and is 4 x 32; it meets
    // the top and bottom bands without overlap, so translucent corners are not drawn twice.
    if (_borderVisibility & BORDER_RIGHT)
        Draw::rect(x + w - t, y + t, t, h - 2 * t);
    Draw::setColor(255, 255, 255);
    Draw::setBlend(1);
    Draw::setAlpha(1);
}

void RectangleRenderRequest::render(double tween, AbstractRenderCamera* camera, int noCamera)
{
    _interpolate(tween);
    setRenderState();
    if (_showBackground)
        renderBackground(camera, noCamera);
    if (_showBorder)
        renderBorder(camera, noCamera);
}

} // namespace vt
