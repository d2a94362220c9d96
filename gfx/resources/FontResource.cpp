/*
 * Turns a font definition's fields into a sum of style flags and loads the image font with them; a
 * failed load leaves _font null and is reported.
 */
#include "gfx/resources/FontResource.h"

#include "platform/text/Text.h"

namespace vt {

void FontResource::_load()
{
    const ResourceDefinition& d = *_definition;
    // Any other type returns early, with no report and _font unchanged.
    if (d.getType() != "font")
        return;
    int style = 0;
    if (d.getField("weight", "") == "bold")
        style += FONT_BOLD;
    if (d.getField("style", "") == "italic")
        style += FONT_ITALIC;
    if (d.getField("smoothing", "") == "on")
        style += FONT_SMOOTH;
    _font = ImageFont::load(d.getFileName(), int(textToInt(d.getField("size", "16"))), style);
    if (!_font)
        _reportUnloadable();
}

} // namespace vt
