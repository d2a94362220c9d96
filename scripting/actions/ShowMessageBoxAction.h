#pragma once
// ShowMessageBoxAction: a framed text box in the "effects" group, placed
// where it is told. Four frames to open out from the middle, then its text
// letter by letter (longer after a full stop or a comma, quicker while "D"
// is held), then it waits for "S" or "D" and closes in four frames. It
// counts frames, never milliseconds. When it closes, a script process it
// carries as event data is handed back through "EVENT_RESUME_PROCESS".
//
// States: hidden -> appearing (init) -> visible (typing) -> waiting ->
// disappearing -> hidden and finished.

#include "gfx/SpriteRenderingService.h"
#include "gfx/requests/TextRenderRequest.h"
#include "scripting/ResourceService.h"
#include "scripting/actions/BackgroundAction.h"
#include "scripting/actions/BorderedBoxRequest.h"

#include <cstdint>
#include <string>

namespace vt {

class ShowMessageBoxAction : public BackgroundAction
{
    VT_CLASS(ShowMessageBoxAction, BackgroundAction)
public:
    static constexpr uint8_t STATE_HIDDEN = 0;
    static constexpr uint8_t STATE_APPEARING = 1;
    static constexpr uint8_t STATE_VISIBLE = 2;
    static constexpr uint8_t STATE_DISAPPEARING = 3;
    static constexpr uint8_t STATE_WAITING = 4;
    static constexpr uint8_t ALIGN_LEFT = 1;
    static constexpr uint8_t ALIGN_CENTER = 2;
    static constexpr uint8_t ALIGN_RIGHT = 3;
    static constexpr uint8_t ALIGN_TOP = 1;
    static constexpr uint8_t ALIGN_MIDDLE = 2;
    static constexpr uint8_t ALIGN_BOTTOM = 3;
    static constexpr const char* DEFAULT_FRAME = "trevok.ui.window_frame";

    /// A backslash and "n" become a line break, then the text is wrapped to
    /// the width and padding set so far (so set those first).
    void setText(const std::string& text);
    void setHeight(float height) { _height = height; }
    /// -1 takes the text's width at init.
    void setWidth(float width) { _width = width; }
    void setX(float x) { _xPos = x; }
    void setY(float y) { _yPos = y; }
    /// Resource name of the frame image.
    void setFrame(const std::string& name) { _frame = name; }
    /// Six hexadecimal digits after an optional "#".
    void setForegroundHex(const std::string& text);
    void setBackgroundHex(const std::string& text);
    void setBackgroundAlpha(float alpha) { _backgroundAlpha = alpha; }
    void setPadding(int padding) { _padding = padding; }
    void setTextAlignX(uint8_t alignment) { _textAlignX = alignment; }
    void setTextAlignY(uint8_t alignment) { _textAlignY = alignment; }
    /// Frames per typed character.
    void setSpeed(int frames) { _speed = frames; }
    /// 1: 8 pixels from the left edge, 2: centred, 3: 8 pixels from the
    /// right edge of the virtual screen, by the current width; others nothing.
    void setXAlignment(uint8_t code);
    void setYAlignment(uint8_t code);
    /// The text's width in the box's own font ("incbin::small-font.ttf" at
    /// 9), whatever font is current; the current one is put back.
    [[nodiscard]] static float measure(const std::string& text);
    /// Word wrap to the width less twice the padding, measured in the
    /// box's font. Every line but a forced one ends with a space.
    [[nodiscard]] std::string _wrapText(const std::string& text) const;

    void init() override;
    void execute(float frameTime) override;
    [[nodiscard]] bool isFinished() const override { return _finished != 0; }
    /// The resume event when carrying data, then pending keys are flushed.
    void onFinished() override;

    [[nodiscard]] BorderedBoxRequest* getBox() const { return _request.get(); }
    [[nodiscard]] TextRenderRequest* getTextRequest() const { return _text.get(); }

    uint8_t _state = STATE_HIDDEN;
    float _offset = 0.0f;
    int _pause = 0;
    uint8_t _finished = 0;
    std::string _textToShow = "TEXTBOX";
    float _xPos = 10.0f;
    float _yPos = 10.0f;
    float _width = 300.0f;
    float _height = 100.0f;
    std::string _frame;
    int _background = -1;
    int _foreground = -1;
    float _backgroundAlpha = 0.9f;
    int _padding = 10;
    int _textAlignX = 1;
    int _textAlignY = 1;
    int _speed = 3;
    Ref<SpriteRenderingService> _renderer;
    Ref<ResourceService> _resources;
    Ref<BorderedBoxRequest> _request;
    Ref<TextRenderRequest> _text;
    int _textPos = 0;
    int _textTimer = 0;

private:
    void appear();
    void disappear();
    void waitForKey();
    void type();
};

} // namespace vt
