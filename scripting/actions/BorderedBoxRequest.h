#pragma once
// BorderedBoxRequest: a translucent coloured background framed by a
// nine-part frame image (an animation strip of 9 frames: corners 0, 2, 6,
// 8, edges 1, 3, 5, 7 tiled, the centre 4 never drawn), optionally with a
// text in a small mark-up language drawn inside the frame. The box is
// placed in virtual-screen pixels: the camera is not applied.
//
// Mark-up: a backslash and "n" breaks the line, "b" toggles bold, "i" and
// "u" toggle flags that change nothing on screen, "r" resets the colour to
// white and the flags, "c[r, g, b]" sets the colour; two backslashes draw
// one. The character after a control sequence is always drawn as text.

#include "gfx/requests/AbstractSpriteRequest.h"
#include "platform/media/font/ImageFont.h"
#include "platform/media/image/Image.h"

#include <cstdint>
#include <string>

namespace vt {

class BorderedBoxRequest : public AbstractSpriteRequest
{
    VT_CLASS(BorderedBoxRequest, AbstractSpriteRequest)
public:
    /// A box at (x, y) of that size, background (29, 34, 76) at alpha 0.9,
    /// with the built-in pixel font at size 9 for its mark-up text.
    static Ref<BorderedBoxRequest> Create(float x, float y, float width, float height);

    // Fluent: each returns the request.
    BorderedBoxRequest* hideFrame();
    BorderedBoxRequest* showFrame();
    BorderedBoxRequest* hideBackground();
    BorderedBoxRequest* showBackground();
    /// Scale of the background about the box centre.
    BorderedBoxRequest* setBackgroundSize(float size);
    BorderedBoxRequest* setText(const std::string& text);
    BorderedBoxRequest* setBackgroundColor(uint8_t r, uint8_t g, uint8_t b);
    BorderedBoxRequest* setBackgroundAlpha(float alpha);

    /// Does nothing.
    void clearText() {}
    void setBorderImage(const Ref<Image>& image) { _image = image; }
    void setImage(const Ref<Image>& image) { _image = image; }
    void setWidth(float width) { _width = width; }
    void setHeight(float height) { _height = height; }
    /// Does nothing.
    void _updateInternals() {}

    /// The inner rectangle, shrunk about the centre by the background size;
    /// leaves white, the mask blend and alpha 1.
    virtual void renderBackground();
    /// The frame and then the mark-up text; nothing without an image.
    virtual void renderFrame();

    /// The position drawn this frame.
    [[nodiscard]] float getX() const override;
    [[nodiscard]] float getY() const override;
    void render(double tween, AbstractRenderCamera* camera, int noCamera) override;

    float _width = 0.0f;
    float _height = 0.0f;
    Ref<Image> _image;
    Ref<ImageFont> _font;
    std::string _text;
    uint8_t _backgroundColor[3] = {0, 0, 0};
    float _backgroundAlpha = 1.0f;
    uint8_t _showFrame = 1;
    uint8_t _showBackground = 1;
    float _backgroundSize = 1.0f;
};

/// Draws the mark-up text in the current font from (x, y), wrapping
/// characters (not words) once the pen passes `maxWidth`; the line height
/// argument is not used (lines are as high as "M").
void drawMarkupText(const std::string& text, float x, float y, float maxWidth, float lineHeight);
/// The text between the last "[" and the first "]" from `start` on, spaces
/// removed; "" when no "]" follows.
std::string getMarkupParameter(const std::string& text, size_t start);

} // namespace vt
