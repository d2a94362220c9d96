#pragma once
// The pieces the overlays are made of, drawn over the level without the
// camera: white centred lines in the built-in font across the 220 px
// screen, dark covers that fade in, pictures that fade in.

#include "gfx/requests/ImageSprite.h"
#include "gfx/requests/RectangleRenderRequest.h"
#include "gfx/requests/TextRenderRequest.h"
#include "platform/media/font/ImageFont.h"

#include <string>

namespace kestrix::overlay {

/// The text at (x, y), centred in a 220 px line.
vt::Ref<vt::TextRenderRequest> text(const vt::Ref<vt::ImageFont>& font, const std::string& text,
                                    int x, int y);
/// A black rectangle, clear to begin with, alpha-blended.
vt::Ref<vt::RectangleRenderRequest> cover(int x, int y, int width, int height);
/// The image at (x, y), clear to begin with, alpha-blended.
vt::Ref<vt::ImageSprite> picture(const vt::Ref<vt::Image>& image, int x, int y);

} // namespace kestrix::overlay
