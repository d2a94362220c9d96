/*
 * Makes the render requests the overlays share and hands them back without adding them, so the
 * caller decides where each one goes and in what order.
 */
#include "game/screens/OverlayParts.h"

namespace kestrix::overlay {

using namespace vt;

Ref<TextRenderRequest> text(const Ref<ImageFont>& font, const std::string& text, int x, int y)
{
    Ref<TextRenderRequest> request = TextRenderRequest::Create(text, x, y);
    // The line is 220 wide and centred, so x = 0 centres the text on the screen and x = 220 puts
    // the whole line past the right edge.
    request->setFont(font)
        ->setFontColor(255, 255, 255)
        ->setDimensions(220.0f, 0.0f)
        ->setAlignment(TextRenderRequest::ALIGN_CENTER);
    request->ignoreCamera(1);
    return request;
}

Ref<RectangleRenderRequest> cover(int x, int y, int width, int height)
{
    Ref<RectangleRenderRequest> rect = RectangleRenderRequest::Create(x, y, width, height);
    rect->setBackgroundColor(0, 0, 0)->setBackgroundAlpha(0.0f);
    rect->setBlendMode(3);
    rect->ignoreCamera(1);
    return rect;
}

Ref<ImageSprite> picture(const Ref<Image>& image, int x, int y)
{
    Ref<ImageSprite> sprite = ImageSprite::Create(image, x, y);
    sprite->setBlendMode(3);
    sprite->SetAlpha(0.0f);
    sprite->ignoreCamera(1);
    return sprite;
}

} // namespace kestrix::overlay
