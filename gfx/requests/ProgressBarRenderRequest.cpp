/*
 * Draws a rectangle and then a bar over it whose width follows an atomic fraction. A loader thread
 * may call the value setters, which store their input and recompute the fraction, while the
 * drawing thread reads it in renderBar. The size, padding, colour and bar alpha are plain fields,
 * to be set from the drawing thread.
 */
#include "gfx/requests/ProgressBarRenderRequest.h"

#include "gfx/VeltrumGfx.h"
#include "platform/media/gfx/Draw.h"

namespace vt {

Ref<ProgressBarRenderRequest> ProgressBarRenderRequest::Create(int x, int y, int width, int height)
{
    Ref<ProgressBarRenderRequest> bar = make<ProgressBarRenderRequest>();
    bar->setPosition(float(x), float(y));
    bar->setDimensions(float(width), float(height));
    bar->hideBorder();
    return bar;
}

void ProgressBarRenderRequest::hide()
{
    RectangleRenderRequest::hide();
    hideBackground();
    hideBorder();
}

void ProgressBarRenderRequest::show()
{
    RectangleRenderRequest::show();
    showBackground();
    showBorder();
}

ProgressBarRenderRequest* ProgressBarRenderRequest::setPadding(int padding)
{
    _padding = padding;
    return this;
}

ProgressBarRenderRequest* ProgressBarRenderRequest::setBarColor(uint8_t r, uint8_t g, uint8_t b)
{
    _barColor = VeltrumGfx::rgbToInt(r, g, b);
    return this;
}

ProgressBarRenderRequest* ProgressBarRenderRequest::setBarAlpha(float alpha)
{
    _barAlpha = alpha;
    return this;
}

ProgressBarRenderRequest* ProgressBarRenderRequest::setPercentage(float fraction)
{
    _percentage.store(fraction, std::memory_order_release);
    return this;
}

ProgressBarRenderRequest* ProgressBarRenderRequest::setMaxValue(float value)
{
    _maxValue.store(value, std::memory_order_release);
    // With a current value of 50, a maximum of 200 gives 0.25. Set the maximum before the current
    // value, since it starts at 0 and is the divisor.
    updatePercentage();
    return this;
}

ProgressBarRenderRequest* ProgressBarRenderRequest::setCurrentValue(float value)
{
    _currentValue.store(value, std::memory_order_release);
    updatePercentage();
    return this;
}

void ProgressBarRenderRequest::updatePercentage()
{
    setPercentage(_currentValue.load(std::memory_order_acquire) /
                  _maxValue.load(std::memory_order_acquire));
}

void ProgressBarRenderRequest::renderBar(AbstractRenderCamera* camera, int noCamera)
{
    // The bar has no show flag of its own, unlike the background and border, so the visible flag
    // is tested here.
    if (!isVisible())
        return;
    float x, y;
    drawnPosition(camera, noCamera, x, y);
    int w = int(_width), h = int(_height);
    // Inset on both axes, so the bar stays inside the border and padding.
    int inset = (_showBorder ? _borderThickness : 0) + _padding;
    // At 200 x 20 with a shown border of 2 and padding 3, inset is 5: the bar area is 190 x 10,
    // and a fraction of 0.5 draws 95 wide.
    x += float(inset);
    y += float(inset);
    w -= 2 * inset;
    h -= 2 * inset;
    Draw::setBlend(3);
    Draw::setAlpha(_barAlpha);
    VeltrumGfx::setColorInt(_barColor);
    Draw::rect(x, y, float(w) * getPercentage(), float(h));
    // The colour is not put back, so the bar's colour stays on the platform.
    Draw::setBlend(1);
    Draw::setAlpha(1);
}

void ProgressBarRenderRequest::render(double tween, AbstractRenderCamera* camera, int noCamera)
{
    _interpolate(tween);
    RectangleRenderRequest::render(tween, camera, noCamera);
    renderBar(camera, noCamera);
}

} // namespace vt
