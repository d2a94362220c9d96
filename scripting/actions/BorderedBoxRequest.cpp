/*
 * Draws a box in layers: background, frame, then marked-up text. The setters only store values,
 * which render reads on each frame. For the text, drawMarkupText walks the characters,
 * controlSequence changes the state of a MarkupPen, and the pen draws and advances. Colour, alpha,
 * blend and viewport are state shared through Draw, so each step sets what it needs before
 * drawing.
 */
#include "scripting/actions/BorderedBoxRequest.h"

#include "gfx/Graphics.h"
#include "gfx/VeltrumGfx.h"
#include "platform/media/font/ImageFont.h"
#include "platform/media/gfx/Draw.h"
#include "platform/media/image/Image.h"
#include "platform/text/Text.h"

namespace vt {

Ref<BorderedBoxRequest> BorderedBoxRequest::Create(float x, float y, float width, float height)
{
    Ref<BorderedBoxRequest> box(new BorderedBoxRequest());
    box->setPosition(x, y);
    box->_width = width;
    box->_height = height;
    box->_alpha = 0.5f;
    box->setBackgroundColor(29, 34, 76);
    box->setBackgroundAlpha(0.9f);
    box->_font = ImageFont::load("incbin::small-font.ttf", 9);
    return box;
}

BorderedBoxRequest* BorderedBoxRequest::hideFrame()
{
    _showFrame = 0;
    return this;
}

BorderedBoxRequest* BorderedBoxRequest::showFrame()
{
    _showFrame = 1;
    return this;
}

BorderedBoxRequest* BorderedBoxRequest::hideBackground()
{
    _showBackground = 0;
    return this;
}

BorderedBoxRequest* BorderedBoxRequest::showBackground()
{
    _showBackground = 1;
    return this;
}

BorderedBoxRequest* BorderedBoxRequest::setBackgroundSize(float size)
{
    _backgroundSize = size;
    return this;
}

BorderedBoxRequest* BorderedBoxRequest::setText(const std::string& text)
{
    _text = text;
    return this;
}

BorderedBoxRequest* BorderedBoxRequest::setBackgroundColor(uint8_t r, uint8_t g, uint8_t b)
{
    _backgroundColor[0] = r;
    _backgroundColor[1] = g;
    _backgroundColor[2] = b;
    return this;
}

BorderedBoxRequest* BorderedBoxRequest::setBackgroundAlpha(float alpha)
{
    _backgroundAlpha = alpha;
    return this;
}

float BorderedBoxRequest::getX() const
{
    return _tweenedPosition->_xPos;
}

float BorderedBoxRequest::getY() const
{
    return _tweenedPosition->_yPos;
}

void BorderedBoxRequest::render(double /*tween*/, AbstractRenderCamera* /*camera*/,
                                int /*noCamera*/)
{
    // The fraction is fixed at 1.0 and the tween argument ignored. This comes first because getX
    // and getY read _tweenedPosition.
    _interpolate(1.0);
    if (_showBackground)
        renderBackground();
    if (_showFrame)
        renderFrame();
}

void BorderedBoxRequest::renderBackground()
{
    // The fill stays one pixel inside the box on every side: x 10 and width 100 become 11 and 98.
    float x = getX() + 1.0f;
    float y = getY() + 1.0f;
    float w = _width - 2.0f;
    float h = _height - 2.0f;
    // Half of the size lost goes to each side, which keeps the centre in place: at scale 0.5 a
    // width of 98 becomes 49 and x moves right by 24.5.
    if (_backgroundSize != 1.0f) {
        float sw = w * _backgroundSize;
        float sh = h * _backgroundSize;
        x += (w - sw) / 2.0f;
        y += (h - sh) / 2.0f;
        w = sw;
        h = sh;
    }
    Draw::setBlend(BLEND_ALPHA);
    Draw::setAlpha(_backgroundAlpha);
    Draw::setColor(_backgroundColor[0], _backgroundColor[1], _backgroundColor[2]);
    Draw::rect(x, y, w, h);
    Draw::setColor(255, 255, 255);
    Draw::setBlend(BLEND_MASK);
    Draw::setAlpha(1.0f);
}

void BorderedBoxRequest::renderFrame()
{
    if (!_image)
        return;
    const Image& img = *_image;
    const float fw = float(img.width());
    const float fh = float(img.height());
    const float x = getX();
    const float y = getY();
    const float w = _width;
    const float h = _height;
    Draw::setColor(255, 255, 255);
    Draw::image(img, x, y, 0);
    // Right and bottom corners are set back by one frame, so they end on the box's edge: x 10,
    // width 100 and a frame 8 wide give 102.
    Draw::image(img, x + w - fw, y, 2);
    Draw::image(img, x, y + h - fh, 6);
    Draw::image(img, x + w - fw, y + h - fh, 8);

    // The viewport confines the tiles to the strip between two corners, so they cannot run over
    // the corners or past the box.
    auto edge = [&img](float vx, float vy, float vw, float vh, float tx, float ty, int frame) {
        Draw::setViewport(int(vx), int(vy), int(vw), int(vh));
        drawTiledImageScaled(img, tx, ty, frame);
    };
    edge(x + fw, y, w - 2 * fw, fh, x, y, 1);
    edge(x + fw, y + h - fh, w - 2 * fw, fh, x, y + h - fh, 7);
    edge(x, y + fh, fw, h - 2 * fh, x, y, 3);
    edge(x + w - fw, y + fh, fw, h - 2 * fh, x + w - fw, y, 5);
    // Back to the whole screen, or the text would be confined to the right edge's strip.
    Draw::setViewport(0, 0, VeltrumGfx::getGraphicsWidth(), VeltrumGfx::getGraphicsHeight());

    Draw::setFont(_font);
    drawMarkupText(_text, x + 8.0f, y + 8.0f, 200.0f, 16.0f);
}

// --- Mark-up text -------------------------------------------------------------------

std::string getMarkupParameter(const std::string& text, size_t start)
{
    // Without a "[" the parameter begins at `start` itself.
    size_t open = start;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] == '[') {
            open = i + 1;
        } else if (text[i] == ']') {
            std::string inner = text.substr(open, i - open);
            return replaceAll(inner, " ", "");
        }
    }
    return {};
}

