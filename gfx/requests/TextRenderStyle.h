#pragma once
// TextRenderStyle: font, colours, shadow and alignment shared by several
// text requests (TextRenderRequest::setStyle).

#include "platform/media/font/ImageFont.h"
#include "platform/reflect/Class.h"

#include <cstdint>

namespace vt {

class TextRenderStyle : public Object
{
    VT_CLASS(TextRenderStyle, Object)
public:
    // Fluent: each returns the style.
    virtual TextRenderStyle* setAlignment(uint8_t alignment);
    virtual TextRenderStyle* setFont(const Ref<ImageFont>& font);
    virtual TextRenderStyle* setFontColor(uint8_t r, uint8_t g, uint8_t b);
    virtual TextRenderStyle* setShadowColor(uint8_t r, uint8_t g, uint8_t b);
    virtual TextRenderStyle* setShadowAlpha(float alpha);
    virtual TextRenderStyle* setShadowDistance(int x, int y);

    Ref<ImageFont> _font;
    int _fontColor = 0;
    /// -1: no shadow.
    int _shadowColor = -1;
    float _shadowAlpha = 0.5f;
    uint16_t _shadowXDistance = 1;
    uint16_t _shadowYDistance = 1;
    uint8_t _alignment = 1;
};

} // namespace vt
