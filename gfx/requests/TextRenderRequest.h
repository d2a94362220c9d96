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
//
// A line that is drawn again unchanged is drawn from one image of it (the
// font's textImage) instead of character by character, where that lands
// the same pixels: unturned and unscaled, in a blend that leaves
// transparent pixels alone, on a window that scales the screen by a whole
// number, with the line's corner not left of or above the screen. The
// images belong to the render side (main thread); they are made again when
// the text or the font changes.

#include "gfx/requests/AbstractSpriteRequest.h"
#include "gfx/requests/TextRenderStyle.h"

#include <cstdint>
#include <mutex>
#include <vector>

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

    /// Lines whose image is kept for the next draws; a request drawn with
    /// more distinct lines than this since its text changed starts afresh.
    static constexpr size_t kMaxCachedLines = 64;
    /// How many lines are drawn from a kept image.
    [[nodiscard]] size_t keptLineImages() const;

private:
    struct CachedLine
    {
        std::string text;
        uint64_t firstRender = 0; // the render that first drew it
        bool made = false;
        Ref<Image> image; // Null until made, or when the font cannot make one
    };

    void renderWrapped(const std::string& text, float x, float y);
    /// Draw::text of the line, or its kept image where that is the same.
    void drawLine(const std::string& line, float x, float y);
    /// The kept image of the line in the current font, made on its second
    /// render; Null where it is drawn character by character.
    const Image* lineImage(const std::string& line);
    /// Starts the kept lines afresh when the text or the current font is
    /// not the one they were made for.
    void keepLinesOf(const std::string& text);

    mutable std::mutex _textLock;
    std::string _text;

    // Main thread only, like drawing.
    std::string _cachedText;
    Ref<ImageFont> _cachedFont;
    uint64_t _renders = 0;
    std::vector<CachedLine> _cachedLines;
};

} // namespace vt