namespace {

// Position and style carried from one character to the next; x0 is the left margin that newLine
// returns to.
struct MarkupPen
{
    float x0, x, y;
    int r = 255, g = 255, b = 255;
    bool bold = false, italic = false, underline = false;

    void newLine()
    {
        y += float(Draw::textHeight("M"));
        x = x0;
    }
    void setColor(const std::string& parameter)
    {
        std::vector<std::string> parts = split(parameter, ",");
        // Missing parts count as 0, so "255" alone gives pure red.
        auto part = [&parts](size_t i) { return i < parts.size() ? int(textToInt(parts[i])) : 0; };
        r = part(0);
        g = part(1);
        b = part(2);
    }
    void draw(const std::string& ch)
    {
        // A half-transparent black copy one pixel down and right serves as shadow, drawn first so
        // that the character covers it.
        Draw::setAlpha(0.5f);
        Draw::setColor(0, 0, 0);
        Draw::text(ch, x + 1, y + 1);
        if (bold)
            Draw::text(ch, x + 2, y + 1);
        Draw::setAlpha(1.0f);
        Draw::setColor(r, g, b);
        Draw::text(ch, x, y);
        if (bold)
            Draw::text(ch, x + 1, y);
        // Bold is a second copy one pixel to the right, so the pen moves one pixel further: a
        // width of 6 advances it by 7.
        x += float(Draw::textWidth(ch)) + (bold ? 1.0f : 0.0f);
    }
};

/// Applies the control sequence at text[i] (a backslash); returns the
/// position of the character to draw next.
size_t controlSequence(const std::string& text, size_t i, MarkupPen& pen)
{
    if (i + 1 >= text.size())
        return i; // a lone backslash at the end is drawn
    switch (text[i + 1]) {
    case '\\':
        // The index of the second backslash, which the caller then draws as an ordinary character.
        return i + 1;
    case 'n':
        pen.newLine();
        return i + 2;
    case 'b':
        pen.bold = !pen.bold;
        return i + 2;
    case 'i':
        pen.italic = !pen.italic;
        return i + 2;
    case 'u':
        pen.underline = !pen.underline;
        return i + 2;
    case 'r':
        pen.r = pen.g = pen.b = 255;
        pen.bold = pen.italic = pen.underline = false;
        return i + 2;
    case 'c': {
        // Searches from the same place as getMarkupParameter, so both stop at the same "]". In
        // "\c[1,2,3]X" it is at 8 and drawing goes on at 9; without one, only the backslash and
        // the "c" are skipped.
        size_t close = text.find(']', i + 2);
        pen.setColor(getMarkupParameter(text, i + 2));
        return close == std::string::npos ? i + 2 : close + 1;
    }
    default:
        return i; // drawn as itself
    }
}

} // namespace

void drawMarkupText(const std::string& text, float x, float y, float maxWidth, float /*lineHeight*/)
{
    MarkupPen pen{x, x, y};
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\\')
            i = controlSequence(text, i, pen);
        // A sequence that ends the text leaves i at its size, where there is no character to draw.
        if (i >= text.size())
            break;
        pen.draw(std::string(1, text[i]));
        // Tested after drawing, so the character that crosses the limit stays on its line. From x
        // 18 with a width of 200, the break comes once the pen is beyond 218.
        if (pen.x - x > maxWidth)
            pen.newLine();
        ++i;
    }
}

} // namespace vt
