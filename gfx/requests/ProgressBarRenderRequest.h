#pragma once
// ProgressBarRenderRequest: a rectangle with an inner bar filled to a
// fraction (not clamped: 1.5 draws the bar one and a half times its inner
// width). The bar sits inside the border and the padding on both axes.
//
// The value may be written by another thread while the main thread draws
// the bar (the loading screen's loader advances it): the fraction, maximum
// and current value are atomics.

#include "gfx/requests/RectangleRenderRequest.h"

#include <atomic>

namespace vt {

class ProgressBarRenderRequest : public RectangleRenderRequest
{
    VT_CLASS(ProgressBarRenderRequest, RectangleRenderRequest)
public:
    /// A bar at (x, y) of that size, its border turned off.
    static Ref<ProgressBarRenderRequest> Create(int x, int y, int width, int height);

    void hide() override;
    void show() override;

    // Fluent: each returns the request.
    /// Pixels between the border and the bar.
    virtual ProgressBarRenderRequest* setPadding(int padding);
    virtual ProgressBarRenderRequest* setBarColor(uint8_t r, uint8_t g, uint8_t b);
    virtual ProgressBarRenderRequest* setBarAlpha(float alpha);
    /// The filled fraction, directly.
    virtual ProgressBarRenderRequest* setPercentage(float fraction);
    /// Store the value, then updatePercentage.
    virtual ProgressBarRenderRequest* setMaxValue(float value);
    virtual ProgressBarRenderRequest* setCurrentValue(float value);
    /// Fraction = current / maximum; a maximum of 0 gives infinity or NaN.
    virtual void updatePercentage();
    [[nodiscard]] float getPercentage() const
    {
        return _percentage.load(std::memory_order_acquire);
    }
    virtual void renderBar(AbstractRenderCamera* camera, int noCamera);
    /// The rectangle, then the bar.
    void render(double tween, AbstractRenderCamera* camera, int noCamera) override;

    float _barAlpha = 1;
    int _barColor = 0;
    std::atomic<float> _percentage{0};
    int _padding = 0;
    std::atomic<float> _maxValue{0};
    std::atomic<float> _currentValue{0};
};

} // namespace vt
