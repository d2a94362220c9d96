#pragma once
// ImageResource ("image", "imagestrip"): a platform image of one frame, or
// a strip of equal frames with "width", "height", "offset" and "frames";
// "x_handle" and "y_handle" place the image's handle.

#include "gfx/resources/BaseResource.h"
#include "platform/media/image/Image.h"

namespace vt {

class ImageResource : public BaseResource
{
    VT_CLASS(ImageResource, BaseResource)
public:
    Ref<Image> _image;
    float _xOffset = 0;
    float _yOffset = 0;

protected:
    void _load() override;
    void _free() override { _image = nullptr; }
    Ref<Object> _get() override { return _image; }
    void _loadDefinition() override;
};

} // namespace vt
