#pragma once
// RectangleRenderRequest: a filled background and a border of up to four
// sides, each part with its own colour and alpha, placed through the
// camera like a sprite. With the border shown the background sits inside
// it. Drawing leaves the platform in blend mode 1 (mask) at alpha 1, and
// after a border in white.

#include "gfx/requests/AbstractSpriteRequest.h"

namespace vt {

class RectangleRenderRequest : public AbstractSpriteRequest
{
    VT_CLASS(RectangleRenderRequest, AbstractSpriteRequest)
public:
    static constexpr uint8_t BORDER_TOP = 1;
    static constexpr uint8_t BORDER_RIGHT = 2;
    static constexpr uint8_t BORDER_BOTTOM = 4;
    static constexpr uint8_t BORDER_LEFT = 8;

    /// A rectangle at (x, y) of that size, its border turned off.
    static Ref<RectangleRenderRequest> Create(int x, int y, int width, int height);

    /// The base hide, then border and background off: a hidden rectangle
    /// draws nothing even when rendered directly.
    void hide() override;
    /// The base show, then border and background on.
    void show() override;

    // Fluent: each returns the request.
    virtual RectangleRenderRequest* hideBorder();
    virtual RectangleRenderRequest* showBorder();
    virtual RectangleRenderRequest* setBorderThickness(uint8_t thickness);
    /// The sides drawn, a sum of the BORDER_ constants.
    virtual RectangleRenderRequest* setBorderVisibility(uint8_t sides);
    virtual RectangleRenderRequest* hideBackground();
    virtual RectangleRenderRequest* showBackground();
    virtual RectangleRenderRequest* setDimensions(float width, float height);
    virtual RectangleRenderRequest* setBorderColor(uint8_t r, uint8_t g, uint8_t b);
    virtual RectangleRenderRequest* setBackgroundColor(uint8_t r, uint8_t g, uint8_t b);
    virtual RectangleRenderRequest* setBorderAlpha(float alpha);
    virtual RectangleRenderRequest* setBackgroundAlpha(float alpha);
    /// Shortens the top and bottom sides by the thickness at both ends.
    virtual RectangleRenderRequest* setBorderRounding(uint8_t rounded);

    virtual void renderBackground(AbstractRenderCamera* camera, int noCamera);
    virtual void renderBorder(AbstractRenderCamera* camera, int noCamera);
    /// Background, then border. The visible flag is left to the container.
    void render(double tween, AbstractRenderCamera* camera, int noCamera) override;

    float _width = 0;
    float _height = 0;
    int _borderColor = 0;
    uint8_t _borderThickness = 0;
    float _borderAlpha = 1;
    uint8_t _borderVisibility = 15;
    float _backgroundAlpha = 1;
    int _backgroundColor = 0;
    uint8_t _showBorder = 1;
    uint8_t _showBackground = 1;
    uint8_t _roundedBorder = 0;
};

} // namespace vt
