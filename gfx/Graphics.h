#pragma once
// Free functions of the graphics module: colours as ints and as text,
// scale factors of the window, tiled drawing of a scaled image and pixel
// scaling of images.
//
// Colours travel through the render side as one int 0xRRGGBB.

#include "platform/Object.h"

#include <cstdint>
#include <string>

namespace vt {

class Image;
class Pixmap;

/// Hexadecimal digits read left to right (after an optional "#", without
/// regard to case); a character that is no digit counts as 0; no length
/// limit, the int wraps. "" gives 0.
int hexToInt(const std::string& text);
/// Six hexadecimal digits after an optional "#" into r, g, b; text of any
/// other length reads as "FFFFFF".
void hexColorToRgb(const std::string& text, int& r, int& g, int& b);
/// hexColorToRgb, then sets the drawing colour.
void setDrawColorHex(const std::string& text);
/// Sets the drawing colour from 0xRRGGBB.
void setColorInt(int color);
int rgbToInt(uint8_t r, uint8_t g, uint8_t b);

/// Window size over virtual size, per axis.
void getScaleFactors(float& x, float& y);
/// Window height over window width.
float getAspectRatio();

/// Fills the current viewport with copies of one image frame at the
/// current scale, one tile corner at (x - handle, y - handle) shifted by the
/// origin reduced to one tile; tiles run one past the right and bottom edges.
void drawTiledImageScaled(const Image& image, float x, float y, int frame);

/// A new pixmap holding a copy of frame 0; Null for an image without frames.
Ref<Pixmap> imageToPixmap(Image& image);
/// A new pixmap of int(width * xScale) x int(height * yScale), each source
/// pixel copied into a block of int(scale - 1) + 1 pixels per axis, clipped
/// to the target. Null when a scale is 0 or less.
Ref<Pixmap> scalePixmap(const Pixmap& pixmap, float xScale, float yScale);
/// A new image of the scaled pixels of frame 0, with the default image
/// flags; Null where scalePixmap gives Null.
Ref<Image> scaleImage(Image& image, int xScale, int yScale);

} // namespace vt
