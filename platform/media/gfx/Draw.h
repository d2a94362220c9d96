#pragma once
// 2D drawing with one process-wide drawing state.
//
// The state (colours, alpha, blend mode, rotation, scale, handle, origin,
// viewport, mask colour, font) exists before any window, so objects that
// read or set it can be made and tested without a display. Every item can be
// read back, so callers save and restore the whole state. Drawing calls do
// nothing while no display is open.
//
// Coordinates are in virtual-screen pixels: setVirtualResolution maps that
// space onto the window, scaling by nearest neighbour. A drawn point p of an
// image, rectangle or text (in its own pixels, before the handle) lands at
//   (x, y) + origin + rotate(scale * (p - handle)),
// the rotation in degrees, clockwise on the screen. The viewport clips, in
// virtual pixels, and is not moved by the origin.

#include "platform/media/font/ImageFont.h"

#include <string>

namespace vt {

class Image;

enum BlendMode : int
{
    /// Transparent pixels (alpha below one half) are left out, the rest drawn
    /// opaque; alpha is not applied.
    BLEND_MASK = 1,
    /// Everything drawn opaque, transparent pixels included.
    BLEND_SOLID = 2,
    /// Mixed with what is there by the pixel's alpha times the drawing alpha.
    BLEND_ALPHA = 3,
    /// Added to what is there, weighted by alpha.
    BLEND_LIGHT = 4,
    /// Multiplies what is there.
    BLEND_SHADE = 5,
};

/// The whole drawing state, as save() gives it and restore() takes it.
struct DrawState
{
    int clsR = 0, clsG = 0, clsB = 0;
    int colorR = 255, colorG = 255, colorB = 255;
    int maskR = 0, maskG = 0, maskB = 0;
    float alpha = 1;
    int blend = BLEND_MASK;
    float rotation = 0;
    float scaleX = 1, scaleY = 1;
    float handleX = 0, handleY = 0;
    float originX = 0, originY = 0;
    int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
    Ref<ImageFont> font;
};

class Draw
{
public:
    static void setColor(int r, int g, int b);
    static void getColor(int& r, int& g, int& b);
    /// The colour cls() fills with.
    static void setClsColor(int r, int g, int b);
    static void getClsColor(int& r, int& g, int& b);
    /// The colour that masked images load as transparent (Image.h).
    static void setMaskColor(int r, int g, int b);
    static void getMaskColor(int& r, int& g, int& b);
    /// 0 (invisible) to 1 (opaque); used by the alpha and light blends.
    static void setAlpha(float alpha);
    [[nodiscard]] static float getAlpha();
    /// One of BlendMode; other values draw as the mask blend.
    static void setBlend(int mode);
    [[nodiscard]] static int getBlend();
    static void setRotation(float degrees);
    [[nodiscard]] static float getRotation();
    static void setScale(float x, float y);
    static void getScale(float& x, float& y);
    /// The handle, subtracted (scaled and rotated) from what is drawn; for
    /// an image it adds to the image's own handle.
    static void setHandle(float x, float y);
    static void getHandle(float& x, float& y);
    /// Added to every drawing position.
    static void setOrigin(float x, float y);
    static void getOrigin(float& x, float& y);
    /// The clip rectangle; drawing outside it is left out.
    static void setViewport(int x, int y, int width, int height);
    static void getViewport(int& x, int& y, int& width, int& height);
    /// The image font of text(), textWidth() and textHeight(); may be Null.
    static void setFont(const Ref<ImageFont>& font);
    [[nodiscard]] static Ref<ImageFont> getFont();

    [[nodiscard]] static DrawState save();
    static void restore(const DrawState& state);
    /// Back to the state at start-up (tests); the viewport becomes the
    /// whole virtual screen.
    static void resetState();

    /// Maps a width x height drawing space onto the window, stretched to fit.
    /// A size of 0 or less maps drawing pixels 1:1 onto window pixels.
    static void setVirtualResolution(float width, float height);
    /// The virtual size; the window's size while none is set (0 without a
    /// display).
    [[nodiscard]] static float virtualWidth();
    [[nodiscard]] static float virtualHeight();
    /// The mouse position in virtual pixels.
    [[nodiscard]] static float virtualMouseX();
    [[nodiscard]] static float virtualMouseY();

    /// Fills the whole back buffer, viewport aside, with the clear colour.
    static void cls();
    /// Draws one frame of an image at (x, y); a frame it lacks draws nothing.
    static void image(const Image& image, float x, float y, int frame = 0);
    /// A filled rectangle with its top-left corner at (x, y).
    static void rect(float x, float y, float width, float height);
    static void line(float x1, float y1, float x2, float y2);
    static void plot(float x, float y);
    /// One line of text in the current font, its top-left corner at (x, y);
    /// characters are bytes. Nothing is drawn without a font.
    static void text(const std::string& text, float x, float y);
    /// The sum of the characters' advances in the current font (0 without).
    [[nodiscard]] static int textWidth(const std::string& text);
    /// The current font's line height, whatever the text (0 without font).
    [[nodiscard]] static int textHeight(const std::string& text);
};

} // namespace vt
