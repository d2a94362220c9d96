/*
 * Loads an image or an image strip as its definition asks, then gives the result its handle and a
 * text saying where it was defined. The offsets read by _loadDefinition() must be in place before
 * _load() uses them.
 */
#include "gfx/resources/ImageResource.h"

#include "platform/System.h"
#include "platform/text/Text.h"

namespace vt {

void ImageResource::_loadDefinition()
{
    _xOffset = float(textToFloat(_definition->getField("x_handle", "0")));
    _yOffset = float(textToFloat(_definition->getField("y_handle", "0")));
}

void ImageResource::_load()
{
    const ResourceDefinition& d = *_definition;
    std::string type = d.getType();
    if (type == "image") {
        _image = Image::load(d.getFileName());
    } else if (type == "imagestrip") {
        _image = Image::loadStrip(d.getFileName(), int(textToInt(d.getField("width", ""))),
                                  int(textToInt(d.getField("height", ""))),
                                  int(textToInt(d.getField("offset", ""))),
                                  int(textToInt(d.getField("frames", ""))));
        if (!_image) {
            _reportUnloadable();
            debugOutput("Failed to load imagestrip \"" + d.getFullName() + "\"");
        }
    }
    // A strip that failed was already reported in its own branch, so the type test keeps it from
    // being reported twice.
    if (!_image && type == "image")
        _reportUnloadable();
    // With both offsets 0 setHandle() is not called, so the image keeps the handle it was loaded
    // with.
    if (_image && (_xOffset != 0 || _yOffset != 0))
        _image->setHandle(_xOffset, _yOffset);
    if (_image) {
        const std::string where = d.describeSource();
        _image->setSource("the image " + d.getFullName() + " (" +
                          (where.empty() ? "" : where + "; ") + "file " + d.getFileName() + ")");
    }
}

} // namespace vt
