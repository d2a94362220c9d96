/*
 * Runs a text box as a small state machine that execute advances once a frame, drawing through two
 * requests, one for the box and one for its text. Text is wrapped when it is set, while the
 * requests are built in init from the position, size and colours held by then, so the setters come
 * first. One frame counter, _offset, drives both the opening and the closing, and _textTimer paces
 * the typing between them.
 */
#include "scripting/actions/ShowMessageBoxAction.h"

#include "framework/GameKernel.h"
#include "gfx/Graphics.h"
#include "gfx/SpriteRenderingService.h"
#include "gfx/VeltrumGfx.h"
#include "gfx/requests/TextRenderRequest.h"
#include "platform/media/Input.h"
#include "platform/media/gfx/Draw.h"
#include "platform/text/Text.h"
#include "scripting/GameKeys.h"
#include "scripting/ResourceService.h"
#include "scripting/actions/BorderedBoxRequest.h"

namespace vt {

void ShowMessageBoxAction::setText(const std::string& text)
{
    _textToShow = _wrapText(replaceAll(text, "\\n", "\n"));
}

void ShowMessageBoxAction::setForegroundHex(const std::string& text)
{
    _foreground = hexToInt(text);
}

void ShowMessageBoxAction::setBackgroundHex(const std::string& text)
{
    _background = hexToInt(text);
}

// The position is worked out once, here, so a later setWidth does not move the box. On a screen
// 320 wide a box of 300 gets x = 10 for code 2 and 320 - 8 - 300 = 12 for code 3.
void ShowMessageBoxAction::setXAlignment(uint8_t code)
{
    const float gw = float(VeltrumGfx::getGraphicsWidth());
    if (code == 1)
        setX(8.0f);
    else if (code == 2)
        setX((gw - _width) / 2.0f);
    else if (code == 3)
        setX(gw - 8.0f - _width);
}

void ShowMessageBoxAction::setYAlignment(uint8_t code)
{
    const float gh = float(VeltrumGfx::getGraphicsHeight());
    if (code == 1)
        setY(8.0f);
    else if (code == 2)
        setY((gh - _height) / 2.0f);
    else if (code == 3)
        setY(gh - 8.0f - _height);
}

float ShowMessageBoxAction::measure(const std::string& text)
{
    // The box draws in the built-in font; measuring in whatever font the
    // last text left current would wrap and size it by another.
    // Kept for the whole run, never destroyed after the font library.
    static const Ref<ImageFont>& font =
        *new Ref<ImageFont>(ImageFont::load("incbin::small-font.ttf", 9));
    Ref<ImageFont> current = Draw::getFont();
    Draw::setFont(font);
    const float width = float(Draw::textWidth(text));
    Draw::setFont(current);
    return width;
}

std::string ShowMessageBoxAction::_wrapText(const std::string& text) const
{
    // A width of 300 with a padding of 10 leaves 280 for the words.
    const float w = _width - 2.0f * float(_padding);
    std::string result, line, word;
    auto placeWord = [&] {
        if (measure(line + " " + word) > w) {
            result += line + "\n";
            line = word + " ";
        } else {
            line += word + " ";
        }
        word.clear();
    };
    for (char ch : text) {
        if (ch == ' ') {
            placeWord();
        } else if (ch == '\n') {
            result += line + word + "\n";
            line.clear();
            word.clear();
        } else {
            word += trim(std::string(1, ch));
        }
    }
    // The last word has no space after it to place it, so without this call it would be lost. It
    // also gives an empty text one space.
    placeWord();
    return result + line;
}

void ShowMessageBoxAction::init()
{
    // This has to come before the requests are created, since both take their size from _width.
    if (_width == -1.0f)
        _width = measure(_textToShow);
    GameKernel* kernel = getKernel();
    if (kernel) {
        _renderer = kernel->getService<SpriteRenderingService>();
        _resources = kernel->getService<ResourceService>();
    }
    _state = STATE_APPEARING;
    if (_frame.empty())
        _frame = DEFAULT_FRAME;

    _request = BorderedBoxRequest::Create(_xPos, _yPos, _width, _height);
    if (_resources)
        _request->setBorderImage(_resources->getImage(_frame));
    // -1 means no colour was set. Otherwise the bytes are taken from the top down: 0x204060 gives
    // red 32, green 64 and blue 96.
    if (_background != -1)
        _request->setBackgroundColor(uint8_t((_background >> 16) & 0xFF),
                                     uint8_t((_background >> 8) & 0xFF),
                                     uint8_t(_background & 0xFF));
    _request->setBackgroundAlpha(_backgroundAlpha);

    _text =
        TextRenderRequest::Create("", int(_xPos + float(_padding)), int(_yPos + float(_padding)));
    _text->setFontColor(255, 255, 255)
        ->setShadowColor(0, 0, 0)
        ->setShadowAlpha(0.5f)
        ->setShadowDistance(1, 1)
        ->setWrap(1)
        ->setDimensions(_width - 2.0f * float(_padding), _height - 2.0f * float(_padding));
    if (_foreground != -1)
        _text->_fontColor = _foreground;
    _text->setAlignment(uint8_t(_textAlignX));

    // Without an "effects" group the box still runs its course (and hands
    // its process back), only nothing is drawn.
    if (RenderGroup* effects = _renderer ? _renderer->getGroup("effects") : nullptr) {
        effects->add(_request, "");
        effects->add(_text, "");
    }
    // Nothing of the box shows until the first execute, where appear turns the background on.
    _request->hideBackground();
    _request->hideFrame();
}

void ShowMessageBoxAction::appear()
{
    // Offsets 0 to 3 give sizes 0.25, 0.5, 0.75 and 1.0. At offset 4 the state changes, and typing
    // starts within the same execute.
    if (_offset == 0.0f) {
        _request->showBackground()->hideFrame()->setBackgroundSize(0.25f);
    } else if (_offset < 4.0f) {
        _request->showBackground()->showFrame()->setBackgroundSize((_offset + 1.0f) * 0.25f);
    } else {
        _state = STATE_VISIBLE;
    }
}

void ShowMessageBoxAction::disappear()
{
    // The sizes run back from 1.0 at offset 0 to 0.25 at offset 3, and offset 4 ends the action.
    if (_offset < 4.0f) {
        _request->showBackground()->hideFrame()->setBackgroundSize((4.0f - _offset) * 0.25f);
        return;
    }
    _state = STATE_HIDDEN;
    _finished = 1;
    if (RenderGroup* effects = _renderer ? _renderer->getGroup("effects") : nullptr) {
        effects->remove(_request.get());
        effects->remove(_text.get());
    }
}

void ShowMessageBoxAction::waitForKey()
{
    if (Input::keyHit(KEY_JUMP) || Input::keyHit(KEY_ATTACK)) {
        // _offset has gone on counting during the wait, so it must restart at 0 or the closing
        // steps would be skipped.
        _offset = 0.0f;
        _state = STATE_DISAPPEARING;
        _text->hide();
    }
}

void ShowMessageBoxAction::type()
{
    _textTimer += 1;
    if (Input::keyDown(KEY_ATTACK))
        _textTimer += _speed;
    // At a speed of 3 a letter comes every third frame. With the key held each frame adds 1 + 3,
    // so a letter comes on every frame.
    if (_textTimer < _speed)
        return;
    const int length = int(_textToShow.size());
    _textTimer = 0;
    _textPos += 1;
    // A line break is revealed together with the character after it and so costs no time of its
    // own.
    if (_textPos <= length && _textToShow[size_t(_textPos - 1)] == '\n')
        _textPos += 1;
    // A text ending in a line break would otherwise step past its end and
    // never reach the wait.
    if (_textPos > length)
        _textPos = length;
    // An empty text leaves the position at 0, where there is no character to read. After a full
    // stop the timer climbs from -15 to 3, which is 18 frames at a speed of 3.
    if (_textPos >= 1) {
        const char now = _textToShow[size_t(_textPos - 1)];
        if (now == '.')
            _textTimer = -15;
        else if (now == ',')
            _textTimer = -10;
    }
    _text->setText(_textToShow.substr(0, size_t(_textPos)));
    if (_textPos == length) {
        // Keys pressed to hurry the typing must not count as the key that closes the box.
        Input::flushKeys();
        _state = STATE_WAITING;
    }
}

void ShowMessageBoxAction::execute(float /*frameTime*/)
{
    if (_state == STATE_APPEARING)
        appear();
    if (_state == STATE_DISAPPEARING)
        disappear();
    // The order of these steps matters: the offset moves after the drawing and before waitForKey,
    // so the 0 set there is still 0 when disappear first runs on the next frame.
    if (_state != STATE_VISIBLE)
        _offset += 1.0f;
    if (_state == STATE_WAITING)
        waitForKey();
    if (_state == STATE_VISIBLE)
        type();
}

void ShowMessageBoxAction::onFinished()
{
    BackgroundAction::onFinished();
    Input::flushKeys();
}

} // namespace vt
