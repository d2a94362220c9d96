/*
 * Holds text settings filled in through chained setters; setStyle copies them into a request, so
 * changing the style afterwards leaves requests already styled as they were.
 */
#include "gfx/requests/TextRenderStyle.h"

#include "gfx/VeltrumGfx.h"

namespace vt {

TextRenderStyle* TextRenderStyle::setAlignment(uint8_t alignment)
{
    _alignment = alignment;
    return this;
}

TextRenderStyle* TextRenderStyle::setFont(const Ref<ImageFont>& font)
{
    _font = font;
    return this;
}

TextRenderStyle* TextRenderStyle::setFontColor(uint8_t r, uint8_t g, uint8_t b)
{
    _fontColor = VeltrumGfx::rgbToInt(r, g, b);
    return this;
}

TextRenderStyle* TextRenderStyle::setShadowColor(uint8_t r, uint8_t g, uint8_t b)
{
    // The colour alone switches the shadow on; alpha and distance have no effect while it is -1.
    _shadowColor = VeltrumGfx::rgbToInt(r, g, b);
    return this;
}

TextRenderStyle* TextRenderStyle::setShadowAlpha(float alpha)
{
    _shadowAlpha = alpha;
    return this;
}

TextRenderStyle* TextRenderStyle::setShadowDistance(int x, int y)
{
    _shadowXDistance = uint16_t(x);
    _shadowYDistance = uint16_t(y);
    return this;
}

} // namespace vt
