/*
 * Draws text in an image font, optionally over a shadow. Each render takes a copy of the stored
 * text, sets the drawing state and font, then passes the lines through renderTextLine for
 * alignment and shadow to drawLine, which chooses between a kept image and character drawing.
 * Wrapping happens earlier, in setText, so wrapping, box width and the current font must be in
 * place before the text is set.
 */
#include "gfx/requests/TextRenderRequest.h"

#include "gfx/ClampToInt.h"
#include "gfx/Graphics.h"
#include "gfx/VeltrumGfx.h"
#include "platform/media/gfx/Draw.h"
#include "platform/media/image/Image.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <cmath>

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
    // Copied in packed form because setShadowColor takes three components, while the style may
    // hold -1 for no shadow.
    _shadowColor = style->_shadowColor;
    _fontColor = style->_fontColor;
    if (style->_font)
        setFont(style->_font);
    return this;
}

TextRenderRequest* TextRenderRequest::setText(const std::string& text)
{
    // Measuring is done before the lock is taken, so a thread reading the text waits only for the
    // move.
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
    // A text already wrapped keeps its line breaks; a new width changes only its alignment and
    // clipping until setText is called again.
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
        // The shadow's alpha replaces the current one rather than multiplying it, so the old value
        // is put back before the text itself is drawn.
        float alpha = Draw::getAlpha();
        Draw::setAlpha(_shadowAlpha);
        drawLine(line, x + float(_shadowXDistance), y + float(_shadowYDistance));
        Draw::setAlpha(alpha);
    }
    VeltrumGfx::setColorInt(_fontColor);
    drawLine(line, x, y);
}

namespace {

// Glyphs drawn one by one turn and mirror about their own corners, and the
// solid and shade blends change the pixels around them; renderers round
// each draw's corner on its own, which moves glyphs against one another
// unless every corner moves by whole window pixels.
bool stateDrawsTextImages()
{
    if (Draw::virtualWidth() <= 0 || Draw::virtualHeight() <= 0)
        return false; // no display: nothing is drawn
    float sx = 0, sy = 0, wx = 0, wy = 0;
    Draw::getScale(sx, sy);
    getScaleFactors(wx, wy);
    const int blend = Draw::getBlend();
    // A window factor of 2.0 equals its floor and passes; 1.5 does not, and the text is then drawn
    // by character.
    return Draw::getRotation() == 0.0f && sx == 1.0f && sy == 1.0f && wx == std::floor(wx) &&
           wy == std::floor(wy) && blend != BLEND_SOLID && blend != BLEND_SHADE;
}

/// Rounding toward zero moves a corner left of or above the screen's
/// origin the other way from one right of and below it.
bool cornerOnScreenSide(const Image& image, float x, float y)
{
    float hx = 0, hy = 0, ox = 0, oy = 0;
    Draw::getHandle(hx, hy);
    Draw::getOrigin(ox, oy);
    // The corner is where the image really lands: with x 5, origin 0 and a total handle of 8 it is
    // -3, so the image is refused.
    return x + ox - hx - image.handleX() >= 0.0f && y + oy - hy - image.handleY() >= 0.0f;
}

} // namespace

void TextRenderRequest::drawLine(const std::string& line, float x, float y)
{
    // Asked for before the corner test, so a line partly off screen is still recorded and can have
    // its image ready when it moves in. The pointer is borrowed from the kept lines and is used
    // before they can change.
    const Image* image = lineImage(line);
    if (image && cornerOnScreenSide(*image, x, y))
        Draw::image(*image, x, y);
    else
        Draw::text(line, x, y);
}

const Image* TextRenderRequest::lineImage(const std::string& line)
{
    // The platform's font is read instead of _font, which may be null; render has already put
    // _font in force when there is one.
    const Ref<ImageFont> font = Draw::getFont();
    if (!font || !stateDrawsTextImages())
        return nullptr;
    if (font != _cachedFont) {
        _cachedLines.clear();
        _cachedFont = font;
    }
    auto kept = std::find_if(_cachedLines.begin(), _cachedLines.end(),
                             [&](const CachedLine& c) { return c.text == line; });
    if (kept == _cachedLines.end()) {
        // A line drawn once may never be drawn again: a text that changes
        // every frame makes no images.
        if (_cachedLines.size() >= kMaxCachedLines)
            _cachedLines.clear();
        _cachedLines.push_back(CachedLine{line, _renders, false, nullptr});
        return nullptr;
    }
    // A line first seen in render 5 gets its image in render 6. Its shadow and text passes both
    // fall within render 5, so the second pass alone does not trigger the image.
    if (!kept->made && kept->firstRender != _renders) {
        kept->image = font->textImage(line);
        // Set even when the font returns no image, so a failed attempt is not repeated on every
        // frame.
        kept->made = true;
    }
    return kept->image.get();
}

size_t TextRenderRequest::keptLineImages() const
{
    return size_t(std::count_if(_cachedLines.begin(), _cachedLines.end(),
                                [](const CachedLine& c) { return c.image != nullptr; }));
}

void TextRenderRequest::keepLinesOf(const std::string& text)
{
    // Advanced once per visible, non-empty render and before any line is drawn, so lineImage can
    // tell a repeat within one render from a later render.
    ++_renders;
    if (text != _cachedText) {
        _cachedLines.clear();
        _cachedText = text;
    }
}

void TextRenderRequest::renderWrapped(const std::string& text, float x, float y)
{
    // One height from a fixed string spaces all lines evenly, whatever characters they contain.
    float lineHeight = float(Draw::textHeight("`j"));
    // Lines below the box are still handed on for drawing; this viewport is what cuts them off.
    Draw::setViewport(clampToInt(x), clampToInt(y), clampToInt(_width), clampToInt(_height));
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
    // The copy keeps this render consistent if another thread replaces the text meanwhile.
    std::string text = getText();
    if (text.empty() || !isVisible())
        return;
    keepLinesOf(text);
    _interpolate(tween);
    // The font is shared platform state, and requests without their own font draw in it, so it is
    // restored at the end.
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

// Here line holds accepted words, each followed by a space, and word holds the one being read,
// which is measured when the space after it arrives. At 10 pixels a character and width 80, "one
// two six " accepts "two" at exactly 80, breaks before "six" at 120, and gives "one two " and "six
// " on separate lines.
std::string TextRenderRequest::_wrapText(const std::string& text) const
{
    std::string result, line, word;
    // Works byte by byte. The unsigned cast in the last branch keeps bytes above 127, which would
    // be negative, and so dropped, where char is signed.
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
