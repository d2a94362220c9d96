#pragma once
// TextRenderRequest: a text in an image font and colour, with an optional
// drop shadow, aligned left, centred or right inside a box width, and
// optionally wrapped at words and clipped to the box. Text is always in
// screen coordinates: the camera is never applied.
//
// The text may be set from another thread while the main thread draws it
// (the loading screen's loader writes its label): it is kept under a lock.
// Wrapping measures with the platform's current font, which belongs to the
// main thread, so wrapped texts are set on the main thread.

#include "gfx/requests/AbstractSpriteRequest.h"
#include "gfx/requests/TextRenderStyle.h"

#include <mutex>

namespace vt {

class TextRenderRequest : public AbstractSpriteRequest
{
    VT_CLASS(TextRenderRequest, AbstractSpriteRequest)
public:
    static constexpr uint8_t ALIGN_LEFT = 1;
    static constexpr uint8_t ALIGN_CENTER = 2;
    static constexpr uint8_t ALIGN_RIGHT = 3;

    /// setText, then setPosition.
    static Ref<TextRenderRequest> Create(const std::string& text, int x, int y);

    // Fluent: each returns the request.
    /// Alignment, shadow alpha and distance, shadow and font colour; the
    /// font only when the style has one.
    virtual TextRenderRequest* setStyle(const TextRenderStyle* style);
    /// Stores the text, wrapped when wrapping is on at this moment.
    virtual TextRenderRequest* setText(const std::string& text);
    /// Turning wrapping on does not wrap a text already stored.
    virtual TextRenderRequest* setWrap(uint8_t flag);
    virtual TextRenderRequest* setDimensions(float width, float height);
    virtual TextRenderRequest* setAlignment(uint8_t alignment);
    /// Null draws in the platform's current font.
    virtual TextRenderRequest* setFont(const Ref<ImageFont>& font);
    virtual TextRenderRequest* setFontColor(uint8_t r, uint8_t g, uint8_t b);
    /// Turns the shadow on in that colour.
    virtual TextRenderRequest* setShadowColor(uint8_t r, uint8_t g, uint8_t b);
    virtual TextRenderRequest* setShadowAlpha(float alpha);
    virtual TextRenderRequest* setShadowDistance(int x, int y);
    /// The stored (possibly wrapped) text.
    [[nodiscard]] virtual std::string getText() const;
    /// One line, aligned in the box width, shadow first.
    virtual void renderTextLine(const std::string& line, float x, float y);
    /// The text with line breaks put in before words that would pass the
    /// box width, measured in the platform's current font.
    [[nodiscard]] virtual std::string _wrapText(const std::string& text) const;

    void render(double tween, AbstractRenderCamera* camera, int noCamera) override;

    uint8_t _wrap = 0;
    Ref<ImageFont> _font;
    float _width = 0;
    float _height = 0;
    int _fontColor = 0;
    int _shadowColor = -1;
    float _shadowAlpha = 0.5f;
    uint16_t _shadowXDistance = 1;
    uint16_t _shadowYDistance = 1;
    uint8_t _alignment = ALIGN_LEFT;

private:
    void renderWrapped(const std::string& text, float x, float y);

    mutable std::mutex _textLock;
    std::string _text;
};

} // namespace vt
