#pragma once
// FontResource ("font"): a platform image font at "size" pixels (16 when
// absent), bold when "weight" is "bold", italic when "style" is "italic",
// smoothed when "smoothing" is "on" (each compared exactly).

#include "gfx/resources/BaseResource.h"
#include "platform/media/font/ImageFont.h"

namespace vt {

class FontResource : public BaseResource
{
    VT_CLASS(FontResource, BaseResource)
public:
    Ref<ImageFont> _font;

protected:
    void _load() override;
    void _free() override { _font = nullptr; }
    Ref<Object> _get() override { return _font; }
    void _loadDefinition() override {}
};

} // namespace vt
