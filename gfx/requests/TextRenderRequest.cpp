#include "gfx/requests/TextRenderRequest.h"

#include "gfx/VeltrumGfx.h"
#include "platform/media/gfx/Draw.h"
#include "platform/text/Text.h"

namespace vt {

Ref<TextRenderRequest> TextRenderRequest::Create(const std::string& text, int x, int y)
{
    Ref<TextRenderRequest> request = make<TextRenderRequest>();
    request->setText(text);
    request->setPosition(float(x), float(y));
    return request;
}

TextRenderRequest* TextRenderRequest::setStyle(const TextRenderStyle* style)
{
    if (!style)
        return this;
    setAlignment(style->_alignment);
    setShadowAlpha(style->_shadowAlpha);
    setShadowDistance(style->_shadowXDistance, style->_shadowYDistance);
    _shadowColor = style->_shadowColor;
    _fontColor = style->_fontColor;
    if (style->_font)
        setFont(style->_font);
    return this;
}

TextRenderRequest* TextRenderRequest::setText(const std::string& text)
{
    std::string stored = _wrap ? _wrapText(text) : text;
    std::lock_guard<std::mutex> lock(_textLock);
    _text = std::move(stored);
    return this;
}

TextRenderRequest* TextRenderRequest::setWrap(uint8_t flag)
{
    _wrap = flag;
    return this;
}

TextRenderRequest* TextRenderRequest::setDimensions(float width, float height)
{
    _width = width;
    _height = height;
    return this;
}

TextRenderRequest* TextRenderRequest::setAlignment(uint8_t alignment)
{
    _alignment = alignment;
    return this;
}

TextRenderRequest* TextRenderRequest::setFont(const Ref<ImageFont>& font)
{
    _font = font;
    return this;
}

TextRenderRequest* TextRenderRequest::setFontColor(uint8_t r, uint8_t g, uint8_t b)
{
    _fontColor = VeltrumGfx::rgbToInt(r, g, b);
    return this;
}

TextRenderRequest* TextRenderRequest::setShadowColor(uint8_t r, uint8_t g, uint8_t b)
{
    _shadowColor = VeltrumGfx::rgbToInt(r, g, b);
    return this;
}

TextRenderRequest* TextRenderRequest::setShadowAlpha(float alpha)
{
    _shadowAlpha = alpha;
    return this;
}

TextRenderRequest* TextRenderRequest::setShadowDistance(int x, int y)
{
    _shadowXDistance = uint16_t(x);
    _shadowYDistance = uint16_t(y);
    return this;
}

std::string TextRenderRequest::getText() const
{
    std::lock_guard<std::mutex> lock(_textLock);
    return _text;
}

void TextRenderRequest::renderTextLine(const std::string& line, float x, float y)
{
    if (_alignment == ALIGN_CENTER)
        x = x + (_width - float(Draw::textWidth(line))) / 2.0f;
    else if (_alignment == ALIGN_RIGHT)
        x = (x + _width) - float(Draw::textWidth(line));
    if (_shadowColor != -1) {
        VeltrumGfx::setColorInt(_shadowColor);
        float alpha = Draw::getAlpha();
        Draw::setAlpha(_shadowAlpha);
        Draw::text(line, x + float(_shadowXDistance), y + float(_shadowYDistance));
        Draw::setAlpha(alpha);
    }
    VeltrumGfx::setColorInt(_fontColor);
    Draw::text(line, x, y);
}

void TextRenderRequest::renderWrapped(const std::string& text, float x, float y)
{
    float lineHeight = float(Draw::textHeight("`j"));
    Draw::setViewport(int(x), int(y), int(_width), int(_height));
    float lineY = y;
    for (const std::string& line : split(text, "\n")) {
        renderTextLine(line, x, lineY);
        lineY += lineHeight;
    }
    // The whole virtual screen, not the viewport in force before.
    Draw::setViewport(0, 0, VeltrumGfx::getGraphicsWidth(), VeltrumGfx::getGraphicsHeight());
}

void TextRenderRequest::render(double tween, AbstractRenderCamera* /*camera*/, int /*noCamera*/)
{
    std::string text = getText();
    if (text.empty() || !isVisible())
        return;
    _interpolate(tween);
    Ref<ImageFont> previousFont = Draw::getFont();
    setRenderState();
    if (_font)
        Draw::setFont(_font);
    float x = _tweenedPosition->_xPos, y = _tweenedPosition->_yPos;
    if (_wrap)
        renderWrapped(text, x, y);
    else
        renderTextLine(text, x, y);
    Draw::setFont(previousFont);
}

std::string TextRenderRequest::_wrapText(const std::string& text) const
{
    std::string result, line, word;
    for (char c : text) {
        if (c == ' ') {
            if (float(Draw::textWidth(line + " " + word)) > _width) {
                result += line + "\n";
                line = word + " ";
            } else {
                line += word + " ";
            }
            word.clear();
        } else if (c == '\n') {
            result += line + word + "\n";
            line.clear();
            word.clear();
        } else if (static_cast<unsigned char>(c) > 32) {
            // Blanks other than the space (tabs, carriage returns) vanish.
            word += c;
        }
    }
    return result + line + word;
}

} // namespace vt
